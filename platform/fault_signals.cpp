/*
 * Turns a fatal signal into one call of the installed handler, then ends the process, and gives
 * that handler file appends and a local clock to report with. install_fault_handler routes five
 * signals to on_fault, which fills a Fault from the signal's details and the program's load
 * address. The clock adds g_local_offset_s, so capture_local_offset has to run before a fault;
 * until then the offset is 0 and the time is UTC.
 */
#include "platform/fault_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include "common/process_exit.h"
#include "platform/regular_file.h"

// The program's load address, a symbol the GNU linkers define.
extern "C" char __executable_start;  // NOLINT(bugprone-reserved-identifier)

namespace wn::platform {
namespace {

FaultHandler g_handler = nullptr;
volatile sig_atomic_t g_in_handler = 0;
long g_local_offset_s = 0;
// Room for the handler even when the fault is a stack overflow.
alignas(16) char g_alt_stack[64 * 1024];

// SIGFPE codes without a case of their own, FPE_INTDIV and FPE_FLTDIV among them, count as
// divide_by_zero; SIGSEGV and SIGBUS both reach the outer default.
FaultKind kind_of(int sig, int code) {
  switch (sig) {
    case SIGFPE:
      switch (code) {
        case FPE_INTOVF: return FaultKind::integer_overflow;
        case FPE_FLTOVF: return FaultKind::float_overflow;
        case FPE_FLTUND: return FaultKind::float_underflow;
        case FPE_FLTINV:
        case FPE_FLTRES:
        case FPE_FLTSUB: return FaultKind::float_invalid;
        default: return FaultKind::divide_by_zero;
      }
    case SIGILL: return FaultKind::illegal;
    case SIGABRT: return FaultKind::aborted;
    default: return FaultKind::bad_access;
  }
}

// Returns 0 when the address is unknown; that lies below the load address, so on_fault leaves
// code_known false. The SIGABRT of abort() ends up so, being sent by the process itself.
uintptr_t instruction_address(int sig, const siginfo_t* info, const void* context) {
  if (info->si_code <= 0) return 0;  // sent by a process: no instruction failed
#if defined(__x86_64__)
  (void)sig;
  return static_cast<uintptr_t>(
      static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  (void)sig;
  return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
  (void)context;
  // SIGFPE and SIGILL name the failing instruction; SIGSEGV the data.
  return (sig == SIGFPE || sig == SIGILL) ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
#endif
}

void on_fault(int sig, siginfo_t* info, void* context) {
  if (g_in_handler || !g_handler) {
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
  }
  g_in_handler = 1;
  Fault f;
  f.kind = kind_of(sig, info->si_code);
  uintptr_t pc = instruction_address(sig, info, context);
  uintptr_t base = reinterpret_cast<uintptr_t>(&__executable_start);
  // The offset has to fit the 32 bits of code_offset.
  if (pc >= base && pc - base <= 0xFFFFFFFFu) {
    f.code_offset = static_cast<uint32_t>(pc - base);
    f.code_known = true;
  }
  g_handler(f);
  // Reached only when the handler returns; going back from the signal instead would run the
  // failing instruction again.
  _exit(kFatalExitCode);
}

// Days since 1970-01-01 to a Gregorian date. Years are counted from 1 March, which puts the leap
// day last, in eras of 400 years (146097 days). For z = 0: era 4, yoe 369, doy 306, mp 10, so day
// 1, month 1, and year 369 + 1600 + 1 = 1970.
void civil_from_days(long z, int& y, int& m, int& d) {
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

void ignore_break_keys() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
}

void ignore_file_size_signal() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, nullptr);
}

void install_fault_handler(FaultHandler h) {
  // Set before any sigaction call, so a fault that comes during the installation already finds it.
  g_handler = h;
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

int fault_open_append(const char* path, bool create) {
  return open_regular(path, O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
}

bool fault_write(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void fault_close(int fd) { ::close(fd); }

void fault_append_record(const char* path, const char* data, size_t n) {
  const int fd = fault_open_append(path, true);
  if (fd < 0) return;
  const bool whole = fault_write(fd, data, n);
  struct stat st {};
  // Only a file still at size 0 after a failed write is removed; earlier records, or the part of
  // this one that was written, stay.
  const bool empty = !whole && ::fstat(fd, &st) == 0 && st.st_size == 0;
  ::close(fd);
  if (empty) ::unlink(path);
}

void fault_exit(int code) { _exit(code); }

void capture_local_offset() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  g_local_offset_s = tm.tm_gmtoff;
}

DosDateTime fault_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  long t = static_cast<long>(ts.tv_sec) + g_local_offset_s;
  // Rounds down before 1970 too: t = -1 gives day -1 and second 86399, where plain division would
  // give day 0 and a negative second.
  long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  long secs = t - days * 86400;
  DosDateTime r;
  civil_from_days(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(secs / 3600);
  r.minute = static_cast<int>(secs / 60 % 60);
  r.second = static_cast<int>(secs % 60);
  r.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  r.weekday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  return r;
}

}  // namespace wn::platform
