// Open the Box: its panes, its set-up kept in the user defaults, the box
// prize editor, the box board and the live view of a running box game.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {

// The slider ids that make up the saved set-up: saveBoxSetup() writes these, and buildBoxPanes()
// restores no others. A new box slider has to be added here to be kept.
const QStringList kBoxSliders {"boxCount", "offerEvery", "pickSec", "openSec", "popSec", "offerSec", "boxWait"};

// Counts from zero: index 0 gives £10 and index 19 gives £200. It fills new fields and stands in
// for blank ones.
QString PoundPrize(int i) { return QStringLiteral("£%1").arg(10 * (i + 1)); }

}  // namespace

// ----- Open the Box: views -------------------------------------------------------------------

void MacBoxPrizes::setFields(const QList<QLineEdit*>& fields) {
  // The fields are not reparented here. place() positions them in this widget's coordinates, so
  // they have to be its children already, as buildBoxPanes() makes them.
  _fields = fields;
  place();
}

void MacBoxPrizes::setCount(int count) {
  // The new count changes the height wanted, the fields shown and their rows, so the layout, the
  // fields and the painting are each refreshed after it.
  _count = std::clamp(count, 4, 20);
  updateGeometry();
  place();
  update();
}

int MacBoxPrizes::rowsFor() const {
  // setCount() never leaves less than 4, so the 8 applies just before a count has been set. An odd
  // count gives the left column the extra row: 9 boxes make 5 rows, 5 left and 4 right.
  const int n = _count < 4 ? 8 : std::min(_count, 20);
  return (n + 1) / 2;
}

// 28 pixels a row and 30 for the heading and edges: 8 boxes are 4 rows and 142 pixels, 20 boxes
// are 10 rows and 310.
QSize MacBoxPrizes::sizeHint() const { return QSize(240, rowsFor() * 28 + 30); }

void MacBoxPrizes::resizeEvent(QResizeEvent*) { place(); }

// The column sums must match those in paintEvent(), or the fields leave their coloured panels. At
// width 240 the gap is 20 and each column 110, so fields are 98 wide and the right ones start at
// 136. With 8 boxes, field 5 is the second on the right, at a height of 50.
void MacBoxPrizes::place() {
  const double w = width();
  const double gap = std::max(w / 12.0, 12.0);
  const double c = std::max((w - gap) / 2.0, 48.0);
  const int fieldWidth = static_cast<int>(std::max(c - 12, 24.0));
  const int rows = rowsFor();
  for (int i = 0; i < _fields.size(); ++i) {
    QLineEdit* f = _fields.at(i);
    if (!f) continue;
    // Fields past the count are hidden, not emptied, so their prizes are still saved and come back
    // when the count goes up.
    f->setHidden(i >= _count);
    const bool left = i < rows;
    const int p = left ? i : i - rows;
    const double x = left ? 6 : c + gap + 6;
    f->setGeometry(static_cast<int>(x), p * 28 + 22, fieldWidth, 24);
  }
}

void MacBoxPrizes::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double w = width();
  const double gap = std::max(w / 12.0, 12.0);
  const double c = std::max((w - gap) / 2.0, 48.0);
  const double h = height();
  auto panel = [&](const QRectF& r, const QColor& fill, const QColor& frame, const QString& word, const QColor& ink) {
    p.fillRect(r, fill);
    p.setPen(QPen(frame, 3));
    // The pen is 3 wide and centred on its line, so an inset of 1.5 keeps the whole frame inside
    // the panel.
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    QFont f = MacFont(11, QFont::Bold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(r.x(), 2, c, 16), Qt::AlignCenter, word);
  };
  panel(QRectF(0, 0, c, h), QColor::fromRgbF(0.047f, 0.11f, 0.251f), QColor::fromRgbF(0.275f, 0.549f, 1),
        QStringLiteral("BLUE"), QColor::fromRgbF(0.627f, 0.784f, 1));
  panel(QRectF(c + gap, 0, c, h), QColor::fromRgbF(0.188f, 0.055f, 0.071f), QColor::fromRgbF(0.863f, 0.251f, 0.282f),
        QStringLiteral("RED"), QColor::fromRgbF(1, 0.667f, 0.667f));
}

