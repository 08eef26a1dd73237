// Music bingo's panes as the DJ sees them: Play (the round), Tickets (paper,
// phone cards, singles and strips), Build (the list and the saved rounds),
// Songs, Live and Players, the ticket sale panel, and the ticket form rules
// that show only the rows that can apply.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesMusic.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>

namespace {

void Muted(QLabel* l) {
  // Works on a copy of the label's palette, so its other colours stay as they were.
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor(200, 198, 210));
  l->setPalette(pal);
}

QLabel* MutedLabel(const QString& text) {
  QLabel* l = MacLabel(text);
  Muted(l);
  return l;
}

// A pop-up of titles and their ids, found by its name.
QComboBox* Pop(const QString& name, const QStringList& titles, const QStringList& ids) {
  // Titles and ids pair up by position. Code such as modeValue() compares the id, so a title can
  // be reworded without touching the logic.
  QComboBox* pop = MacPopUp(titles, ids);
  pop->setObjectName(name);
  return pop;
}

}  // namespace

// ----- Builders -------------------------------------------------------------------------------

QWidget* MacMusicBingoPane::musicStack(const QList<QWidget*>& views) { return MacColumn(views, 8); }

QProgressBar* MacMusicBingoPane::musicBar() {
  auto* bar = new QProgressBar;
  // Progress is set as a percentage, with no number drawn on the bar.
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setFixedHeight(14);
  // Bars are kept in the order they are made, so a bar's index in _bars is the place of its phase
  // in the Build page.
  _bars << bar;
  return bar;
}

QWidget* MacMusicBingoPane::musicPhase(const QString& title) {
  QLabel* l = MacLabel(title);
  l->setWordWrap(false);
  // One fixed title width makes the bars of all phases start at the same edge.
  l->setFixedWidth(110);
  return MacRowOf({l, musicBar()});
}

QWidget* MacMusicBingoPane::musicTable(const QString& name) {
  QScrollArea* scroll = MacScrollTable(lists().table(name));
  // The fixed height makes a long list scroll inside its own table instead of stretching the pane.
  scroll->setFixedHeight(150);
  return scroll;
}

// ----- The panes ------------------------------------------------------------------------------

void MacMusicBingoPane::buildViews() {
  // The three builders create the widgets that the last two calls work on. linkTables() comes
  // after the tables exist, and refreshMusicForm() comes last because it hides rows from the Play
  // and Tickets panes as well as the team table from Players.
  buildPlayAndTickets();
  buildListPanes();
  buildLiveAndPlayers();
  lists().linkTables();
  refreshMusicForm();
}

