// libFuzzer target for the JSON value readers, the display reply reader and
// the text conversion. Input: one byte giving the key length, the key, then
// the JSON text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Json.h"
#include "platform/TextConvert.h"
#include "plugin/frame/DisplayReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t keyLen = data[0] % 16;
  if (size < 1 + keyLen) return 0;
  std::string key(reinterpret_cast<const char*>(data + 1), keyLen);
  key = key.c_str();  // keys are C strings
  const std::string text(reinterpret_cast<const char*>(data + 1 + keyLen), size - 1 - keyLen);

  for (const char* k : {key.c_str(), "a", "settings", "feedPacked"}) {
    (void)JsonString(text, k);
    (void)JsonNumber(text, k, 0.0);
    (void)JsonBool(text, k, false);
    const std::string obj = JsonObject(text, k);
    if (!obj.empty() && (obj.front() != '{' || obj.back() != '}')) __builtin_trap();
  }
  (void)FrameFromDisplayReply(text);

  // Every code point up to 0x1FFFFF survives a round trip through UTF-8.
  std::wstring wide;
  for (size_t i = 0; i + 3 < text.size(); i += 4) {
    uint32_t v = static_cast<uint8_t>(text[i]) | static_cast<uint8_t>(text[i + 1]) << 8 |
                 static_cast<uint8_t>(text[i + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(text[i + 3])) << 24;
    wide += static_cast<wchar_t>(v & 0x1FFFFF);
  }
  if (PlatformWide(PlatformUtf8(wide)) != wide) __builtin_trap();
  (void)PlatformUtf8(PlatformWide(text));
  return 0;
}
