#pragma once
// A booth component: one tab, one settings page or one game pane. It owns its
// controls and its state as private members; its header shows only what
// others may call. It reaches the rest of the booth through its doors
// (MacPaneDoors) only:
//   link()  - the booth link: send a request, get its reply or a miss
//   voice() - the status line: show a text in the booth language
//   lists() - the row lists: the tables it owns, their rows and row menus
// A few components are handed more when they are made, and their
// constructors say so: a page that keeps a wall setting of its own (Requests,
// Vote, Twitch, every settings page) gets the Settings tab's binder; a page
// with files, the clipboard or the browser (Messages, Vote, Twitch) gets the
// desktop hand-offs (MacDeskSeams); a settings page gets the Settings tab's
// seams (its dialogs, with the same hand-offs inside). Nothing else of the
// booth is within its reach. It asks the booth's frame for the rest (the
// update badge, set-up mode, a photo window) through its signals.
// State comes in one way: the controller's poll hands every pane the polled
// /api/state through sync(). While a sync runs the pane's wired actions do not
// run (the no-echo guard), so writing a control from the state never posts it
// back. A pane never writes another pane's controls.
//
// A pane subclass:
//   class MacTipsPane : public MacPane {
//    public:
//     using MacPane::MacPane;
//    private:
//     QWidget* build() override;                      // makes the view once
//     void syncState(const QJsonObject& s) override;  // the state it reads
//     void approve(QWidget* sender);                  // a wired action
//   };
// and in build(): MacBtn* b = button(QStringLiteral("Approve"), &MacTipsPane::approve);
// The controller makes it with its doors (MacPaneDoors), places view(), and
// adds it to the panes it fans state and language out to. A test makes it
// alone with a scripted link (tests/link/FakeLink.h) and a voice over a label.
#include "booth/MacBtn.h"
#include "booth/link/BoothLink.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class MacBoothVoice;
class MacRowLists;
class QWidget;

// The three doors every pane is given: the link, the voice, and the booth's
// row lists its tables show (a pane fills, reads and adds menus to its own
// lists only). What some panes are handed beside them is named above.
struct MacPaneDoors {
  MacBoothLink* link = nullptr;
  MacBoothVoice* voice = nullptr;
  MacRowLists* lists = nullptr;
};

class MacPane : public QObject {
  Q_OBJECT
 public:
  explicit MacPane(const MacPaneDoors& doors, QObject* parent = nullptr);
  ~MacPane() override;
  // The pane's view, built on the first call. Whoever places it in a window
  // gives it to that window; a view never placed goes with the pane.
  QWidget* view();
  // The state mirror's one entry: brings the pane's controls in step with the
  // polled state. Nothing it writes is posted back.
  void sync(const QJsonObject& state);
  // The booth language changed (after the caption walk swapped every plain
  // caption): redraws what the walk cannot.
  virtual void languageChanged(const QString& lang);

 protected:
  virtual QWidget* build() = 0;
  virtual void syncState(const QJsonObject& state);
  // True while a sync writes the controls; wired actions do not run then.
  bool syncing() const { return _syncing; }

  MacBoothLink& link() const { return *_doors.link; }
  MacBoothVoice& voice() const { return *_doors.voice; }
  MacRowLists& lists() const { return *_doors.lists; }
  // A request through the link.
  void api(const QString& method, const QString& path, const std::optional<QJsonObject>& body, MacBoothLink::Done done);
  // A change posted without a completion: one the wall refused (a failed
  // save, a bad value) says so through the voice; one it took shows at the
  // next poll.
  void post(const QString& path, const QJsonObject& body);

  // Wires a control's user input (a button's click, a slider moved, a pop-up
  // choice) to an action of the pane; code that changes the control does not
  // run it, nor does a sync.
  template <class P>
  void wire(QWidget* control, void (P::*action)(QWidget* sender)) {
    wireAction(control, [this, action](QWidget* sender) { (static_cast<P*>(this)->*action)(sender); });
  }
  // A booth button and a check box wired to an action of the pane.
  template <class P>
  MacBtn* button(const QString& title, void (P::*action)(QWidget* sender)) {
    MacBtn* b = makeButton(title);
    wire(b, action);
    return b;
  }
  template <class P>
  QCheckBox* tick(const QString& title, void (P::*action)(QWidget* sender)) {
    QCheckBox* c = makeTick(title);
    wire(c, action);
    return c;
  }

 private:
  void wireAction(QWidget* control, std::function<void(QWidget*)> action);
  static MacBtn* makeButton(const QString& title);
  static QCheckBox* makeTick(const QString& title);

  MacPaneDoors _doors;
  QPointer<QWidget> _view;
  bool _syncing = false;
};
