/*
 * Lays out the race's settings and face picker, acts on guests in the runner list and fills in the
 * start request. The sliders and the prize are read back by key when addToStart runs, so they have
 * no copies here. Faces live in _horseFaces and the selected racer in _horsePick; taps, setFaces
 * and the runner slider change that state or the count, then call paintHorseFaces, which redraws
 * both button grids from it. The runner list follows the incoming state, while menu choices and
 * runnerAct post an action carrying the row's rid.
 */
#include "booth/games/GamesRace.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

const char* const kPalette[24] = {"🐎",    "🦓", "🦄", "🐪", "🐘", "🦒", "🦘", "🦙",
                                  "🐅",    "🦁", "🐮",    "🐷", "🐸", "🐧",    "🦆", "🦅",
                                  "🏎", "🚗",    "🚙",    "🚕", "🚓", "🛻", "🏍", "🛵"};

// The double remainder keeps a negative index in range: -1 gives -1, then 7, so the last lane,
// while 9 wraps to 1.
QColor Lane(int i) {
  static const QColor lanes[8] = {MacRgb(225, 29, 72),  MacRgb(37, 99, 235),  MacRgb(234, 179, 8),
                                  MacRgb(22, 163, 74),  MacRgb(124, 58, 237), MacRgb(234, 88, 12),
                                  MacRgb(219, 39, 119), MacRgb(13, 148, 136)};
  return lanes[((i % 8) + 8) % 8];
}

// The first two are fills, the other three are edges; a racer sharing its face takes its fill from
// Lane instead.
const QColor kIdle = QColor::fromRgbF(0.165f, 0.165f, 0.11f);
const QColor kUsed = QColor::fromRgbF(0.086f, 0.471f, 0.282f);
const QColor kPicked = QColor::fromRgbF(0.98f, 0.8f, 0.082f);
const QColor kRepeat = QColor::fromRgbF(0.525f, 0.937f, 0.675f);
const QColor kPlain = QColor::fromRgbF(0.275f, 0.275f, 0.306f);

void Paint(MacBtn* b, bool on, const QColor& fill, const QColor& edge) {
  b->setOnColor(fill);
  b->setEdgeColor(edge);
  b->setInkColor(QColor(Qt::white));
  b->setOn(on);
  b->update();
}

}  // namespace

