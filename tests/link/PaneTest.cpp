// The component base every booth pane is made on: a sync writes controls
// without posting them back, a refused post speaks through the voice in the
// booth language, and a pane that was never placed takes its view with it.
#include "FakeLink.h"

#include "booth/BoothMirror.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

using namespace linktest;

namespace {

// A pane with one check box mirrored from the state and posted when the DJ ticks it.
class LockPane : public MacPane {
 public:
  using MacPane::MacPane;
  int actions = 0;

 private:
  QWidget* build() override {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    _lock = tick(QStringLiteral("Lock list"), &LockPane::lock);
    _lock->setObjectName(QStringLiteral("lock"));
    layout->addWidget(_lock);
    return view;
  }
  void syncState(const QJsonObject& state) override {
    // A plain setter: the guard, not blocked signals, keeps it from echoing.
    _lock->setChecked(MacFlag(MacObj(state, "night"), "reqLock"));
    _lock->click();
    _lock->click();
  }
  void lock(QWidget*) {
    ++actions;
    post(QStringLiteral("/api/night"), {{"action", "req-lock"}, {"on", _lock->isChecked()}});
  }
  QCheckBox* _lock = nullptr;
};

}  // namespace

TEST(Pane, ASyncWritesControlsWithoutPostingThemBack) {
  PaneRig<LockPane> rig;
  rig.pane->sync(QJsonObject {{"night", QJsonObject {{"reqLock", true}}}});
  PaneRig<LockPane>::settle();
  EXPECT_TRUE(rig.find<QCheckBox>(QStringLiteral("lock"))->isChecked());
  EXPECT_EQ(rig.pane->actions, 0);
  EXPECT_TRUE(rig.link.sent.isEmpty());
  // The DJ's own tick is posted.
  rig.press(QStringLiteral("lock"));
  ASSERT_EQ(rig.link.to(QStringLiteral("/api/night")).size(), 1);
  EXPECT_EQ(rig.link.sent.at(0).body->value("on").toBool(), false);
}

TEST(Pane, APostTheWallRefusesSpeaksAndAMissOrATakenOneStaysQuiet) {
  struct Case {
    const char* name;
    std::optional<QJsonObject> reply;
    QString shown;
  };
  const Case cases[] = {
      {"taken", QJsonObject {{"ok", true}}, QStringLiteral("before")},
      {"miss", std::nullopt, QStringLiteral("before")},
      {"refused with a text", QJsonObject {{"ok", false}, {"error", "Unknown id m1"}}, QStringLiteral("Unknown id m1")},
      {"refused bare", QJsonObject {{"ok", false}}, QStringLiteral("The wall did not take that. Try again.")},
  };
  for (const Case& c : cases) {
    PaneRig<LockPane> rig;
    rig.link.reply(QStringLiteral("/api/night"), c.reply);
    rig.status.setText(QStringLiteral("before"));
    rig.press(QStringLiteral("lock"));
    EXPECT_EQ(rig.shown(), c.shown) << c.name;
  }
}

TEST(Pane, AViewNeverPlacedGoesWithItsPane) {
  FakeLink link;
  MacLineVoice voice;
  QPointer<QWidget> view;
  {
    LockPane pane(MacPaneDoors {&link, &voice});
    view = pane.view();
    EXPECT_EQ(pane.view(), view.data());
  }
  EXPECT_TRUE(view.isNull());
}
