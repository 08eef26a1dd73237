#pragma once
// The row of every booth table, and the queue card that draws the rows of the
// seven queue tables.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QtGlobal>

class QPainter;

struct MacRow {
  QString rid;       // the item's identifier, sent back by moderation requests
  QString title;     // headline of a line cell
  QString detail;    // second text of a line cell
  QString kind;      // the list kind ("msg", "req", "runner", ...)
  QString text;      // message or request text (the card's body)
  QString who;       // sender's name as the server gave it
  QString photo;     // photo path or address (empty: none)
  QString mark;      // "played", "refuse", "bet", "now", "missing" or empty
  QString artist;
  QString decade;
  QString duet;
  QString whenText;  // ready-made time text, used when lastAt is not set
  QString typeName;  // the item's own type ("request", "photo", "must", ...)
  bool added = false;
  bool pinned = false;
  bool horseWin = false;
  bool hot = false;
  bool amber = false;
  double lastAt = 0;  // ms since 1970; 0 or less: not set
  qint64 count = 0;
  qint64 bpm = 0;
  qint64 waitMin = 0;
  qint64 keyStep = 0;
};

// What a queue card shows for its row, before any drawing.
struct MacCardLook {
  QColor accent, background, body, outline;
  double outlineWidth = 1;
  QString badge;      // the badge word, translated
  bool couple = false;
  bool checkMark = false;  // an added couple song
  QString name, timeText, countText, bodyText, sideText;
};

// One queue card. Coordinates run from the top-left corner downward.
class MacQueueCell {
 public:
  const MacRow* item() const { return _hasItem ? &_item : nullptr; }
  void setItem(const MacRow* row) {
    _hasItem = row != nullptr;
    if (row) _item = *row;
  }
  bool picked() const { return _picked; }
  void setPicked(bool on) { _picked = on; }
  bool locked() const { return _locked; }
  void setLocked(bool on) { _locked = on; }

  // "HH:mm" local time of lastAt, else whenText.
  QString clockText() const;
  // Colours, badge and texts of the card.
  MacCardLook look() const;
  // Draws the card into bounds (the table cell).
  void draw(QPainter& p, const QRectF& bounds) const;

 private:
  MacRow _item;
  bool _hasItem = false;
  bool _picked = false;
  bool _locked = false;
};
