#pragma once
// SHA-256 digests that the installers check downloads against.
#include <cstddef>
#include <string>

// Lower-case hexadecimal digest of a byte range.
std::string Sha256Hex(const void* data, size_t size);
// Digest of a whole file; false when it cannot be read.
bool Sha256FileHex(const std::string& path, std::string& hexOut);
// Equal digests in hexadecimal, whatever the letter case; false when either
// is not 64 hexadecimal digits.
bool Sha256HexEqual(const std::string& a, const std::string& b);
