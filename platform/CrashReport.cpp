/*
 * Writes a text report when a crash signal arrives with the plug-in's code involved, then lets the
 * process end. PlatformInstallCrashReport gathers names, paths, the time offset and the image's
 * address ranges beforehand and hooks the signals last. OnCrashSignal reads those globals without
 * a lock, builds a Report on its stack and writes it to up to two files. Faults that do not touch
 * the plug-in go to the handler found at install. PlatformCrashNote keeps the name of the current
 * step for the report.
 */
#include "platform/CrashReport.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/DataDir.h"
#include "platform/PlatformInternal.h"
#include "standin/darwin/ImagePath.h"
#include "standin/darwin/ProcessPath.h"

const char* const kCrashReportName = "Tavro Video Wall.rpt";

namespace {

// Everything the handler reads is filled in at install time, in fixed
// buffers, so that the handler itself allocates nothing.
char gCrashVersion[32] = "0.89.4";
char gCrashPlugin[1024] = "unknown";
char gCrashHost[1024] = "unknown";
char gCrashNote[160] = "Starting";
char gCrashBeside[1024] = "";
char gCrashCopy[1024] = "";
char gCrashOs[64] = "";
const void* gCrashBase = nullptr;
// gCrashBusy admits one handler at a time; gCrashCount numbers the plug-in's crashes in this
// process.
std::atomic<int32_t> gCrashBusy{0};
std::atomic<int32_t> gCrashCount{0};

// The address ranges of the plug-in's image, so the ownership test needs no
// loader call.
struct CodeRange {
  uintptr_t lo;
  uintptr_t hi;
};
constexpr int kMaxRanges = 16;
CodeRange gOwnRanges[kMaxRanges];
std::atomic<int> gOwnRangeCount{0};

// Seconds east of UTC at install time: the handler adds it to the clock
// instead of looking the time zone up.
std::atomic<long> gUtcOffset{0};

constexpr int kSignals[4] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL};
// Slots run parallel to kSignals, and gPrevious[i] is valid only once gPreviousSaved[i] is set.
struct sigaction gPrevious[4];
bool gPreviousSaved[4] = {false, false, false, false};
// Serialises installs only. The handler must not take it, since the interrupted thread might be
// holding it.
std::mutex gInstallMu;

constexpr int kMaxFrames = 24;
constexpr size_t kReportSize = 16384;

// Copies up to cap - 1 bytes and ends them with a zero; null gives an empty text. cap must be at
// least 1.
void CopyText(char* dst, size_t cap, const char* src) {
  size_t i = 0;
  if (src) {
    for (; i + 1 < cap && src[i]; ++i) dst[i] = src[i];
  }
  dst[i] = '\0';
}

// The report text, cut silently at its buffer's end.
struct Report {
  char data[kReportSize];
  size_t len = 0;

  // One byte stays reserved for the zero, so len never exceeds kReportSize - 1.
  void Add(const char* s) {
    for (; s && *s && len + 1 < kReportSize; ++s) data[len++] = *s;
    data[len] = '\0';
  }
  // Digits come out lowest first and are then turned round: 500 gives 4, F, 1 and ends as 0x1F4.
  // The do loop makes zero print as 0x0.
  void AddHex(uintptr_t v) {
    char digits[2 + 2 * sizeof(uintptr_t) + 1];
    char tmp[2 * sizeof(uintptr_t)];
    int n = 0;
    do {
      tmp[n++] = "0123456789ABCDEF"[v & 0xF];
      v >>= 4;
    } while (v);
    int k = 0;
    digits[k++] = '0';
    digits[k++] = 'x';
    while (n) digits[k++] = tmp[--n];
    digits[k] = '\0';
    Add(digits);
  }
  // The magnitude is taken in unsigned arithmetic, because negating the smallest long would
  // overflow. Padding does not count the sign: at width 2, 7 gives 07 and -5 gives -05.
  void AddNumber(long v, int width) {
    char tmp[24];
    int n = 0;
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    while (n < width) tmp[n++] = '0';
    char out[26];
    int k = 0;
    if (v < 0) out[k++] = '-';
    while (n) out[k++] = tmp[--n];
    out[k] = '\0';
    Add(out);
  }
  void Line(const char* label, const char* value) {
    Add(label);
    Add(value);
    Add("\r\n");
  }
};

