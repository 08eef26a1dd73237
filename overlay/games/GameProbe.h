// A listener that tests (and the paint benchmark) attach to the game painters:
// every text the card sets, with its box and colour, and the finished canvas.
// Painter thread only; nothing is recorded while no probe is attached.
#pragma once

#include "overlay/DrawTypes.h"

#include <QImage>
#include <string>
#include <vector>

struct GameTextCall {
  std::string text;
  Box box;
  Col col;
  float size = 0;
  bool wrap = false;
  bool centred = false;
  bool whole = true;  // set whole inside its box (nothing cut or dropped)
};

struct GameProbe {
  std::vector<GameTextCall> texts;
  QImage image;  // the card as uploaded (a copy)
  bool keepImage = true;

  // The first call whose text equals t, or null.
  const GameTextCall* Find(const std::string& t) const;
  // True when some call's text contains part.
  bool Has(const std::string& part) const;
};

// Attaches a probe (null detaches it).
void SetGameProbe(GameProbe* probe);
GameProbe* CurrentGameProbe();
