#pragma once
// The crash reporter: catches SIGSEGV, SIGBUS, SIGABRT and SIGILL and, when
// the fault lies in the plug-in's own code (the interrupted instruction or a
// caller on its stack), writes "Tavro Video Wall.rpt" beside the installed
// plug-in bundle and into the data folder before the process ends as it
// would have. Faults elsewhere go on to the handlers that were installed
// before, untouched.

// Records the reporter's context and installs the handler. Safe to call more
// than once: the last call's values stand, and the handlers found by the
// first call stay the ones that foreign faults are handed to.
void PlatformInstallCrashReport(const char* version);

// The step the plug-in is in, for the report's "Last step" line (at most 159
// characters are kept; null or empty clears it).
void PlatformCrashNote(const char* text);

// Name of the report file.
extern const char* const kCrashReportName;