// Qt no longer clears the background with this attribute set, so paintEvent() has to fill the
// whole widget itself before drawing.
MacBoxBoard::MacBoxBoard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void MacBoxBoard::setCells(const QJsonArray& cells) {
  // The setters store and ask for a repaint; the areas that take a click are rebuilt in that
  // repaint, not here.
  _cells = cells;
  update();
}

void MacBoxBoard::setPhase(const QString& phase) {
  _phase = phase;
  update();
}

void MacBoxBoard::setShowPrizes(bool on) {
  _showPrizes = on;
  update();
}

std::array<int, 2> MacBoxBoard::gridFor(int n) {
  // The rows are rounded up: 8 boxes give 3 columns and 3 rows with one place empty, 20 give 5 and
  // 4. The lower limit of 1 keeps the later division by rows valid for an empty board.
  const int columns = n < 5 ? 2 : n < 10 ? 3 : n < 17 ? 4 : 5;
  return {columns, std::max((n + columns - 1) / columns, 1)};
}

QString MacBoxBoard::cellText(const QJsonObject& cell, int position, bool showPrizes) {
  const QJsonValue nValue = cell.value(QStringLiteral("n"));
  // The cell's own n is preferred; without a number there, the place counted from 1 is used.
  const int number = nValue.isDouble() ? static_cast<int>(nValue.toDouble()) : position + 1;
  QString text = cell.value(QStringLiteral("mine")).toBool() ? QStringLiteral("Players Box") : QString::number(number);
  // With prizes shown, the prize line takes the place of the opened mark. An open box 7 reads "7"
  // over "opened" with prizes hidden, and "7" over its prize with them shown.
  if (showPrizes) {
    const QString prize = MacStr(cell.value(QStringLiteral("prize")));
    if (!prize.isEmpty()) text += QLatin1Char('\n') + prize;
  } else if (cell.value(QStringLiteral("open")).toBool()) {
    text += QStringLiteral("\nopened");
  }
  return text;
}

void MacBoxBoard::layoutHits() {
  // Cleared before the early return, so an emptied board keeps no areas from the last game.
  _hits.clear();
  _hitN.clear();
  const int n = static_cast<int>(_cells.size());
  if (n == 0) return;
  const auto [columns, rows] = gridFor(n);
  const double w = std::max((width() - (columns + 1) * 6.0) / columns, 18.0);
  // Must stay the same sum as in paintEvent(), or clicks land on the wrong box. With 6 pixels
  // between and around the boxes, 4 rows in a height of 220 are (220 - 30) / 4 = 47.5 each.
  const double h = std::max((height() - (rows + 1) * 6.0) / rows, 18.0);
  for (int i = 0; i < n; ++i) {
    const QJsonObject cell = _cells.at(i).toObject();
    const QRectF r((i % columns) * (w + 6) + 6, (i / columns) * (h + 6) + 6, w, h);
    const QJsonValue nValue = cell.value(QStringLiteral("n"));
    const int number = nValue.isDouble() ? static_cast<int>(nValue.toDouble()) : i + 1;
    // Just closed boxes that are not the player's own take a click, and just in the play phase. In
    // other phases both lists stay empty and the board ignores the mouse.
    if (!cell.value(QStringLiteral("open")).toBool() && !cell.value(QStringLiteral("mine")).toBool() &&
        _phase == QLatin1String("play")) {
      // The two lists are filled together: the number at an index belongs to the area at the same
      // index.
      _hits << r;
      _hitN << number;
    }
  }
}

void MacBoxBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor::fromRgbF(0.047f, 0.039f, 0.055f));
  // Rebuilt with each paint, so the click areas follow the size, cells and phase being drawn.
  layoutHits();
  const int n = static_cast<int>(_cells.size());
  if (n == 0) {
    p.setFont(MacFont(13));
    p.setPen(QColor::fromRgbF(0.604f, 0.604f, 0.651f));
    p.drawText(rect(), Qt::AlignCenter, MacPhrase(MacAppliedLang(), QStringLiteral("Start a game to see the boxes.")));
    return;
  }
  const auto [columns, rows] = gridFor(n);
  const double w = std::max((width() - (columns + 1) * 6.0) / columns, 18.0);
  const double h = std::max((height() - (rows + 1) * 6.0) / rows, 18.0);
  p.setFont(MacFont(12, QFont::DemiBold));
  for (int i = 0; i < n; ++i) {
    const QJsonObject cell = _cells.at(i).toObject();
    const bool opened = cell.value(QStringLiteral("open")).toBool();
    const bool mine = cell.value(QStringLiteral("mine")).toBool();
    const QRectF r((i % columns) * (w + 6) + 6, (i / columns) * (h + 6) + 6, w, h);
    p.fillRect(r, opened ? QColor::fromRgbF(0.11f, 0.11f, 0.133f) : QColor::fromRgbF(0.165f, 0.102f, 0.063f));
    p.setPen(mine ? QPen(QColor::fromRgbF(1, 0.478f, 0.094f), 2) : QPen(QColor::fromRgbF(0.353f, 0.275f, 0.188f), 1));
    p.drawRect(r);
    p.setPen(opened ? QColor::fromRgbF(0.627f, 0.627f, 0.667f) : QColor::fromRgbF(1, 0.925f, 0.824f));
    p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, cellText(cell, i, _showPrizes));
  }
}

