#pragma once
// Test helpers for the installers: temporary folders, a home folder of the
// test's own, and an https file server on loopback (the same one the
// service stand-ins run) with a certificate made for the test run.
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// Runs a shell command line; its exit code.
int Shell(const std::string& command);
// Quotes a text for a shell command line.
std::string ShellQuote(const std::string& text);
// Bytes that do not compress, the same for the same seed.
std::string NoiseBytes(size_t size, uint32_t seed);

// Records every percentage an installer reports (Record is the progress
// callback, the recorder its context).
struct Progress {
  std::mutex mu;
  std::vector<int> seen;
  static void Record(int percent, void* ctx) {
    auto* self = static_cast<Progress*>(ctx);
    std::lock_guard<std::mutex> lock(self->mu);
    self->seen.push_back(percent);
  }
  bool Saw(int percent) { return std::find(seen.begin(), seen.end(), percent) != seen.end(); }
};

// The folder holding ca.pem, server.pem and server.key, made once per test
// program.
const std::string& TestCertificates();
std::string TestCaFile();

class LoopbackHttps {
 public:
  // Serves the files below root; each override is "/path=STATUS".
  explicit LoopbackHttps(const std::string& root, const std::vector<std::string>& overrides = {});
  ~LoopbackHttps();
  LoopbackHttps(const LoopbackHttps&) = delete;
  LoopbackHttps& operator=(const LoopbackHttps&) = delete;
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = 0;
  uint16_t port_ = 0;
};

// A loopback port on which nothing listens.
uint16_t UnusedPort();
