#pragma once
// One game of the Games tab (raffle, prize wheel, open the box, race, touch,
// ...): a MacPane that owns its set-up controls and its state, shown in the
// tab's pane host under the tab's kind and pane strips. What it offers the
// tab (see booth/games/GamesTab.h for the whole pattern):
//   kinds(), panes(kind)     the kinds it plays and the names of its pane strip
//   pickPane(kind)           the pane shown when the DJ picks its kind
//   buildViews()             its views, one per pane ("kind.pane"), via addView()
//   show(kind, pane)         the tab picked a kind and pane: its views follow
//   addToStart(body, kind)   its keys of the one start body every kind sends
//   readyToStart(kind)       its own refusals before a start of its kind
//   takeStart(kind)          a Start that goes on with its waiting game instead
//   nextLook / next(kind)    how the shared Next button looks and acts for it
//   syncState(state)         its part of the polled state (the tab calls sync()
//                            in the painters' fixed order)
//   languageChanged(lang)    what the caption walk cannot redraw
// Its row menus it adds to lists() in its constructor. It reaches the wall
// through link() and shows text through voice() (the Games status line);
// it never writes the tab's controls or another game's: it asks the tab with
// wantsPane() or wantsShared() and says how Next looks through nextLook().
#include "booth/pane/BoothPane.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <optional>

class MacBtn;
class QLabel;
class QLineEdit;
class QSlider;

// How the tab's shared Next button shows for a game that draws it itself.
struct MacNextLook {
  QString title;  // English
  std::optional<QColor> on, ink;
  bool lit = false;
  bool enabled = false;
};

class MacGamePane : public MacPane {
  Q_OBJECT
 public:
  using MacPane::MacPane;

  virtual QStringList kinds() const = 0;
  // The panes of a kind, in strip order (the first is shown on a kind change).
  virtual QStringList panes(const QString& kind) const;
  // The pane shown when the DJ picks one of its kinds.
  virtual QString pickPane(const QString& kind);
  // The view of one of its panes (null before the view is built or for a pane it lacks).
  QWidget* paneView(const QString& kind, const QString& pane) const;
  // The tab shows this kind and pane: the game's own view for it shows (none
  // when the kind is another game's).
  virtual void show(const QString& kind, const QString& pane);
  // Its keys of the start body (every kind's body holds every game's keys).
  virtual void addToStart(QJsonObject& body, const QString& kind) const;
  // Checks before a start of its kind; false: refused (it has said why).
  virtual bool readyToStart(const QString& kind);
  // A Start pressed whatever kind is picked, asked of every game before the
  // picked one's checks: true when its running game waits to go on and the
  // Start went to it instead (it has acted and said so).
  virtual bool takeStart(const QString& kind);
  // The Next button's look while its kind is picked; nothing: the tab's own.
  virtual std::optional<MacNextLook> nextLook(const QJsonObject& state) const;
  // Next pressed while its kind is picked; false: the tab posts a plain "next".
  virtual bool next(const QString& kind);
  // The DJ opened one of its panes with the pane strip.
  virtual void paneOpened(const QString& kind, const QString& pane);
  // A view the tab places under its pane strip (nothing: none).
  virtual QWidget* banner() { return nullptr; }

 signals:
  // Asks the tab to show one of its panes (acted on while its kind is picked).
  void wantsPane(const QString& pane);
  // Asks the tab to redraw the shared buttons (a set-up change that alters nextLook()).
  void chromeChanged();
  // Asks the tab to do what one of its shared buttons does ("game-start",
  // "game-next", "claim-ok", "claim-bad"): a button of the game's own pane
  // that stands for it.
  void wantsShared(const QString& button);

 protected:
  // Makes the game's views with addView(); the pane's view holds them all.
  virtual void buildViews() = 0;
  void addView(const QString& key, QWidget* view);
  // The game's status text: the reply's error as it stands, else the fallback
  // when the wall took it, else the no-answer text.
  void postAction(const QJsonObject& body, const QString& fallback);
  void showReply(const std::optional<QJsonObject>& reply, const QString& fallback);

  // Set-up controls the game owns, by identifier (their object names).
  QWidget* sliderRow(const QString& key, const QString& title, int min, int max, int value);
  QSlider* slider(const QString& key) const { return _sliders.value(key); }
  QLabel* sliderCaption(const QString& key) const { return _sliderCaps.value(key); }
  // The position: while the DJ drags, the slider's action runs before its value follows the knob.
  int slide(const QString& key, int fallback) const;
  // A slider moved by the DJ (after its value caption shows the number).
  virtual void slid(const QString& key, int value);
  QLineEdit* gField(const QString& key, const QString& text);
  QLineEdit* field(const QString& key) const { return _fields.value(key); }
  QString fieldText(const QString& key) const;
  // A yes/no pair ("keep.<flag>|yes", "keep.<flag>|no") kept in the booth only.
  QWidget* flagRow(const QString& flag, const QString& title, bool on);
  bool kept(const QString& flag) const;
  void setKept(const QString& flag, bool on);
  // The DJ tapped Yes or No of a flag (after it is kept).
  virtual void flagChanged(const QString& flag);

 private:
  QWidget* build() final;
  void sliderMoved(QWidget* sender);
  void flagTap(QWidget* sender);

  QWidget* _host = nullptr;
  QHash<QString, QWidget*> _views;
  QHash<QString, QSlider*> _sliders;
  QHash<QString, QLabel*> _sliderCaps;
  QHash<QString, QLineEdit*> _fields;
  QList<MacBtn*> _flags;
};
