#pragma once
// For the host's last moments: once it has decided to end everything it
// started, nothing in it (the plug-in's threads still run) may start another
// process that would then outlive it.

// From this call on, no thread of this process can start a process: fork,
// vfork and every clone that is not a new thread fail (EPERM; clone3 answers
// ENOSYS, so the C library falls back to clone, and threads still start).
// False where the kernel or the architecture does not allow it; the process
// then goes on as before.
bool HostRefuseNewProcesses();
