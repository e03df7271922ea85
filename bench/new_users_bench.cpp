// The new-user list over a large user file: 100 000 users (40 MB), twenty
// of them waiting for validation, scanned one buffer of ten records at a
// time. Beside it, cat of the same file to /dev/null: the floor any scan of
// the file stands on.
//
//   build-bench/bench/new_users_bench
//
// bench/new_users_vs_cat.sh runs it and also measures the whole door's
// peak memory over such a file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/door.h"
#include "door/new_users.h"
#include "host/user_record.h"

namespace {

constexpr int kUsers = 100000;
constexpr int kWaiting = 20;

// The file, written once for all the benchmarks of this run.
const std::string& user_file() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "wn-newusers-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    std::string p = dir + "/USERS";
    std::ofstream out(p, std::ios::binary);
    wn::UserRecord u;
    for (int i = 1; i <= kUsers; ++i) {
      u.bytes.fill(' ');
      u.set_user_name("USER NUMBER " + std::to_string(i));
      u.set_city("SOMEWHERE, USA");
      // Spread over the file, the way new users arrive.
      u.set_security_level(i % (kUsers / kWaiting) == 0 ? 10 : 20);
      u.set_times_on(static_cast<int16_t>(i % 300));
      out.write(reinterpret_cast<const char*>(u.bytes.data()), wn::UserRecord::kSize);
    }
    std::atexit(
        [] { std::filesystem::remove_all(std::filesystem::path(user_file()).parent_path()); });
    return p;
  }();
  return path;
}

void BM_ListNewUsers(benchmark::State& state) {
  const std::string& file = user_file();
  for (auto _ : state) {
    wn::Door d;
    d.host.local_connection = true;  // no caller's line; the local screen shows it
    d.host.door_file.set_display(true);
    d.host.pcb.user_file = file;
    d.app.config.set_new_user_security(10);
    wn::list_new_users(d);
    benchmark::DoNotOptimize(d.screen.cell(1, 1));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kUsers} * wn::UserRecord::kSize);
}
BENCHMARK(BM_ListNewUsers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatToDevNull(benchmark::State& state) {
  const std::string command = "cat '" + user_file() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kUsers} * wn::UserRecord::kSize);
}
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
