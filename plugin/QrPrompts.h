#pragma once
// Caption slides around the QR code (eight built-in captions in the wall's
// language, worded for the network mode, and five custom ones) and the phrase
// packs of web/lang.json that translate them.
#include <string>

#include "plugin/WallSettings.h"
#include "plugin/frame/OverlayFrame.h"

// The translation of an English phrase for a language code; falls back to
// the "en" pack, then to the phrase itself.
std::wstring PhraseFor(const char* code, const wchar_t* english);
// The text is the English phrase or any pack's translation of it.
bool SamePhrase(const std::wstring& text, const wchar_t* english);
// Loads the packs once per process (data folder first, then the bundle's copy).
void EnsurePhrases();
// Forgets the packs so the next call loads them again (tests).
void ResetPhrasesForTest();
// The object text following the quoted key, braces included, or "".
std::string JsonSliceObject(const std::string& text, const std::string& key);

// The two lines of built-in caption index (0 to 7) for these settings.
void QrShownLineFor(const WallSettings& s, int index, std::wstring& lineA, std::wstring& lineB);
// Empties frame.qrPrompts and appends the 8 built-in and 5 custom captions.
void FillQrPromptsFor(const WallSettings& s, OverlayFrame& frame);
