/*
 * Runs the HTTP client against a real TLS server instead of a stub. For each test the fixture has
 * openssl make a self-signed certificate, starts a Node.js server that answers "secure" to every
 * request, and waits until its port accepts connections. One test leaves the certificate unknown
 * and expects a get and a download to fail; the other installs it as an extra authority and
 * expects success only over TLS and under the certified address.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include "platform/Http.h"
#include "TestSupport.h"

extern char** environ;

using namespace tavro_test;

namespace {

// Runs a program found on PATH with its output discarded. A "node" command is left running and its
// pid returned, so the caller must kill and collect it; other commands are waited for and give
// their exit status. -1 means the start failed or the awaited program ended by a signal.
int Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  if (args[0] != "node") {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return pid;
}

bool Listening(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// An https server on 127.0.0.1 with a certificate made for the test.
class HttpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("tls");
    if (Spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir_ + "/key.pem",
             "-out", dir_ + "/cert.pem"}) != 0)
      GTEST_SKIP() << "openssl could not make a certificate";
    port_ = FreePort();
    const std::string js = "const fs=require('fs');require('https').createServer({key:fs.readFileSync('" + dir_ +
                           "/key.pem'),cert:fs.readFileSync('" + dir_ + "/cert.pem')},(q,r)=>r.end('secure'))" +
                           ".listen(" + std::to_string(port_) + ",'127.0.0.1')";
    node_ = Spawn({"node", "-e", js});
    ASSERT_GT(node_, 0);
    // The pid exists before the script has reached listen, so a request sent straight away could
    // be refused.
    ASSERT_TRUE(WaitFor([&] { return Listening(port_); }, 10000));
  }
  void TearDown() override {
    HttpSetExtraCaFile("");
    // 0 after a skipped setup and -1 after a failed start must not reach kill, where they address
    // whole groups of processes.
    if (node_ > 0) {
      kill(node_, SIGKILL);
      int st = 0;
      waitpid(node_, &st, 0);
    }
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  uint16_t port_ = 0;
  pid_t node_ = 0;
};

TEST_F(HttpTls, UnknownCertificateIsRefused) {
  // Seeded so that the check below proves a failed get empties the reply.
  std::string reply = "stale";
  EXPECT_FALSE(HttpGetEx("127.0.0.1", port_, true, "/", reply, false, 3000));
  EXPECT_EQ(reply, "");
  const std::string dest = dir_ + "/node.tar.gz";
  WriteFile(dest, "older");
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", port_, true, "/dist/x", dest.c_str(), 3000));
  EXPECT_EQ(ReadFile(dest), "older");
}

TEST_F(HttpTls, TrustedAuthorityIsAcceptedForItsNameOnly) {
  HttpSetExtraCaFile(dir_ + "/cert.pem");
  std::string reply;
  EXPECT_TRUE(HttpGetEx("127.0.0.1", port_, true, "/", reply, false, 3000));
  EXPECT_EQ(reply, "secure");
  const std::string dest = dir_ + "/node.tar.gz";
  EXPECT_TRUE(HttpDownloadFile("127.0.0.1", port_, true, "/dist/x", dest.c_str(), 3000));
  EXPECT_EQ(ReadFile(dest), "secure");
  // The certificate names 127.0.0.1, not localhost.
  EXPECT_FALSE(HttpGetEx("localhost", port_, true, "/", reply, false, 3000));
  // Plain http to a TLS port is no way round either.
  EXPECT_FALSE(HttpGetEx("127.0.0.1", port_, false, "/", reply, false, 3000));
}

}  // namespace
