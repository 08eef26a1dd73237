// The game packs: saved in bingo-packs.json in the data folder, written
// whole and atomically; a pack file that cannot be written says so and the
// packs stay as they were on disk.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"
#include "platform/DataDir.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSlider>
#include <algorithm>

namespace {

// Turns the current bingo event into a named JSON pack and back again. packAct handles the save,
// load, edit and delete buttons: saving gathers _eventRounds and the kept event options into one
// object, and applyBingoPack spreads such an object over the same fields again. Button changes go
// through saveBingoPacks, which replaces _bingoPacks only once the new list is stored, while
// loadBingoPacks refills it from disk. _bingoPackPick marks the chosen pack, -1 for none, and must
// be set before a save because the save repaints the list. The limit below is checked only when a
// pack is added.
constexpr int kMaxPacks = 24;

}  // namespace

// ----- Packs ----------------------------------------------------------------------------------

QString MacBingoPane::bingoPackPath() const {
  const QString data = QString::fromStdString(PlatformDataDir());
  return data.isEmpty() ? QString() : data + QStringLiteral("/bingo-packs.json");
}

// Takes the whole new list instead of changing _bingoPacks in place, so after a failure the list
// in memory is still the previous one.
bool MacBingoPane::saveBingoPacks(const QJsonArray& packs) {
  const QString path = bingoPackPath();
  bool saved = path.isEmpty();  // no data folder: the packs live in memory only
  if (!path.isEmpty()) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit() puts it in place. If open or write
    // fails, the chain stops before commit and the old file stays as it was.
    saved = file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(packs).toJson(QJsonDocument::Indented)) >= 0 &&
            file.commit();
  }
  if (saved) _bingoPacks = packs;
  paintPackList();
  return saved;
}

void MacBingoPane::loadBingoPacks() {
  _bingoPacks = QJsonArray();
  const QString path = bingoPackPath();
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
    // Broken JSON, or JSON that is not an array, yields an empty array here and so an empty pack
    // list.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    for (const QJsonValue& v : doc.array())
      if (v.isObject()) _bingoPacks.append(v);
  }
  // Pulls a pick past the end back to the last pack: pick 5 with three packs becomes 2, and pick 0
  // with no packs becomes -1.
  if (_bingoPackPick >= _bingoPacks.size()) _bingoPackPick = _bingoPacks.size() - 1;
  paintPackList();
}

void MacBingoPane::paintPackList() {
  if (!_packList) return;
  QStringList lines;
  const QString lang = MacAppliedLang();
  for (int i = 0; i < _bingoPacks.size(); ++i) {
    const QJsonObject pack = _bingoPacks.at(i).toObject();
    QString name = MacText(pack, "name");
    if (name.isEmpty()) name = MacPhrase(lang, QStringLiteral("Pack"));
    lines << QStringLiteral("%1%2   %3 %4")
                 .arg(i == _bingoPackPick ? QStringLiteral("> ") : QStringLiteral("  "), name)
                 .arg(MacArr(pack, "games").size())
                 .arg(MacPhrase(lang, QStringLiteral("games")));
  }
  MacSetViewText(_packList, lines.isEmpty() ? MacPhrase(lang, QStringLiteral("No saved game packs."))
                                            : lines.join(QLatin1Char('\n')));
}

// A typed title that matches a pack, ignoring case, wins over the marked one; otherwise the marked
// pack is used. The result can be -1, so callers check the range.
qint64 MacBingoPane::bingoPackIndex() const {
  const QString typed = fieldText(QStringLiteral("packTitle"));
  if (!typed.isEmpty())
    for (int i = 0; i < _bingoPacks.size(); ++i)
      if (MacText(_bingoPacks.at(i).toObject(), "name").compare(typed, Qt::CaseInsensitive) == 0) return i;
  return _bingoPackPick;
}

void MacBingoPane::applyBingoPack(const QJsonObject& pack, bool edit) {
  const QJsonArray games = MacArr(pack, "games");
  // Checked before anything is changed, so a pack without games leaves the current event alone.
  if (games.isEmpty()) return voice().say(QStringLiteral("Pick a game pack."));
  _eventRounds = QJsonArray();
  for (const QJsonValue& g : games)
    if (g.isObject()) _eventRounds.append(g);
  _eventPick = 0;
  setKept(QStringLiteral("event"), true);
  const char* flags[][2] = {{"evPay", "pay"},        {"evPaper", "paper"},       {"evMixed", "mixed"},
                            {"evCall", "phoneCall"}, {"evHand", "hand"},         {"evRecent", "recent"},
                            {"evDab", "dab"},        {"evAutoCall", "autoCall"}, {"evArrange", "arrange"}};
  // Each flag is set, even one the pack lacks, so no flag from the previous event carries over.
  for (const auto& f : flags) setKept(QLatin1String(f[0]), MacOnValue(pack.value(QLatin1String(f[1]))));
  // Unlike the flags above, marking counts as on when the pack has no such key.
  setKept(QStringLiteral("evMark"),
          pack.contains(QStringLiteral("mark")) ? MacOnValue(pack.value(QStringLiteral("mark"))) : true);
  _evCallMode = MacText(pack, "voice");
  if (_evCallMode.isEmpty()) _evCallMode = QStringLiteral("off");
  if (QSlider* s = slider(QStringLiteral("evAuto"))) {
    const QJsonValue sec = pack.value(QStringLiteral("autoSec"));
    // A missing time means 5 seconds. The slider limits the value to its own range, so the caption
    // below reads the slider and not the pack.
    s->setValue(sec.isUndefined() ? 5 : static_cast<int>(MacWhole(sec)));
    MacSetLabel(sliderCaption(QStringLiteral("evAuto")), QString::number(s->sliderPosition()));
  }
  _eventPane = 0;
  // With the title filled in, Save pack finds this pack by name and overwrites it.
  if (QLineEdit* f = field(QStringLiteral("packTitle"))) f->setText(MacText(pack, "name"));
  layoutBingo();
  voice().say(edit ? QStringLiteral("Editing %1. Change the games, then open Game Pack and press Save pack.")
                   : QStringLiteral("Loaded %1."),
              {MacText(pack, "name")});
}

