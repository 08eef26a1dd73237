// Bingo events and game packs: the night's games with their whole-night and
// per-game settings, and the saved packs in bingo-packs.json in the data
// folder, written whole and atomically; a pack file that cannot be written
// says so and the packs stay as they were on disk.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTab.h"
#include "platform/DataDir.h"

#include <QBoxLayout>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSlider>
#include <algorithm>

namespace {

constexpr int kMaxPacks = 24;
constexpr int kMaxGames = 12;

int Balls(qint64 n) { return n == 15 || n == 30 || n == 75 || n == 90 ? static_cast<int>(n) : 90; }

}  // namespace

void MacBoothController::buildEventPane() {
  _eventTabButtons.clear();
  _evBallButtons.clear();
  _evVoiceButtons.clear();
  QWidget* tabs =
      row({bingoPick(QStringLiteral("Games"), QStringLiteral("event-tab-games"), &_eventTabButtons),
           bingoPick(QStringLiteral("Setup new game"), QStringLiteral("event-tab-setup"), &_eventTabButtons),
           bingoPick(QStringLiteral("Game Pack"), QStringLiteral("event-tab-pack"), &_eventTabButtons)});
  QPlainTextEdit* list = nullptr;
  QWidget* listView = bingoNotes(&list, 160);
  _eventList = list;
  QWidget* games = MacColumn(
      {bingoBit(QStringLiteral("eventNext"), act(QStringLiteral("Start next game"), QStringLiteral("event-next"))),
       row({act(QStringLiteral("Add a game"), QStringLiteral("event-add")),
            act(QStringLiteral("Remove"), QStringLiteral("event-remove"))}),
       row({act(QStringLiteral("Move up"), QStringLiteral("event-up")),
            act(QStringLiteral("Move down"), QStringLiteral("event-down")),
            act(QStringLiteral("Edit game"), QStringLiteral("event-edit"))}),
       listView},
      4);
  QWidget* general = MacColumn(
      {bingoBit(QStringLiteral("evPay"), flagRow(QStringLiteral("evPay"), QStringLiteral("Pay for a ticket"), false)),
       bingoBit(QStringLiteral("evPaper"), flagRow(QStringLiteral("evPaper"), QStringLiteral("Paper tickets"), false)),
       bingoBit(QStringLiteral("evMixed"),
                flagRow(QStringLiteral("evMixed"), QStringLiteral("Mixed - Paper and TAVRO Bingo Tickets"), false)),
       bingoBit(QStringLiteral("evCall"), flagRow(QStringLiteral("evCall"), QStringLiteral("Call on the phone"), true)),
       flagRow(QStringLiteral("evHand"), QStringLiteral("Call by hand"), false),
       bingoBit(QStringLiteral("evAuto"),
                sliderRow(QStringLiteral("evAuto"), QStringLiteral("Next number (sec)"), 0, 20, 5)),
       flagRow(QStringLiteral("evRecent"), QStringLiteral("Recent numbers"), false),
       bingoBit(QStringLiteral("evMark"), flagRow(QStringLiteral("evMark"), QStringLiteral("Highlight called"), true)),
       row({bingoPick(QStringLiteral("No"), QStringLiteral("ev-voice-off"), &_evVoiceButtons),
            bingoPick(QStringLiteral("Voice Numbers"), QStringLiteral("ev-voice-numbers"), &_evVoiceButtons),
            bingoPick(QStringLiteral("Voice Bingo Slang"), QStringLiteral("ev-voice-slang"), &_evVoiceButtons)}),
       bingoBit(QStringLiteral("evDab"), flagRow(QStringLiteral("evDab"), QStringLiteral("Auto dab"), false)),
       bingoBit(QStringLiteral("evAutoCall"),
                flagRow(QStringLiteral("evAutoCall"), QStringLiteral("Auto call"), false)),
       bingoBit(QStringLiteral("evArrange"),
                flagRow(QStringLiteral("evArrange"), QStringLiteral("Auto arrange"), false))},
      4);
  QList<QWidget*> balls;
  for (const char* n : {"15", "30", "75", "90"})
    balls << bingoPick(QString::fromLatin1(n), QStringLiteral("ev-ball-%1").arg(QLatin1String(n)), &_evBallButtons);
  QLabel* stripLab = label(QStringLiteral("Full 90 strips"));
  bingoBit(QStringLiteral("evStripLab"), stripLab);
  auto prize = [this](const char* key, const char* placeholder) {
    QLineEdit* f = gField(QString::fromLatin1(key), QString());
    f->setPlaceholderText(QString::fromLatin1(placeholder));
    return bingoBit(QString::fromLatin1(key), f);
  };
  QWidget* form = MacColumn(
      {label(QStringLiteral("Name")), gField(QStringLiteral("evName"), QString()),
       label(QStringLiteral("Amount of bingo card numbers")), row(balls),
       bingoBit(QStringLiteral("evSingles"), MacLeading(countLine(QStringLiteral("Single tickets"), "evSingles"))),
       bingoBit(QStringLiteral("evStrips"), MacLeading(countLineView(stripLab, QStringLiteral("evStrips")))),
       flagRow(QStringLiteral("evLine"), QStringLiteral("One line prize"), true), prize("evPrizeLine", "1 line prize"),
       flagRow(QStringLiteral("evTwo"), QStringLiteral("Two lines"), true), prize("evPrizeTwo", "2 lines prize"),
       flagRow(QStringLiteral("evHouse"), QStringLiteral("Full house"), true),
       prize("evPrizeHouse", "Full house prize")},
      4);
  QWidget* round = MacColumn(
      {bingoBit(QStringLiteral("evEmpty"),
                label(QStringLiteral("Add a game first. Per game is that game's numbers, tickets, and prizes."))),
       bingoBit(QStringLiteral("evForm"), form)},
      4);
  QWidget* setup =
      MacColumn({row({bingoPick(QStringLiteral("General"), QStringLiteral("event-setup-general"), &_eventTabButtons),
                      bingoPick(QStringLiteral("Per game"), QStringLiteral("event-setup-round"), &_eventTabButtons),
                      bingoPick(QStringLiteral("Save game"), QStringLiteral("event-setup-save"), &_eventTabButtons)}),
                 bingoBit(QStringLiteral("evGeneral"), general), bingoBit(QStringLiteral("evRound"), round)},
                4);
  QPlainTextEdit* packs = nullptr;
  QWidget* packView = bingoNotes(&packs, 140);
  _packList = packs;
  QWidget* pack = MacColumn({label(QStringLiteral("Pack name")),
                             row({gField(QStringLiteral("packTitle"), QString()),
                                  act(QStringLiteral("Save pack"), QStringLiteral("pack-save"))}),
                             row({act(QStringLiteral("Load"), QStringLiteral("pack-load")),
                                  act(QStringLiteral("Edit"), QStringLiteral("pack-edit")),
                                  act(QStringLiteral("Delete"), QStringLiteral("pack-delete"))}),
                             packView},
                            4);
  putQuizPane(QStringLiteral("bingo.event"),
              {flagRow(QStringLiteral("event"), QStringLiteral("Event"), false), _bingoBits.value("eventOff"),
               bingoBit(QStringLiteral("eventTabs"), tabs), bingoBit(QStringLiteral("eventGames"), games),
               bingoBit(QStringLiteral("eventSetup"), setup), bingoBit(QStringLiteral("eventPack"), pack),
               _bingoBits.value("eventHelp")});
  list->setPlainText(QStringLiteral("No games in the pack yet."));
  packs->setPlainText(QStringLiteral("No saved game packs."));
  loadBingoPacks();
}

