// Music bingo's part of the Games tab: its panes, its keys of the start body,
// its refusals before a start, the Start that continues a waiting game, the
// polled state in, the row menus of its tables and what picking a row fills
// in, and the dispatcher of its buttons.
#include "booth/games/GamesMusic.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTickets.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/RowLists.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

MacMusicBingoPane::MacMusicBingoPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {
  addRowMenus();
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, &MacMusicBingoPane::rowPicked);
}

QStringList MacMusicBingoPane::panes(const QString&) const {
  return {QStringLiteral("play"),  QStringLiteral("tickets"), QStringLiteral("build"),
          QStringLiteral("songs"), QStringLiteral("live"),    QStringLiteral("players")};
}

void MacMusicBingoPane::show(const QString& kind, const QString& pane) {
  _kind = kind;
  _pane = pane;
  MacGamePane::show(kind, pane);
  syncMusicBooth();
}

QWidget* MacMusicBingoPane::banner() {
  // _sale is null until the panes have been built, so view() has to come before it is returned.
  view();
  return _sale;
}

// ----- The start ------------------------------------------------------------------------------

QString MacMusicBingoPane::modeValue() const {
  // Before the pop-up exists, or with nothing selected, the id is empty and the mode reads as
  // "singles".
  const QString id = _mode && _mode->currentIndex() >= 0 ? _mode->currentData(kItemIdRole).toString() : QString();
  return id.isEmpty() ? QStringLiteral("singles") : id;
}

bool MacMusicBingoPane::paperOnly() const {
  // Mixed outranks paper: with both flags on this is false. addToStart() and refreshMusicForm()
  // both ask here, so the form and the start body agree on what counts as paper only.
  return kept(QStringLiteral("musicPaper")) && !kept(QStringLiteral("musicMixed"));
}

void MacMusicBingoPane::addToStart(QJsonObject& body, const QString& kind) const {
  // These two keys go into the body for whatever kind is starting; the rest follow only for music
  // bingo. The lower bounds here and below repeat the minimums of the sliders in
  // buildPlayAndTickets(), so a stored clip length of 5 is sent as 8. Change both places together.
  body.insert("playSec", std::max(slide(QStringLiteral("playSec"), 30), 8));
  body.insert("gapSec", std::max(slide(QStringLiteral("gapSec"), 3), 2));
  if (kind != QLatin1String("musicbingo")) return;
  auto flag = [this](const char* key) { return kept(QString::fromLatin1(key)); };
  const bool paper = paperOnly();
  // The counts are typed text, so they are bounded here: "25" becomes 20, while "-3", "abc" and an
  // empty field become 0.
  int singles = std::clamp(MacLeadingInt(fieldText(QStringLiteral("musicSingles"))), 0, 20);
  int strips = std::clamp(MacLeadingInt(fieldText(QStringLiteral("musicStrips"))), 0, 8);
  // The count row is hidden for paper only, but its fields keep their text, so the numbers have to
  // be dropped here.
  if (paper) singles = strips = 0;
  body.insert("prize", fieldText(QStringLiteral("musicPrize")));
  body.insert("mode", modeValue() == QLatin1String("teams") ? QStringLiteral("teams") : QStringLiteral("singles"));
  body.insert("teamSize", std::max(slide(QStringLiteral("musicTeamSize"), 4), 2));
  body.insert("teamMin", std::max(slide(QStringLiteral("musicTeamMin"), 3), 1));
  body.insert("lobbyMin", std::max(slide(QStringLiteral("musicLobby"), 3), 1));
  body.insert("hostStart", flag("musicHost"));
  // Zero is a valid choice and means no line prizes, so this bound starts at 0 where the team and
  // lobby sliders start at 1 or 2.
  body.insert("maxLine", std::clamp(slide(QStringLiteral("musicLines"), 1), 0, 4));
  body.insert("maxTwoline", 0);
  body.insert("maxHouse", flag("musicHouse") ? 1 : 0);
  body.insert("showNow", flag("musicShowNow"));
  body.insert("showPlayed", flag("musicShowPast"));
  // Paper only sends physicalTickets true, mixedTickets 0 and manualCall true. Mixed sends false,
  // 1 and true. With neither flag on, all three are off.
  body.insert("physicalTickets", paper);
  body.insert("mixedTickets", flag("musicMixed") ? 1 : 0);
  body.insert("manualCall", flag("musicPaper") || flag("musicMixed"));
  // A pay flag still kept from before has no effect once the game is paper only.
  body.insert("payTickets", !paper && flag("musicPay"));
  body.insert("freeSingles", singles);
  body.insert("freeStrips", strips);
  body.insert("speakWins", flag("musicSpeak"));
  // Paper tickets only: no phone card marks, dabs, calls or arranges itself.
  if (paper)
    for (const char* key : {"markCalled", "autoDab", "autoCall", "autoArrange"}) body.insert(key, false);
}

bool MacMusicBingoPane::readyToStart(const QString&) {
  // _ready comes from the last polled state, so a start is refused until a state with a usable
  // song list has arrived.
  if (_ready) return true;
  emit wantsPane(QStringLiteral("build"));
  voice().say(QStringLiteral("Build a new song list before you start. On Build, pick a source, then tap Build list."));
  return false;
}

bool MacMusicBingoPane::takeStart(const QString&) {
  // Only a music bingo game that is active and flagged musicContinue turns Start into
  // "music-continue". Otherwise false is returned and nothing is posted. True means the action was
  // posted, not that the wall has accepted it.
  const QJsonObject game = MacObj(_state, "game");
  if (!MacFlag(_state, "gameActive") || MacText(game, "kind") != QLatin1String("musicbingo") ||
      !MacFlag(game, "musicContinue"))
    return false;
  postAction({{"action", "music-continue"}}, QStringLiteral("Continuing…"));
  return true;
}

