#pragma once
// Small blocking HTTP client (libcurl). Every call builds
// http(s)://host:port/path, succeeds only on a 2xx status and never throws.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Progress of a download: 0 to 80, with the caller's context.
typedef void (*PlatformProgressFn)(int percent, void* ctx);

// What a caller may bound on one request.
struct HttpLimits {
  // Most reply body bytes taken; 0 takes any size. A reply that declares or
  // delivers more is cut off: the call fails and reply stays empty.
  size_t maxReplyBytes = 0;
  // When set, the transfer is abandoned (the call fails) within about a
  // second after this turns false.
  const std::atomic<bool>* keepGoing = nullptr;
};

// GET over http. timeoutMs <= 0: 8000 ms, or 20000 ms with longDefault.
// reply receives the body whenever the transfer completed (also on non-2xx).
bool HttpGet(const char* host, uint16_t port, const char* path, std::string& reply,
             bool longDefault = false, int timeoutMs = 0, const HttpLimits& limits = {});
// GET over https when tls is set (certificate verification always on).
bool HttpGetEx(const char* host, uint16_t port, bool tls, const char* path,
               std::string& reply, bool longDefault = false, int timeoutMs = 0,
               const HttpLimits& limits = {});
// POST of a JSON body over http. timeoutMs <= 0: 8000 ms.
bool HttpPostJson(const char* host, uint16_t port, const char* path, const std::string& body,
                  std::string& reply, int timeoutMs = 0, const HttpLimits& limits = {});
// GET into a file; the destination is replaced only by a complete 2xx reply.
// timeoutMs <= 0: 180000 ms. progress may be null.
bool HttpDownloadFile(const char* host, uint16_t port, bool tls, const char* path,
                      const char* destPath, int timeoutMs = 0,
                      PlatformProgressFn progress = nullptr, void* progressCtx = nullptr);

// Extra certificate authority file (PEM) trusted for https besides the
// system's store, e.g. the loopback stand-in services' certificate. "" clears.
void HttpSetExtraCaFile(const std::string& pemPath);