void MacMusicBingoPane::buildPlayAndTickets() {
  // Play.
  _mode = Pop(QStringLiteral("musicMode"), {QStringLiteral("Singles"), QStringLiteral("Teams")}, {"singles", "teams"});
  wire(_mode, &MacMusicBingoPane::musicModeChanged);
  // The numbers are minimum, maximum and starting value. addToStart() repeats the minimum and the
  // starting value for each key, here 2 and 4 for the team size. Both rows are also placed by
  // index in the stack below; a row added to this list alone would have no parent, and
  // refreshMusicForm() would open it as a window of its own in team mode.
  _teamRows = {sliderRow(QStringLiteral("musicTeamSize"), QStringLiteral("Players in a team"), 2, 8, 4),
               sliderRow(QStringLiteral("musicTeamMin"), QStringLiteral("Team forming (min)"), 1, 15, 3)};
  // Kept as a member because refreshMusicForm() hides it while "No timer" is on, when the join
  // time does not apply.
  _lobbyRow = sliderRow(QStringLiteral("musicLobby"), QStringLiteral("Join time (min)"), 1, 30, 3);
  // The key is the kind, a dot and the pane's name, and the name has to be one that panes() lists.
  // The same goes for the other addView() calls.
  addView(
      QStringLiteral("musicbingo.play"),
      MacStackPane({MacCaptionPair(QStringLiteral("Prize"), gField(QStringLiteral("musicPrize"), QString())),
                    MacCaptionPair(QStringLiteral("Teams"), _mode), _teamRows.at(0), _teamRows.at(1),
                    flagRow(QStringLiteral("musicHost"), QStringLiteral("No timer"), false), _lobbyRow,
                    sliderRow(QStringLiteral("songCount"), QStringLiteral("Songs in list"), 30, 90, 90),
                    sliderRow(QStringLiteral("playSec"), QStringLiteral("Clip length (sec)"), 8, 60, 30),
                    sliderRow(QStringLiteral("gapSec"), QStringLiteral("Gap after song (sec)"), 2, 15, 3),
                    sliderRow(QStringLiteral("musicLines"), QStringLiteral("Line prizes"), 0, 4, 1),
                    flagRow(QStringLiteral("musicSpeak"), QStringLiteral("Say who won"), false),
                    flagRow(QStringLiteral("musicShowNow"), QStringLiteral("Show the song on"), true),
                    flagRow(QStringLiteral("musicShowPast"), QStringLiteral("Show songs played"), true),
                    flagRow(QStringLiteral("musicHouse"), QStringLiteral("Full house prize"), true),
                    MutedLabel(QStringLiteral(
                        "Play is the round. No timer starts off. Turn it on and you press Begin game once people are "
                        "in the lobby. Tickets is paper, phone cards, and how many singles and strips each phone "
                        "gets."))}));

  // Tickets.
  auto narrow = [this](const char* key, const char* text) {
    QLineEdit* f = gField(QString::fromLatin1(key), QString::fromLatin1(text));
    f->setFixedWidth(72);
    return f;
  };
  // The three flag rows are kept as members because each can be hidden by the choice made in
  // another.
  _paperRow = flagRow(QStringLiteral("musicPaper"), QStringLiteral("Paper tickets"), false);
  _mixedRow = flagRow(QStringLiteral("musicMixed"), QStringLiteral("Paper and TAVRO tickets"), false);
  _payRow = flagRow(QStringLiteral("musicPay"), QStringLiteral("Pay for a ticket"), false);
  // The form starts at one single ticket and no strips. MacLeading puts the spare width after the
  // narrow fields, which would otherwise be spread apart across the pane.
  _countRow = MacLeading(MacRowOf({MacLabel(QStringLiteral("Single tickets")), narrow("musicSingles", "1"),
                                   MacLabel(QStringLiteral("Strip")), narrow("musicStrips", "0")}));
  _ticketMax = MacLabel(QStringLiteral("max —"));
  _ticketMax->setObjectName(QStringLiteral("dyn"));
  // Empty for now: refreshMusicForm() writes the text that fits the flags at the end of
  // buildViews().
  _ticketNote = MutedLabel(QString());
  addView(QStringLiteral("musicbingo.tickets"),
          MacStackPane({_paperRow, _mixedRow, _payRow, _countRow,
                        MacLeading(MacRowOf({narrow("musicTicketN", "100"), act(QStringLiteral("Print Tickets"),
                                                                                QStringLiteral("music-tickets-pdf"))})),
                        _ticketMax, _ticketNote}));
}