bool InOwnImage(uintptr_t addr) {
  if (addr == 0) return false;
  // The acquire load pairs with the release store at install, so the ranges below n are completely
  // written.
  const int n = gOwnRangeCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    if (addr >= gOwnRanges[i].lo && addr < gOwnRanges[i].hi) return true;
  }
  return false;
}

// "<image file> + 0x<offset>", or the bare address when no image holds it.
void AddModule(Report& r, uintptr_t addr) {
  Dl_info info{};
  if (addr != 0 && dladdr(reinterpret_cast<void*>(addr), &info) != 0 && info.dli_fname &&
      info.dli_fname[0]) {
    const char* name = info.dli_fname;
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    r.Add(*name ? name : "unknown");
    r.Add(" + ");
    // The offset from the load base stays the same wherever the loader puts the image, so reports
    // from different runs can be compared.
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    r.AddHex(addr >= base ? addr - base : addr);
    return;
  }
  r.AddHex(addr);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGSEGV: return "SIGSEGV";
    default: return nullptr;
  }
}

// Gives 0 without a context or on a processor not listed; OnCrashSignal then keeps the backtrace
// from its first frame, the handler's own included.
uintptr_t InterruptedPc(void* context) {
  if (!context) return 0;
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long z, long& y, int& m, int& d) {
  // Counts from 1 March of year 0, so the leap day ends a year and one formula fits the month
  // lengths. Negative days are shifted first because division rounds toward zero.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // For day 0, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives day 1,
  // month 1 and year 369 + 1600 + 1 = 1970.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

void AddLocalTime(Report& r) {
  const long t = static_cast<long>(time(nullptr)) + gUtcOffset.load(std::memory_order_relaxed);
  long days = t / 86400;
  long secs = t % 86400;
  // A time before 1970 leaves a negative rest: -1 becomes second 86399 of day -1.
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  long year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, year, month, day);
  r.AddNumber(year, 4);
  r.Add("-");
  r.AddNumber(month, 2);
  r.Add("-");
  r.AddNumber(day, 2);
  r.Add(" ");
  r.AddNumber(secs / 3600, 2);
  r.Add(":");
  r.AddNumber(secs / 60 % 60, 2);
  r.Add(":");
  r.AddNumber(secs % 60, 2);
}

