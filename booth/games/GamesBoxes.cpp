/*
 * Runs the Open the Box tab: set-up, prizes and the live view of a game. buildBoxPanes creates the
 * widgets and then restores the stored sliders; later edits to a prize or slider write the whole
 * set-up back through saveBoxSetup. Each new state arrives in syncState, which stores it in _state
 * and has refreshBoxes bring the board, offer row and code line up to date. The start path reads
 * the same widgets and state: readyToStart decides between starting and continuing, and addToStart
 * fills in the request. Clicks on the board and offers go out through postAction.
 */
#include "booth/games/GamesBoxes.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesBoxViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <algorithm>

namespace {

// The sliders that are stored and restored. An id missing here is neither saved when moved nor
// read back.
const QStringList kBoxSliders {"boxCount", "offerEvery", "pickSec", "openSec", "popSec", "offerSec", "boxWait"};

// The default prize for a box, counting from 0: £10 for the first, £200 for the twentieth.
QString PoundPrize(int i) { return QStringLiteral("£%1").arg(10 * (i + 1)); }

QWidget* TopPane(const QList<QWidget*>& views) {
  return MacPaneScroll(MacTopColumn(views, QMargins(10, 10, 10, 10), false));
}

}  // namespace

MacBoxPane::MacBoxPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

QStringList MacBoxPane::panes(const QString&) const {
  return {QStringLiteral("settings"), QStringLiteral("prizes"), QStringLiteral("live")};
}

void MacBoxPane::buildViews() { buildBoxPanes(); }

// ----- Open the Box: panes and set-up --------------------------------------------------------

