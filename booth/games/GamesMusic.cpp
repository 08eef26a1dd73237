// The music bingo booth: the Play, Tickets, Build, Songs, Live and Players
// panes and the ticket sale panel, the ticket form rules, and the painter
// that follows the polled song list and game. Tables are refilled only when
// what they show changes, marks included, so a song newly missing or now
// playing shows at the next poll.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTickets.h"
#include "booth/games/GamesTab.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>

namespace {

void Muted(QLabel* l) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(200, 198, 210));
  l->setPalette(pal);
}

void SetPhrase(QLabel* l, const QString& text) {
  if (!l) return;
  MacSetLabel(l, text);
  l->setProperty("macEng", QVariant());
}

}  // namespace

QWidget* MacBoothController::musicStack(const QList<QWidget*>& views) { return MacColumn(views, 8); }

QProgressBar* MacBoothController::musicBar() {
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setFixedHeight(14);
  _musicBars << bar;
  return bar;
}

QWidget* MacBoothController::musicPhase(const QString& title) {
  QLabel* l = label(title);
  l->setWordWrap(false);
  l->setFixedWidth(110);
  return row({l, musicBar()});
}

QWidget* MacBoothController::musicTable(const QString& name) {
  QScrollArea* scroll = scrollTable(tableNamed(name));
  scroll->setFixedHeight(150);
  return scroll;
}

