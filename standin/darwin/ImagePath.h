#pragma once
// The file of the loaded executable image (program or shared library) that
// holds a given code address, as the dynamic loader knows it.
#include <string>

// Absolute path of the image holding addr; empty when the loader knows none.
std::string DarwinImagePathOf(const void* addr);