// ----- Pack buttons -----------------------------------------------------------------------------

bool MacBingoPane::packAct(const QString& ident) {
  // The return value says that the button was handled here, not that the action worked: refusals
  // and failed saves return true as well.
  if (ident == QLatin1String("pack-save")) {
    const QString name = fieldText(QStringLiteral("packTitle"));
    if (_eventRounds.isEmpty()) {
      voice().say(QStringLiteral("Add a game first."));
      return true;
    }
    if (name.isEmpty()) {
      voice().say(QStringLiteral("Type a name for this game pack."));
      return true;
    }
    // Searches by name only and does not fall back to the marked pack as bingoPackIndex does, so a
    // new name adds a pack instead of overwriting the marked one.
    int at = -1;
    for (int i = 0; i < _bingoPacks.size() && at < 0; ++i)
      if (MacText(_bingoPacks.at(i).toObject(), "name").compare(name, Qt::CaseInsensitive) == 0) at = i;
    // With 24 packs stored, saving under an existing name still works; only a 25th name is
    // refused.
    if (at < 0 && _bingoPacks.size() >= kMaxPacks) {
      voice().say(QStringLiteral("That is the last game pack. Delete one first."));
      return true;
    }
    // The keys must match those applyBingoPack reads. Paper is stored as off when mixed is on, so
    // a pack never holds both.
    const QJsonObject pack {{"name", name},
                            {"pay", kept(QStringLiteral("evPay"))},
                            {"paper", kept(QStringLiteral("evPaper")) && !kept(QStringLiteral("evMixed"))},
                            {"mixed", kept(QStringLiteral("evMixed"))},
                            {"phoneCall", kept(QStringLiteral("evCall"))},
                            {"hand", kept(QStringLiteral("evHand"))},
                            {"recent", kept(QStringLiteral("evRecent"))},
                            {"mark", kept(QStringLiteral("evMark"))},
                            {"dab", kept(QStringLiteral("evDab"))},
                            {"autoCall", kept(QStringLiteral("evAutoCall"))},
                            {"arrange", kept(QStringLiteral("evArrange"))},
                            {"voice", _evCallMode.isEmpty() ? QStringLiteral("off") : _evCallMode},
                            {"autoSec", slide(QStringLiteral("evAuto"), 5)},
                            {"games", _eventRounds}};
    QJsonArray packs = _bingoPacks;
    if (at < 0) {
      packs.append(pack);
      at = packs.size() - 1;
    } else {
      packs[at] = pack;
    }
    const qint64 pickBefore = _bingoPackPick;
    _bingoPackPick = at;
    if (!saveBingoPacks(packs)) {
      // saveBingoPacks has already painted the marker at the new index, so the old pick is put
      // back and the list painted again.
      _bingoPackPick = pickBefore;
      paintPackList();
      voice().say(QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
      return true;
    }
    voice().say(QStringLiteral("Saved %1."), {name});
    return true;
  } else if (ident == QLatin1String("pack-load") || ident == QLatin1String("pack-edit")) {
    const qint64 index = bingoPackIndex();
    if (index < 0 || index >= _bingoPacks.size()) {
      voice().say(QStringLiteral("Pick a game pack."));
      return true;
    }
    const QJsonObject game = MacObj(_state, "game");
    // Loading replaces the event's rounds, so it is refused while a bingo is active or its event
    // is waiting.
    if (MacText(game, "kind") == QLatin1String("bingo") &&
        (MacOnValue(game.value(QStringLiteral("active"))) || MacOnValue(game.value(QStringLiteral("eventWait"))))) {
      voice().say(QStringLiteral("Wait until this bingo has finished."));
      return true;
    }
    _bingoPackPick = index;
    applyBingoPack(_bingoPacks.at(index).toObject(), ident == QLatin1String("pack-edit"));
    paintPackList();
    return true;
  } else if (ident == QLatin1String("pack-delete")) {
    const qint64 index = bingoPackIndex();
    if (index < 0 || index >= _bingoPacks.size()) {
      voice().say(QStringLiteral("Pick a game pack."));
      return true;
    }
    const QString name = MacText(_bingoPacks.at(index).toObject(), "name");
    QJsonArray packs = _bingoPacks;
    packs.removeAt(index);
    const qint64 pickBefore = _bingoPackPick;
    // The pack that moves up into the gap is picked, or the new last one: deleting index 2 of
    // three gives min(2, 1) = 1. Deleting the only pack gives -1.
    _bingoPackPick = packs.isEmpty() ? -1 : std::min<qint64>(index, packs.size() - 1);
    if (!saveBingoPacks(packs)) {
      _bingoPackPick = pickBefore;
      paintPackList();
      voice().say(QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
      return true;
    }
    if (_bingoPackPick >= 0)
      if (QLineEdit* f = field(QStringLiteral("packTitle")))
        f->setText(MacText(_bingoPacks.at(_bingoPackPick).toObject(), "name"));
    voice().say(QStringLiteral("Deleted %1."), {name});
    return true;
  }
  return false;
}
