// The booth's named row lists: how a JSON item becomes a row, how a list is
// refilled, the read-out of a selected row, what a selection writes, and
// which row of a named table is selected.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>

namespace {

// Turns JSON arrays into the rows the booth tables show and answers what is selected in them. fill
// builds each row with rowFrom, replaces the named list in _rows, links tables not yet linked and
// reloads. A table's selection signal then leads to tableSelectionChanged, which finds the row by
// index in _rows and writes its fullLine to the detail field of that list. Table and list are tied
// by name alone, so the two must match. selected gives other code a copy of the current row.
QString Text(const QJsonObject& o, const char* key) { return MacStr(o.value(QLatin1String(key))); }
bool Flag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(); }
qint64 Int(const QJsonObject& o, const char* key) { return MacWhole(o.value(QLatin1String(key))); }

}  // namespace

// Sets the fields shared by the kinds first; the blocks for single kinds at the end overwrite some
// of them and so have to stay last.
MacRow MacBoothController::rowFrom(const QJsonObject& item, const QString& kind) {
  MacRow r;
  r.rid = Text(item, "id");
  // Items without an id are known by their voter, and this is the value the menu actions post.
  if (r.rid.isEmpty()) r.rid = Text(item, "voter");
  QString name = Text(item, "name");
  if (name.isEmpty()) name = Text(item, "title");
  if (name.isEmpty()) name = QStringLiteral("Guest");
  r.typeName = Text(item, "type");
  r.hot = Flag(item, "hot");
  r.amber = Flag(item, "amber");
  r.lastAt = item.value(QStringLiteral("lastAt")).toDouble();
  // An absent time reads as 0, so createdAt steps in.
  if (r.lastAt <= 0) r.lastAt = item.value(QStringLiteral("createdAt")).toDouble();
  // The type goes in front, as in "Photo   Guest". MacLineInkFor picks its colours from that
  // beginning.
  r.title = r.typeName.isEmpty() ? name : QStringLiteral("%1   %2").arg(r.typeName, name);
  for (const char* key : {"text", "artist", "activity", "status"}) {
    // The first key with text wins, in the order given. If none has text, detail ends up empty.
    r.detail = Text(item, key);
    if (!r.detail.isEmpty()) break;
  }
  r.kind = kind;
  r.text = Text(item, "text");
  // Kept without the "Guest" fallback that the title uses; fullLine adds its own when this is
  // empty.
  r.who = Text(item, "name");
  r.photo = Text(item, "photo");
  if (r.photo.isEmpty()) r.photo = Text(item, "image");
  r.mark = Text(item, "mark");
  r.artist = Text(item, "artist");
  r.decade = Text(item, "decade");
  r.duet = Text(item, "duet");
  r.whenText = Text(item, "when");
  if (r.whenText.isEmpty()) r.whenText = Text(item, "ago");
  r.added = Flag(item, "added");
  r.pinned = Flag(item, "pinned");
  // An absent or zero count becomes 1, so a request line never speaks of 0 requests.
  r.count = std::max<qint64>(Int(item, "count"), 1);
  r.bpm = Int(item, "bpm");
  r.waitMin = Int(item, "waitMin");
  r.keyStep = Int(item, "key");
  // A step of 0 cannot be told from an absent one, so the second key is tried in both cases.
  if (r.keyStep == 0) r.keyStep = Int(item, "keyStep");

  if (kind == QLatin1String("twitch")) {
    r.text = Text(item, "title");
    r.artist = Text(item, "artist");
    const QString deckName = Text(item, "name");
    // The name replaces the title with its type prefix; without a name the title built above
    // remains.
    if (!deckName.isEmpty()) r.title = deckName;
    r.detail = Text(item, "text");
  } else if (kind == QLatin1String("runner")) {
    r.rid = Text(item, "voter");
    QString runner = Text(item, "name");
    if (runner.isEmpty()) runner = QStringLiteral("Guest");
    const QString code = Text(item, "code");
    const bool bet = Flag(item, "bet");
    const bool win = Flag(item, "win");
    const bool confirmed = Flag(item, "confirmed");
    const qint64 horse = Int(item, "horse");
    // True only until the win is confirmed. For example, win with code "A1" gives true and the
    // title "Guest    Winning code A1"; once confirmed it gives false and "Guest    Claimed".
    r.horseWin = win && !confirmed;
    // "bet" also covers a win, and MacLineInkFor gives such runner rows the green pair.
    r.mark = (win || bet) ? QStringLiteral("bet") : QString();
    if (win && confirmed)
      r.title = QStringLiteral("%1    Claimed").arg(runner);
    else if (win && !code.isEmpty())
      r.title = QStringLiteral("%1    Winning code %2").arg(runner, code);
    else if (bet)
      r.title = QStringLiteral("%1    horse %2").arg(runner).arg(horse);
    else
      r.title = QStringLiteral("%1    waiting").arg(runner);
    // Drops what the shared loop may have picked up, since a runner's line is complete in its
    // title.
    r.detail.clear();
  } else if (kind == QLatin1String("musicSong") || kind == QLatin1String("musicRound") ||
             kind == QLatin1String("musicPlayed") || kind == QLatin1String("musicPerson") ||
             kind == QLatin1String("musicTeam")) {
    // Built afresh without the type prefix, and with a dash instead of "Guest" when there is no
    // name.
    r.title = Text(item, "title");
    if (r.title.isEmpty()) r.title = Text(item, "name");
    if (r.title.isEmpty()) r.title = QStringLiteral("—");
    r.detail = Text(item, "artist");
    if (kind == QLatin1String("musicPlayed") && r.mark == QLatin1String("now"))
      r.detail = r.detail.isEmpty() ? QStringLiteral("· now") : r.detail + QStringLiteral("   · now");
    if (kind == QLatin1String("musicSong") && r.mark == QLatin1String("missing"))
      r.detail = r.detail.isEmpty() ? QStringLiteral("missing") : r.detail + QStringLiteral("   missing");
  }
  return r;
}

