// The host tests that link the plug-in core never open a booth; the real
// functions win when they are linked.
extern "C" {
__attribute__((weak)) void MacBoothEnsure(const char*) {}
__attribute__((weak)) void MacBoothReload(const char*) {}
__attribute__((weak)) void* MacBoothWindow() { return nullptr; }
__attribute__((weak)) void MacBoothClose() {}
}