// ----- The polled state -----------------------------------------------------------------------

void MacMusicBingoPane::syncState(const QJsonObject& state) {
  // Stored whole because takeStart() later decides from this copy.
  _state = state;
  const QJsonObject game = MacObj(state, "game");
  QJsonObject playlist;
  // The playlist at the top level of the state wins over the one inside the game. With neither
  // present it stays empty, its status matches none of the three below, and _ready becomes false.
  if (state.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(state, "musicPlaylist");
  else if (game.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(game, "musicPlaylist");
  const QString status = MacText(playlist, "status");
  // Both the status and the count must fit: a "ready" list of 15 songs cannot start a game, one of
  // 16 can.
  _ready = (status == QLatin1String("ready") || status == QLatin1String("inuse") || status == QLatin1String("used")) &&
           MacWhole(playlist.value(QStringLiteral("count"))) >= kMinSongs;
  refillSources(playlist);
  syncMusicBooth();
}

void MacMusicBingoPane::slid(const QString& key, int) {
  // Of the sliders, only the song count needs a repaint at once. The others on the Play pane are
  // read when the start body is put together.
  if (key == QLatin1String("songCount")) syncMusicBooth();
}

void MacMusicBingoPane::flagChanged(const QString& flag) {
  // A Yes turns off the ticket flags it makes impossible; every flag lays the form out again.
  if (kept(flag))
    for (const QString& off : MacTicketFlagsOff(flag)) setKept(off, false);
  refreshMusicForm();
}

// ----- Rows -----------------------------------------------------------------------------------

void MacMusicBingoPane::addRowMenus() {
  const QString sent = QStringLiteral("Sent.");
  // Items are recognised by their title, so the texts in personRun and teamRun must match those
  // given to MacMenuItems below. An item renamed in one place only would do nothing when chosen.
  auto is = [](const MacMenuItem& item, const char* act) { return item.act == QLatin1String(act); };
  // Songs, rounds and played songs have no menu.
  const MacRowMenu none {[](const MacRow&) { return QList<MacMenuItem>(); }, nullptr, {}};
  for (const char* k : {"musicSong", "musicRound", "musicPlayed"}) lists().addMenu(QString::fromLatin1(k), none);
  // The helpers are captured by value because the menus keep these handlers after addRowMenus()
  // has returned.
  auto personRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Kick"))
      postAction({{"action", "kick-player"}, {"voter", row.rid}}, sent);
    else if (is(item, "Unassign team"))
      postAction({{"action", "unassign-team"}, {"voter", row.rid}}, sent);
  };
  // The team comes from the row that was clicked, but the new name comes from the musicTeamName
  // field on the Players pane.
  auto teamRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Rename team"))
      postAction({{"action", "rename-team"}, {"teamId", row.rid}, {"name", fieldText(QStringLiteral("musicTeamName"))}},
                 sent);
    else if (is(item, "Delete team"))
      postAction({{"action", "delete-team"}, {"teamId", row.rid}}, sent);
  };
  lists().addMenu(QStringLiteral("musicPerson"),
                  {[](const MacRow&) {
                     return MacMenuItems({QStringLiteral("Kick"), QStringLiteral("Unassign team")});
                   },
                   personRun,
                   {}});
  lists().addMenu(QStringLiteral("musicTeam"),
                  {[](const MacRow&) {
                     return MacMenuItems({QStringLiteral("Rename team"), QStringLiteral("Delete team")});
                   },
                   teamRun,
                   {}});
}

void MacMusicBingoPane::rowPicked(const QString& list, const MacRow& row) {
  // The names are those given to musicTable() when the panes are built. A pick in musicPlayed
  // matches no branch and fills nothing in.
  if (list == QLatin1String("musicSong")) {
    MacSetField(field(QStringLiteral("musicTitle")), row.title, true);
    MacSetField(field(QStringLiteral("musicArtist")), row.artist, true);
  } else if (list == QLatin1String("musicRound")) {
    MacSetField(field(QStringLiteral("roundName")), row.title, false);
  } else if (list == QLatin1String("musicPeople")) {
    // The field takes the row's id, not the name the DJ sees; the team id below works the same
    // way.
    MacSetField(field(QStringLiteral("musicVoter")), row.rid, false);
  } else if (list == QLatin1String("musicTeam")) {
    MacSetField(field(QStringLiteral("musicTeamId")), row.rid, false);
    MacSetField(field(QStringLiteral("musicTeamName")), row.title, true);
  }
}

// ----- Buttons --------------------------------------------------------------------------------

MacBtn* MacMusicBingoPane::act(const QString& title, const QString& ident) {
  MacBtn* b = button(title, &MacMusicBingoPane::musicAct);
  // The object name carries the action: musicAct() reads it back to decide what the button does.
  b->setObjectName(ident);
  return b;
}

void MacMusicBingoPane::musicAct(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  // listAct() is asked first, then liveAct(), and a true from either ends the dispatch. Whatever
  // neither takes is posted under its object name, so a new button needs either a branch in one of
  // them or a name that the wall knows as an action.
  if (ident.isEmpty() || listAct(ident) || liveAct(ident)) return;
  // Verify, the paper call and Continue game are their own actions.
  postAction({{"action", ident}}, QStringLiteral("Sent."));
}
