#pragma once
// A booth pane alone, for its own cases: a scripted link that records every
// request and answers from a table by path, a voice over a label of its own,
// and the pane built with them. Cases drive the pane as the DJ does (press,
// type, choose only visible, enabled controls) and read what was sent and what
// the line shows.
#include "booth/BoothPhrases.h"
#include "booth/MacViews.h"
#include "booth/link/BoothLink.h"
#include "booth/pane/BoothPane.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/RowLists.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace linktest {

class FakeLink : public MacBoothLink {
 public:
  struct Sent {
    QString method;
    QString path;  // as sent, with its query
    std::optional<QJsonObject> body;
  };
  // The reply of a path (without its query); nothing: a miss. A path not
  // scripted answers {"ok":true}.
  void reply(const QString& path, const std::optional<QJsonObject>& reply) { _replies.insert(path, reply); }
  // The bytes a fetch of a path gets; a path not scripted is a miss.
  void file(const QString& path, const QByteArray& bytes) { _files.insert(path, bytes); }

  void send(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done) override {
    sent << Sent {method, path, body};
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    const std::optional<QJsonObject> answer =
        _replies.contains(bare) ? _replies.value(bare) : std::optional<QJsonObject>(QJsonObject {{"ok", true}});
    // As with the real link, the completion runs later, never inside send().
    if (done) QTimer::singleShot(0, QCoreApplication::instance(), [done, answer] { done(answer); });
  }
  void fetch(const QString& path, Fetched done) override {
    sent << Sent {QStringLiteral("GET"), path, std::nullopt};
    const std::optional<QByteArray> bytes =
        _files.contains(path) ? std::optional<QByteArray>(_files.value(path)) : std::nullopt;
    if (done) QTimer::singleShot(0, QCoreApplication::instance(), [done, bytes] { done(bytes); });
  }

  // The requests to a path (without its query).
  QList<Sent> to(const QString& path) const {
    QList<Sent> out;
    for (const Sent& s : sent)
      if (s.path.section(QLatin1Char('?'), 0, 0) == path) out << s;
    return out;
  }

  QList<Sent> sent;

 private:
  QHash<QString, std::optional<QJsonObject>> _replies;
  QHash<QString, QByteArray> _files;
};

// The booth in English, from a fresh read of the phrases: what a pane shows
// does not hang on the language an earlier case left behind.
struct BoothInEnglish {
  BoothInEnglish() {
    MacLangReset();
    MacSetAppliedLang(QString());
  }
};

// One pane with its doors, in English; its view is shown in a window of its own.
template <class Pane>
struct PaneRig {
  template <typename... Args>
  explicit PaneRig(Args&&... args)
      : pane(std::make_unique<Pane>(MacPaneDoors {&link, &voice, &lists}, std::forward<Args>(args)...)) {
    window.resize(1000, 700);
    auto* view = pane->view();
    view->setParent(&window);
    view->resize(window.size());
    window.show();
  }
  ~PaneRig() { pane.reset(); }

  // A control of the pane by its object name; nullptr when absent.
  template <class W = QWidget>
  W* find(const QString& name) const {
    return pane->view()->template findChild<W*>(name);
  }
  // Presses a visible, enabled button; a failed expectation otherwise.
  void press(const QString& name) {
    auto* b = find<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString() << " cannot be pressed";
    b->click();
    settle();
  }
  // Types into a visible, enabled field.
  void type(const QString& name, const QString& text) {
    auto* f = find<QLineEdit>(name);
    ASSERT_NE(f, nullptr) << name.toStdString();
    ASSERT_TRUE(f->isVisible() && f->isEnabled()) << name.toStdString() << " cannot be typed in";
    f->clear();
    QTest::keyClicks(f, text);
  }
  // Chooses an item of a visible, enabled pop-up, as a pick from its list does.
  void choose(const QString& name, int at) {
    auto* pop = find<QComboBox>(name);
    ASSERT_NE(pop, nullptr) << name.toStdString();
    ASSERT_TRUE(pop->isVisible() && pop->isEnabled()) << name.toStdString() << " cannot be chosen from";
    ASSERT_TRUE(at >= 0 && at < pop->count()) << name.toStdString() << " has no item " << at;
    pop->setCurrentIndex(at);
    emit pop->activated(at);
    settle();
  }
  // Moves a visible, enabled slider as the DJ's drag does (its action runs).
  void slide(const QString& name, int value) {
    auto* s = find<QSlider>(name);
    ASSERT_NE(s, nullptr) << name.toStdString();
    ASSERT_TRUE(s->isVisible() && s->isEnabled()) << name.toStdString() << " cannot be moved";
    s->setSliderPosition(value);
  }
  // Chooses an item of a row's menu in the named table, as a right click and a choice do.
  void chooseInMenu(const QString& table, int row, const QString& act) {
    MacTable* t = find<MacTable>(table);
    ASSERT_NE(t, nullptr) << table.toStdString();
    lists.openMenu(t, row);
    bool found = false;
    for (QAction* a : t->menu()->actions())
      if (a->property("macAct").toString() == act && a->isVisible() && a->isEnabled()) {
        a->trigger();
        found = true;
        break;
      }
    ASSERT_TRUE(found) << act.toStdString() << " is not in the menu";
    settle();
  }
  // Expects the one request the case sent, to path with that body; nothing: no request at all.
  void expectSent(const QString& path, const std::optional<QJsonObject>& body) const {
    if (!body) {
      EXPECT_TRUE(link.sent.isEmpty());
      return;
    }
    ASSERT_EQ(link.sent.size(), 1);
    EXPECT_EQ(link.sent.at(0).path, path);
    EXPECT_EQ(link.sent.at(0).body, body);
  }
  // Lets completions of the link run.
  static void settle() { QTest::qWait(10); }
  // What the status line shows.
  QString shown() const { return status.text(); }

  BoothInEnglish english;
  FakeLink link;
  QLabel status;
  MacLineVoice voice {&status};
  MacRowLists lists;
  QWidget window;
  std::unique_ptr<Pane> pane;
};

}  // namespace linktest
