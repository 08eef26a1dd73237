#pragma once
// The outside services the installers talk to: the Node.js distribution
// server and the maker's update service. Their addresses live here and only
// here. Each can be pointed elsewhere (a mirror, the loopback stand-ins) by
// the environment or, in tests, by an override; both are https only.
//
//   TAVRO_NODE_DIST       https://host[:port] of the Node.js distribution
//   TAVRO_UPDATE_SERVICE  https://host[:port] of the update service
//   TAVRO_SERVICE_CA      PEM file of a certificate authority trusted for
//                         them besides the system's store
#include <cstdint>
#include <string>

struct ServiceAddress {
  std::string host;
  uint16_t port = 443;
};

// Where the Node.js releases are published (default nodejs.org, port 443).
ServiceAddress NodeDistAddress();
// Where update.json and the update archives are published.
ServiceAddress UpdateServiceAddress();
// The extra trusted certificate authority file, or empty.
std::string ServiceCaFile();

// Hands the trusted-CA setting to the HTTP client. The installers call it
// before they reach a service.
void ServiceApplyTrust();

// Reads "https://host[:port]" (an optional trailing "/" allowed). False for
// any other scheme, an empty host or a port outside 1..65535.
bool ParseServiceBase(const std::string& text, ServiceAddress& out);

// Tests only: use these instead of the defaults and the environment. Null
// pointers clear the overrides.
void ServiceSetOverridesForTests(const ServiceAddress* nodeDist,
                                 const ServiceAddress* updateService,
                                 const char* caFile);
