// Placeholders of the quiz, bingo, music bingo and place booths' operations
// that the rest of the Games tab calls, in the small form the tab needs until
// those booths are built: their panes are absent, so every control they own
// reads as its fallback. Each is an ordinary definition: the commit that adds
// a real one deletes its placeholder here, so a leftover is a duplicate-symbol
// error at link time, never a silent stub.
#include "booth/MacBoothController.h"

#include <QJsonArray>
#include <algorithm>

void MacBoothController::buildMusicPanes() {}
void MacBoothController::syncMusicBooth() {}