void MacMusicBingoPane::buildListPanes() {
  // Build: a tab row and two pages.
  _buildTab = button(QStringLiteral("Build list"), &MacMusicBingoPane::musicBuildTap);
  // musicBuildTap() tells the two tabs apart by these names, and "saved" is the one it tests for.
  _buildTab->setObjectName(QStringLiteral("list"));
  _savedTab = button(QStringLiteral("Saved"), &MacMusicBingoPane::musicBuildTap);
  _savedTab->setObjectName(QStringLiteral("saved"));
  for (MacBtn* b : {_buildTab, _savedTab}) b->setStrip(true);
  // The first look is set by hand here and by hiding _savedPage below. It has to match what
  // musicBuildTap() shows for the "list" tab.
  _buildTab->setOn(true);
  _status = MacLabel(QStringLiteral("Pick a source, then Build list."));
  // One source is there from the start, so the pop-up is usable before the first polled state;
  // syncState() passes each later playlist to refillSources().
  _src = Pop(QStringLiteral("musicType"), {QStringLiteral("Recent plays")}, {"recent"});
  // The pop-up takes the width that the two buttons beside it leave over.
  _src->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(_src, &MacMusicBingoPane::sourcePicked);
  // musicBar() only appends, so the list is emptied first and indexes 0 to 3 belong to the four
  // phases below.
  _bars.clear();
  _buildBtn = act(QStringLiteral("Build list"), QStringLiteral("music-playlist-build"));
  _verifyBtn = act(QStringLiteral("Verify"), QStringLiteral("music-playlist-verify"));
  // The entries of a braced list are evaluated from left to right, so the bars are made in the
  // order 1. Build, 2. Duplicates, 3. Files, 4. Decks. Moving a phase here also changes the index
  // of its bar.
  _buildPage = musicStack({_status, MacRowOf({_src, _buildBtn, _verifyBtn}), musicPhase(QStringLiteral("1. Build")),
                           musicPhase(QStringLiteral("2. Duplicates")), musicPhase(QStringLiteral("3. Files")),
                           musicPhase(QStringLiteral("4. Decks")),
                           MutedLabel(QStringLiteral("Source: Recent plays, a VirtualDJ playlist or My List, or a "
                                                     "category. Clips start at 45s, or at a hot cue."))});
  QLineEdit* roundName = gField(QStringLiteral("roundName"), QString());
  roundName->setPlaceholderText(QStringLiteral("Round name"));
  _savedPage = musicStack(
      {MacRowOf({roundName, act(QStringLiteral("Save round"), QStringLiteral("music-round-save"))}),
       musicTable(QStringLiteral("musicRound")),
       MacRowOf({act(QStringLiteral("Load round"), QStringLiteral("music-round-load")),
                 act(QStringLiteral("Delete round"), QStringLiteral("music-round-delete"))}),
       MacLabel(QStringLiteral("Type a name and press Save round. That keeps the song list and the round settings. "
                               "Load round puts them back. Delete round removes it."))});
  // Hidden explicitly, because a child that was never hidden appears together with its parent.
  _savedPage->hide();
  addView(QStringLiteral("musicbingo.build"), MacStackPane({MacRowOf({_buildTab, _savedTab}), _buildPage, _savedPage}));

  // Songs: a label typed over the selected song is sent when its editing ends.
  _songStatus = MacLabel(QStringLiteral("Pick a source, then Build list."));
  QLineEdit* title = gField(QStringLiteral("musicTitle"), QString());
  QLineEdit* artist = gField(QStringLiteral("musicArtist"), QString());
  title->setPlaceholderText(QStringLiteral("Title"));
  artist->setPlaceholderText(QStringLiteral("Artist"));
  for (QLineEdit* f : {title, artist}) {
    // Both fields carry the same action name, since title and artist are sent together as one
    // label.
    f->setObjectName(QStringLiteral("music-label"));
    // editingFinished comes on Return and also when the field loses focus, so going from title to
    // artist already calls listAct() before the artist is typed. The call bypasses musicAct(), so
    // nothing is posted from there if listAct() declines.
    QObject::connect(f, &QLineEdit::editingFinished, this, [this] { listAct(QStringLiteral("music-label")); });
  }
  _refreshBtn = act(QStringLiteral("Refresh selected"), QStringLiteral("music-playlist-refresh"));
  addView(QStringLiteral("musicbingo.songs"),
          MacStackPane({_songStatus, musicTable(QStringLiteral("musicSong")), MacRowOf({title, artist}), _refreshBtn}));
}