void MacBoxBoard::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  for (int i = 0; i < _hits.size() && i < _hitN.size(); ++i) {
    if (!_hits.at(i).contains(at)) continue;
    // The box's number is passed on, not its place in the list, since skipped boxes make the two
    // differ.
    if (_pick) _pick(_hitN.at(i));
    return;
  }
}

// ----- Open the Box: panes and set-up --------------------------------------------------------

void MacBoothController::buildBoxPanes() {
  const auto d = MacDefaults();
  const QVariantList saved = d->value(QStringLiteral("tavro.boxPrizes")).toList();
  _boxPrizes = new MacBoxPrizes;
  _boxPrizeFields.clear();
  for (int i = 0; i < 20; ++i) {
    const QVariant v = i < saved.size() ? saved.at(i) : QVariant();
    // Unlike a missing entry on its own, a saved blank also falls back here: an empty fourth prize
    // comes back as £40.
    const QString text = v.typeId() == QMetaType::QString && !v.toString().isEmpty() ? v.toString() : PoundPrize(i);
    auto* f = new QLineEdit(text, _boxPrizes);
    f->setObjectName(QStringLiteral("box-prize-%1").arg(i));
    f->setFont(MacFont(12));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Text, MacTextWhite());
    pal.setColor(QPalette::Base, MacFieldDark());
    f->setPalette(pal);
    // Connected after the constructor has set the text, so filling the fields saves nothing.
    // textChanged also reports setText(), which boxPrizeEdited() needs for its cut text to be
    // saved.
    connect(f, &QLineEdit::textChanged, this, [this, f] { boxPrizeEdited(f); });
    _boxPrizeFields << f;
  }
  _boxPrizes->setFields(_boxPrizeFields);
  // 8 is also the starting value of the boxCount slider below. The height is fixed from the size
  // hint, so it has to be set again after each change of count.
  _boxPrizes->setCount(8);
  _boxPrizes->setFixedHeight(_boxPrizes->sizeHint().height());

  _boxBoard = new MacBoxBoard;
  _boxBoard->setFixedHeight(220);
  // The board keeps this callback, so it holds a guarded pointer: once the controller is gone, a
  // pick does nothing.
  QPointer<MacBoothController> self(this);
  _boxBoard->setPick([self](int n) {
    if (self) self->postGame({{"action", "box-open"}, {"n", n}}, QStringLiteral("Opening that box."));
  });

  _boxCodeLine = label(QStringLiteral("Start from Settings. The board and the offer show here."));
  MacBtn* offer = sizedAct(QStringLiteral("Show offer"), QStringLiteral("box-offer"), 120);
  _boxOfferRow = row({gField(QStringLiteral("boxOffer"), QString()), offer});
  _boxEye = act(QStringLiteral("Show prizes"), QStringLiteral("box-prizes-toggle"));
  // The board, the offer row and the prize button stay hidden until refreshBoxes() finds a running
  // game with box data.
  _boxBoard->hide();
  _boxOfferRow->hide();
  _boxEye->hide();

  putTopPane(QStringLiteral("boxes.settings"),
             {label(QStringLiteral("They pick Players Box on their phone. Continue game starts the opens. One box at a "
                                   "time after that.")),
              sliderRow(QStringLiteral("boxCount"), QStringLiteral("How many boxes"), 4, 20, 8),
              sliderRow(QStringLiteral("offerEvery"), QStringLiteral("Opens, then a deal"), 1, 10, 3),
              sliderRow(QStringLiteral("pickSec"), QStringLiteral("Time to choose"), 5, 45, 15),
              sliderRow(QStringLiteral("openSec"), QStringLiteral("Box opens (sec)"), 1, 6, 2),
              sliderRow(QStringLiteral("popSec"), QStringLiteral("Prize stays (sec)"), 1, 6, 2),
              sliderRow(QStringLiteral("offerSec"), QStringLiteral("Offer lasts (sec)"), 5, 45, 15),
              sliderRow(QStringLiteral("boxWait"), QStringLiteral("Then their box (sec)"), 3, 30, 8)});
  putTopPane(
      QStringLiteral("boxes.prizes"),
      {label(QStringLiteral("Left is blue on the TV. Right is red. These stay for the next game.")), _boxPrizes});
  putTopPane(QStringLiteral("boxes.live"), {_boxCodeLine, _boxBoard, _boxOfferRow, _boxEye});
  for (const char* id : {"boxes.settings", "boxes.prizes", "boxes.live"}) pinBoxPane(QString::fromLatin1(id));

  const QVariant sliders = d->value(QStringLiteral("tavro.boxSliders"));
  // Restored after the panes are made, because the sliders have to exist in _sliders first. Each
  // one restored also goes through gameSlide(), as moving it does not happen by hand here.
  if (sliders.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = sliders.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
      QSlider* s = _sliders.value(it.key());
      // A saved key with no slider, or one outside the box set-up, is passed over.
      if (!s || !kBoxSliders.contains(it.key())) continue;
      MacSetSlider(s, it.value().toDouble());
      gameSlide(s);
    }
  } else {
    // Nothing was saved, so the prize fields are laid out from the slider's starting value.
    layoutBoxPrizes();
  }
}