void MacBoothController::layoutEvent() {
  const bool event = kept(QStringLiteral("event"));
  const int evBalls = Balls(_evBalls);
  const bool evMixed = kept(QStringLiteral("evMixed"));
  const bool evPaperOnly = kept(QStringLiteral("evPaper")) && !evMixed;
  const bool hasPick = _eventPick >= 0 && _eventPick < _eventRounds.size();
  auto hide = [this](const char* name, bool hidden) {
    if (QWidget* w = _bingoBits.value(QString::fromLatin1(name))) w->setHidden(hidden);
  };
  markPicks(_evBallButtons, QStringLiteral("ev-ball-"), QString::number(evBalls));
  markPicks(_evVoiceButtons, QStringLiteral("ev-voice-"), _evCallMode.isEmpty() ? QStringLiteral("off") : _evCallMode);
  hide("eventOff", event);
  hide("eventHelp", !event);
  hide("eventTabs", !event);
  hide("eventGames", !(event && _eventPane == 0));
  hide("eventSetup", !(event && _eventPane == 1));
  hide("eventPack", !(event && _eventPane == 2));
  for (MacBtn* b : _eventTabButtons) {
    const QString id = b->objectName();
    if (id == QLatin1String("event-tab-games")) b->setOn(_eventPane == 0);
    if (id == QLatin1String("event-tab-setup")) b->setOn(_eventPane == 1);
    if (id == QLatin1String("event-tab-pack")) b->setOn(_eventPane == 2);
    if (id == QLatin1String("event-setup-general")) b->setOn(_eventSetup == 0);
    if (id == QLatin1String("event-setup-round")) b->setOn(_eventSetup == 1);
  }
  hide("evGeneral", _eventSetup != 0);
  hide("evRound", _eventSetup != 1);
  hide("evPay", evPaperOnly);
  hide("evPaper", evMixed);
  hide("evMixed", evPaperOnly);
  hide("evCall", !evPaperOnly);
  hide("evAuto", kept(QStringLiteral("evHand")));
  for (const char* name : {"evMark", "evDab", "evAutoCall", "evArrange"}) hide(name, evPaperOnly);
  hide("evEmpty", hasPick);
  hide("evForm", !hasPick);
  QString help;
  if (!event)
    help = QStringLiteral(
        "Turn Event on. Games, Setup new game, and Game Pack stay in this tab. Pay, tickets, and "
        "prizes for the night are set here.");
  else if (_eventPane == 2)
    help = QStringLiteral(
        "Type a name and press Save pack. Load uses a saved pack for this event. Edit opens it so "
        "you can change the games, then press Save pack. Delete removes it.");
  else if (_eventPane == 1 && _eventSetup == 1 && hasPick)
    help = QStringLiteral(
        "This game only. Leave the name blank and it stays Game 1, Game 2, and so on. 0 tickets "
        "means none. A strip is 6 cards. Type a prize under each line you turn on.");
  else if (_eventPane == 1 && _eventSetup == 1)
    help = QStringLiteral("Add a game first. Per game is that game's numbers, tickets, and prizes.");
  else if (_eventPane == 1 && evPaperOnly)
    help = QStringLiteral(
        "Paper tickets for every game. On Live, call the open prize, then Claim verified or False "
        "claim.");
  else if (_eventPane == 1 && evMixed)
    help = QStringLiteral(
        "Paper and phone tickets together. On Live, call the open prize for a paper ticket, then "
        "Claim verified or False claim.");
  else if (_eventPane == 1)
    help = QStringLiteral("These stay the same for every game. Pay is one code for the whole event.");
  else
    help = QStringLiteral(
        "Add a game. The first one opens General. Move up and Move down change the order. Edit game "
        "opens a saved game.");
  MacSetCaption(qobject_cast<QLabel*>(_bingoBits.value(QStringLiteral("eventHelp"))), help);
  hide("evSingles", evPaperOnly);
  hide("evStrips", evPaperOnly || !(evBalls == 30 || evBalls == 75 || evBalls == 90));
  MacSetCaption(qobject_cast<QLabel*>(_bingoBits.value(QStringLiteral("evStripLab"))),
                evBalls == 75   ? QStringLiteral("Strip of 3")
                : evBalls == 30 ? QStringLiteral("Strip of 2")
                                : QStringLiteral("Full 90 strips"));
  hide("evPrizeLine", !kept(QStringLiteral("evLine")));
  hide("evPrizeTwo", !kept(QStringLiteral("evTwo")));
  hide("evPrizeHouse", !kept(QStringLiteral("evHouse")));
  paintEventList();
}

