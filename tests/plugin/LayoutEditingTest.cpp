// Moving and resizing the overlay cards with the mouse.
#include <gtest/gtest.h>

#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

class EditTest : public ::testing::Test {
 protected:
  // Declared before plugin, so HOME already points at the temporary folder when the plug-in is
  // built, and is restored only after the plug-in is gone.
  TempHome home;
  VideoWallPluginMac plugin;
  void SetUp() override {
    plugin.LoadLayout();
    // Edited after LoadLayout, so loaded values can't replace these. Hero and chat share the strip
    // from x 0.4 to 0.5; react stands apart, from 0.75 to 0.99.
    plugin.EditSettings([](WallSettings& s) {
      s.edit = 1;
      s.hero = {0.0f, 0.0f, 0.5f, 0.5f};
      s.chat = {0.4f, 0.0f, 0.3f, 0.9f};
      s.react = {0.75f, 0.5f, 0.24f, 0.26f};
      s.showReactCard = 1;
    });
    plugin.SetOutputSize(1920, 1080);
  }
  WallSettings S() { return plugin.SettingsSnapshot(); }
};

TEST_F(EditTest, PressesPickCardsAndEdgesInOrder) {
  EXPECT_EQ(plugin.HitTest(0.45f, 0.25f), VideoWallPluginMac::kMoveHero);  // hero wins the overlap
  EXPECT_EQ(plugin.HitTest(0.6f, 0.5f), VideoWallPluginMac::kMoveChat);
  EXPECT_EQ(plugin.HitTest(0.49f, 0.49f), VideoWallPluginMac::kSizeHero);  // corner
  // Just outside the react card's left edge, within 0.35 of its grab zone (0.04 wide).
  EXPECT_EQ(plugin.HitTest(0.75f - 0.01f, 0.6f), VideoWallPluginMac::kSizeReact);
  // The reach outside the card is 0.35 * 0.04 = 0.014, so 0.01 outside still grabs the edge and
  // 0.02 does not. The point is also 0.03 past chat's right edge at 0.7, too far to grab that.
  EXPECT_EQ(plugin.HitTest(0.75f - 0.02f, 0.6f), VideoWallPluginMac::kNone);
  plugin.EditSettings([](WallSettings& s) { s.showReactCard = 0; });
  EXPECT_EQ(plugin.HitTest(0.8f, 0.6f), VideoWallPluginMac::kNone);
  // The point lies well inside hero, so only the edit switch can explain the miss.
  plugin.EditSettings([](WallSettings& s) { s.edit = 0; });
  EXPECT_EQ(plugin.HitTest(0.25f, 0.25f), VideoWallPluginMac::kNone);
}

TEST_F(EditTest, MoveStopsAtTheBorderAndReleaseSavesTheCard) {
  EXPECT_FALSE(plugin.OnMouseDown(960, 540, 2, 0));  // another button
  ASSERT_TRUE(plugin.OnMouseDown(static_cast<int>(0.8 * 1920), static_cast<int>(0.6 * 1080), 1, 0));
  EXPECT_EQ(plugin.DragKind(), VideoWallPluginMac::kMoveReact);
  // The pointer travels 364 pixels right and 422 down, about 0.19 and 0.39 of the output.
  // Unclamped, react would land near (0.94, 0.89); the border holds it at one minus its own size.
  EXPECT_TRUE(plugin.OnMouseMove(1900, 1070, 1, 0));
  WallSettings s = S();
  EXPECT_FLOAT_EQ(s.react.x, 1.0f - 0.24f);
  EXPECT_FLOAT_EQ(s.react.y, 1.0f - 0.26f);
  EXPECT_TRUE(plugin.OnMouseUp(1900, 1070, 0, 0));
  EXPECT_NE(home.ReadData("layout.ini").find("react=0.76000,0.74000,0.24000,0.26000\n"), std::string::npos);
  // The first release ended the drag, so a further release or move is not taken.
  EXPECT_FALSE(plugin.OnMouseUp(0, 0, 0, 0));
  EXPECT_FALSE(plugin.OnMouseMove(10, 10, 1, 0));
}

TEST_F(EditTest, DraggingTheLeftEdgePastTheRightLeavesTheNarrowestCard) {
  // Hero's left edge at x = 0; chat's left edge at 0.4 (outside the hero card).
  ASSERT_TRUE(plugin.OnMouseDown(static_cast<int>(0.71 * 1920), 540, 1, 0));  // chat's right edge zone
  EXPECT_EQ(plugin.DragKind(), VideoWallPluginMac::kSizeChat);
  plugin.OnMouseUp(0, 0, 0, 0);
  // Hero wins where cards overlap and covers chat's left edge at 0.4, so it has to move away
  // before that edge can be pressed.
  plugin.EditSettings([](WallSettings& s) { s.hero = {0.0f, 0.6f, 0.2f, 0.2f}; });
  ASSERT_TRUE(plugin.OnMouseDown(static_cast<int>(0.405 * 1920), 540, 1, 0));
  EXPECT_EQ(plugin.DragKind(), VideoWallPluginMac::kSizeChat);
  plugin.OnMouseMove(static_cast<int>(0.9 * 1920), 540, 1, 0);
  WallSettings s = S();
  // The pointer at 0.9 is past chat's right edge at 0.7. The width stops at the minimum of 0.06
  // and the left edge goes with the pointer, so the old right edge is not kept.
  EXPECT_NEAR(s.chat.w, 0.06f, 1e-6);
  EXPECT_NEAR(s.chat.x, 0.9f, 1e-3);
}

TEST(GrabZone, SizesFollowTheOutput) {
  TempHome home;
  VideoWallPluginMac plugin;
  plugin.EditSettings([](WallSettings& s) {
    s.edit = 1;
    // Hero and chat sit in the lower right, clear of the tested points, so that only react can
    // answer.
    s.hero = {0.5f, 0.5f, 0.1f, 0.1f};
    s.chat = {0.9f, 0.9f, 0.06f, 0.06f};
    s.showQr = 0;
    s.react = {0.03f, 0.05f, 0.24f, 0.26f};
    s.showReactCard = 1;
  });
  plugin.SetOutputSize(1280, 720);
  // 1280x720: zone 0.04375 wide, 22% of 0.26 high (0.0572).
  EXPECT_EQ(plugin.HitTest(0.03f + 0.24f - 0.043f, 0.15f), VideoWallPluginMac::kSizeReact);
  // React's right edge is at 0.27. A point 0.043 inside it is within the 0.04375 zone and resizes;
  // 0.045 inside is beyond it and moves the card.
  EXPECT_EQ(plugin.HitTest(0.03f + 0.24f - 0.045f, 0.15f), VideoWallPluginMac::kMoveReact);
  // x = 0.15 is 0.12 from both side edges, so only the height of the top zone decides here: 0.057
  // is inside 0.0572, 0.058 is not.
  EXPECT_EQ(plugin.HitTest(0.15f, 0.05f + 0.057f), VideoWallPluginMac::kSizeReact);
  EXPECT_EQ(plugin.HitTest(0.15f, 0.05f + 0.058f), VideoWallPluginMac::kMoveReact);
}

}  // namespace