void MacBoxPane::buildBoxPanes() {
  const auto d = MacDefaults();
  const QVariantList saved = d->value(QStringLiteral("tavro.boxPrizes")).toList();
  _boxPrizes = new MacBoxPrizes;
  _boxPrizeFields.clear();
  for (int i = 0; i < 20; ++i) {
    const QVariant v = i < saved.size() ? saved.at(i) : QVariant();
    // A prize that is missing, blank or not text falls back to its default.
    const QString text = v.typeId() == QMetaType::QString && !v.toString().isEmpty() ? v.toString() : PoundPrize(i);
    auto* f = new QLineEdit(text, _boxPrizes);
    f->setObjectName(QStringLiteral("box-prize-%1").arg(i));
    f->setFont(MacFont(12));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Text, MacTextWhite());
    pal.setColor(QPalette::Base, MacFieldDark());
    f->setPalette(pal);
    // Connected only after the field has its first text, so filling the fields does not trigger a
    // save before the sliders exist.
    connect(f, &QLineEdit::textChanged, this, [this, f] { boxPrizeEdited(f); });
    _boxPrizeFields << f;
  }
  _boxPrizes->setFields(_boxPrizeFields);
  // A provisional count; layoutBoxPrizes below sets the real one once the sliders are restored.
  _boxPrizes->setCount(8);
  _boxPrizes->setFixedHeight(_boxPrizes->sizeHint().height());

  _boxBoard = new MacBoxBoard;
  _boxBoard->setFixedHeight(220);
  // The board keeps this callback, so the guarded pointer turns a click that comes after the pane
  // is gone into nothing.
  QPointer<MacBoxPane> self(this);
  _boxBoard->setPick([self](int n) {
    if (self) self->postAction({{"action", "box-open"}, {"n", n}}, QStringLiteral("Opening that box."));
  });

  _boxCodeLine = MacLabel(QStringLiteral("Start from Settings. The board and the offer show here."));
  _boxOffer = button(QStringLiteral("Show offer"), &MacBoxPane::sendOffer);
  _boxOffer->setObjectName(QStringLiteral("box-offer"));
  _boxOffer->setFixedWidth(120);
  _boxOfferRow = MacRowOf({gField(QStringLiteral("boxOffer"), QString()), _boxOffer});
  _boxEye = button(QStringLiteral("Show prizes"), &MacBoxPane::togglePrizes);
  _boxEye->setObjectName(QStringLiteral("box-prizes-toggle"));
  _boxBoard->hide();
  _boxOfferRow->hide();
  _boxEye->hide();

  addView(QStringLiteral("boxes.settings"),
          TopPane({MacLabel(QStringLiteral(
                       "They pick Players Box on their phone. Continue game starts the opens. One box at a "
                       "time after that.")),
                   sliderRow(QStringLiteral("boxCount"), QStringLiteral("How many boxes"), 4, 20, 8),
                   sliderRow(QStringLiteral("offerEvery"), QStringLiteral("Opens, then a deal"), 1, 10, 3),
                   sliderRow(QStringLiteral("pickSec"), QStringLiteral("Time to choose"), 5, 45, 15),
                   sliderRow(QStringLiteral("openSec"), QStringLiteral("Box opens (sec)"), 1, 6, 2),
                   sliderRow(QStringLiteral("popSec"), QStringLiteral("Prize stays (sec)"), 1, 6, 2),
                   sliderRow(QStringLiteral("offerSec"), QStringLiteral("Offer lasts (sec)"), 5, 45, 15),
                   sliderRow(QStringLiteral("boxWait"), QStringLiteral("Then their box (sec)"), 3, 30, 8)}));
  addView(QStringLiteral("boxes.prizes"),
          TopPane({MacLabel(QStringLiteral("Left is blue on the TV. Right is red. These stay for the next game.")),
                   _boxPrizes}));
  addView(QStringLiteral("boxes.live"), TopPane({_boxCodeLine, _boxBoard, _boxOfferRow, _boxEye}));
  for (const char* id : {"boxes.settings", "boxes.prizes", "boxes.live"}) pinBoxPane(QString::fromLatin1(id));

  // The kept sliders, as if the DJ had moved them (the kept set-up is written back).
  const QVariant sliders = d->value(QStringLiteral("tavro.boxSliders"));
  bool loaded = false;
  if (sliders.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = sliders.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
      QSlider* s = slider(it.key());
      // Stored keys that have no slider or are not in kBoxSliders are skipped, so leftover entries
      // do no harm.
      if (!s || !kBoxSliders.contains(it.key())) continue;
      MacSetSlider(s, it.value().toDouble());
      // The caption shows the slider's own position, not the stored number, which may lie outside
      // the slider's range.
      MacSetLabel(sliderCaption(it.key()), QString::number(s->sliderPosition()));
      loaded = true;
    }
  }
  layoutBoxPrizes();
  if (loaded) saveBoxSetup();
}

void MacBoxPane::pinBoxPane(const QString&) {
  // The pane's column already spreads its views across the pane and hidden
  // views take no room (see MacTopColumn); nothing more to pin here.
}

void MacBoxPane::saveBoxSetup() {
  // Without the prize fields, a save would replace the stored prizes with an empty list.
  if (_boxPrizeFields.isEmpty()) return;
  QStringList prizes;
  // All twenty texts are stored, hidden ones too, so prizes beyond the current count survive until
  // more boxes are chosen.
  for (QLineEdit* f : _boxPrizeFields) prizes << (f ? f->text() : QString());
  QVariantMap sliders;
  for (const QString& id : kBoxSliders) sliders.insert(id, slide(id, 0));
  const auto d = MacDefaults();
  d->setValue(QStringLiteral("tavro.boxPrizes"), prizes);
  d->setValue(QStringLiteral("tavro.boxSliders"), sliders);
}

void MacBoxPane::boxPrizeEdited(QLineEdit* field) {
  if (field && field->text().size() > 24) {
    // Cut at a character boundary: an emoji or an accented letter stays whole.
    const int at = std::min(field->cursorPosition(), 24);
    field->setText(MacCutGraphemes(field->text(), 24));
    field->setCursorPosition(std::min(at, static_cast<int>(field->text().size())));
    return;  // the change of text above saves
  }
  saveBoxSetup();
}

