/*
 * Keeps the attached probe as a borrowed pointer, to be detached before the probe dies, and
 * searches its recorded texts in call order.
 */
#include "overlay/games/GameProbe.h"

namespace {
GameProbe* gProbe = nullptr;
}

void SetGameProbe(GameProbe* probe) { gProbe = probe; }

GameProbe* CurrentGameProbe() { return gProbe; }

// The result points into texts and holds only until another label is recorded.
const GameTextCall* GameProbe::Find(const std::string& t) const {
  for (const auto& c : texts) {
    if (c.text == t) return &c;
  }
  return nullptr;
}

bool GameProbe::Has(const std::string& part) const {
  for (const auto& c : texts) {
    if (c.text.find(part) != std::string::npos) return true;
  }
  return false;
}