MacRacePane::MacRacePane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {
  _horseFaces = {QStringLiteral("🐎"), QStringLiteral("🦓"), QStringLiteral("🦄"), QStringLiteral("🐪"),
                 QStringLiteral("🐘"), QStringLiteral("🦒"), QStringLiteral("🦘"), QStringLiteral("🦙")};
  // Runners: a winner picked on the screen can be confirmed.
  auto is = [](const MacMenuItem& item, const char* act) { return item.act == QLatin1String(act); };
  auto items = [](const MacRow& row) {
    return MacMenuItems(row.horseWin ? QStringList {"Remove", "Confirm"} : QStringList {"Remove"});
  };
  // Confirm is tested against the row again, so a row without horseWin brings up the hint and
  // posts nothing.
  auto run = [this, is](const MacMenuItem& item, const MacRow& row) {
    const QString sent = QStringLiteral("Sent.");
    if (is(item, "Remove"))
      postAction({{"action", "remove-runner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm") && row.horseWin)
      postAction({{"action", "confirm-winner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm"))
      voice().show(QStringLiteral("Pick a winner to confirm."));
  };
  lists().addMenu(QStringLiteral("runner"), {items, run, {}});
}

QStringList MacRacePane::panes(const QString&) const { return {QStringLiteral("play"), QStringLiteral("runners")}; }

void MacRacePane::buildViews() { buildRacePanes(); }

void MacRacePane::buildRacePanes() {
  QLineEdit* prize = gField(QStringLiteral("horsePrize"), QString());
  prize->setPlaceholderText(QStringLiteral("Prize"));
  MacTable* runners = lists().table(QStringLiteral("runner"));
  lists().linkTables();
  const QMargins margins(10, 10, 10, 10);
  // The numbers are lowest, highest and starting value. addToStart and horseCount repeat the
  // starting values as fallbacks and the lowest ones as floors, so change them together.
  addView(QStringLiteral("horserace.play"),
          MacPaneScroll(
              MacTopColumn({MacLabel(QStringLiteral("Prize (optional)")), prize,
                            sliderRow(QStringLiteral("horseJoin"), QStringLiteral("Join time (min)"), 1, 10, 2),
                            sliderRow(QStringLiteral("betSec"), QStringLiteral("Time to pick (sec)"), 15, 90, 45),
                            sliderRow(QStringLiteral("horses"), QStringLiteral("Runners"), 4, 8, 6),
                            sliderRow(QStringLiteral("raceSec"), QStringLiteral("Race length (sec)"), 10, 120, 16),
                            MacLabel(QStringLiteral("Right-click a person to remove them, or confirm a winner.")),
                            MacScrollTable(runners)},
                           margins, false)));

  QList<QWidget*> views {MacLabel(QStringLiteral("Tap a racer, then an emoji. A repeat takes that bar's colour."))};
  // The position in these lists is the racer's number, so they are emptied before filling;
  // leftovers from an earlier build would shift every index.
  _horseRacers.clear();
  _horseRacerRows.clear();
  // All eight racers are built two to a row, whatever the count; paintHorseFaces hides the
  // surplus. Row 2 holds racers 4 and 5.
  for (int r = 0; r < 4; ++r) {
    QList<QWidget*> pair;
    for (int i = 2 * r; i < 2 * r + 2; ++i) {
      MacBtn* b = button(_horseFaces.value(i, QStringLiteral("🐎")), &MacRacePane::horseRacerTap);
      b->setObjectName(QStringLiteral("racer-%1").arg(i));
      // The tap handler learns which racer was hit from this tag, as the title changes with the
      // face.
      b->setProperty("tag", i);
      _horseRacers << b;
      pair << b;
    }
    QWidget* line = MacRowOf(pair);
    _horseRacerRows << line;
    views << line;
  }
  _horsePalette.clear();
  for (int line = 0; line < 3; ++line) {
    QList<QWidget*> eight;
    for (int k = line * 8; k < line * 8 + 8; ++k) {
      MacBtn* b = button(QString::fromUtf8(kPalette[k]), &MacRacePane::horsePaletteTap);
      b->setObjectName(QStringLiteral("palette-%1").arg(k));
      b->setProperty("tag", k);
      _horsePalette << b;
      eight << b;
    }
    views << MacRowOf(eight);
  }
  addView(QStringLiteral("horserace.runners"), MacPaneScroll(MacTopColumn(views, margins, false)));
  // Painting comes last because it walks the racer, row and palette lists filled above.
  paintHorseFaces();
}

int MacRacePane::horseCount() const { return std::clamp(slide(QStringLiteral("horses"), 6), 4, 8); }

// The other sliders change nothing on the faces and are read when the race starts.
void MacRacePane::slid(const QString& key, int) {
  if (key == QLatin1String("horses")) paintHorseFaces();
}

// The list may be shorter than eight or hold empty entries: painting and addToStart put the horse
// in those places, and the list itself stays as given.
void MacRacePane::setFaces(const QStringList& faces) {
  _horseFaces = faces;
  paintHorseFaces();
}

void MacRacePane::paintHorseFaces() {
  const int n = horseCount();
  // Lowering the runner count can hide the picked racer: with racer 6 picked and the count cut to
  // 5, the pick returns to racer 0.
  if (_horsePick < 0 || _horsePick >= n) _horsePick = 0;
  QHash<QString, int> shown;
  // Only racers taking part are counted, so a face held by a hidden one makes no repeat. Empty
  // entries are skipped too, although they show the horse.
  for (int i = 0; i < n && i < _horseFaces.size(); ++i)
    if (!_horseFaces.at(i).isEmpty()) ++shown[_horseFaces.at(i)];
  for (int i = 0; i < _horseRacers.size(); ++i) {
    MacBtn* b = _horseRacers.at(i);
    const QString face = _horseFaces.value(i);
    b->setTitle(face.isEmpty() ? QStringLiteral("🐎") : face);
    b->setHidden(i >= n);
    // With six runners, if racers 0 and 3 both have the unicorn, its count is 2 and they are
    // filled with Lane(0) and Lane(3). A picked repeat keeps that fill but gets the picked edge.
    const bool repeat = !face.isEmpty() && i < n && shown.value(face) >= 2;
    const bool picked = i == _horsePick;
    Paint(b, picked || repeat, repeat ? Lane(i) : kIdle, picked ? kPicked : repeat ? kRepeat : kPlain);
  }
  for (int r = 0; r < _horseRacerRows.size(); ++r) {
    bool any = false;
    // isHidden reads the button's own flag, so this works before the window is on screen, when
    // isVisible would still be false. With five runners row 2 stays for racer 4 and row 3 goes.
    for (int i = 2 * r; i < 2 * r + 2 && i < _horseRacers.size(); ++i) any = any || !_horseRacers.at(i)->isHidden();
    _horseRacerRows.at(r)->setHidden(!any);
  }
  // The pick is bounded by the runner count, not by the list, so a short list needs this check.
  const QString current = _horsePick < _horseFaces.size() ? _horseFaces.at(_horsePick) : QString();
  for (MacBtn* b : _horsePalette) {
    const QString t = b->title();
    const bool isCurrent = !current.isEmpty() && t == current;
    const bool used = !t.isEmpty() && shown.contains(t);
    Paint(b, isCurrent || used, used ? kUsed : kIdle, isCurrent ? kPicked : used ? kRepeat : kPlain);
  }
}

void MacRacePane::horseRacerTap(QWidget* sender) {
  // No sender gives -1 and is ignored. A widget without the tag would read as racer 0, since an
  // unset property converts to 0.
  const int t = sender ? sender->property("tag").toInt() : -1;
  if (t < 0 || t >= _horseFaces.size()) return;
  _horsePick = t;
  paintHorseFaces();
}

void MacRacePane::horsePaletteTap(QWidget* sender) {
  // The pick is brought into the list before the write below, and an empty list has no entry to
  // write to.
  if (_horsePick < 0 || _horsePick >= _horseFaces.size()) _horsePick = 0;
  if (_horseFaces.isEmpty()) return;
  auto* b = qobject_cast<MacBtn*>(sender);
  const QString face = b && !b->title().isEmpty() ? b->title() : QStringLiteral("🐎");
  _horseFaces[static_cast<int>(_horsePick)] = face;
  paintHorseFaces();
}

// ----- The game --------------------------------------------------------------------------------

void MacRacePane::syncState(const QJsonObject& state) {
  lists().fill(QStringLiteral("runner"), MacArr(MacObj(state, "game"), "runners"), QStringLiteral("runner"));
}

// True means the identifier was recognised, even when no runner was selected and nothing was
// posted.
bool MacRacePane::runnerAct(const QString& ident) {
  if (ident != QLatin1String("remove-runner") && ident != QLatin1String("confirm-winner")) return false;
  const std::optional<MacRow> row = lists().selected(QStringLiteral("runner"));
  if (!row || row->rid.isEmpty())
    voice().say(QStringLiteral("Pick a runner first."));
  else
    postAction({{"action", ident}, {"voter", row->rid}}, QStringLiteral("Sent."));
  return true;
}

void MacRacePane::addToStart(QJsonObject& body, const QString& kind) const {
  QJsonArray emojis;
  // Eight faces are sent whatever the runner count, with the horse filling empty or missing
  // entries.
  for (int i = 0; i < 8; ++i) {
    const QString face = _horseFaces.value(i);
    emojis.append(face.isEmpty() ? QStringLiteral("🐎") : face);
  }
  body.insert("betSec", std::max(slide(QStringLiteral("betSec"), 45), 15));
  body.insert("horses", horseCount());
  body.insert("raceSec", std::max(slide(QStringLiteral("raceSec"), 16), 10));
  body.insert("emojis", emojis);
  // The prize and the join time are the race's for its own kind only.
  if (kind != QLatin1String("horserace")) return;
  body.insert("prize", fieldText(QStringLiteral("horsePrize")));
  body.insert("lobbyMin", std::max(slide(QStringLiteral("horseJoin"), 2), 1));
}