void MacBoothController::buildMusicPanes() {
  // Play.
  QComboBox* mode =
      popNamed(QStringLiteral("musicMode"), {QStringLiteral("Singles"), QStringLiteral("Teams")}, {"singles", "teams"});
  wire(mode, &MacBoothController::musicModeChanged);
  _musicTeamRows = {sliderRow(QStringLiteral("musicTeamSize"), QStringLiteral("Players in a team"), 2, 8, 4),
                    sliderRow(QStringLiteral("musicTeamMin"), QStringLiteral("Minutes to join"), 1, 15, 3)};
  _musicLobbyRow = sliderRow(QStringLiteral("musicLobby"), QStringLiteral("Join time (min)"), 1, 30, 3);
  QLabel* playHelp = label(QStringLiteral(
      "Play is the round. No timer starts off. Turn it on and you press Begin game once people are in the lobby. "
      "Tickets is paper, phone cards, and how many singles and strips each phone gets."));
  Muted(playHelp);
  putQuizPane(QStringLiteral("musicbingo.play"),
              {MacCaptionPair(QStringLiteral("Prize"), gField(QStringLiteral("musicPrize"), QString())),
               MacCaptionPair(QStringLiteral("Teams"), mode), _musicTeamRows.at(0), _musicTeamRows.at(1),
               flagRow(QStringLiteral("musicHost"), QStringLiteral("No timer"), false), _musicLobbyRow,
               sliderRow(QStringLiteral("songCount"), QStringLiteral("Songs in list"), 30, 90, 90),
               sliderRow(QStringLiteral("playSec"), QStringLiteral("Clip length (sec)"), 8, 60, 30),
               sliderRow(QStringLiteral("gapSec"), QStringLiteral("Gap after song (sec)"), 2, 15, 3),
               sliderRow(QStringLiteral("musicLines"), QStringLiteral("Line prizes"), 0, 4, 1),
               flagRow(QStringLiteral("musicSpeak"), QStringLiteral("Say who won"), false),
               flagRow(QStringLiteral("musicShowNow"), QStringLiteral("Show the song on"), true),
               flagRow(QStringLiteral("musicShowPast"), QStringLiteral("Show songs played"), true),
               flagRow(QStringLiteral("musicHouse"), QStringLiteral("Full house prize"), true), playHelp});

  // Tickets.
  _musicPaperRow = flagRow(QStringLiteral("musicPaper"), QStringLiteral("Paper tickets"), false);
  _musicMixedRow = flagRow(QStringLiteral("musicMixed"), QStringLiteral("Paper and TAVRO tickets"), false);
  _musicPayRow = flagRow(QStringLiteral("musicPay"), QStringLiteral("Pay for a ticket"), false);
  _musicCountRow = MacLeading(
      row({label(QStringLiteral("Single tickets")), narrow(QStringLiteral("musicSingles"), QStringLiteral("1"), 72),
           label(QStringLiteral("Strip")), narrow(QStringLiteral("musicStrips"), QStringLiteral("0"), 72)}));
  _musicTicketMax = label(QStringLiteral("max —"));
  _musicTicketMax->setObjectName(QStringLiteral("dyn"));
  _musicTicketNote = label(QString());
  Muted(_musicTicketNote);
  putQuizPane(QStringLiteral("musicbingo.tickets"),
              {_musicPaperRow, _musicMixedRow, _musicPayRow, _musicCountRow,
               MacLeading(row({narrow(QStringLiteral("musicTicketN"), QStringLiteral("100"), 72),
                               act(QStringLiteral("Print Tickets"), QStringLiteral("music-tickets-pdf"))})),
               _musicTicketMax, _musicTicketNote});

  // Build: a tab row and two pages.
  _musicBuildTab = button(QStringLiteral("Build list"), &MacBoothController::musicBuildTap);
  _musicBuildTab->setObjectName(QStringLiteral("list"));
  _musicSavedTab = button(QStringLiteral("Saved"), &MacBoothController::musicBuildTap);
  _musicSavedTab->setObjectName(QStringLiteral("saved"));
  for (MacBtn* b : {_musicBuildTab, _musicSavedTab}) b->setStrip(true);
  _musicBuildTab->setOn(true);
  _musicStatus = label(QStringLiteral("Pick a source, then Build list."));
  _musicSrc = popNamed(QStringLiteral("musicType"), {QStringLiteral("Recent plays")}, {"recent"});
  _musicSrc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _musicBars.clear();
  _musicHelp =
      label(QStringLiteral("Source: Recent plays, a VirtualDJ playlist or My List, or a category. Clips start "
                           "at 45s, or at a hot cue."));
  Muted(_musicHelp);
  _musicBuildPage =
      musicStack({_musicStatus,
                  row({_musicSrc, act(QStringLiteral("Build list"), QStringLiteral("music-playlist-build")),
                       act(QStringLiteral("Verify"), QStringLiteral("music-playlist-verify"))}),
                  musicPhase(QStringLiteral("1. Build")), musicPhase(QStringLiteral("2. Duplicates")),
                  musicPhase(QStringLiteral("3. Files")), musicPhase(QStringLiteral("4. Decks")), _musicHelp});
  QLineEdit* roundName = gField(QStringLiteral("roundName"), QString());
  roundName->setPlaceholderText(QStringLiteral("Round name"));
  _musicSavedPage = musicStack(
      {row({roundName, act(QStringLiteral("Save round"), QStringLiteral("music-round-save"))}),
       musicTable(QStringLiteral("musicRound")),
       row({act(QStringLiteral("Load round"), QStringLiteral("music-round-load")),
            act(QStringLiteral("Delete round"), QStringLiteral("music-round-delete"))}),
       label(QStringLiteral("Type a name and press Save round. That keeps the song list and the round settings. Load "
                            "round puts them back. Delete round removes it."))});
  _musicSavedPage->hide();
  putQuizPane(QStringLiteral("musicbingo.build"),
              {row({_musicBuildTab, _musicSavedTab}), _musicBuildPage, _musicSavedPage});

  // Songs.
  _musicSongStatus = label(QStringLiteral("Pick a source, then Build list."));
  QLineEdit* title = gField(QStringLiteral("musicTitle"), QString());
  QLineEdit* artist = gField(QStringLiteral("musicArtist"), QString());
  title->setPlaceholderText(QStringLiteral("Title"));
  artist->setPlaceholderText(QStringLiteral("Artist"));
  for (QLineEdit* f : {title, artist}) {
    f->setObjectName(QStringLiteral("music-label"));
    connect(f, &QLineEdit::editingFinished, this, [this, f] { controlTextDidEndEditing(f); });
  }
  putQuizPane(QStringLiteral("musicbingo.songs"),
              {_musicSongStatus, musicTable(QStringLiteral("musicSong")), row({title, artist}),
               act(QStringLiteral("Refresh selected"), QStringLiteral("music-playlist-refresh"))});

  // Live.
  _musicCall = act(QStringLiteral("Call 1 line"), QStringLiteral("manual-claim"));
  _musicGo = act(QStringLiteral("Continue game"), QStringLiteral("music-continue"));
  // The claim pair acts as the Games tab's claim buttons do.
  _musicOk = MacButton(QStringLiteral("Claim verified"));
  _musicBad = MacButton(QStringLiteral("False claim"));
  QObject::connect(_musicOk, &MacBtn::clicked, this, [this] { _gamesTab->confirmClaim(_musicOk); });
  QObject::connect(_musicBad, &MacBtn::clicked, this, [this] { _gamesTab->falseClaim(_musicBad); });
  for (MacBtn* b : {_musicCall, _musicGo, _musicOk, _musicBad}) b->hide();
  _musicPlayedLbl = label(QStringLiteral("No songs yet."));
  _musicLiveNote =
      label(QStringLiteral("Songs show here as they play. After a claim, Continue game plays that song "
                           "again, until the last prize. That winner stays for 15 seconds, then the game "
                           "ends."));
  Muted(_musicLiveNote);
  putQuizPane(QStringLiteral("musicbingo.live"), {_musicCall, _musicGo, row({_musicOk, _musicBad}), _musicPlayedLbl,
                                                  musicTable(QStringLiteral("musicPlayed")), _musicLiveNote});

  // Players.
  QLineEdit* voter = gField(QStringLiteral("musicVoter"), QString());
  QLineEdit* teamId = gField(QStringLiteral("musicTeamId"), QString());
  QLineEdit* teamName = gField(QStringLiteral("musicTeamName"), QString());
  voter->setPlaceholderText(QStringLiteral("Player"));
  teamId->setPlaceholderText(QStringLiteral("Team"));
  teamName->setPlaceholderText(QStringLiteral("Team name"));
  _musicTeamsScroll = musicTable(QStringLiteral("musicTeam"));
  putQuizPane(QStringLiteral("musicbingo.players"),
              {label(QStringLiteral("Right-click a player to kick or move them. Right-click a team to rename or delete "
                                    "it.")),
               musicTable(QStringLiteral("musicPeople")), _musicTeamsScroll, row({voter, teamId, teamName}),
               row({act(QStringLiteral("Kick"), QStringLiteral("kick-player")),
                    act(QStringLiteral("Unassign team"), QStringLiteral("unassign-team")),
                    act(QStringLiteral("Assign team"), QStringLiteral("assign-team"))}),
               row({act(QStringLiteral("Rename team"), QStringLiteral("rename-team")),
                    act(QStringLiteral("Delete team"), QStringLiteral("delete-team"))})});

  // The ticket sale panel.
  _musicSaleNote = new QLabel;
  _musicSaleNote->setObjectName(QStringLiteral("dyn"));
  _musicSaleNote->setFont(MacFont(22, QFont::Bold));
  _musicSaleNote->setAlignment(Qt::AlignCenter);
  _musicSale = musicStack({row({act(QStringLiteral("Generate ticket"), QStringLiteral("sell-ticket")),
                                act(QStringLiteral("Generate strip"), QStringLiteral("sell-strip"))}),
                           _musicSaleNote});
  _musicSale->hide();

  // The music flags lay the ticket form out again.
  for (MacBtn* b : _ynButtons)
    if (b->objectName().startsWith(QLatin1String("keep.music")))
      connect(b, &QAbstractButton::clicked, this, [this, b] {
        const QString flag = b->objectName().section(QLatin1Char('|'), 0, 0).mid(5);
        if (kept(flag))
          for (const QString& off : MacTicketFlagsOff(flag)) setYn(QStringLiteral("keep.") + off, false);
        refreshMusicForm();
      });
  refreshMusicForm();
}