void MacBoxPane::layoutBoxPrizes() {
  if (!_boxPrizes) return;
  _boxPrizes->setCount(std::clamp(slide(QStringLiteral("boxCount"), 8), 4, 20));
  // The height follows the number of rows: going from 8 to 12 boxes raises it from 142 to 198.
  _boxPrizes->setFixedHeight(_boxPrizes->sizeHint().height());
}

QStringList MacBoxPane::boxPrizeLines() const {
  const int n = std::clamp(slide(QStringLiteral("boxCount"), 8), 4, 20);
  QStringList lines;
  for (int i = 0; i < n; ++i) {
    // value() gives null for an index out of range, and the box then gets its default prize like a
    // blank field does.
    QLineEdit* f = _boxPrizeFields.value(i);
    const QString text = f ? f->text().trimmed() : QString();
    lines << (text.isEmpty() ? PoundPrize(i) : text);
  }
  return lines;
}

void MacBoxPane::refreshBoxes() {
  const QJsonObject game = MacObj(_state, "game");
  // The state can describe another kind of game, so an active game counts as live here only when
  // its kind is boxes.
  const bool live = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("boxes");
  const bool hasBox = game.value(QStringLiteral("box")).isObject();
  const QJsonObject box = MacObj(game, "box");
  const QString phase = MacText(box, "phase");

  // A game that starts takes the DJ to the board once; its end takes them back.
  if (_picked && live != _boxWasLive) {
    // Stored before the signal goes out, so each change asks for a pane only once. While the tab
    // is not picked the flag is left alone, and pickPane sets it.
    _boxWasLive = live;
    emit wantsPane(live ? QStringLiteral("live") : QStringLiteral("settings"));
  }

  const bool show = live && hasBox;
  if (_boxBoard) _boxBoard->setHidden(!show);
  if (_boxOfferRow) _boxOfferRow->setHidden(!show);
  // The offer is typed for one deal: a new game (another code), the end of
  // the game or the offer going up leaves the field empty for the next one,
  // and Show offer works only while the game waits for an offer.
  if (QLineEdit* offer = field(QStringLiteral("boxOffer"))) {
    // The field carries the code and phase of the last refresh as "code|phase". If it held
    // "K7|dealwait" and the phase is now "offer", the offer has gone up and the text is cleared. A
    // refresh that still says "K7|dealwait" leaves the DJ's typing alone.
    const QString seen = offer->property("boxSeen").toString();
    const QString code = MacText(box, "code");
    const bool sent =
        seen.section(QLatin1Char('|'), 1) == QLatin1String("dealwait") && phase != QLatin1String("dealwait");
    if (!show || seen.section(QLatin1Char('|'), 0, 0) != code || sent) offer->clear();
    // Emptied when no game shows, so the next game's code differs from it and the field starts
    // blank.
    offer->setProperty("boxSeen", show ? code + QLatin1Char('|') + phase : QString());
    offer->setEnabled(show && phase == QLatin1String("dealwait"));
  }
  if (_boxOffer) _boxOffer->setEnabled(show && phase == QLatin1String("dealwait"));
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
    // A phase that is not in the table is shown under its own name.
    if (!phase.isEmpty()) line += QStringLiteral("   ·   ") + MacPhrase(lang, phases.value(phase, phase));
    MacSetLabel(_boxCodeLine, line);
    if (_boxBoard) {
      _boxBoard->setPhase(phase);
      _boxBoard->setShowPrizes(_boxShowPrizes);
      QJsonArray cells;
      // Entries that are not objects are dropped before the board sees them, since it would draw
      // each one as a box.
      for (const QJsonValue& v : MacArr(box, "boxes"))
        if (v.isObject()) cells.append(v);
      _boxBoard->setCells(cells);
    }
  } else {
    MacSetCaption(_boxCodeLine, QStringLiteral("Start from Settings. The board and the offer show here."));
  }
}

