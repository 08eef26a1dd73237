// The Games area's share of the booth that has not moved into the Games tab
// and its games yet: the start values of the game state, the painters of the
// games still on the controller (run in their fixed order for the tab's
// transitional adapter), the menus of their rows and what selecting one of
// their rows fills in.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"

#include <QComboBox>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

QString MacClaimLine(const QJsonArray& claims, const QString& lang) {
  if (claims.isEmpty()) return QString();
  const QJsonObject first = claims.at(0).toObject();
  static const QHash<QString, QString> prizes {{"line", "1 line"}, {"twoline", "2 lines"}, {"house", "full house"}};
  const QString kind = MacText(first, "kind");
  // A paper ticket's claim has no player behind it; a phone's always has one.
  QString who = MacText(first, "name");
  if (who.isEmpty())
    who = MacPhrase(lang,
                    MacText(first, "voter").isEmpty() ? QStringLiteral("Paper ticket") : QStringLiteral("A player"));
  QString line = MacPhrase(lang, QStringLiteral("%1 claims %2"))
                     .arg(who, MacPhrase(lang, prizes.value(kind, kind.isEmpty() ? QStringLiteral("1 line") : kind)));
  if (claims.size() > 1)
    line += QStringLiteral("  ·  ") + MacPhrase(lang, QStringLiteral("%1 waiting")).arg(claims.size());
  return line;
}

QString MacGameStatusLine(const QJsonObject& state) {
  const QString status = MacText(state, "gameStatus");
  if (status.isEmpty()) return status;
  const QString claim = MacClaimLine(MacArr(MacObj(state, "game"), "claimsWaiting"), MacAppliedLang());
  return claim.isEmpty() ? status : status + QStringLiteral("  ·  ") + claim;
}

void MacBoothController::seedGamesState() {
  _horseFaces = {QStringLiteral("🐎"), QStringLiteral("🦓"), QStringLiteral("🦄"), QStringLiteral("🐪"),
                 QStringLiteral("🐘"), QStringLiteral("🦒"), QStringLiteral("🦘"), QStringLiteral("🦙")};
}