void MacBoothController::musicModeChanged(QWidget*) { refreshMusicForm(); }

void MacBoothController::musicBuildTap(QWidget* sender) {
  const bool saved = sender && sender->objectName() == QLatin1String("saved");
  if (_musicSavedPage) _musicSavedPage->setVisible(saved);
  if (_musicBuildPage) _musicBuildPage->setVisible(!saved);
  if (_musicSavedTab) _musicSavedTab->setOn(saved);
  if (_musicBuildTab) _musicBuildTab->setOn(!saved);
}

void MacBoothController::refreshMusicForm() {
  if (_musicLobbyRow) _musicLobbyRow->setHidden(kept(QStringLiteral("musicHost")));
  const bool teams = popValue(QStringLiteral("musicMode"), QStringLiteral("singles")) == QLatin1String("teams");
  for (QWidget* r : _musicTeamRows) r->setHidden(!teams);
  if (_musicTeamsScroll) _musicTeamsScroll->setHidden(!teams);
  const bool paper = kept(QStringLiteral("musicPaper")), mixed = kept(QStringLiteral("musicMixed")),
             pay = kept(QStringLiteral("musicPay"));
  const bool paperOnly = paper && !mixed;
  if (_musicPaperRow) _musicPaperRow->setHidden(mixed);
  if (_musicMixedRow) _musicMixedRow->setHidden(paper);
  if (_musicPayRow) _musicPayRow->setHidden(paperOnly);
  if (_musicCountRow) _musicCountRow->setHidden(pay || paperOnly);
  QString note;
  if (paperOnly)
    note = QStringLiteral("Paper tickets only. On Live, call the open prize, then Claim verified or False claim.");
  else if (mixed && pay)
    note = QStringLiteral(
        "Paper and phone tickets together. Pay still uses Generate ticket. On Live, call the open "
        "prize for a paper ticket.");
  else if (mixed)
    note = QStringLiteral(
        "0 means none. Each phone gets that many single tickets, and that many strips, when they "
        "join. A strip covers every song once. On Live, call the open prize for a paper ticket.");
  else if (pay)
    note = QStringLiteral(
        "After Start, Generate ticket is one card. Generate strip covers every song once. 30 songs is "
        "2 tickets, 90 songs is 6.");
  else
    note = QStringLiteral(
        "0 means none. Each phone gets that many single tickets when they join, and that many "
        "strips. A strip covers every song once. 30 songs is 2 tickets, 90 songs is 6.");
  MacSetCaption(_musicTicketNote, note);
}