QString MacBoothController::fullLine(const MacRow* row) {
  if (!row) return {};
  const QString who = row->who.isEmpty() ? QStringLiteral("Guest") : row->who;
  if (row->kind == QLatin1String("tip")) {
    const QString message = !row->text.isEmpty() ? row->text
                            : !row->photo.isEmpty() ? QStringLiteral("(photo)")
                                                    : QStringLiteral("(no message)");
    return QStringLiteral(
               "%1 %2\n\nCheck the money in your app, then right-click and choose Approve and show. Coins and hearts "
               "play on the wall.")
        .arg(who, message);
  }
  if (row->kind == QLatin1String("req")) {
    // A count of 3 reads "3 requests", 1 reads "1 request"; the time is left out with its dot when
    // empty.
    QString line = QStringLiteral("%1 request%2 · last %3%4\n\n%5")
                       .arg(row->count)
                       .arg(row->count == 1 ? QString() : QStringLiteral("s"))
                       .arg(who)
                       .arg(row->whenText.isEmpty() ? QString() : QStringLiteral(" · %1").arg(row->whenText))
                       .arg(row->text);
    // Guards the extra line, so a request without such details does not end in an empty line.
    if (row->bpm > 0 || !row->decade.isEmpty() || row->waitMin > 0 || row->pinned || !row->duet.isEmpty() ||
        row->keyStep != 0) {
      line += QLatin1Char('\n');
      if (row->pinned) line += QStringLiteral("Pinned  ");
      if (row->waitMin > 0) line += QStringLiteral("Waiting %1 min  ").arg(row->waitMin);
      if (!row->decade.isEmpty()) line += QStringLiteral("%1  ").arg(row->decade);
      if (row->bpm > 0) line += QStringLiteral("%1 BPM  ").arg(row->bpm);
      if (!row->duet.isEmpty()) line += QStringLiteral("Duet %1").arg(row->duet);
      // The sign is written separately from the amount: 3 gives "+3" and -2 gives "-2".
      if (row->keyStep != 0)
        line += QStringLiteral("  %1%2").arg(row->keyStep > 0 ? QStringLiteral("+") : QStringLiteral("-")).arg(
            row->keyStep > 0 ? row->keyStep : -row->keyStep);
    }
    return line;
  }
  // For the other kinds the message comes first, then the photo note, then the detail.
  if (!row->text.isEmpty()) return row->text;
  if (!row->photo.isEmpty()) return QStringLiteral("(photo)");
  if (!row->detail.isEmpty()) return row->detail;
  return QStringLiteral("(no message)");
}

