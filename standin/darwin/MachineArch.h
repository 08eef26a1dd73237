#pragma once
// The machine the process runs on.
#include <string>

// The hardware name ("x86_64", "aarch64", ...) as uname reports it; empty
// when it cannot be read.
std::string DarwinMachine();
// Whether the process runs translated for another architecture: never here.
bool DarwinProcessTranslated();
