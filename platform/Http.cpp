/*
 * Runs blocking GET, POST and download transfers, each on its own libcurl handle that is set up,
 * performed and freed within one call. GET and POST share one path that gathers the body in memory
 * under the caller's limits, while a download streams to a temporary file that is then renamed.
 * Both build the URL first and take their common options from the same setup step. The extra
 * authority path is the one setting kept between calls; a mutex guards it, and each https transfer
 * reads it anew.
 */
#include "platform/Http.h"

#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/PlatformInternal.h"

namespace {

constexpr const char* kUserAgent = "TAVRO/1.0";

std::mutex gCaMu;
std::string gExtraCa;

// Must run before the first curl_easy_init. call_once makes threads that race on the first request
// wait until the global setup has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a copy, so the lock is held only for the read and not during a transfer.
std::string ExtraCa() {
  std::lock_guard<std::mutex> lock(gCaMu);
  return gExtraCa;
}

// http(s)://host:port/path; empty when host or port is missing.
std::string BuildUrl(const char* host, uint16_t port, bool tls, const char* path) {
  if (!host || !*host || port == 0) return {};
  // A null or empty path becomes "/", and "status" becomes "/status". Nothing is percent-encoded
  // here, so the caller passes a path that is already fit for a URL.
  std::string p = (path && *path) ? path : "/";
  if (p[0] != '/') p.insert(p.begin(), '/');
  return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(port) + p;
}

// Zero and negative values select the fallback: 0 with a fallback of 8000 gives 8000, while 1 is
// kept as 1 ms.
int ResolveTimeout(int timeoutMs, int fallback) { return timeoutMs >= 1 ? timeoutMs : fallback; }

// The body of one reply and the caller's bounds on it.
struct BodySink {
  std::string bytes;
  const HttpLimits* limits = nullptr;
  bool tooLong = false;
};

// Appends up to the caller's cap; past it the transfer is ended (a short
// count makes libcurl stop with a write error).
size_t AppendBody(char* data, size_t size, size_t n, void* userdata) {
  auto* sink = static_cast<BodySink*>(userdata);
  const size_t len = size * n;
  const size_t cap = sink->limits->maxReplyBytes;
  // The first test keeps the subtraction from wrapping below zero, and subtracting avoids an
  // overflow that adding the lengths could cause. With a cap of 100 and 90 bytes held, a chunk of
  // 10 is taken and one of 11 is refused whole.
  if (cap > 0 && (sink->bytes.size() > cap || len > cap - sink->bytes.size())) {
    sink->tooLong = true;
    return 0;
  }
  sink->bytes.append(data, len);
  return len;
}

// Ends a transfer whose caller has stopped (a non-zero answer aborts it).
int KeepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // The flag may be cleared by another thread during the transfer, hence the atomic. It belongs to
  // the caller and must outlive the request.
  const auto* flag = static_cast<const std::atomic<bool>*>(user);
  return flag->load() ? 0 : 1;
}

// Settings every call shares: no proxy, no cookies, no connection reuse,
// certificate checks on, http and https only.
bool Prepare(CURL* c, const std::string& url, bool tls, int timeoutMs) {
  if (curl_easy_setopt(c, CURLOPT_URL, url.c_str()) != CURLE_OK) return false;
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
  // its other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // This bounds the whole transfer, redirects and body included, not just a silent spell; the
  // connect limit below runs within it.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  // Both settings are explicit so that proxy variables in the environment have no effect.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, tls ? "https" : "http");
  // Redirects are followed, but never from https down to http.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // An http request may be redirected up to https, but an https request must stay on https.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, tls ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (tls) {
    std::string ca = ExtraCa();
    if (!ca.empty()) {
      // The extra authority comes on top of the system's store.
      curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
      curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
  }
  return true;
}

bool Request(const char* method, const char* host, uint16_t port, bool tls, const char* path,
             const std::string* body, std::string& reply, bool longDefault, int timeoutMs,
             const HttpLimits& limits) {
  // Cleared first, so every failure before a completed transfer leaves the caller with an empty
  // reply and not the text of an earlier call.
  reply.clear();
  if (!method) return false;
  const std::string url = BuildUrl(host, port, tls, path);
  if (url.empty()) return false;
  const int timeout = ResolveTimeout(timeoutMs, longDefault ? 20000 : 8000);

  GlobalInit();
  CURL* c = curl_easy_init();
  if (!c) return false;
  BodySink received;
  // Only a pointer is kept; the caller's limits, even a default temporary, live until this call
  // returns.
  received.limits = &limits;
  struct curl_slist* headers = nullptr;
  bool ok = false;
  if (Prepare(c, url, tls, timeout)) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    // A reply that announces more than the cap is refused before its body.
    if (limits.maxReplyBytes > 0)
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
    if (limits.keepGoing) {
      curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, KeepGoing);
      curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limits.keepGoing));
      // libcurl leaves the progress callback uncalled unless this is 0, so without it the
      // keepGoing flag would never be looked at.
      curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    if (body) {
      headers = curl_slist_append(headers, "Content-Type: application/json");
      // An empty Expect header stops libcurl from announcing the body with "Expect: 100-continue"
      // and waiting for the server's answer.
      headers = curl_slist_append(headers, "Expect:");
      // The explicit size lets the body hold zero bytes. POSTFIELDS does not copy the data, so
      // body must stay unchanged until the transfer ends; setting it also selects POST, which is
      // why no method option follows for that case.
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    }
    if (std::string(method) != "GET" && std::string(method) != "POST")
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
    else if (std::string(method) == "GET")
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK && !received.tooLong) {
      long status = 0;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      // The body is handed over before the status is judged, so a 404 returns false yet still
      // gives the caller the server's text.
      reply = std::move(received.bytes);
      ok = status >= 200 && status <= 299;
    }
  }
  // The handle uses this list during the transfer, so it is freed only afterwards. A null list,
  // left when the setup failed, is accepted.
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return ok;
}

