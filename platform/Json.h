#pragma once
// Key-lookup readers over JSON text: a key is found wherever it first stands
// as a key (quoted and followed by a colon), at any depth; no document tree.
#include <string>

// The value as text: strings unescaped, other values raw up to , ] or }.
std::string JsonString(const std::string& text, const char* key);
// strtod of the value text; fallback when empty, not a number or out of range.
double JsonNumber(const std::string& text, const char* key, double fallback);
// True for exactly "true" or "1"; fallback when the value text is empty.
bool JsonBool(const std::string& text, const char* key, bool fallback);
// The first object that stands as the key's value, braces included.
std::string JsonObject(const std::string& text, const char* key);
