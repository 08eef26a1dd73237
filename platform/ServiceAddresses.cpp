/*
 * Works out the host and port at which each outside service is reached. An address lookup tries
 * the test override first, under one mutex, then the environment variable, and last the built-in
 * host on port 443. The environment is read again on each call, and the CA path goes to the HTTP
 * client through ServiceApplyTrust.
 */
#include "platform/ServiceAddresses.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/Http.h"

namespace {

constexpr const char* kNodeDistHost = "nodejs.org";
constexpr const char* kUpdateServiceHost = "tavro.invalid";

std::mutex gOverrideMu;
std::optional<ServiceAddress> gNodeOverride;
std::optional<ServiceAddress> gUpdateOverride;
std::optional<std::string> gCaOverride;

ServiceAddress FromEnvironment(const char* name, const char* defaultHost) {
  ServiceAddress addr;
  addr.host = defaultHost;
  const char* value = std::getenv(name);
  if (value && *value) {
    ServiceAddress parsed;
    // A value that does not parse is passed over without a report, so a mistyped mirror address
    // ends at the default host.
    if (ParseServiceBase(value, parsed)) addr = parsed;
  }
  return addr;
}

}  // namespace

// out is written only after the whole text has passed, so a failed parse leaves the caller's
// address as it was.
bool ParseServiceBase(const std::string& text, ServiceAddress& out) {
  const std::string scheme = "https://";
  if (text.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = text.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest.find('/') != std::string::npos) return false;
  ServiceAddress addr;
  // A bracketed IPv6 host keeps its own colons.
  const size_t close = rest[0] == '[' ? rest.find(']') : std::string::npos;
  if (rest[0] == '[' && close == std::string::npos) return false;
  // The last colon starts a port only when it stands after the bracket: in "[::1]:8443" the
  // bracket closes at 4 and the colon is at 5, while in "[::1]" the last colon is at 2 and belongs
  // to the host.
  size_t colon = rest.rfind(':');
  if (close != std::string::npos && (colon == std::string::npos || colon < close)) {
    colon = std::string::npos;
  }
  if (colon == std::string::npos) {
    addr.host = rest;
  } else {
    addr.host = rest.substr(0, colon);
    const std::string digits = rest.substr(colon + 1);
    // At most five digits keep the number below 100000, so it cannot overflow before the range
    // check.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned long port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    if (port == 0 || port > 65535) return false;
    addr.port = static_cast<uint16_t>(port);
  }
  if (addr.host.empty()) return false;
  out = addr;
  return true;
}

ServiceAddress NodeDistAddress() {
  {
    std::lock_guard<std::mutex> lock(gOverrideMu);
    if (gNodeOverride) return *gNodeOverride;
  }
  return FromEnvironment("TAVRO_NODE_DIST", kNodeDistHost);
}

ServiceAddress UpdateServiceAddress() {
  {
    std::lock_guard<std::mutex> lock(gOverrideMu);
    if (gUpdateOverride) return *gUpdateOverride;
  }
  return FromEnvironment("TAVRO_UPDATE_SERVICE", kUpdateServiceHost);
}

std::string ServiceCaFile() {
  {
    std::lock_guard<std::mutex> lock(gOverrideMu);
    if (gCaOverride) return *gCaOverride;
  }
  const char* value = std::getenv("TAVRO_SERVICE_CA");
  return value ? std::string(value) : std::string();
}

void ServiceApplyTrust() { HttpSetExtraCaFile(ServiceCaFile()); }

void ServiceSetOverridesForTests(const ServiceAddress* nodeDist,
                                 const ServiceAddress* updateService,
                                 const char* caFile) {
  std::lock_guard<std::mutex> lock(gOverrideMu);
  // Each call replaces the whole set, so a null argument drops an earlier override. An empty
  // caFile still counts as an override and hides TAVRO_SERVICE_CA.
  gNodeOverride.reset();
  gUpdateOverride.reset();
  gCaOverride.reset();
  if (nodeDist) gNodeOverride = *nodeDist;
  if (updateService) gUpdateOverride = *updateService;
  if (caFile) gCaOverride = std::string(caFile);
}