void MacBoxPane::sendOffer(QWidget*) {
  const QString offer = fieldText(QStringLiteral("boxOffer"));
  if (offer.isEmpty()) return voice().say(QStringLiteral("Type an offer first."));
  // The field is not cleared here; refreshBoxes does that once the game leaves dealwait, so the
  // text stays until then.
  postAction({{"action", "box-offer"}, {"offer", offer}}, QStringLiteral("Offer sent."));
}

void MacBoxPane::togglePrizes(QWidget*) {
  _boxShowPrizes = !_boxShowPrizes;
  MacSetTitle(_boxEye, _boxShowPrizes ? QStringLiteral("Hide prizes") : QStringLiteral("Show prizes"));
  // Set on the board at once instead of waiting for the next state; refreshBoxes passes the same
  // flag again later.
  _boxBoard->setShowPrizes(_boxShowPrizes);
}

// ----- The game --------------------------------------------------------------------------------

QString MacBoxPane::pickPane(const QString&) {
  const QJsonObject game = MacObj(_state, "game");
  const bool live = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("boxes");
  // Records what this choice was based on, so the next refresh does not ask for the same pane a
  // second time.
  _boxWasLive = live;
  return live ? QStringLiteral("live") : QStringLiteral("settings");
}

void MacBoxPane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  // Turns false when another kind of game is shown, which stops refreshBoxes from pulling the DJ
  // to a pane of this one.
  _picked = kinds().contains(kind);
}

void MacBoxPane::syncState(const QJsonObject& state) {
  // Stored first, because refreshBoxes, pickPane and readyToStart read the game from _state and
  // not from an argument.
  _state = state;
  refreshBoxes();
}

void MacBoxPane::slid(const QString& key, int) {
  // A new box count changes which prize fields are visible and how tall the editor is, so the
  // editor is laid out again at once.
  if (key == QLatin1String("boxCount")) layoutBoxPrizes();
  if (kBoxSliders.contains(key)) saveBoxSetup();
}

void MacBoxPane::addToStart(QJsonObject& body, const QString&) const {
  body.insert("boxCount", slide(QStringLiteral("boxCount"), 8) > 0 ? slide(QStringLiteral("boxCount"), 8) : 8);
  // The lower limits here and below equal the smallest values of the matching sliders, so they
  // only matter if a slider yields something lower.
  body.insert("offerEvery", std::max(slide(QStringLiteral("offerEvery"), 3), 1));
  body.insert("boxWait", std::max(slide(QStringLiteral("boxWait"), 8), 3));
  body.insert("pickSec", std::max(slide(QStringLiteral("pickSec"), 15), 5));
  body.insert("openSec", std::max(slide(QStringLiteral("openSec"), 2), 1));
  body.insert("popSec", std::max(slide(QStringLiteral("popSec"), 2), 1));
  body.insert("offerSec", std::max(slide(QStringLiteral("offerSec"), 15), 5));
  // One prize per box, in box order: with 8 boxes the list has 8 entries, and blank ones are sent
  // as their defaults.
  body.insert("prizes", QJsonArray::fromStringList(boxPrizeLines()));
}

bool MacBoxPane::readyToStart(const QString&) {
  // A running box game is continued, never started again (only once the
  // player has picked their box).
  const QJsonObject game = MacObj(_state, "game");
  if (!MacFlag(_state, "gameActive") || MacText(game, "kind") != QLatin1String("boxes")) return true;
  // In other phases of a running game the button sends nothing, and the false below still keeps a
  // second game from starting.
  if (MacText(MacObj(game, "box"), "phase") == QLatin1String("ready"))
    postAction({{"action", "box-continue"}}, QStringLiteral("Continuing…"));
  return false;
}
