# make build  - release binaries in build/
# make test   - sanitizer build in build-asan/, every test through CTest
# make test-cluster - nodes on two machines sharing a GlusterFS volume on loopback (root, FUSE);
#                     also one of make test's tests: WN_SKIP_CLUSTER=1 make test leaves it out
# make demo   - a sample host tree under demo/ and the door in local mode
# make fuzz   - the fuzz targets, 60 seconds each
# make bench  - the benchmarks
# make lint   - clang-tidy with the checks of .clang-tidy (tools/lint.sh)
# make install   - the release build into $(DESTDIR)$(PREFIX) (PREFIX=/usr/local)
# make uninstall - removes what the last make install put there
# make deb       - a Debian package of the release build in build-deb/

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
# What each target needs, so that make build and make demo install no more
# than a compiler and the libraries the programs link.
BUILD_PACKAGES := cmake g++ make pkg-config libncurses-dev ccache
TEST_PACKAGES := libgtest-dev libgmock-dev faketime clang-format tmux telnet strace time \
                 python3-pyte socat mandoc man-db glusterfs-server glusterfs-client
PACKAGE_PACKAGES := build-essential debhelper dpkg-dev fakeroot lintian
LINT_PACKAGES := clang-tidy
FUZZ_PACKAGES := clang libclang-rt-dev
BENCH_PACKAGES := libbenchmark-dev hyperfine
DEBIAN_PACKAGES := $(BUILD_PACKAGES) $(TEST_PACKAGES) $(PACKAGE_PACKAGES) $(LINT_PACKAGES) \
                   $(FUZZ_PACKAGES) $(BENCH_PACKAGES)

.PHONY: build test test-cluster demo fuzz bench deps deps-build deps-test deps-package \
        deps-lint deps-fuzz deps-bench clean install uninstall deb lint

# Installs the Debian packages of the list that are missing (as root), or
# names them.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing) >/dev/null || exit 1; \
	  else \
	    echo "missing Debian packages:$$missing"; \
	    echo "install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(DEBIAN_PACKAGES))
deps-build:
	$(call install_missing,$(BUILD_PACKAGES))
# make test also builds and checks the Debian package.
deps-test:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(PACKAGE_PACKAGES))
deps-package:
	$(call install_missing,$(BUILD_PACKAGES) $(PACKAGE_PACKAGES))
deps-lint:
	$(call install_missing,$(BUILD_PACKAGES) $(LINT_PACKAGES))
deps-fuzz:
	$(call install_missing,$(BUILD_PACKAGES) $(FUZZ_PACKAGES))
deps-bench:
	$(call install_missing,$(BUILD_PACKAGES) $(BENCH_PACKAGES))

build: deps-build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWN_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

test: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWN_SANITIZE=ON -DWN_WERROR=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Also one of make test's tests; it says that it skipped where it cannot run.
test-cluster: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWN_SANITIZE=ON -DWN_WERROR=ON >/dev/null
	cmake --build build-asan -j $(JOBS) --target wallnote make-sample-bbs test_cluster
	./tools/test-cluster.sh build-asan/tests/test_cluster

install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" ./tools/uninstall.sh build/install_manifest.txt

# Built with Debian's own tools from a copy of the tree, so that nothing is
# written outside build-deb/ (dpkg-buildpackage puts its results beside the
# source directory).
deb: deps-package
	./tools/make-deb.sh build-deb

demo: build
	./tools/demo.sh

fuzz: deps-fuzz
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWN_TESTS=OFF -DWN_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	./tools/run-fuzz.sh build-fuzz 60

lint: deps-lint
	JOBS=$(JOBS) ./tools/lint.sh build-lint

bench: deps-bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DWN_TESTS=OFF -DWN_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	./tools/run-bench.sh build-bench

clean:
	rm -rf build build-asan build-fuzz build-bench build-deb build-lint
