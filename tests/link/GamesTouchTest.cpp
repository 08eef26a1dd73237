// The touch pane alone, against a scripted link: the game chosen, its help,
// the round length caption and the keys it adds to the start body.
#include "FakeLink.h"

#include "booth/games/GamesTouch.h"

#include <QComboBox>
#include <QSlider>

using namespace linktest;

TEST(TouchPane, TheChosenGameItsHelpAndRoundReachTheStartBody) {
  struct Case {
    const char* name;
    int game;
    int minutes;
    bool everyTap;
    const char* help;     // how the help begins
    const char* caption;  // the round length caption
    QJsonObject keys;
  };
  const Case cases[] = {
      {"defaults",
       -1,
       -1,
       false,
       "Arrows steer.",
       "Open",
       {{"touchGame", "snake"}, {"touchMin", 0}, {"touchUnlimited", false}}},
      {"pong, 5 minutes, every tap",
       1,
       5,
       true,
       "Up and down move the paddle.",
       "5",
       {{"touchGame", "pong"}, {"touchMin", 5}, {"touchUnlimited", true}}},
      {"breakout, back to open",
       2,
       0,
       false,
       "Left and right move the paddle.",
       "Open",
       {{"touchGame", "break"}, {"touchMin", 0}, {"touchUnlimited", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneRig<MacTouchPane> rig;
    rig.pane->show(QStringLiteral("touch"), QStringLiteral("play"));
    auto* pick = rig.find<QComboBox>(QStringLiteral("touchPick"));
    auto* minutes = rig.find<QSlider>(QStringLiteral("touchMin"));
    ASSERT_TRUE(pick && pick->isVisible() && minutes && minutes->isVisible());
    if (c.game >= 0) {
      pick->setCurrentIndex(c.game);
      emit pick->activated(c.game);
    }
    if (c.minutes >= 0) {
      minutes->setSliderPosition(c.minutes ? c.minutes + 1 : 1);
      minutes->setSliderPosition(c.minutes);
    }
    if (c.everyTap) rig.press(QStringLiteral("keep.touchUnlimited|yes"));
    EXPECT_TRUE(rig.find<QLabel>(QStringLiteral("touch-help"))->text().startsWith(QString::fromLatin1(c.help)));
    EXPECT_EQ(minutes->parentWidget()->findChildren<QLabel*>().last()->text(), QString::fromLatin1(c.caption));
    QJsonObject body;
    rig.pane->addToStart(body, QStringLiteral("touch"));
    EXPECT_EQ(body, c.keys);
    // The pane of another kind hides; the touch pane asks nothing of the wall.
    rig.pane->show(QStringLiteral("quiz"), QStringLiteral("play"));
    EXPECT_FALSE(pick->isVisible());
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
}
