#pragma once
// The local wall server's child process: find Node.js, start it on a port
// with the data folder in its environment, watch and stop it.
#include <cstdint>
#include <string>

// Allow flag: nothing starts the server before it was set.
void PlatformAllowServer(bool allow);

// Port of the server; 0 means the default 8787.
void PlatformSetListenPort(uint16_t port);
uint16_t PlatformListenPort();

// Stops what runs and starts a fresh server (port 0: the current port).
bool PlatformSpawnServer(uint16_t port);
// Stops the known child, the server.pid process and any node on the port.
void PlatformStopServer();
bool PlatformServerRunning();

// The port can be bound where the server listens (TAVRO_LISTEN_HOST, else
// every address). False while any program listens on it.
bool PlatformPortFree(uint16_t port);
// The port the last start found held by another program after every node on
// it was stopped, and not answering as a wall (the server was not started),
// or 0. A later start that finds
// the port free, or any start on another port, clears it.
uint16_t PlatformPortTaken();

// The private runtime's node/bin/node is executable.
bool PlatformOwnNode();
// Path of the Node.js executable to use, or empty.
std::string PlatformFindNode();

// The soft limit of open files the server is started with: the hard limit,
// at most kServerFileLimit, never below the current soft limit. A wall with
// hundreds of guests' phones needs more than a desktop default of 256.
constexpr uint64_t kServerFileLimit = 8192;
uint64_t ServerFileLimit(uint64_t soft, uint64_t hard);

// How long a stopped server has after SIGTERM to end by itself (closing its
// connections and saving its last changes) before it gets SIGKILL. A stop
// returns as soon as the server has ended. On a core shared with the DJ
// program's work the wall needs over 100 ms for its orderly stop; a server
// that ignores SIGTERM costs the whole grace once.
constexpr int kServerStopGraceMs = 2000;
