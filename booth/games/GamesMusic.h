#pragma once
// Music bingo: guests' tickets carry song titles. The DJ builds a song list
// (recent plays, one of the VirtualDJ lists, or a category), curates and
// saves it, sets the round and the tickets, then calls prizes for paper
// tickets and checks claims while the clips play. Its panes: Play (the
// round), Tickets (paper, phone cards, singles and strips), Build (the list
// and the saved rounds), Songs, Live and Players; the ticket sale panel
// stands under the pane strip while tickets are on sale.
//
// Its files: GamesMusic.cpp (the game's part of the tab: start keys,
// refusals, state in, row menus), GamesMusicForm.cpp (the panes and the
// ticket form rules), GamesMusicLists.cpp (the song list, its source and the
// saved rounds), GamesMusicLive.cpp (the Live and Players panes, the sale
// panel and the players' buttons).
#include "booth/MacRow.h"
#include "booth/games/GamePane.h"

#include <QJsonArray>

class MacTable;
class QComboBox;
class QProgressBar;

class MacMusicBingoPane : public MacGamePane {
  Q_OBJECT
 public:
  // The fewest songs a list needs before a game can start.
  static constexpr qint64 kMinSongs = 16;

  explicit MacMusicBingoPane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("musicbingo")}; }
  QStringList panes(const QString& kind) const override;
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;
  bool takeStart(const QString& kind) override;
  QWidget* banner() override;

  // What the cases read: the song list's lines and phase bars, the source
  // pop-up, the ticket form's rows and lines, the Live pane's buttons and
  // line, and the sale panel.
  QLabel* listLine() const { return _status; }
  QLabel* songsLine() const { return _songStatus; }
  QList<QProgressBar*> phaseBars() const { return _bars; }
  QComboBox* source() const { return _src; }
  QLabel* stripLine() const { return _ticketMax; }
  QLabel* ticketNote() const { return _ticketNote; }
  QWidget* paperRow() const { return _paperRow; }
  QWidget* mixedRow() const { return _mixedRow; }
  QWidget* payRow() const { return _payRow; }
  QWidget* countRow() const { return _countRow; }
  QList<QWidget*> teamRows() const { return _teamRows; }
  MacBtn* callButton() const { return _call; }
  MacBtn* continueButton() const { return _go; }
  MacBtn* claimOkButton() const { return _ok; }
  QLabel* playedLine() const { return _playedLbl; }
  QWidget* salePanel() const { return _sale; }
  QLabel* saleLine() const { return _saleNote; }

 private:
  // GamesMusic.cpp
  void syncState(const QJsonObject& state) override;
  void slid(const QString& key, int value) override;
  void flagChanged(const QString& flag) override;
  void addRowMenus();
  void rowPicked(const QString& list, const MacRow& row);
  void musicAct(QWidget* sender);
  MacBtn* act(const QString& title, const QString& ident);
  QString modeValue() const;
  bool paperOnly() const;

  // GamesMusicForm.cpp
  void buildViews() override;
  void buildPlayAndTickets();
  void buildListPanes();
  void buildLiveAndPlayers();
  QWidget* musicStack(const QList<QWidget*>& views);
  QProgressBar* musicBar();
  QWidget* musicPhase(const QString& title);
  QWidget* musicTable(const QString& name);
  void refreshMusicForm();
  void musicModeChanged(QWidget* sender);
  void musicBuildTap(QWidget* sender);

  // GamesMusicLists.cpp
  void refillSources(const QJsonObject& playlist);
  void sourcePicked(QWidget* sender);
  MacTable* musicGrid(const QString& name) const;
  void fillMusic(const QString& name, const QJsonArray& items, const QString& kind, QString* sig);
  int musicStripSize() const;
  void syncMusicBooth();
  bool paintSongList();
  bool listAct(const QString& ident);

  // GamesMusicLive.cpp
  void paintSale();
  void paintLive();
  bool liveAct(const QString& ident);
  void sellTicket(const QString& ident);
  void printTickets();
  void confirmClaim(QWidget* sender);
  void falseClaim(QWidget* sender);
  void postClaim(const char* action);

  QJsonObject _state;
  QString _kind, _pane = QStringLiteral("play");
  // The list can start a game: built (ready, in use or used) with enough songs.
  bool _ready = false;
  // Whether the list was building at the previous paint: the pane switches to
  // Build once per build, when it is first seen.
  bool _wasBusy = false;
  QString _songSig, _roundSig, _playedSig, _peopleSig, _teamSig;
  // The wall's reason for refusing the last build, and the list it was refused on.
  QString _refusal, _refusedOn;

  QComboBox *_mode = nullptr, *_src = nullptr;
  QList<QWidget*> _teamRows;
  QList<QProgressBar*> _bars;
  QLabel *_status = nullptr, *_songStatus = nullptr, *_playedLbl = nullptr, *_ticketMax = nullptr;
  QLabel *_saleNote = nullptr, *_ticketNote = nullptr, *_liveNote = nullptr;
  QWidget *_buildPage = nullptr, *_savedPage = nullptr, *_paperRow = nullptr, *_mixedRow = nullptr;
  QWidget *_payRow = nullptr, *_countRow = nullptr, *_lobbyRow = nullptr, *_sale = nullptr, *_teamsScroll = nullptr;
  MacBtn *_buildTab = nullptr, *_savedTab = nullptr, *_call = nullptr, *_go = nullptr, *_ok = nullptr, *_bad = nullptr;
  MacBtn *_buildBtn = nullptr, *_verifyBtn = nullptr, *_refreshBtn = nullptr;
};
