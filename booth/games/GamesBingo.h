#pragma once
// Bingo: the Numbers, Live, Players, Prizes, Tickets, Calling and Auto panes
// of one game, their rows shown or hidden as the DJ's choices ask, the live
// pane and the number board painted from every poll; and the Event Setup
// pane: the night's games with their whole-night and per-game settings, and
// the game packs saved in bingo-packs.json in the data folder.
//   GamesBingo.cpp        the panes and their rows
//   GamesBingoLive.cpp    the live pane and the players list from the state
//   GamesBingoButtons.cpp the bingo buttons and the start keys
//   GamesBingoEvent.cpp   the event pane and its games
//   GamesBingoPacks.cpp   the game packs on disk
#include "booth/games/GamePane.h"

#include <QJsonArray>
#include <QList>

class MacBingoBoard;
class QComboBox;
class QPlainTextEdit;

class MacBingoPane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacBingoPane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("bingo")}; }
  QStringList panes(const QString& kind) const override;
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;

  // The action of a bingo button by its identifier (a test or an outside
  // driver may run it whatever the buttons show); false: not a bingo button.
  bool bingoAct(const QString& ident);
  // Shows and hides the rows as the set-up asks, and writes their texts.
  void layoutBingo();
  // Paints the live and players panes from the last polled state.
  void refreshBingoLive();

  // What tests read: a view by its name in the layout rules, the live line,
  // the board, the players list, the live pane's call and claim buttons, a
  // hidden pop-up ("balls", "callMode"), the ball count and its buttons; the
  // event's games, the picked one, its open tab (0 Games, 1 Setup new game,
  // 2 Game Pack), its ball count and voice; the saved packs.
  QWidget* bit(const QString& name) const { return _bits.value(name); }
  QLabel* liveLine() const { return _live; }
  MacBingoBoard* board() const { return _board; }
  QPlainTextEdit* players() const { return _people; }
  MacBtn* callButton() const { return _liveCall; }
  MacBtn* verifiedButton() const { return _liveOk; }
  QComboBox* hiddenPop(const QString& name) const { return _pops.value(name); }
  qint64 ballsPick() const { return _ballsPick; }
  QList<MacBtn*> ballButtons() const { return _ballButtons; }
  QJsonArray eventRounds() const { return _eventRounds; }
  qint64 eventPick() const { return _eventPick; }
  qint64 eventPane() const { return _eventPane; }
  qint64 evBalls() const { return _evBalls; }
  QString evCallMode() const { return _evCallMode; }
  QJsonArray packs() const { return _bingoPacks; }
  // Picks an event game or a pack as a click in their lists would (-1: none).
  void pickEventGame(qint64 index);
  void pickPack(qint64 index);

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void flagChanged(const QString& flag) override;

  // Builders: a bingo button (its action bingoAct), one kept in a bag of
  // picks, a named view of the layout rules, a read-only list, a pane.
  MacBtn* act(const QString& title, const QString& ident);
  void tap(QWidget* sender);
  QWidget* bingoBit(const QString& name, QWidget* view);
  MacBtn* bingoPick(const QString& title, const QString& ident, QList<MacBtn*>* bag);
  static void markPicks(const QList<MacBtn*>& bag, const QString& prefix, const QString& value);
  QWidget* bingoNotes(QPlainTextEdit** out, int height);
  QWidget* countLine(QLabel* caption, const QString& key);
  QComboBox* hiddenPop(const QString& name, const QStringList& titles, const QStringList& ids);
  void putPane(const QString& name, const QList<QWidget*>& views);
  QString popId(const QString& name, const QString& fallback) const;

  void buildBingoPanes();
  void syncBingoPops();
  QString bingoPrintCap() const;
  QString bingoTicketHelp() const;
  void openTicketsReply(const std::optional<QJsonObject>& reply);

  // The event pane, its layout, the games list, a game from the editor
  // (position: where it stands in the night), the event buttons.
  void buildEventPane();
  void layoutEvent();
  void paintEventList();
  QJsonObject roundFromEditor(bool fromEvent, int position) const;
  void loadRoundIntoEditor(const QJsonValue& game);
  bool eventAct(const QString& ident);
  // The packs: the file, writing them whole and atomically (false, and
  // nothing changed, when it cannot be written), reading them, the list, the
  // pack Load, Edit and Delete act on, loading one, the pack buttons.
  QString bingoPackPath() const;
  bool saveBingoPacks(const QJsonArray& packs);
  void loadBingoPacks();
  void paintPackList();
  qint64 bingoPackIndex() const;
  void applyBingoPack(const QJsonObject& pack, bool edit);
  bool packAct(const QString& ident);

  QJsonObject _state;
  QString _kind;  // the kind the tab shows
  QHash<QString, QWidget*> _bits;
  QHash<QString, QComboBox*> _pops;
  QList<MacBtn*> _ballButtons, _voiceButtons, _evBallButtons, _evVoiceButtons, _eventTabButtons;
  qint64 _ballsPick = 90;
  QString _callMode = QStringLiteral("off");
  bool _bingoLayout = false;
  QLabel* _live = nullptr;
  MacBingoBoard* _board = nullptr;
  QPlainTextEdit *_people = nullptr, *_eventList = nullptr, *_packList = nullptr;
  MacBtn *_liveNext = nullptr, *_liveCall = nullptr, *_liveOk = nullptr, *_liveBad = nullptr;

  QJsonArray _eventRounds;
  qint64 _eventPick = -1;
  qint64 _evBalls = 90;
  QString _evCallMode = QStringLiteral("off");
  qint64 _eventPane = 0;   // 0 Games, 1 Setup new game, 2 Game Pack
  qint64 _eventSetup = 0;  // 0 General, 1 Per game
  QJsonArray _bingoPacks;
  qint64 _bingoPackPick = -1;
};
