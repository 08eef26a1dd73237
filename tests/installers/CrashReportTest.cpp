// The crash reporter in a child process that loaded a stand-in plug-in image
// from a bundle folder and then faults.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <vector>

#include "LoopbackService.h"

namespace {

constexpr const char* kReport = "Tavro Video Wall.rpt";

using InstallFn = void (*)(const char*);
using NoteFn = void (*)(const char*);
using FaultFn = void (*)();

// The test program's own code: not part of the plug-in's image.
__attribute__((noinline)) void FaultOutsideThePlugin() {
  static volatile uintptr_t bad = 0x20;
  *reinterpret_cast<volatile int*>(bad) = 1;
}

void ForeignHandler(int, siginfo_t*, void*) { _exit(42); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = tmp_.path + "/VideoEffect/Tavro Video Wall.bundle";
    image_ = bundle_ + "/Contents/MacOS/Tavro Video Wall";
    WriteFile(image_, ReadFile(TAVRO_CRASH_PROBE), 0755);
    home_ = tmp_.path + "/home";
    beside_ = tmp_.path + "/VideoEffect/" + kReport;
    copy_ = home_ + "/Library/Application Support/TAVRO/video-wall/" + kReport;
  }

  // Runs body in a child with HOME set and the probe loaded; the wait status.
  template <typename Body>
  int RunChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("HOME", home_.c_str(), 1);
      void* probe = dlopen(image_.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!probe) _exit(90);
      body(probe);
      _exit(91);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static void Call(void* probe, const char* name) {
    reinterpret_cast<FaultFn>(dlsym(probe, name))();
  }
  static void Install(void* probe, const char* version) {
    reinterpret_cast<InstallFn>(dlsym(probe, "ProbeInstall"))(version);
  }
  static void Note(void* probe, const char* text) {
    reinterpret_cast<NoteFn>(dlsym(probe, "ProbeNote"))(text);
  }

  TempFolder tmp_;
  std::string bundle_, image_, home_, beside_, copy_;
};

TEST_F(CrashReportTest, FaultInThePluginWritesBothReports) {
  WriteFile(beside_, "an older report\r\n");
  const int status = RunChild([](void* probe) {
    Install(probe, "0.89.4");
    Note(probe, "On the TV");
    Call(probe, "ProbeFault");
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGSEGV, WTERMSIG(status));

  const std::string text = ReadFile(beside_);
  EXPECT_EQ(text, ReadFile(copy_));
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 16u) << text;
  EXPECT_EQ("Tavro Video Wall crash report", lines[0]);
  EXPECT_EQ("Send this file to TAVRO.", lines[1]);
  EXPECT_EQ("", lines[2]);
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(When: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << lines[3];
  EXPECT_EQ("Version: 0.89.4", lines[4]);
  EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(macOS: \d+\.\d+\.\d+)"))) << lines[5];
  char* self = realpath("/proc/self/exe", nullptr);
  ASSERT_NE(nullptr, self);
  EXPECT_EQ("VirtualDJ: " + std::string(self), lines[6]);
  free(self);
  EXPECT_EQ("DLL: " + image_, lines[7]);
  EXPECT_EQ("Last step: On the TV", lines[8]);
  EXPECT_EQ("Code: SIGSEGV", lines[9]);
  EXPECT_EQ("Address: 0x10", lines[10]);
  EXPECT_EQ("Detail: 0x10", lines[11]);
  EXPECT_EQ("Stack:", lines[12]);

  // The stack starts at the faulting instruction inside ProbeFault, shown as
  // the image's file name and the offset from its load address. The image is
  // loaded again here and the offset looked up: it must fall in ProbeFault,
  // however long an instrumented build makes that function.
  void* probe = dlopen(image_.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, probe);
  Dl_info info{};
  ASSERT_NE(0, dladdr(dlsym(probe, "ProbeFault"), &info));
  const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[13], m, std::regex(R"(  Tavro Video Wall \+ 0x([0-9A-F]+))")))
      << lines[13];
  const uintptr_t offset = std::stoull(m[1].str(), nullptr, 16);
  Dl_info at{};
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(base + offset), &at)) << lines[13];
  ASSERT_NE(nullptr, at.dli_sname) << lines[13];
  EXPECT_STREQ("ProbeFault", at.dli_sname) << lines[13];
  EXPECT_GT(offset, reinterpret_cast<uintptr_t>(at.dli_saddr) - base);
  dlclose(probe);
  // Then the callers, out to the test program; the report ends with an
  // empty line.
  bool reachesCaller = false;
  for (size_t i = 14; i < lines.size(); ++i) {
    if (lines[i].find("tavro_installers_tests + 0x") != std::string::npos) reachesCaller = true;
  }
  EXPECT_TRUE(reachesCaller) << text;
  EXPECT_EQ("", lines.back());
  EXPECT_EQ("\r\n\r\n", text.substr(text.size() - 4));
}

TEST_F(CrashReportTest, AbortInThePluginIsReportedWithoutANote) {
  const int status = RunChild([](void* probe) {
    Install(probe, "1.2.3");
    Note(probe, "");
    Call(probe, "ProbeAbort");
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGABRT, WTERMSIG(status));
  const std::string text = ReadFile(copy_);
  EXPECT_NE(std::string::npos, text.find("\r\nVersion: 1.2.3\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\nLast step: unknown\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\nCode: SIGABRT\r\n")) << text;
  // The interrupted instruction lies in the C library and is the fault
  // address; the plug-in is found further out on the stack.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("\r\nAddress: (libc\\S* \\+ 0x[0-9A-F]+)\r\n")))
      << text;
  EXPECT_NE(std::string::npos, text.find("\r\nStack:\r\n  " + m[1].str() + "\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n  Tavro Video Wall + 0x")) << text;
}

TEST_F(CrashReportTest, FaultOutsideThePluginGoesToThePreviousHandler) {
  const int status = RunChild([](void* probe) {
    struct sigaction before{};
    before.sa_sigaction = ForeignHandler;
    before.sa_flags = SA_SIGINFO;
    sigemptyset(&before.sa_mask);
    sigaction(SIGSEGV, &before, nullptr);
    Install(probe, "0.89.4");
    Install(probe, "0.89.4");  // a second install keeps the handler found first
    FaultOutsideThePlugin();
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(42, WEXITSTATUS(status));
  EXPECT_FALSE(PathExists(beside_));
  EXPECT_FALSE(PathExists(copy_));
}

TEST_F(CrashReportTest, FaultOutsideThePluginWithoutAPreviousHandlerEndsTheProcess) {
  const int status = RunChild([](void* probe) {
    signal(SIGSEGV, SIG_DFL);  // a sanitizer runtime may have put its own there
    Install(probe, "0.89.4");
    FaultOutsideThePlugin();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGSEGV, WTERMSIG(status));
  EXPECT_FALSE(PathExists(copy_));
}

TEST_F(CrashReportTest, LongNoteIsCutTo159Characters) {
  const std::string longNote(300, 'n');
  const int status = RunChild([&longNote](void* probe) {
    Install(probe, "0.89.4");
    Note(probe, longNote.c_str());
    Call(probe, "ProbeFault");
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string text = ReadFile(copy_);
  EXPECT_NE(std::string::npos, text.find("\r\nLast step: " + std::string(159, 'n') + "\r\n"))
      << text;
}

}  // namespace