struct DownloadState {
  PlatformProgressFn progress = nullptr;
  void* ctx = nullptr;
  // Starts at -1 so that 0 percent counts as a change and is reported.
  int last = -1;
};

int OnTransferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* st = static_cast<DownloadState*>(user);
  // The total is 0 while the size is unknown, so a reply without a declared length gives no
  // progress reports.
  if (dltotal <= 0 || !st->progress) return 0;
  // Multiplies before dividing to keep the integer precision: 50 of 200 bytes gives 50 * 80 / 200
  // = 20. Repeated values are dropped below, since libcurl calls this far more often than the
  // percentage moves.
  long long pct = static_cast<long long>(dlnow) * 80 / static_cast<long long>(dltotal);
  if (pct < 0) pct = 0;
  if (pct > 80) pct = 80;
  if (pct != st->last) {
    st->last = static_cast<int>(pct);
    st->progress(st->last, st->ctx);
  }
  return 0;
}

size_t WriteFile(char* data, size_t size, size_t n, void* userdata) {
  // fwrite counts items, but libcurl expects bytes. A short write, as on a full disk, differs from
  // the amount offered and ends the transfer with an error.
  return fwrite(data, size, n, static_cast<FILE*>(userdata)) * size;
}

}  // namespace

bool HttpGet(const char* host, uint16_t port, const char* path, std::string& reply,
             bool longDefault, int timeoutMs, const HttpLimits& limits) {
  return Request("GET", host, port, false, path, nullptr, reply, longDefault, timeoutMs, limits);
}

bool HttpGetEx(const char* host, uint16_t port, bool tls, const char* path, std::string& reply,
               bool longDefault, int timeoutMs, const HttpLimits& limits) {
  return Request("GET", host, port, tls, path, nullptr, reply, longDefault, timeoutMs, limits);
}

bool HttpPostJson(const char* host, uint16_t port, const char* path, const std::string& body,
                  std::string& reply, int timeoutMs, const HttpLimits& limits) {
  return Request("POST", host, port, false, path, &body, reply, false, timeoutMs, limits);
}

bool HttpDownloadFile(const char* host, uint16_t port, bool tls, const char* path,
                      const char* destPath, int timeoutMs, PlatformProgressFn progress,
                      void* progressCtx) {
  if (!destPath || !*destPath) return false;
  const std::string url = BuildUrl(host, port, tls, path);
  if (url.empty()) return false;
  const int timeout = ResolveTimeout(timeoutMs, 180000);
  const std::string dest = destPath;
  size_t slash = dest.rfind('/');
  if (slash != std::string::npos && slash > 0) PlatformMakeFolders(dest.substr(0, slash));

  // The reply goes to a temporary file beside the destination, which
  // replaces the destination only when the whole 2xx reply has arrived.
  std::string temp = dest + ".partXXXXXX";
  // mkstemp replaces the six X characters in place, so temp holds the real name from here on. The
  // unique name keeps parallel downloads to one destination apart.
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner alone; the mode set here carries over to the
  // destination through the rename.
  fchmod(fd, 0644);
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    // Without a stream, fd is still ours to close; once fdopen succeeds, fclose closes it too.
    close(fd);
    unlink(temp.c_str());
    return false;
  }

  GlobalInit();
  CURL* c = curl_easy_init();
  bool ok = false;
  if (c && Prepare(c, url, tls, timeout)) {
    DownloadState st;
    st.progress = progress;
    st.ctx = progressCtx;
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &st);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    ok = rc == CURLE_OK && status >= 200 && status <= 299;
  }
  if (c) curl_easy_cleanup(c);
  // Closing flushes the last buffered bytes, so a write error may first show here. It has to come
  // before the rename, or a cut-off file could replace a good one.
  if (fclose(out) != 0) ok = false;
  // Both names are in the same folder, so the rename swaps the file in one step and readers see
  // either the old file or the new one.
  if (ok) ok = rename(temp.c_str(), dest.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

void HttpSetExtraCaFile(const std::string& pemPath) {
  // Applies to https transfers set up after this; one already running keeps the path it was given.
  std::lock_guard<std::mutex> lock(gCaMu);
  gExtraCa = pemPath;
}