void MacBoothController::paintEventList() {
  if (!_eventList) return;
  QStringList lines;
  const QString lang = MacAppliedLang();
  for (int i = 0; i < _eventRounds.size(); ++i) {
    const QJsonObject game = _eventRounds.at(i).toObject();
    QString name = MacText(game, "name");
    if (name.isEmpty()) name = MacPhrase(lang, QStringLiteral("Game %1")).arg(i + 1);
    lines << QStringLiteral("%1%2  %3   %4 %5")
                 .arg(i == _eventPick ? QStringLiteral("> ") : QStringLiteral("  "))
                 .arg(i + 1)
                 .arg(name)
                 .arg(MacLeadingInt(MacStr(game.value(QStringLiteral("balls")))))
                 .arg(MacPhrase(lang, QStringLiteral("numbers")));
  }
  MacSetViewText(_eventList,
                 lines.isEmpty() ? MacPhrase(lang, QStringLiteral("No games in the pack yet.")) : lines.join('\n'));
}

QJsonObject MacBoothController::roundFromEditor(bool fromEvent, int position) const {
  auto number = [this](const char* key) { return MacLeadingInt(fieldText(QString::fromLatin1(key))); };
  // A blank name keeps the game's own place in the night: its position when
  // it is saved over a game, the next one when it is added.
  const QString fallback = QStringLiteral("Game %1").arg(position + 1);
  const QString typed = fieldText(QStringLiteral("evName"));
  const QString prefix = fromEvent ? QStringLiteral("ev") : QString();
  auto key = [&](const char* evKey, const char* singleKey) {
    return QString::fromLatin1(fromEvent ? evKey : singleKey);
  };
  return {{"name", fromEvent && !typed.isEmpty() ? typed : fallback},
          {"balls", Balls(fromEvent ? _evBalls : _ballsPick)},
          {"singles", number(fromEvent ? "evSingles" : "bingoSingles")},
          {"strips", number(fromEvent ? "evStrips" : "bingoStrips")},
          {"paper", kept(key("evPaper", "paper")) && !kept(key("evMixed", "mixed"))},
          {"line", kept(key("evLine", "line"))},
          {"two", kept(key("evTwo", "two"))},
          {"house", kept(key("evHouse", "house"))},
          {"prizeLine", fieldText(key("evPrizeLine", "prizeLine"))},
          {"prizeTwo", fieldText(key("evPrizeTwo", "prizeTwo"))},
          {"prizeHouse", fieldText(key("evPrizeHouse", "prizeHouse"))}};
}