MacTable* MacBoothController::musicGrid(const QString& name) const {
  for (MacTable* t : _tables)
    if (t->name() == name) return t;
  return nullptr;
}

void MacBoothController::fillMusic(const QString& name, const QJsonArray& items, const QString& kind, QString* sig) {
  QString now;
  for (const QJsonValue& v : items) {
    if (!v.isObject()) continue;
    const QJsonObject o = v.toObject();
    QString title = MacStr(o.value(QStringLiteral("title")));
    if (title.isEmpty()) title = MacStr(o.value(QStringLiteral("name")));
    // The mark counts too: a song newly missing or now playing shows at once.
    now += MacStr(o.value(QStringLiteral("id"))) + QLatin1Char('\t') + title + QLatin1Char('\t') +
           MacStr(o.value(QStringLiteral("artist"))) + QLatin1Char('\t') + MacStr(o.value(QStringLiteral("mark"))) +
           QLatin1Char('\n');
  }
  if (sig) {
    if (!sig->isEmpty() && *sig == now) return;
    *sig = now.isEmpty() ? QStringLiteral("\n") : now;  // an empty list is a list too
  }
  MacTable* table = musicGrid(name);
  const int picked = table ? table->selectedIndex() : -1;
  fill(name, items, kind);
  if (table && picked >= 0 && picked < _rows.value(name).size()) table->selectIndex(picked);
}

namespace {

// The fewest songs a music bingo list needs before a game can start.
constexpr qint64 kMinSongs = 16;

// Cards in a strip for a list of n songs, as the wall deals them: a strip
// holds every song once at 15 songs a card, 2 cards at least and 6 at most.
int StripFor(qint64 n) { return static_cast<int>(std::clamp<qint64>((n + 14) / 15, 2, 6)); }

// The songs of the polled list that can play (a missing file never does).
qint64 PlayableSongs(const QJsonObject& list) {
  const QJsonValue songs = list.value(QStringLiteral("songs"));
  if (!songs.isArray()) return MacWhole(list.value(QStringLiteral("count")));
  qint64 n = 0;
  for (const QJsonValue& v : songs.toArray())
    if (v.isObject() && !MacOnValue(v.toObject().value(QStringLiteral("missing")))) ++n;
  return n;
}

}  // namespace

