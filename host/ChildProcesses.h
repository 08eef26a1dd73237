#pragma once
// The processes the host started itself (the plug-in's wall server and the
// booth application), for a stop that cannot wait for the plug-in: each runs
// in a process group or session of its own, so neither Ctrl-C nor a closed
// terminal reaches them.
#include <sys/types.h>

#include <vector>

// This process's children that still run (ended ones not yet reaped are left
// out).
std::vector<pid_t> HostChildProcesses();

// Asks every running child, and every process orphaned meanwhile by one
// (the host adopts those from the call on), to end (SIGTERM, to its whole group when it leads
// one), waits up to graceMs on a steady clock for them to go, then kills those
// left (SIGKILL). Never reaps them: whoever started a child keeps waiting for
// it. Returns how many had to be killed.
int HostEndChildProcesses(int graceMs);