void MacBoothController::loadRoundIntoEditor(const QJsonValue& value) {
  if (!value.isObject()) return;
  const QJsonObject game = value.toObject();
  auto set = [this](const char* key, const QString& text) {
    if (QLineEdit* f = _gameFields.value(QString::fromLatin1(key))) f->setText(text);
  };
  set("evName", MacText(game, "name"));
  set("evSingles", QString::number(MacLeadingInt(MacStr(game.value(QStringLiteral("singles"))))));
  set("evStrips", QString::number(MacLeadingInt(MacStr(game.value(QStringLiteral("strips"))))));
  set("evPrizeLine", MacText(game, "prizeLine"));
  set("evPrizeTwo", MacText(game, "prizeTwo"));
  set("evPrizeHouse", MacText(game, "prizeHouse"));
  setYn(QStringLiteral("keep.evLine"), MacOnValue(game.value(QStringLiteral("line"))));
  setYn(QStringLiteral("keep.evTwo"), MacOnValue(game.value(QStringLiteral("two"))));
  setYn(QStringLiteral("keep.evHouse"), MacOnValue(game.value(QStringLiteral("house"))));
  const int balls = MacLeadingInt(MacStr(game.value(QStringLiteral("balls"))));
  if (balls == 15 || balls == 30 || balls == 75 || balls == 90) _evBalls = balls;
}

// ----- Packs ----------------------------------------------------------------------------------

QString MacBoothController::bingoPackPath() const {
  const QString data = QString::fromStdString(PlatformDataDir());
  return data.isEmpty() ? QString() : data + QStringLiteral("/bingo-packs.json");
}

bool MacBoothController::saveBingoPacks(const QJsonArray& packs) {
  const QString path = bingoPackPath();
  bool saved = path.isEmpty();  // no data folder: the packs live in memory only
  if (!path.isEmpty()) {
    QSaveFile file(path);
    saved = file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(packs).toJson(QJsonDocument::Indented)) >= 0 &&
            file.commit();
  }
  if (saved) _bingoPacks = packs;
  paintPackList();
  return saved;
}

void MacBoothController::loadBingoPacks() {
  _bingoPacks = QJsonArray();
  const QString path = bingoPackPath();
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    for (const QJsonValue& v : doc.array())
      if (v.isObject()) _bingoPacks.append(v);
  }
  if (_bingoPackPick >= _bingoPacks.size()) _bingoPackPick = _bingoPacks.size() - 1;
  paintPackList();
}