void MacBoothController::fill(const QString& name, const QJsonArray& items, const QString& kind) {
  auto it = _rows.find(name);
  // Lists are not created here: a name that is not yet in _rows is ignored.
  if (it == _rows.end()) return;
  QVector<MacRow> rows;
  rows.reserve(std::min<qsizetype>(items.size(), kTableRowsMax));
  for (const QJsonValue& v : items) {
    // Counts accepted rows, so entries that are not objects take up no place.
    if (rows.size() >= kTableRowsMax) break;
    if (v.isObject()) rows.append(rowFrom(v.toObject(), kind));
  }
  *it = std::move(rows);
  // Called on each refill to catch tables added since the last one.
  linkTables();
  reloadTables(name);
}

void MacBoothController::linkTables() {
  for (MacTable* table : _tables) {
    // The property makes the linking happen once per table. Without it each refill would add
    // another connection, and one menu choice would act several times.
    if (table->property("macLinked").toBool()) continue;
    table->setProperty("macLinked", true);
    QObject::connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& at) {
      const QModelIndex index = table->indexAt(at);
      // The menu has to be prepared for the clicked row before the check for emptiness below.
      openRowMenu(table, index.isValid() ? index.row() : -1);
      auto* menu = table->menu();
      if (menu && !menu->isEmpty()) menu->popup(table->viewport()->mapToGlobal(at));
    });
    if (auto* menu = table->menu())
      QObject::connect(menu, &QMenu::triggered, this, [this](QAction* item) { menuAct(item); });
    // Binds to the selection model the table has now. A table must have its model before it is
    // first linked, as it is not visited again.
    if (table->selectionModel())
      QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                       [this, table] { tableSelectionChanged(table); });
  }
}

void MacBoothController::tableSelectionChanged(MacTable* table) {
  if (!table) return;
  const QString name = table->name();
  const int index = table->selectedIndex();
  // Holds its own copy of the list, so row stays valid even if a refill replaces the stored one
  // during the calls below.
  const QVector<MacRow> rows = _rows.value(name);
  // The selection can be empty or point past the end of a list that has become shorter.
  if (index < 0 || index >= rows.size()) return;
  const MacRow& row = rows.at(index);
  const QString line = fullLine(&row);
  QLineEdit* detail = name == QLatin1String("msg")    ? _detail
                      : name == QLatin1String("req")  ? _detailReq
                      : name == QLatin1String("live") ? _detailLive
                      : name == QLatin1String("rej")  ? _detailRej
                      : name == QLatin1String("tip")  ? _detailTip
                                                      : nullptr;
  if (detail) {
    detail->setText(line);
    // Shows the beginning of a long line; setText leaves the cursor at the end.
    detail->setCursorPosition(0);
  }
  if (MacQueueName(name)) table->viewport()->update();
  gameRowSelected(name, row);
}

MacLineInk MacLineInkFor(const QString& list, const QString& title, const QString& mark) {
  // Runner rows are coloured by mark and get a second colour; the others go by how the title
  // begins and return an invalid QColor there.
  if (list == QLatin1String("runner"))
    return mark == QLatin1String("bet") ? MacLineInk {MacRgb(220, 252, 231), MacRgb(22, 120, 72)}
                                        : MacLineInk {MacRgb(245, 245, 250), MacRgb(28, 28, 34)};
  if (title.startsWith(QLatin1String("Photo"))) return {MacRgb(244, 114, 182), QColor()};
  if (title.startsWith(QLatin1String("Game"))) return {MacRgb(52, 211, 153), QColor()};
  return {MacRgb(245, 245, 250), QColor()};
}

std::optional<MacRow> MacBoothController::selected(const QString& name) const {
  for (MacTable* table : _tables) {
    if (table->name() != name) continue;
    const int index = table->selectedIndex();
    const QVector<MacRow> rows = _rows.value(name);
    // No selection, an outdated index and an unknown table name all give nullopt, so callers need
    // a single check.
    if (index < 0 || index >= rows.size()) return std::nullopt;
    return rows.at(index);
  }
  return std::nullopt;
}
