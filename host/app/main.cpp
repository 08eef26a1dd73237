// wall-host: plays the DJ host for the wall plug-in on this machine.
//
//   wall-host [--headless] [--seconds N] [--out PICTURE.png] [--size WxH]
//             [--fps N] [--effect-off] [--log FILE] [--stats] [--install] BUNDLE
//
// It loads BUNDLE's library, switches the effect on and draws it over a
// moving test picture at the output's frame rate. With a display it shows a
// window; headless (no display, or --headless) it writes the picture to
// --out every second. It runs until SIGINT, SIGTERM or SIGHUP, or for --seconds.
// --stats prints "stats: t=SECONDS frames=N" once a second (steady clock,
// frames drawn so far), from which a night run works out the frame rate.
// --install first runs the Node.js and plug-in update installers against the
// configured services (as the booth's "Install Node" and "Update" do) and
// exits.
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "host/ChildProcesses.h"
#include "host/NoNewProcesses.h"
#include "host/HostWindow.h"
#include "host/WallHost.h"
#include "host/app/JoinLine.h"
#include "platform/NodeRuntime.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstall.h"

namespace {

std::atomic<bool> gStop{false};
std::atomic<int> gSignals{0};
int gFastExit[2] = {-1, -1};  // the signal handler's word to the fast-exit thread

// How long the processes the host started get to end on a fast exit.
constexpr int kFastExitGraceMs = 1500;

// The first signal asks for a clean stop; a second one ends the program at
// once, yet not before the booth and the wall server it started (a closing
// terminal sends its hangup twice). A third does not wait for those either.
void OnSignal(int signal) {
  const int count = ++gSignals;
  gStop = true;
  if (count == 1) return;
  const unsigned char which = static_cast<unsigned char>(signal);
  if (count > 2 || gFastExit[1] < 0 || ::write(gFastExit[1], &which, 1) != 1) ::_exit(128 + signal);
}

// The fast exit, on a thread of its own: the main thread may be anywhere,
// even inside the plug-in.
void StartFastExitThread() {
  if (::pipe2(gFastExit, O_CLOEXEC) != 0) return;
  std::thread([] {
    unsigned char signal = 0;
    while (::read(gFastExit[0], &signal, 1) < 0 && errno == EINTR) {
    }
    // The plug-in's threads run on, and a watchdog among them would start a
    // new wall server for the one ended here: from now on nothing starts.
    HostRefuseNewProcesses();
    HostEndChildProcesses(kFastExitGraceMs);
    ::_exit(128 + signal);
  }).detach();
}

constexpr const char* kUsage =
    "usage: wall-host [--headless] [--seconds N] [--out PICTURE.png] [--size WxH] [--fps N]\n"
    "                 [--effect-off] [--log FILE] [--stats] [--install] BUNDLE\n";

void Usage() { std::fputs(kUsage, stderr); }

// --help: the usage and every option on a line of its own.
void Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "Loads BUNDLE (the built Tavro Video Wall.bundle), switches the effect on and draws it over a moving test\n"
      "picture. The plug-in starts the wall server on the port layout.ini sets (8787 unless net_mode=2 and\n"
      "net_port name another) and opens the booth. Ctrl-C, SIGTERM or a closed terminal stops it cleanly.\n"
      "\n"
      "  --headless        no window: the TV picture goes to the --out file (also without a display)\n"
      "  --seconds N       stop after N seconds (default: run until stopped)\n"
      "  --out FILE        where headless runs write the TV picture each second (default wall-host-tv.png)\n"
      "  --size WxH        output size in pixels (default 1920x1080)\n"
      "  --fps N           frames a second drawn (default 60)\n"
      "  --effect-off      load the effect but leave it switched off\n"
      "  --log FILE        append the deck script lines to FILE instead of standard output\n"
      "  --stats           print \"stats: t=SECONDS frames=N\" once a second\n"
      "  --install         run the Node.js and plug-in update installers against the configured services, then exit\n"
      "  --help, -h        print this help\n",
      stdout);
}

// Progress in steps of a quarter (reports come from the download's thread).
void Progress(int percent, void* what) {
  static std::atomic<int> lastStep{-1};
  const int step = percent / 25;
  if (lastStep.exchange(step) != step) std::fprintf(stderr, "%s: %d%%\n", static_cast<const char*>(what), percent);
}