int MacBoothController::musicStripSize() const {
  const QJsonObject list = MacObj(_state, "musicPlaylist");
  const QString status = MacText(list, "status");
  const qint64 count = MacWhole(list.value(QStringLiteral("count")));
  const qint64 strip = MacWhole(list.value(QStringLiteral("strip")));
  const bool built =
      status == QLatin1String("ready") || status == QLatin1String("inuse") || status == QLatin1String("used");
  if (built && count >= kMinSongs && strip >= 2) return static_cast<int>(strip);
  // The wall deals from the built list's playable songs; before a list is
  // built, from as many songs as the list will hold.
  if (built && count > 0) return StripFor(PlayableSongs(list));
  return StripFor(slide(QStringLiteral("songCount"), 90));
}

void MacBoothController::syncMusicBooth() {
  static bool wasBusy = false;
  if (!_musicSale) return;
  const QJsonObject game = MacObj(_state, "game");
  const QJsonObject sale = MacObj(game, "ticketSale");
  _musicSale->setVisible(gameKind() == QLatin1String("musicbingo") && MacOnValue(sale.value(QStringLiteral("open"))));
  const QString code = MacText(sale, "code");
  const QString saleText = !code.isEmpty() ? code : MacText(sale, "latest");
  MacSetLabel(_musicSaleNote, saleText);
  _musicSaleNote->setHidden(saleText.isEmpty());
  if (gameKind() != QLatin1String("musicbingo")) return;

  const QJsonObject list = MacObj(_state, "musicPlaylist");
  const QString status = MacText(list, "status");
  const bool building = status == QLatin1String("building");
  const bool inUse = status == QLatin1String("inuse");
  const qint64 count = MacWhole(list.value(QStringLiteral("count")));
  const QJsonObject filter = MacObj(list, "filter");
  const QString error = MacText(list, "error");
  const QJsonObject progress = MacObj(list, "progress");
  const QString progressLabel = MacText(progress, "label");
  const qint64 current = MacWhole(progress.value(QStringLiteral("current")));
  const qint64 total = MacWhole(progress.value(QStringLiteral("total")));
  const QString lang = MacAppliedLang();
  QString text;
  if (building && !progressLabel.isEmpty() && total > 0)
    text = QStringLiteral("%1  (%2 / %3)").arg(progressLabel).arg(current).arg(total);
  else if (building && !progressLabel.isEmpty())
    text = progressLabel;
  else if (building)
    text = MacPhrase(lang, QStringLiteral("Building song list…"));
  else if (inUse)
    text = MacPhrase(lang, QStringLiteral("List in use for this game (%1 songs).")).arg(count < 1 ? 90 : count);
  else if (!error.isEmpty() && status != QLatin1String("used") && status != QLatin1String("ready"))
    text = error;
  else if (count < 1)
    text =
        MacPhrase(lang, QStringLiteral("Pick Recent, one of your VirtualDJ lists, or a category — then Build list."));
  else if (count < kMinSongs)
    text = MacPhrase(lang, QStringLiteral("A game needs at least %1 songs; this list has %2. Pick a bigger list or "
                                          "category, then Build list."))
               .arg(kMinSongs)
               .arg(count);
  else if (MacText(filter, "type") == QLatin1String("list") && !MacText(filter, "list").isEmpty())
    text = MacPhrase(lang, QStringLiteral("%1 songs from your list \"%2\". Refresh a row or Build list again."))
               .arg(count)
               .arg(MacText(filter, "list"));
  else if (MacText(filter, "type") == QLatin1String("category") && !MacText(filter, "category").isEmpty())
    text = MacPhrase(lang, QStringLiteral("%1 songs from %2. Refresh a row or Build list again."))
               .arg(count)
               .arg(MacText(filter, "category"));
  else
    text = MacPhrase(lang, QStringLiteral("%1 songs ready. Refresh a row to swap, or Build list again.")).arg(count);
  SetPhrase(_musicStatus, text);
  SetPhrase(_musicSongStatus, text);

  for (int n = 0; n < std::min<int>(4, _musicBars.size()); ++n) {
    auto* bar = qobject_cast<QProgressBar*>(_musicBars.at(n));
    if (!bar) continue;
    int value;
    if (building) {
      qint64 p = MacWhole(progress.value(QStringLiteral("p%1").arg(n + 1)));
      if (n == 0 && p <= 0) p = MacWhole(progress.value(QStringLiteral("pct")));
      value = p <= 0 ? (n == 0 ? 2 : 0) : static_cast<int>(std::min<qint64>(p, 100));
    } else {
      value = count > 0 ? 100 : 0;
    }
    bar->setValue(value);
  }

  QWidget* page = _pages.value(QStringLiteral("games"));
  if (auto* b = qobject_cast<MacBtn*>(findId(QStringLiteral("music-playlist-build"), page ? page : _musicBuildPage))) {
    const QString title = building ? QStringLiteral("Building…") : QStringLiteral("Build list");
    if (MacEnglishKey(b, "macEng") != title) MacSetTitle(b, title);
    b->setEnabled(!building && !inUse);
  }
  if (auto* b = qobject_cast<MacBtn*>(findId(QStringLiteral("music-playlist-verify"), page ? page : _musicBuildPage)))
    b->setEnabled(!building && status == QLatin1String("ready") && count > 0);
  if (auto* b = qobject_cast<MacBtn*>(findId(QStringLiteral("music-playlist-refresh"), page)))
    b->setEnabled(!building && !inUse && count > 0);
  if (_musicSrc) _musicSrc->setEnabled(!building && !inUse);
  if (QSlider* s = _sliders.value(QStringLiteral("songCount"))) s->setEnabled(!building && !inUse);

  if (_musicTicketMax)
    SetPhrase(_musicTicketMax, MacPhrase(lang, QStringLiteral("strip of %1, covers every song")).arg(musicStripSize()));

  if (building && !wasBusy && gamePane() != QLatin1String("build")) {
    musicBuildTap(_musicBuildTab);
    wasBusy = true;
    showGamesPane(QStringLiteral("build"));
    return;
  }
  wasBusy = building;

  QJsonArray rounds;
  for (const QJsonValue& v : MacArr(list, "rounds")) {
    const QJsonObject r = v.toObject();
    if (MacText(r, "id").isEmpty()) continue;
    rounds.append(QJsonObject {{"id", MacText(r, "id")},
                               {"title", MacText(r, "name")},
                               {"artist", QStringLiteral("(%1)").arg(MacWhole(r.value(QStringLiteral("songs"))))}});
  }
  fillMusic(QStringLiteral("musicRound"), rounds, QStringLiteral("musicRound"), &_musicRoundSig);

  QLineEdit* titleField = _gameFields.value(QStringLiteral("musicTitle"));
  QLineEdit* artistField = _gameFields.value(QStringLiteral("musicArtist"));
  if (!(titleField && titleField->hasFocus()) && !(artistField && artistField->hasFocus())) {
    QJsonArray songs;
    const QJsonArray all = MacArr(list, "songs");
    for (int i = 0; i < all.size(); ++i) {
      if (!all.at(i).isObject()) continue;
      const QJsonObject s = all.at(i).toObject();
      QString title = MacText(s, "title");
      if (title.isEmpty()) title = MacText(s, "label");
      if (title.isEmpty()) title = QStringLiteral("Song");
      songs.append(QJsonObject {{"id", QString::number(i)},
                                {"title", title},
                                {"artist", MacText(s, "artist")},
                                {"mark", MacOnValue(s.value(QStringLiteral("missing"))) ? "missing" : ""}});
    }
    fillMusic(QStringLiteral("musicSong"), songs, QStringLiteral("musicSong"), &_musicSongSig);
  }

  const bool live =
      MacOnValue(game.value(QStringLiteral("active"))) && MacText(game, "kind") == QLatin1String("musicbingo");
  const bool paperCall = live && (MacOnValue(game.value(QStringLiteral("physicalTickets"))) ||
                                  MacOnValue(game.value(QStringLiteral("manualCall"))) ||
                                  MacOnValue(game.value(QStringLiteral("mixedTickets"))));
  const bool goOn = live && MacOnValue(game.value(QStringLiteral("musicContinue")));
  const bool claims = live && !MacArr(game, "claimsWaiting").isEmpty();
  MacSetCaption(_musicLiveNote,
                paperCall ? QStringLiteral("Call the open prize for a paper ticket. Claim verified or False claim "
                                           "checks it. Continue game plays that song again, until the last prize. That "
                                           "winner stays for 15 seconds, then the game ends.")
                          : QStringLiteral("Songs show here as they play. After a claim, Continue game plays that song "
                                           "again, until the last prize. That winner stays for 15 seconds, then the "
                                           "game ends."));
  for (MacBtn* b : {_musicOk, _musicBad}) {
    b->setVisible(live && (paperCall || goOn) && claims);
    b->setEnabled(claims);
  }
  _musicGo->setVisible(live && goOn && !claims);
  const QString stage = MacText(game, "openStage");
  _musicCall->setVisible(live && paperCall && !goOn && !claims);
  _musicCall->setEnabled(live && MacText(game, "phase") == QLatin1String("play") &&
                         !MacOnValue(game.value(QStringLiteral("winHold"))) && !claims && !stage.isEmpty());
  const QString callTitle = stage == QLatin1String("twoline") ? QStringLiteral("Call 2 lines")
                            : stage == QLatin1String("house") ? QStringLiteral("Call full house")
                            : live && stage.isEmpty()         ? QStringLiteral("No prize open")
                                                              : QStringLiteral("Call 1 line");
  if (MacEnglishKey(_musicCall, "macEng") != callTitle) MacSetTitle(_musicCall, callTitle);

  const QJsonArray played = MacArr(game, "played");
  if (played.isEmpty()) {
    MacSetCaption(_musicPlayedLbl, QStringLiteral("No songs yet."));
  } else {
    SetPhrase(_musicPlayedLbl,
              MacPhrase(lang, QStringLiteral("%1 of %2 played"))
                  .arg(played.size())
                  .arg(std::max<qint64>(MacWhole(game.value(QStringLiteral("songTotal"))), played.size())));
  }
  const QString phase = MacText(game, "phase");
  const bool playing = phase == QLatin1String("play") || phase == QLatin1String("paused");
  QJsonArray playedItems;
  for (int i = 0; i < played.size(); ++i) {
    if (!played.at(i).isObject()) continue;
    const QJsonObject s = played.at(i).toObject();
    playedItems.append(QJsonObject {{"id", QString::number(i)},
                                    {"title", MacText(s, "title")},
                                    {"artist", MacText(s, "artist")},
                                    {"mark", playing && i == played.size() - 1 ? "now" : ""}});
  }
  fillMusic(QStringLiteral("musicPlayed"), playedItems, QStringLiteral("musicPlayed"), &_musicPlayedSig);

  QJsonArray people;
  if (MacText(game, "kind") == QLatin1String("musicbingo"))
    for (const QJsonValue& v : MacArr(game, "roster"))
      if (v.isObject())
        people.append(QJsonObject {{"id", MacText(v.toObject(), "voter")},
                                   {"title", MacText(v.toObject(), "name")},
                                   {"artist", MacText(v.toObject(), "teamName")}});
  fillMusic(QStringLiteral("musicPeople"), people, QStringLiteral("musicPerson"), &_musicPeopleSig);
  QJsonArray teams;
  for (const QJsonValue& v : MacArr(game, "teams"))
    if (v.isObject())
      teams.append(QJsonObject {{"id", MacText(v.toObject(), "id")},
                                {"title", MacText(v.toObject(), "name")},
                                {"artist", QString::number(MacWhole(v.toObject().value(QStringLiteral("filled"))))}});
  fillMusic(QStringLiteral("musicTeam"), teams, QStringLiteral("musicTeam"), &_musicTeamSig);
}