void MacBoothController::paintPackList() {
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

qint64 MacBoothController::bingoPackIndex() const {
  const QString typed = fieldText(QStringLiteral("packTitle"));
  if (!typed.isEmpty())
    for (int i = 0; i < _bingoPacks.size(); ++i)
      if (MacText(_bingoPacks.at(i).toObject(), "name").compare(typed, Qt::CaseInsensitive) == 0) return i;
  return _bingoPackPick;
}

void MacBoothController::applyBingoPack(const QJsonObject& pack, bool edit) {
  const QJsonArray games = MacArr(pack, "games");
  if (games.isEmpty()) return showGameText(QStringLiteral("Pick a game pack."));
  _eventRounds = QJsonArray();
  for (const QJsonValue& g : games)
    if (g.isObject()) _eventRounds.append(g);
  _eventPick = 0;
  setYn(QStringLiteral("keep.event"), true);
  const char* flags[][2] = {{"evPay", "pay"},        {"evPaper", "paper"},       {"evMixed", "mixed"},
                            {"evCall", "phoneCall"}, {"evHand", "hand"},         {"evRecent", "recent"},
                            {"evDab", "dab"},        {"evAutoCall", "autoCall"}, {"evArrange", "arrange"}};
  for (const auto& f : flags)
    setYn(QStringLiteral("keep.") + QLatin1String(f[0]), MacOnValue(pack.value(QLatin1String(f[1]))));
  setYn(QStringLiteral("keep.evMark"),
        pack.contains(QStringLiteral("mark")) ? MacOnValue(pack.value(QStringLiteral("mark"))) : true);
  _evCallMode = MacText(pack, "voice");
  if (_evCallMode.isEmpty()) _evCallMode = QStringLiteral("off");
  if (QSlider* s = _sliders.value(QStringLiteral("evAuto"))) {
    const QJsonValue sec = pack.value(QStringLiteral("autoSec"));
    s->setValue(sec.isUndefined() ? 5 : static_cast<int>(MacWhole(sec)));
    gameSlide(s);
  }
  _eventPane = 0;
  if (QLineEdit* f = _gameFields.value(QStringLiteral("packTitle"))) f->setText(MacText(pack, "name"));
  layoutBingo();
  const QString lang = MacAppliedLang();
  MacSetLabel(_gameStatus,
              MacPhrase(lang, edit ? QStringLiteral("Editing %1. Change the games, then open Game Pack and "
                                                    "press Save pack.")
                                   : QStringLiteral("Loaded %1."))
                  .arg(MacText(pack, "name")));
  if (_gameStatus) _gameStatus->setProperty("macEng", QVariant());
}

// ----- Event and pack buttons -------------------------------------------------------------------

bool MacBoothController::eventAct(const QString& ident) {
  const bool hasPick = _eventPick >= 0 && _eventPick < _eventRounds.size();
  const QString lang = MacAppliedLang();
  auto say = [this, &lang](const QString& english, const QString& arg) {
    if (!_gameStatus) return;
    MacSetLabel(_gameStatus, MacPhrase(lang, english).arg(arg));
    _gameStatus->setProperty("macEng", QVariant());
  };
  if (ident.startsWith(QLatin1String("ev-ball-"))) {
    const int n = MacLeadingInt(ident.mid(8));
    if (n == 15 || n == 30 || n == 75 || n == 90) _evBalls = n;
  } else if (ident.startsWith(QLatin1String("ev-voice-"))) {
    _evCallMode = ident.mid(9);
  } else if (ident == QLatin1String("event-tab-games")) {
    _eventPane = 0;
  } else if (ident == QLatin1String("event-tab-setup")) {
    _eventPane = 1;
  } else if (ident == QLatin1String("event-tab-pack")) {
    _eventPane = 2;
  } else if (ident == QLatin1String("event-setup-general") || ident == QLatin1String("event-setup-round")) {
    _eventPane = 1;
    _eventSetup = ident == QLatin1String("event-setup-round") ? 1 : 0;
  } else if (ident == QLatin1String("event-setup-save")) {
    if (!hasPick) {
      showGameText(QStringLiteral("Add a game first."));
      return true;
    }
    _eventRounds[_eventPick] = roundFromEditor(true, static_cast<int>(_eventPick));
    _eventPane = 0;
    layoutBingo();
    showGameText(QStringLiteral("Saved this game."));
    return true;
  } else if (ident == QLatin1String("event-add")) {
    if (_eventRounds.size() >= kMaxGames) {
      showGameText(QStringLiteral("A pack holds 12 games."));
      return true;
    }
    const bool fromEvent = kept(QStringLiteral("event")) && !fieldText(QStringLiteral("evName")).isEmpty();
    _eventRounds.append(roundFromEditor(fromEvent, static_cast<int>(_eventRounds.size())));
    _eventPick = _eventRounds.size() - 1;
    if (_eventRounds.size() == 1) {
      _eventPane = 1;
      _eventSetup = 0;
      setYn(QStringLiteral("keep.event"), true);
    }
  } else if (ident == QLatin1String("event-remove")) {
    if (_eventRounds.isEmpty()) return true;
    _eventRounds.removeAt(hasPick ? static_cast<int>(_eventPick) : _eventRounds.size() - 1);
    if (_eventPick >= _eventRounds.size()) _eventPick = _eventRounds.size() - 1;
  } else if (ident == QLatin1String("event-up") || ident == QLatin1String("event-down")) {
    if (!hasPick) {
      showGameText(QStringLiteral("Add a game first."));
      return true;
    }
    const qint64 target = _eventPick + (ident == QLatin1String("event-up") ? -1 : 1);
    if (target < 0 || target >= _eventRounds.size()) return true;
    const QJsonValue moved = _eventRounds.at(_eventPick);
    _eventRounds[_eventPick] = _eventRounds.at(target);
    _eventRounds[target] = moved;
    _eventPick = target;
  } else if (ident == QLatin1String("event-edit")) {
    if (!hasPick) {
      showGameText(QStringLiteral("Add a game first."));
      return true;
    }
    loadRoundIntoEditor(_eventRounds.at(_eventPick));
    _eventPane = 1;
    _eventSetup = 1;
  } else if (ident == QLatin1String("event-next")) {
    _gamesTab->startGame(nullptr);
    return true;
  } else if (ident == QLatin1String("pack-save")) {
    const QString name = fieldText(QStringLiteral("packTitle"));
    if (_eventRounds.isEmpty()) {
      showGameText(QStringLiteral("Add a game first."));
      return true;
    }
    if (name.isEmpty()) {
      showGameText(QStringLiteral("Type a name for this game pack."));
      return true;
    }
    int at = -1;
    for (int i = 0; i < _bingoPacks.size() && at < 0; ++i)
      if (MacText(_bingoPacks.at(i).toObject(), "name").compare(name, Qt::CaseInsensitive) == 0) at = i;
    if (at < 0 && _bingoPacks.size() >= kMaxPacks) {
      showGameText(QStringLiteral("That is the last game pack. Delete one first."));
      return true;
    }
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
      _bingoPackPick = pickBefore;
      paintPackList();
      showGameText(QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
      return true;
    }
    say(QStringLiteral("Saved %1."), name);
    return true;
  } else if (ident == QLatin1String("pack-load") || ident == QLatin1String("pack-edit")) {
    const qint64 index = bingoPackIndex();
    if (index < 0 || index >= _bingoPacks.size()) {
      showGameText(QStringLiteral("Pick a game pack."));
      return true;
    }
    const QJsonObject game = MacObj(_state, "game");
    if (MacText(game, "kind") == QLatin1String("bingo") &&
        (MacOnValue(game.value(QStringLiteral("active"))) || MacOnValue(game.value(QStringLiteral("eventWait"))))) {
      showGameText(QStringLiteral("Wait until this bingo has finished."));
      return true;
    }
    _bingoPackPick = index;
    applyBingoPack(_bingoPacks.at(index).toObject(), ident == QLatin1String("pack-edit"));
    paintPackList();
    return true;
  } else if (ident == QLatin1String("pack-delete")) {
    const qint64 index = bingoPackIndex();
    if (index < 0 || index >= _bingoPacks.size()) {
      showGameText(QStringLiteral("Pick a game pack."));
      return true;
    }
    const QString name = MacText(_bingoPacks.at(index).toObject(), "name");
    QJsonArray packs = _bingoPacks;
    packs.removeAt(index);
    const qint64 pickBefore = _bingoPackPick;
    _bingoPackPick = packs.isEmpty() ? -1 : std::min<qint64>(index, packs.size() - 1);
    if (!saveBingoPacks(packs)) {
      _bingoPackPick = pickBefore;
      paintPackList();
      showGameText(QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
      return true;
    }
    if (_bingoPackPick >= 0)
      if (QLineEdit* f = _gameFields.value(QStringLiteral("packTitle")))
        f->setText(MacText(_bingoPacks.at(_bingoPackPick).toObject(), "name"));
    say(QStringLiteral("Deleted %1."), name);
    return true;
  } else {
    return false;
  }
  layoutBingo();
  return true;
}
