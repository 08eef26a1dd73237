#pragma once
// The booth's exported functions, as the plug-in core calls them. Each may be
// called from any thread; all but MacBoothWindow do their work on the main
// thread (at once when called there).
#if defined(__GNUC__)
#define MAC_BOOTH_EXPORT __attribute__((visibility("default")))
#else
#define MAC_BOOTH_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opens or wakes the booth on the port of the address "http://127.0.0.1:%u/mod"
// (null reads as empty). The caller's text need not outlive the call.
MAC_BOOTH_EXPORT void MacBoothEnsure(const char* address);
// The same, after the local server moved to a new port.
MAC_BOOTH_EXPORT void MacBoothReload(const char* address);
// The booth window in this process (a QWidget*), or null when none exists.
MAC_BOOTH_EXPORT void* MacBoothWindow(void);
// Ends the booth: moderator applications are force-terminated and the
// controller and window released.
MAC_BOOTH_EXPORT void MacBoothClose(void);

#ifdef __cplusplus
}
#endif