void MacMusicBingoPane::buildLiveAndPlayers() {
  // Live.
  _call = act(QStringLiteral("Call 1 line"), QStringLiteral("manual-claim"));
  _go = act(QStringLiteral("Continue game"), QStringLiteral("music-continue"));
  // The claim pair acts as the Games tab's claim buttons do.
  _ok = button(QStringLiteral("Claim verified"), &MacMusicBingoPane::confirmClaim);
  _bad = button(QStringLiteral("False claim"), &MacMusicBingoPane::falseClaim);
  // An explicit hide holds when the pane itself is shown, so the four stay out of sight until
  // something shows them one by one.
  for (MacBtn* b : {_call, _go, _ok, _bad}) b->hide();
  _playedLbl = MacLabel(QStringLiteral("No songs yet."));
  _liveNote = MutedLabel(QStringLiteral(
      "Songs show here as they play. After a claim, Continue game plays that song again, until the last prize. That "
      "winner stays for 15 seconds, then the game ends."));
  addView(QStringLiteral("musicbingo.live"), MacStackPane({_call, _go, MacRowOf({_ok, _bad}), _playedLbl,
                                                           musicTable(QStringLiteral("musicPlayed")), _liveNote}));

  // Players.
  QLineEdit* voter = gField(QStringLiteral("musicVoter"), QString());
  QLineEdit* teamId = gField(QStringLiteral("musicTeamId"), QString());
  QLineEdit* teamName = gField(QStringLiteral("musicTeamName"), QString());
  voter->setPlaceholderText(QStringLiteral("Player"));
  teamId->setPlaceholderText(QStringLiteral("Team"));
  teamName->setPlaceholderText(QStringLiteral("Team name"));
  // Kept as a member so that refreshMusicForm() can hide the team table in Singles mode. The table
  // of players has no such condition.
  _teamsScroll = musicTable(QStringLiteral("musicTeam"));
  addView(QStringLiteral("musicbingo.players"),
          MacStackPane({MacLabel(QStringLiteral(
                            "Right-click a player to kick or move them. Right-click a team to rename or delete it.")),
                        musicTable(QStringLiteral("musicPeople")), _teamsScroll, MacRowOf({voter, teamId, teamName}),
                        MacRowOf({act(QStringLiteral("Kick"), QStringLiteral("kick-player")),
                                  act(QStringLiteral("Unassign team"), QStringLiteral("unassign-team")),
                                  act(QStringLiteral("Assign team"), QStringLiteral("assign-team"))}),
                        MacRowOf({act(QStringLiteral("Rename team"), QStringLiteral("rename-team")),
                                  act(QStringLiteral("Delete team"), QStringLiteral("delete-team"))})}));

  // The ticket sale panel.
  _saleNote = new QLabel;
  _saleNote->setObjectName(QStringLiteral("dyn"));
  _saleNote->setFont(MacFont(22, QFont::Bold));
  _saleNote->setAlignment(Qt::AlignCenter);
  // The panel belongs to no pane and is not passed to addView(); banner() hands it out instead.
  _sale = musicStack({MacRowOf({act(QStringLiteral("Generate ticket"), QStringLiteral("sell-ticket")),
                                act(QStringLiteral("Generate strip"), QStringLiteral("sell-strip"))}),
                      _saleNote});
  // It has no parent at this point, so showing it now would open a separate window.
  _sale->hide();
}

// ----- The ticket form ------------------------------------------------------------------------

void MacMusicBingoPane::musicModeChanged(QWidget*) { refreshMusicForm(); }

void MacMusicBingoPane::musicBuildTap(QWidget* sender) {
  // A missing sender, or a name other than "saved", leads to the Build page, so exactly one of the
  // two pages is visible after a tap.
  const bool saved = sender && sender->objectName() == QLatin1String("saved");
  if (_savedPage) _savedPage->setVisible(saved);
  if (_buildPage) _buildPage->setVisible(!saved);
  if (_savedTab) _savedTab->setOn(saved);
  if (_buildTab) _buildTab->setOn(!saved);
}

void MacMusicBingoPane::refreshMusicForm() {
  // Rows are only hidden here, never cleared. What was set in them comes back when the row does,
  // and addToStart() has to ignore values that no longer apply.
  if (_lobbyRow) _lobbyRow->setHidden(kept(QStringLiteral("musicHost")));
  const bool teams = modeValue() == QLatin1String("teams");
  for (QWidget* r : _teamRows) r->setHidden(!teams);
  if (_teamsScroll) _teamsScroll->setHidden(!teams);
  const bool mixed = kept(QStringLiteral("musicMixed")), pay = kept(QStringLiteral("musicPay"));
  const bool paper = paperOnly();
  // Paper and mixed each hide the other's row. With one of them on, its own row stays visible so
  // that it can be turned off again.
  if (_paperRow) _paperRow->setHidden(mixed);
  if (_mixedRow) _mixedRow->setHidden(kept(QStringLiteral("musicPaper")));
  if (_payRow) _payRow->setHidden(paper);
  // Typed counts apply only to phone tickets that are handed out free, so either paying or paper
  // only removes the row. With mixed on and pay off it stays.
  if (_countRow) _countRow->setHidden(pay || paper);
  QString note;
  // The order matters: mixed with pay is tested before mixed alone, which would otherwise catch it
  // and show the text about free tickets. Paper only can come first because it already implies
  // that mixed is off.
  if (paper)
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
        "Each phone gets that many single tickets when they join, and that many strips. A strip "
        "covers every song once. 30 songs is 2 tickets, 90 songs is 6. If none are set, each "
        "phone still gets one single ticket.");
  // Set through the caption helper, so the note is stored in English and can follow a later change
  // of language.
  MacSetCaption(_ticketNote, note);
}
