/*
 * Drives the HTTP client against servers on the loopback address, each answering through a handler
 * that returns the raw bytes of a reply. An Answer with no bytes and true as its second field
 * makes a server that stays silent, which the time-out and stop tests rely on. Results are judged
 * by the returned bool together with the reply string or the file on disk, since a failed call
 * must also leave those in a known state. The reply string often starts as "stale", so a call that
 * forgets to overwrite or clear it is caught.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Http.h"
#include "TestSupport.h"

using namespace tavro_test;
using Answer = LoopbackServer::Answer;

namespace {

// One status and the result expected for it: 200, 201 and 299 succeed, while 301, 404 and 500 do
// not.
struct StatusCase {
  int status;
  bool ok;
};
// Prints the status in test output in place of raw bytes; it has to stay in the namespace of its
// type for the test library to find it.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }


class HttpStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatus, BodyComesBackWhateverTheStatus) {
  LoopbackServer server([](const SeenRequest&) {
    // The body carries the status, so a 404 must return false and still hand back "body-404".
    return Answer{LoopbackServer::Reply(GetParam().status, "body-" + std::to_string(GetParam().status))};
  });
  std::string reply = "stale";
  EXPECT_EQ(HttpGet("127.0.0.1", server.port(), "/api/display", reply), GetParam().ok);
  EXPECT_EQ(reply, "body-" + std::to_string(GetParam().status));
}

// The last argument names each case by its status, which makes a single one easy to pick with a
// filter.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatus,
                         ::testing::Values(StatusCase{200, true}, StatusCase{201, true},
                                           StatusCase{299, true}, StatusCase{301, false},
                                           StatusCase{404, false}, StatusCase{500, false}),
                         [](const auto& info) { return std::to_string(info.param.status); });

TEST(Http, SendsTheRequestAsTheServerExpects) {
  LoopbackServer server([](const SeenRequest&) { return Answer{LoopbackServer::Reply(200, "{}")}; });
  std::string reply;
  // The path has no leading slash and the client adds it; the null and empty paths below both
  // become "/".
  ASSERT_TRUE(HttpPostJson("127.0.0.1", server.port(), "api/vdj-ack", R"({"n":2})", reply));
  ASSERT_TRUE(HttpGet("127.0.0.1", server.port(), nullptr, reply));
  ASSERT_TRUE(HttpGetEx("127.0.0.1", server.port(), false, "", reply));
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].head.substr(0, seen[0].head.find("\r\n")), "POST /api/vdj-ack HTTP/1.1");
  EXPECT_NE(seen[0].head.find("User-Agent: TAVRO/1.0"), std::string::npos) << seen[0].head;
  EXPECT_NE(seen[0].head.find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(seen[0].body, R"({"n":2})");
  EXPECT_EQ(seen[1].head.substr(0, seen[1].head.find("\r\n")), "GET / HTTP/1.1");
  // A GET has no body, so it must not announce a content type.
  EXPECT_EQ(seen[1].head.find("Content-Type"), std::string::npos);
  EXPECT_EQ(seen[2].head.substr(0, seen[2].head.find("\r\n")), "GET / HTTP/1.1");
}

TEST(Http, RefusesMissingHostOrPort) {
  std::string reply = "stale";
  EXPECT_FALSE(HttpGet("", 8787, "/", reply));
  // Even a call refused for its arguments clears the reply, so a caller can't mistake old text for
  // an answer.
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(HttpGet(nullptr, 8787, "/", reply));
  EXPECT_FALSE(HttpPostJson("127.0.0.1", 0, "/", "{}", reply));
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", 0, false, "/", "/tmp/x", 0));
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", 80, false, "/", "", 0));
}

TEST(Http, ServerThatNeverAnswersEndsAtTheTimeOut) {
  // The connection is accepted but nothing is sent back, so only the client's own time-out can end
  // the call.
  LoopbackServer server([](const SeenRequest&) { return Answer{"", true}; });
  std::string reply = "stale";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpGet("127.0.0.1", server.port(), "/api/display", reply, false, 400));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply, "");
  // Bound by the 400 ms time-out (plus scheduling slack on a busy machine),
  // not by the 8 s default.
  EXPECT_GE(ms, 350);
  EXPECT_LE(ms, 1500);
}

TEST(Http, RefusedConnectionFails) {
  std::string reply;
  EXPECT_FALSE(HttpGet("127.0.0.1", FreePort(), "/", reply, false, 2000));
  EXPECT_EQ(reply, "");
}

// A reply over the caller's cap fails whether or not it declares its length;
// one at the cap is taken whole.
struct CapCase {
  const char* name;
  size_t bodyBytes;
  bool withLength;
  bool ok;
};
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class HttpCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(HttpCap, ReplyPastTheCapIsAFailureNotAPartialBody) {
  const CapCase& c = GetParam();
  const std::string body(c.bodyBytes, 'x');
  LoopbackServer server([&](const SeenRequest&) { return Answer{LoopbackServer::Reply(200, body, c.withLength)}; });
  std::string reply = "stale";
  HttpLimits limits;
  limits.maxReplyBytes = 1 << 20;
  EXPECT_EQ(HttpGet("127.0.0.1", server.port(), "/api/display", reply, false, 5000, limits), c.ok);
  // A reply over the cap leaves the string empty, never cut to the first megabyte.
  EXPECT_EQ(reply.size(), c.ok ? body.size() : 0u);
  reply = "stale";
  EXPECT_EQ(HttpPostJson("127.0.0.1", server.port(), "/api/settings", "{}", reply, 5000, limits), c.ok);
  EXPECT_EQ(reply.size(), c.ok ? body.size() : 0u);
}

// The cap is 1 << 20 = 1048576 bytes. That size passes, 1048577 declared fails, and 8388608
// without a length fails too, though there the excess can only be noticed while the body arrives.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpCap,
                         ::testing::Values(CapCase{"AtTheCap", 1 << 20, true, true},
                                           CapCase{"OneOverDeclared", (1 << 20) + 1, true, false},
                                           CapCase{"EightMegabytesUndeclared", 8 << 20, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Http, StoppedCallerEndsAHangingTransfer) {
  LoopbackServer server([](const SeenRequest&) { return Answer{"", true}; });
  // The limits hold a pointer to this flag, so it must outlive both the request and the stopper
  // thread that clears it.
  std::atomic<bool> keepGoing{true};
  HttpLimits limits;
  limits.keepGoing = &keepGoing;
  std::thread stopper([&] {
    // The pause lets the request get under way first, so the stop meets a transfer already
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keepGoing = false;
  });
  std::string reply;
  auto start = std::chrono::steady_clock::now();
  // This has to be a check that carries on after failure: returning before the join would destroy
  // a running thread and end the whole process.
  EXPECT_FALSE(HttpPostJson("127.0.0.1", server.port(), "/api/settings", "{}", reply, 30000, limits));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  stopper.join();
  // Ended by the caller's stop, far inside the 30 s time-out.
  EXPECT_LE(ms, 10000);
}

// Progress callback; ctx is the vector the test passes as the last argument of the download, and
// each percentage is appended in order.
void Record(int pct, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(pct); }

struct DownloadCase {
  const char* name;
  bool withLength;
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }


class HttpDownload : public ::testing::TestWithParam<DownloadCase> {};

// Runs once with a declared length and once without. The file must be complete both times, but a
// percentage can only be worked out when the total is known.
TEST_P(HttpDownload, WritesTheWholeFileAndReportsAtMost80) {
  const std::string payload(300000, 'z');
  LoopbackServer server([&](const SeenRequest&) {
    return Answer{LoopbackServer::Reply(200, payload, GetParam().withLength)};
  });
  const std::string dir = MakeTempDir("dl");
  // Neither sub nor folder exists yet, so the download has to make both before it can write.
  const std::string dest = dir + "/sub/folder/node.tar.gz";
  std::vector<int> progress;
  ASSERT_TRUE(HttpDownloadFile("127.0.0.1", server.port(), false, "/dist/x.tar.gz", dest.c_str(),
                               5000, Record, &progress));
  EXPECT_EQ(ReadFile(dest), payload);
  if (GetParam().withLength) {
    ASSERT_FALSE(progress.empty());
    // A finished download ends at 80, not 100, so callers must not wait for 100 as the sign of
    // completion.
    EXPECT_EQ(progress.back(), 80);
    for (int p : progress) {
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 80);
    }
  } else {
    EXPECT_TRUE(progress.empty()) << "no length, no progress";
  }
  // Nothing but the destination is left in its folder.
  int entries = 0;
  // The iterator also lists names starting with a dot, so a hidden temporary file would be
  // counted.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir + "/sub/folder")) ++entries;
  EXPECT_EQ(entries, 1);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Lengths, HttpDownload,
                         ::testing::Values(DownloadCase{"WithLength", true},
                                           DownloadCase{"WithoutLength", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four ways to fail, an error status, a short body, silence and a refused connection, run in turn
// against one existing file. Its old content must survive them all, so a new download may replace
// it only once it is complete.
TEST(HttpDownloadFailure, LeavesTheDestinationUntouched) {
  LoopbackServer server500([](const SeenRequest&) { return Answer{LoopbackServer::Reply(500, "oops")}; });
  // A reply cut short: the length promises more than arrives.
  LoopbackServer shortReply([](const SeenRequest&) {
    // Promises 1000 bytes but sends the 7 of "partial" and closes; the 200 status alone must not
    // make this a success.
    return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\npartial"};
  });
  LoopbackServer hang([](const SeenRequest&) { return Answer{"", true}; });
  const std::string dir = MakeTempDir("dl");
  const std::string dest = dir + "/plugin.zip";
  WriteFile(dest, "older file");
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", server500.port(), false, "/u", dest.c_str(), 3000));
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", shortReply.port(), false, "/u", dest.c_str(), 3000));
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", hang.port(), false, "/u", dest.c_str(), 300));
  EXPECT_FALSE(HttpDownloadFile("127.0.0.1", FreePort(), false, "/u", dest.c_str(), 3000));
  EXPECT_EQ(ReadFile(dest), "older file");
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file left behind";
  std::filesystem::remove_all(dir);
}

}  // namespace
