#pragma once
// Shared set-up of the server-link cases: a private home folder emptied
// before each case, a booth built out of set-up mode against a fake wall
// server on loopback, with its heartbeat stopped so each case drives the
// polls itself.
#include "BoothFiles.h"
#include "BoothProbe.h"
#include "BoothReach.h"
#include "FakeWall.h"
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"
#include "booth/link/HttpLink.h"
#include "booth/link/LinkCommon.h"
#include "booth/queue/MessagesPage.h"
#include "booth/queue/RequestsPage.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace linktest {

using boothfiles::DataFolder;
using boothfiles::Home;
using boothfiles::ReadFile;
using boothfiles::TavroFolder;
using boothfiles::WriteFile;

// Waits (events running) until pred holds or twenty seconds passed. Every wait is for something that
// must happen; the limit only ends a run that went wrong, and a loaded machine (a node child starting,
// a wall answering) can take several seconds where an idle one takes milliseconds.
template <typename Pred>
bool WaitFor(Pred pred, int ms = 20000) {
  return QTest::qWaitFor(pred, ms);
}

// Lets queued events and already-arrived network answers run.
inline void Settle(int ms = 50) { QTest::qWait(ms); }

// A small PNG of the given size.
QByteArray PngBytes(int w, int h);

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(DataFolder()).removeRecursively();
    QDir(TavroFolder()).removeRecursively();
    QDir(Home() + QStringLiteral("/.config")).removeRecursively();
    QDir(Home() + QStringLiteral("/Pictures")).removeRecursively();
    MacLangReset();
    MacSetAppliedLang(QString());
    MacResetTitleCounts();
    gPort = wall.port();
    // The update check asks a port where nothing listens, never the real service.
    qputenv("TAVRO_UPDATE_SERVICE", "https://127.0.0.1:1");
  }
  void TearDown() override {
    booth.reset();
    Settle(10);
  }

  // A booth out of set-up mode; its first poll is answered before this returns.
  MacBoothController* Build(bool setup = false) {
    if (!setup) {
      WriteFile(TavroFolder() + QStringLiteral("/runtime/node/bin/node"), "#!/bin/sh\n", true);
      WriteFile(DataFolder() + QStringLiteral("/from-website"), "1\n");
    }
    booth = std::make_unique<MacBoothController>();
    booth->desk().chooseOpenFile = [this](const QStringList& types) {
      openTypes = types;
      return chosenFile;
    };
    booth->desk().chooseSaveFile = [this](const QString& name) {
      proposedName = name;
      return chosenSave;
    };
    booth->desk().copyText = [this](const QString& text) { copied = text; };
    booth->build();
    if (In(booth)._timer) In(booth)._timer->stop();
    WaitFor([this] { return !In(booth)._polling; });
    if (!setup && In(booth)._wallMiss == 0 && gPort == wall.port())
      WaitFor([this] { return wall.countOf("/api/twitch") > 0; }, 1000);
    Settle(100);
    return booth.get();
  }

  // One heartbeat, waited for to the end of its follow-up requests.
  void PollOnce() {
    const int clients = wall.countOf("/api/clients");
    booth->poll();
    WaitFor([this] { return !In(booth)._polling; });
    if (In(booth)._wallMiss == 0 && gPort == wall.port())
      WaitFor([&] { return wall.countOf("/api/clients") > clients; }, 1000);
    Settle(100);
  }

  // Waits until every request the booth sent has had its answer and its completion ran (the link
  // holds each request in flight as a child socket until then). What a row menu or a button sends
  // to a real wall takes as long as that wall needs, which a fixed pause cannot know.
  void Drain() {
    Settle(20);
    EXPECT_TRUE(WaitFor([this] { return In(booth)._link->findChildren<QTcpSocket*>().isEmpty(); }))
        << "a request to the wall is still unanswered";
  }

  MacTable* Table(const QString& name) {
    for (MacTable* t : In(booth)._lists->tables())
      if (t->name() == name) return t;
    return nullptr;
  }

  // The table of a list, made here when the tab that shows it is not built yet.
  MacTable* Ensure(const QString& name) {
    if (MacTable* t = Table(name)) return t;
    MacTable* t = In(booth)._lists->table(name);
    In(booth)._lists->linkTables();
    return t;
  }

  QMenu* MenuOf(MacTable* t) { return t->menu(); }

  // A control of the real booth window, found by its identifier; nullptr when absent.
  // Where two panes hold the same identifier, the one the DJ sees wins, then
  // the one on a pane of the picked game.
  QWidget* Find(const QString& ident) {
    QWidget* first = MacBoothController::findId(ident, booth->contentRoot());
    if (!first) return nullptr;
    const QList<QWidget*> all = booth->contentRoot()->findChildren<QWidget*>(ident);
    for (QWidget* w : all)
      if (w->isVisibleTo(booth->contentRoot())) return w;
    const QString kind = In(booth)._gamesTab->kind() + QLatin1Char('.');
    const QHash<QString, QWidget*> panes = In(booth)._gamesTab->paneViews();
    for (QWidget* w : all)
      for (auto it = panes.constBegin(); it != panes.constEnd(); ++it)
        if (it.key().startsWith(kind) && it.value()->isAncestorOf(w)) return w;
    return first;
  }
  // A control of the real booth window of a type, by its identifier; nullptr when absent.
  template <class W>
  W* Control(const QString& ident) {
    return qobject_cast<W*>(Find(ident));
  }
  // Types into the field of the real booth window with that identifier (its
  // whole text replaced) as the DJ would.
  void TypeIn(const QString& ident, const QString& text) { TypeInto(Control<QLineEdit>(ident), ident, text); }
  // Clicks the button of the real booth window with that identifier as the DJ
  // would (its tab opened first); false when there is none. A hidden or
  // disabled button is not clicked: the case fails saying so.
  [[nodiscard]] bool Tap(const QString& ident) {
    auto* b = qobject_cast<QAbstractButton*>(Find(ident));
    if (!b) return false;
    if (!Usable(b, ident)) return false;
    b->click();
    return true;
  }
  // True when the DJ can use w now; otherwise the case fails saying why.
  bool Usable(QWidget* w, const QString& name) {
    const QString why = boothreach::WhyNot(*booth, w, name);
    if (!why.isEmpty()) ADD_FAILURE() << why.toStdString();
    return why.isEmpty();
  }
  // Types into a field the DJ can reach (its whole text replaced).
  void TypeInto(QLineEdit* f, const QString& name, const QString& text) {
    if (Usable(f, name)) f->setText(text);
  }
  // Moves a slider the DJ can reach to a value.
  void SlideTo(QSlider* slider, const QString& name, int value) {
    if (Usable(slider, name)) slider->setValue(value);
  }
  // Clicks a button (or check box) the DJ can reach.
  void Click(QAbstractButton* button, const QString& name) {
    if (Usable(button, name)) button->click();
  }
  // Chooses an item of a pop-up the DJ can reach, as a pick from its list does.
  void Choose(QComboBox* pop, const QString& name, int at) {
    if (!Usable(pop, name)) return;
    ASSERT_TRUE(at >= 0 && at < pop->count()) << name.toStdString() << " has no item " << at;
    pop->setCurrentIndex(at);
    emit pop->activated(at);
  }

  FakeWall wall;
  std::unique_ptr<MacBoothController> booth;
  QString chosenFile, chosenSave, proposedName, copied;
  QStringList openTypes;
};

}  // namespace linktest