// The first report of a process empties the file, later ones are appended. It relies on open,
// write and close, which are allowed in a signal handler.
void WriteAll(const char* path, const Report& r, bool first) {
  if (!path[0]) return;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (first ? O_TRUNC : O_APPEND);
  const int fd = open(path, flags, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < r.len) {
    const ssize_t n = write(fd, r.data + done, r.len - done);
    // An interrupted write is tried again and a short one goes on where it stopped; another
    // failure leaves the text cut there.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// A signal is blocked while its own handler runs, so the raised one waits until that handler
// returns and then takes the default action.
void ResetAndRaise(int sig) {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

// Hands a fault that is not the plug-in's to the handler installed before.
void ForwardToPrevious(int sig, siginfo_t* info, void* context) {
  int slot = -1;
  for (int i = 0; i < 4; ++i) {
    if (kSignals[i] == sig) slot = i;
  }
  if (slot < 0 || !gPreviousSaved[slot]) {
    ResetAndRaise(sig);
    return;
  }
  const struct sigaction& prev = gPrevious[slot];
  // The flag tells which member of the union holds the handler. A previous default or ignore
  // cannot be called and leads to the default action; returning from an ignored fault would just
  // run the failing instruction again.
  if (prev.sa_flags & SA_SIGINFO) {
    if (prev.sa_sigaction) {
      prev.sa_sigaction(sig, info, context);
      return;
    }
  } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  ResetAndRaise(sig);
}

void OnCrashSignal(int sig, siginfo_t* info, void* context) {
  // A signal that arrives while another is being handled gets no report and goes to the default
  // action.
  if (gCrashBusy.exchange(1) == 1) {
    ResetAndRaise(sig);
    return;
  }

  // The stack from the interrupted instruction outwards: the handler's own
  // frames and the signal trampoline are left out.
  void* raw[64];
  const int rawCount = backtrace(raw, 64);
  uintptr_t frames[kMaxFrames];
  int count = 0;
  const uintptr_t pc = InterruptedPc(context);
  if (pc != 0) {
    // The callers follow the interrupted instruction in the backtrace, or
    // else the signal trampoline this handler returns to.
    int from = -1;
    for (int i = 0; i < rawCount && from < 0; ++i) {
      if (reinterpret_cast<uintptr_t>(raw[i]) == pc) from = i + 1;
    }
    const uintptr_t trampoline = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    for (int i = 0; i < rawCount && from < 0; ++i) {
      if (reinterpret_cast<uintptr_t>(raw[i]) != trampoline) continue;
      from = i + 1;
      if (from < rawCount && reinterpret_cast<uintptr_t>(raw[from]) == pc) ++from;
    }
    frames[count++] = pc;
    // If neither the pc nor the trampoline was found, the loop is skipped and the pc stands alone,
    // without the handler's frames.
    for (int k = from < 0 ? rawCount : from; k < rawCount && count < kMaxFrames; ++k) {
      frames[count++] = reinterpret_cast<uintptr_t>(raw[k]);
    }
  } else {
    for (int i = 0; i < rawCount && count < kMaxFrames; ++i) {
      frames[count++] = reinterpret_cast<uintptr_t>(raw[i]);
    }
  }

  // Only a fault the kernel raised carries an address; for a signal sent by
  // a process (abort, kill) the same field holds the sender's ids.
  uintptr_t fault =
      info && info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  // An access through null also has address 0, so the report then names the interrupted
  // instruction.
  if (fault == 0 && count > 0) fault = frames[0];

  // One frame in the plug-in is enough, so a crash inside a library it called is reported too.
  bool own = InOwnImage(fault);
  for (int i = 0; i < count && !own; ++i) own = InOwnImage(frames[i]);
  if (!own) {
    // Cleared before forwarding, because the previous handler may never return.
    gCrashBusy.store(0);
    ForwardToPrevious(sig, info, context);
    return;
  }

  // The first three crashes are written; later ones skip the report but end the same way.
  const int earlier = gCrashCount.fetch_add(1);
  if (earlier < 3) {
    Report r;
    if (earlier > 0) r.Add("\r\n");
    r.Line("", "Tavro Video Wall crash report");
    r.Line("", "Send this file to TAVRO.");
    r.Add("\r\n");
    r.Add("When: ");
    AddLocalTime(r);
    r.Add("\r\n");
    r.Line("Version: ", gCrashVersion[0] ? gCrashVersion : "0.89.4");
    r.Line("macOS: ", gCrashOs[0] ? gCrashOs : "unknown");
    r.Line("VirtualDJ: ", gCrashHost);
    r.Line("DLL: ", gCrashPlugin);
    char note[sizeof gCrashNote];
    // Read byte by byte because PlatformCrashNote may be writing at the same time. The last byte
    // is then set to zero, whatever was read.
    for (size_t i = 0; i < sizeof note; ++i) {
      note[i] = std::atomic_ref<char>(gCrashNote[i]).load(std::memory_order_relaxed);
    }
    note[sizeof note - 1] = '\0';
    r.Line("Last step: ", note[0] ? note : "unknown");
    r.Add("Code: ");
    if (const char* name = SignalName(sig)) {
      r.Add(name);
    } else {
      r.AddHex(static_cast<uintptr_t>(sig));
    }
    r.Add("\r\n");
    r.Add("Address: ");
    AddModule(r, fault);
    r.Add("\r\n");
    r.Add("Detail: ");
    r.AddHex(fault);
    r.Add("\r\n");
    r.Add("Stack:\r\n");
    for (int i = 0; i < count; ++i) {
      r.Add("  ");
      AddModule(r, frames[i]);
      r.Add("\r\n");
    }
    r.Add("\r\n");
    WriteAll(gCrashBeside, r, earlier == 0);
    WriteAll(gCrashCopy, r, earlier == 0);
  }

  gCrashBusy.store(0);
  ResetAndRaise(sig);
}

struct RangeSearch {
  uintptr_t target;
  CodeRange ranges[kMaxRanges];
  int count;
};

// Runs once per loaded image: 0 moves on to the next, 1 ends the search and becomes the result of
// dl_iterate_phdr. The first loop finds out whether a segment holds the target, the second records
// the segments of that image.
int CollectRanges(struct dl_phdr_info* info, size_t, void* data) {
  RangeSearch* search = static_cast<RangeSearch*>(data);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
    if (search->target >= lo && search->target < lo + ph.p_memsz) holds = true;
  }
  if (!holds) return 0;
  search->count = 0;
  for (int i = 0; i < info->dlpi_phnum && search->count < kMaxRanges; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
    search->ranges[search->count++] = CodeRange{lo, lo + ph.p_memsz};
  }
  return 1;
}

// "<folder holding the .bundle>/Tavro Video Wall.rpt" from the image path.
std::string BesidePath(const std::string& imagePath) {
  std::string folder = imagePath;
  // From /p/A.bundle/Contents/MacOS/A the names A, MacOS, Contents and A.bundle are cut off in
  // turn, which leaves /p. A path without a bundle loses at most six names.
  for (int i = 0; i < 6; ++i) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    const std::string removed = folder.substr(slash + 1);
    folder.resize(slash);
    if (removed.size() > 7 && removed.compare(removed.size() - 7, 7, ".bundle") == 0) break;
  }
  if (folder.empty()) return {};
  return folder + "/" + kCrashReportName;
}

}  // namespace