void MacBoothController::pinBoxPane(const QString&) {
  // The pane's column already spreads its views across the pane and hidden
  // views take no room (see putTopPane); nothing more to pin here.
}

void MacBoothController::saveBoxSetup() {
  // Before the fields exist there is nothing to keep, and saving would replace the stored prizes
  // with an empty list.
  if (_boxPrizeFields.isEmpty()) return;
  QStringList prizes;
  // All the fields are written, hidden ones too, so each prize keeps its index.
  for (QLineEdit* f : _boxPrizeFields) prizes << (f ? f->text() : QString());
  QVariantMap sliders;
  for (const QString& id : kBoxSliders) sliders.insert(id, slide(id, 0));
  const auto d = MacDefaults();
  d->setValue(QStringLiteral("tavro.boxPrizes"), prizes);
  d->setValue(QStringLiteral("tavro.boxSliders"), sliders);
}

void MacBoothController::boxPrizeEdited(QLineEdit* field) {
  if (field && field->text().size() > 24) {
    // Cut at a character boundary: an emoji or an accented letter stays whole.
    const int at = std::min(field->cursorPosition(), 24);
    field->setText(MacCutGraphemes(field->text(), 24));
    // setText() leaves the cursor at the end, so it is put back where the typing was, bounded by
    // the length of the cut text.
    field->setCursorPosition(std::min(at, static_cast<int>(field->text().size())));
    return;  // the change of text above saves
  }
  saveBoxSetup();
}

void MacBoothController::layoutBoxPrizes() {
  if (!_boxPrizes) return;
  _boxPrizes->setCount(std::clamp(slide(QStringLiteral("boxCount"), 8), 4, 20));
  // The fixed height overrides the size hint, so without this line a higher count would lay rows
  // outside the widget.
  _boxPrizes->setFixedHeight(_boxPrizes->sizeHint().height());
}

QStringList MacBoothController::boxPrizeLines() const {
  // One line for each box in play, and none of them blank: with 8 boxes and the third field empty
  // there are 8 lines, the third being £30.
  const int n = std::clamp(slide(QStringLiteral("boxCount"), 8), 4, 20);
  QStringList lines;
  for (int i = 0; i < n; ++i) {
    QLineEdit* f = _boxPrizeFields.value(i);
    const QString text = f ? f->text().trimmed() : QString();
    lines << (text.isEmpty() ? PoundPrize(i) : text);
  }
  return lines;
}

