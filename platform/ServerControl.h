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
// A port another program holds is looked at first: then nothing is stopped,
// the running wall stays, and the port is reported (PlatformPortTaken).
bool PlatformSpawnServer(uint16_t port);
// Stops the known child, the server.pid process and the walls of this data
// folder listening on the port. Another program on the port, node or not, is
// never signalled.
void PlatformStopServer();
// The known child or the server.pid process runs. An ended child is
// collected here, and a server.pid naming no live wall is removed.
bool PlatformServerRunning();

// One owner starts, restarts and stops the wall of a data folder: the
// plug-in while it runs. Its claim is an exclusive lock on server.owner in
// the data folder, held until released (or the process ends); claims in one
// process are counted. False while another process holds it.
bool PlatformClaimServer();
void PlatformReleaseServer();
// Some process (this one included) holds the claim.
bool PlatformServerClaimed();
// Asks the owner to start the wall again on the port layout.ini names
// (after the booth wrote it, or installed new wall files). True when a
// process took the notification.
inline constexpr const char* kServerRestartNotification = "invalid.tavro.wall.restart";
bool PlatformAskServerOwner();
// The port is held by a program that is no wall of this data folder and
// does not answer as a wall; a start there would fail. Updates the taken
// report as a start does.
bool PlatformPortHeldByAnother(uint16_t port);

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