void PlatformInstallCrashReport(const char* version) {
  std::lock_guard<std::mutex> lock(gInstallMu);
  if (version && *version) {
    CopyText(gCrashVersion, sizeof gCrashVersion, version);
    PlatformSetVersionText(gCrashVersion);
  }

  // A function of internal linkage: its address lies in this image even when
  // the program that loaded it carries a copy of the public functions.
  const void* self = reinterpret_cast<const void*>(&OnCrashSignal);
  Dl_info info{};
  if (dladdr(self, &info) != 0) gCrashBase = info.dli_fbase;
  const std::string image = DarwinImagePathOf(self);
  if (!image.empty()) CopyText(gCrashPlugin, sizeof gCrashPlugin, image.c_str());
  const std::string host = DarwinSelfPath();
  if (!host.empty()) CopyText(gCrashHost, sizeof gCrashHost, host.c_str());

  CopyText(gCrashBeside, sizeof gCrashBeside, BesidePath(image).c_str());
  if (PlatformEnsureDataDir()) {
    const std::string copy = PlatformDataDir() + "/" + kCrashReportName;
    CopyText(gCrashCopy, sizeof gCrashCopy, copy.c_str());
  }

  long major = 0;
  long minor = 0;
  long patch = 0;
  struct utsname u{};
  if (uname(&u) == 0) std::sscanf(u.release, "%ld.%ld.%ld", &major, &minor, &patch);
  std::snprintf(gCrashOs, sizeof gCrashOs, "%ld.%ld.%ld", major, minor, patch);

  RangeSearch search{};
  search.target = reinterpret_cast<uintptr_t>(self);
  if (dl_iterate_phdr(CollectRanges, &search) == 1 && search.count > 0) {
    // The count drops to 0 before the ranges change and is set again after them, so a handler that
    // starts in between does not match a half-written range.
    gOwnRangeCount.store(0, std::memory_order_release);
    for (int i = 0; i < search.count; ++i) gOwnRanges[i] = search.ranges[i];
    gOwnRangeCount.store(search.count, std::memory_order_release);
  }

  const time_t now = time(nullptr);
  struct tm local{};
  if (localtime_r(&now, &local)) gUtcOffset.store(local.tm_gmtoff);

  // The first backtrace loads the unwinder; do it here, not in the handler.
  void* warm[4];
  backtrace(warm, 4);

  struct sigaction action{};
  action.sa_sigaction = OnCrashSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 4; ++i) {
    struct sigaction before{};
    if (sigaction(kSignals[i], &action, &before) != 0) continue;
    // On a repeated install the handler found is our own. Saving it would make ForwardToPrevious
    // call OnCrashSignal again without end.
    const bool ours = (before.sa_flags & SA_SIGINFO) && before.sa_sigaction == OnCrashSignal;
    if (!gPreviousSaved[i] && !ours) {
      gPrevious[i] = before;
      gPreviousSaved[i] = true;
    }
  }
}

void PlatformCrashNote(const char* text) {
  // The render thread, the poll thread and the host's callbacks each name
  // their step, and the handler may read the note at any moment: every byte
  // goes through an atomic so a note is at worst mixed, never a torn read.
  size_t i = 0;
  if (text) {
    // Keeps at most 159 bytes and writes the zero last. Bytes of a longer, older note may remain
    // behind it, but the report stops at the zero.
    for (; i < sizeof gCrashNote - 1 && text[i]; ++i) {
      std::atomic_ref<char>(gCrashNote[i]).store(text[i], std::memory_order_relaxed);
    }
  }
  std::atomic_ref<char>(gCrashNote[i]).store('\0', std::memory_order_relaxed);
}