void MacBoothController::refreshBoxes() {
  const QJsonObject game = MacObj(_state, "game");
  const bool live = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("boxes");
  const bool hasBox = game.value(QStringLiteral("box")).isObject();
  const QJsonObject box = MacObj(game, "box");
  const QString phase = MacText(box, "phase");

  // The shared Start button serves as Continue here. It reads Continue game through join, choose
  // and ready, but can be pressed just in ready; later phases show GAME RUNNING.
  if (_gameStart) {
    if (live) {
      const bool waiting =
          phase == QLatin1String("join") || phase == QLatin1String("choose") || phase == QLatin1String("ready");
      MacSetTitle(_gameStart, waiting ? QStringLiteral("Continue game") : QStringLiteral("GAME RUNNING"));
      _gameStart->setEnabled(phase == QLatin1String("ready"));
      // Notes that this method changed the button, so it is put back once when the box game ends
      // and is left alone for other games.
      _boxStartOwned = true;
    } else if (_boxStartOwned) {
      MacSetTitle(_gameStart, QStringLiteral("Start Game"));
      _gameStart->setEnabled(true);
      _boxStartOwned = false;
    }
  }

  // The pane is switched when the live state changes, not at each refresh, so a pane picked by
  // hand stays. While another kind is picked _boxWasLive is not updated, and the change is acted
  // on once boxes is picked again.
  if (gameKind() == QLatin1String("boxes") && live != _boxWasLive) {
    _boxWasLive = live;
    showGamesPane(live ? QStringLiteral("live") : QStringLiteral("settings"));
  }

  const bool show = live && hasBox;
  if (_boxBoard) _boxBoard->setHidden(!show);
  if (_boxOfferRow) _boxOfferRow->setHidden(!show);
  // The offer is typed for one deal: a new game (another code), the end of
  // the game or the offer going up leaves the field empty for the next one,
  // and Show offer works only while the game waits for an offer.
  if (QLineEdit* offer = _gameFields.value(QStringLiteral("boxOffer"))) {
    // The field remembers the last code and phase as "code|phase". If it held dealwait and the
    // phase is now offer, the text is cleared; with the same code and dealwait again, half-typed
    // text stays.
    const QString seen = offer->property("boxSeen").toString();
    const QString code = MacText(box, "code");
    const bool sent =
        seen.section(QLatin1Char('|'), 1) == QLatin1String("dealwait") && phase != QLatin1String("dealwait");
    if (!show || seen.section(QLatin1Char('|'), 0, 0) != code || sent) offer->clear();
    // Stored after the comparison above, so the next refresh compares with this one. With no game
    // shown it is emptied, which makes the next game's code count as new.
    offer->setProperty("boxSeen", show ? code + QLatin1Char('|') + phase : QString());
    offer->setEnabled(show && phase == QLatin1String("dealwait"));
  }
  if (QWidget* b = findId(QStringLiteral("box-offer"), _boxOfferRow))
    b->setEnabled(show && phase == QLatin1String("dealwait"));
  if (_boxEye) _boxEye->setHidden(!show);
  if (show) {
    static const QHash<QString, QString> phases {{"join", "waiting"},
                                                 {"choose", "picking Players Box"},
                                                 {"ready", "press Continue game"},
                                                 {"play", "pick a box"},
                                                 {"opening", "opening"},
                                                 {"dealwait", "type an offer"},
                                                 {"offer", "offer is up"},
                                                 {"swap", "swap or keep"},
                                                 {"swapwait", "countdown"}};
    const QString lang = MacAppliedLang();
    QString line = QStringLiteral("%1  %2").arg(MacPhrase(lang, QStringLiteral("Code")), MacText(box, "code"));
    const QString player = MacText(box, "player");
    if (!player.isEmpty()) line += QStringLiteral("   ·   ") + player;
    // A phase missing from the table is shown by its own name.
    if (!phase.isEmpty()) line += QStringLiteral("   ·   ") + MacPhrase(lang, phases.value(phase, phase));
    MacSetLabel(_boxCodeLine, line);
    if (_boxBoard) {
      _boxBoard->setPhase(phase);
      _boxBoard->setShowPrizes(_boxShowPrizes);
      QJsonArray cells;
      // Entries that are not objects are dropped, so a box without its own n is numbered by its
      // place among those kept.
      for (const QJsonValue& v : MacArr(box, "boxes"))
        if (v.isObject()) cells.append(v);
      _boxBoard->setCells(cells);
    }
  } else {
    MacSetCaption(_boxCodeLine, QStringLiteral("Start from Settings. The board and the offer show here."));
  }
}