int RunInstallers() {
  ServiceApplyTrust();
  std::string message;
  bool node = PlatformInstallNode(message, &Progress, const_cast<char*>("Node.js"));
  std::printf("Node.js install: %s%s\n", node ? "done" : "failed", message.empty() ? "" : (": " + message).c_str());
  bool update = PlatformInstallPluginUpdate(message, &Progress, const_cast<char*>("Update"));
  std::printf("Plug-in update: %s%s\n", update ? "done" : "not installed",
              message.empty() ? "" : (": " + message).c_str());
  std::printf("Plug-in bundle: %s\n", PluginInstallTarget().c_str());
  return node && update ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  bool headless = false, install = false, stats = false;
  double seconds = 0;
  std::string out = "wall-host-tv.png";
  std::string logPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--headless") headless = true;
    else if (a == "--install") install = true;
    else if (a == "--effect-off") options.effectOn = false;
    else if (a == "--stats") stats = true;
    else if (a == "--seconds") seconds = std::atof(value("--seconds").c_str());
    else if (a == "--out") out = value("--out");
    else if (a == "--log") logPath = value("--log");
    else if (a == "--fps") options.fps = std::atoi(value("--fps").c_str());
    else if (a == "--size") {
      std::string s = value("--size");
      if (std::sscanf(s.c_str(), "%dx%d", &options.width, &options.height) != 2) {
        Usage();
        return 2;
      }
    } else if (a == "--help" || a == "-h") {
      Help();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      Usage();
      return 2;
    } else {
      options.bundle = a;
    }
  }
  if (install) return RunInstallers();
  if (options.bundle.empty()) {
    Usage();
    return 2;
  }

  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!headless && (!display || !*display) && (!wayland || !*wayland) && (!platform || !*platform)) headless = true;
  if (headless && (!platform || std::strcmp(platform, "offscreen") != 0)) {
    // No screen: the booth and the moderator application run offscreen too.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  std::FILE* log = stdout;
  if (!logPath.empty()) log = std::fopen(logPath.c_str(), "a");
  options.log = log ? log : stdout;

  StartFastExitThread();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  // A closed terminal (SIGHUP) stops the wall as Ctrl-C does: the booth and
  // the server the plug-in started go with it.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &sa, nullptr);

  // Headless, the output is read once a second (the picture file): two
  // copies a second keep it fresh without copying every other frame.
  if (headless) options.publishFps = 2;
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(!headless);
  WallHost host(options);
  std::string error;
  if (!host.Load(error)) {
    std::fprintf(stderr, "wall-host: %s\n", error.c_str());
    return 1;
  }
  host.StartRendering();
  const char* home = std::getenv("HOME");
  std::printf("Tavro wall host: %s loaded, %dx%d at %d frames a second\n", host.Info().name ? host.Info().name : "?",
              options.width, options.height, options.fps);
  std::fflush(stdout);
  // The join address is printed once the wall answers on its port.
  JoinLineWatch joinLine(home ? home : "", stdout);

  std::unique_ptr<HostWindow> window;
  QTimer writer;
  if (headless) {
    std::printf("Headless: the TV picture is written to %s every second\n", out.c_str());
    std::fflush(stdout);
    QObject::connect(&writer, &QTimer::timeout, [&] { host.WritePicture(out); });
    writer.start(1000);
  } else {
    window = std::make_unique<HostWindow>(host);
    window->show();
  }
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (gStop) app.quit();
  });
  watch.start(100);
  QTimer statsTimer;
  if (stats) {
    QObject::connect(&statsTimer, &QTimer::timeout, [&] {
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      std::printf("stats: t=%.3f frames=%ld\n", t, host.FramesDrawn());
      std::fflush(stdout);
    });
    statsTimer.start(1000);
  }
  if (seconds > 0) QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] { app.quit(); });

  app.exec();
  if (headless) host.WritePicture(out);
  window.reset();
  host.Shutdown();
  std::printf("Tavro wall host: stopped after %ld frames\n", host.FramesDrawn());
  if (log && log != stdout) std::fclose(log);
  if (host.RenderingStuck()) {
    // The effect still runs a draw call on the let-go thread: leave at once
    // rather than tear down what that call may still touch. The plug-in was
    // not released, so what it started is ended here, and nothing new starts.
    HostRefuseNewProcesses();
    HostEndChildProcesses(kFastExitGraceMs);
    std::fflush(nullptr);
    std::_Exit(3);
  }
  return 0;
}
