// The booth's entry points for test programs that link the plug-in core without the booth: these tests never
// open a booth. They are ordinary definitions, so a program that links the booth as well fails to link
// instead of running these in place of the real ones.
extern "C" {
void MacBoothEnsure(const char*) {}
void MacBoothReload(const char*) {}
void* MacBoothWindow() { return nullptr; }
void MacBoothClose() {}
}