void MacBoothController::legacySyncGames(const QJsonObject& state) {
  const QJsonObject game = MacObj(state, "game");
  if (state.value(QStringLiteral("settings")).isObject()) syncWheelChrome();

  // Music bingo flags.
  QJsonObject playlist;
  if (state.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(state, "musicPlaylist");
  else if (game.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(game, "musicPlaylist");
  _musicCount = MacWhole(playlist.value(QStringLiteral("count")));
  const QString musicState = MacText(playlist, "status");
  _musicReady = (musicState == QLatin1String("ready") || musicState == QLatin1String("inuse") ||
                 musicState == QLatin1String("used")) &&
                _musicCount >= 16;

  // Song source pop-up.
  if (_musicSrc && !MacBusy(_musicSrc)) {
    QStringList titles {QStringLiteral("Recent plays")};
    QStringList kinds {QStringLiteral("recent")};
    QStringList values {QStringLiteral("?")};
    auto add = [&](const QJsonArray& entries, const QString& kind) {
      for (const QJsonValue& v : entries) {
        QString name;
        qint64 count = 0;
        if (v.isString()) {
          name = v.toString();
        } else if (v.isObject()) {
          name = MacText(v.toObject(), "name");
          count = MacWhole(v.toObject().value(QStringLiteral("count")));
        } else {
          continue;
        }
        if (name.isEmpty()) continue;
        if (kind == QLatin1String("list"))
          titles << (count > 0 ? QStringLiteral("List · %1 (%2)").arg(name).arg(count)
                               : QStringLiteral("List · %1").arg(name));
        else
          titles << (count > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name);
        kinds << kind;
        values << name;
      }
    };
    add(MacArr(playlist, "lists"), QStringLiteral("list"));
    add(MacArr(playlist, "categories"), QStringLiteral("category"));
    const int cur = _musicSrc->currentIndex();
    const QString oldKind = cur >= 0 && !_musicSrc->itemData(cur, kItemIdRole).toString().isEmpty()
                                ? _musicSrc->itemData(cur, kItemIdRole).toString()
                                : QStringLiteral("recent");
    const QVariant oldValueVar = cur >= 0 ? _musicSrc->itemData(cur, kItemValueRole) : QVariant();
    const QString oldValue = oldValueVar.typeId() == QMetaType::QString ? oldValueVar.toString() : QStringLiteral("?");
    bool same = _musicSrc->count() == titles.size();
    for (int i = 0; same && i < titles.size(); ++i) same = _musicSrc->itemText(i) == titles.at(i);
    if (!same) {
      const QSignalBlocker quiet(_musicSrc);
      _musicSrc->clear();
      int pick = 0;
      for (int i = 0; i < titles.size(); ++i) {
        _musicSrc->addItem(titles.at(i));
        _musicSrc->setItemData(i, kinds.at(i), kItemIdRole);
        _musicSrc->setItemData(i, values.at(i), kItemValueRole);
        if (pick == 0 && kinds.at(i) == oldKind && values.at(i) == oldValue) pick = i;
      }
      _musicSrc->setCurrentIndex(pick);
    }
  }

  syncMusicBooth();

  fill(QStringLiteral("runner"), MacArr(game, "runners"), QStringLiteral("runner"));

  refreshBoxes();
}

void MacBoothController::gameRowSelected(const QString& table, const MacRow& row) {
  if (table == QLatin1String("musicSong")) {
    MacSetField(_gameFields.value(QStringLiteral("musicTitle")), row.title, true);
    MacSetField(_gameFields.value(QStringLiteral("musicArtist")), row.artist, true);
  } else if (table == QLatin1String("musicRound")) {
    MacSetField(_gameFields.value(QStringLiteral("roundName")), row.title, false);
  } else if (table == QLatin1String("musicPeople")) {
    MacSetField(_gameFields.value(QStringLiteral("musicVoter")), row.rid, false);
  } else if (table == QLatin1String("musicTeam")) {
    MacSetField(_gameFields.value(QStringLiteral("musicTeamId")), row.rid, false);
    MacSetField(_gameFields.value(QStringLiteral("musicTeamName")), row.title, true);
  }
}

void MacBoothController::addGameRowMenus() {
  const QString sent = QStringLiteral("Sent.");
  auto is = [](const MacMenuItem& item, const char* act) { return item.act == QLatin1String(act); };
  auto fixed = [](const QStringList& acts) { return [acts](const MacRow&) { return MacMenuItems(acts); }; };

  const MacRowMenu none {fixed({}), nullptr, {}};

  // Music bingo: people and teams; songs, rounds and played songs have no menu.
  for (const char* k : {"musicSong", "musicRound", "musicPlayed"}) addRowMenu(QString::fromLatin1(k), none);
  auto personRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Kick"))
      postGame({{"action", "kick-player"}, {"voter", row.rid}}, sent);
    else if (is(item, "Unassign team"))
      postGame({{"action", "unassign-team"}, {"voter", row.rid}}, sent);
  };
  auto musicTeamRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Rename team"))
      postGame({{"action", "rename-team"}, {"teamId", row.rid}, {"name", fieldText(QStringLiteral("musicTeamName"))}},
               sent);
    else if (is(item, "Delete team"))
      postGame({{"action", "delete-team"}, {"teamId", row.rid}}, sent);
  };
  addRowMenu(QStringLiteral("musicPerson"), {fixed({"Kick", "Unassign team"}), personRun, {}});
  addRowMenu(QStringLiteral("musicTeam"), {fixed({"Rename team", "Delete team"}), musicTeamRun, {}});

  // Race runners: a winner picked on the screen can be confirmed.
  auto runnerItems = [](const MacRow& row) {
    return MacMenuItems(row.horseWin ? QStringList {"Remove", "Confirm"} : QStringList {"Remove"});
  };
  auto runnerRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Remove"))
      postGame({{"action", "remove-runner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm") && row.horseWin)
      postGame({{"action", "confirm-winner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm") && _gameStatus)
      _gameStatus->setText(QStringLiteral("Pick a winner to confirm."));
  };
  addRowMenu(QStringLiteral("runner"), {runnerItems, runnerRun, {}});
}
