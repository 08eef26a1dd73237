/*
 * Builds two fixed identifier records, compares records byte for byte and writes them as text.
 */
#include "standin/vdj/VdjPlugin8.h"

#include <cstdio>
#include <initializer_list>

namespace {
// d4 may hold at most eight bytes, the size of data4; a shorter list leaves the rest zero.
VdjGuid Make(std::uint64_t d1, std::uint16_t d2, std::uint16_t d3, std::initializer_list<std::uint8_t> d4) {
  VdjGuid g;
  std::memset(&g, 0, sizeof g);  // padding is part of the compared record
  g.data1 = d1;
  g.data2 = d2;
  g.data3 = d3;
  int i = 0;
  for (auto b : d4) g.data4[i++] = b;
  return g;
}
}  // namespace

VdjGuid VdjPluginClassId() {
  return Make(0xED8A8D87u, 0xF4F9, 0x4DCD, {0xBD, 0x24, 0x29, 0x14, 0x12, 0xE9, 0x3B, 0x60});
}

VdjGuid VdjVideoFxInterfaceId() {
  return Make(0xBF1876AAu, 0x3CBD, 0x404A, {0xBE, 0xAB, 0x5F, 0x8B, 0x51, 0xE3, 0x90, 0xC0});
}

bool VdjGuidEqual(const VdjGuid& a, const VdjGuid& b) { return std::memcmp(&a, &b, sizeof(VdjGuid)) == 0; }

void VdjGuidText(const VdjGuid& g, char out[40]) {
  // A data1 within 32 bits gives 36 characters plus the closing null. A larger one prints more
  // digits, and snprintf cuts the text at 39 characters.
  std::snprintf(out, 40, "%08llX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned long long>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1],
                g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}
