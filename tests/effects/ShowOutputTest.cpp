// The shows as the venue TV gets them: frames posted to the renderer, painted
// by its painter thread, replayed on the software device's target.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "overlay/OverlayMetal.h"
#include "overlay/OverlayRig.h"
#include "overlay/effects/ShowWords.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 270;

int PaintedPixels(const Target& t) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += t.Px(x, y)[3] > 0;
  return n;
}

// Draws the frame at about the host's pace until the output shows at least
// `minPixels` painted pixels (or the time runs out); the last count.
int DrawUntilPainted(OverlayMetal& r, Target& t, const OverlayFrame& f, int minPixels, int maxMs) {
  int painted = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (std::chrono::steady_clock::now() < deadline) {
    t.Fresh();
    r.Draw(t.enc.get(), kW, kH, f);
    painted = PaintedPixels(t);
    if (painted >= minPixels) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return painted;
}

OverlayFrame ShowFrame(const std::string& lookWord) {
  OverlayFrame f;
  f.showQr = false;  // nothing else on screen
  f.lookWord = lookWord;
  return f;
}

TEST(ShowOutput, EveryLookWordReachesTheScreen) {
  std::map<int, const char*> words;
  for (const LookPhrase& row : kLookPhrases) words.emplace(row.look, row.phrase);
  for (const auto& [look, word] : words) {
    OverlayMetal r;  // a fresh renderer: nothing left over from the look before
    Target t(kW, kH);
    int painted = DrawUntilPainted(r, t, ShowFrame(word), 20, 3000);
    EXPECT_GE(painted, 20) << "look " << look << " (" << word << ")";
    r.Close();
  }
}

TEST(ShowOutput, KeywordInAFeaturedMessageStartsItsLook) {
  OverlayMetal r;
  Target t(kW, kH);
  OverlayFrame f = ShowFrame("");
  f.wordFx = true;
  f.featuredId = "m7";
  f.type = "shoutout";
  f.text = "Happy New Year everyone";
  f.name = "Sam";
  f.duration = 60;
  f.featuredAge = 0;
  f.heroRect = LayoutRect{0.02f, 0.02f, 0.05f, 0.05f};
  // The banner sits near the top middle, away from the featured box.
  DrawUntilPainted(r, t, f, 200, 3000);
  int top = 0;
  for (int x = kW / 4; x < 3 * kW / 4; ++x) top += t.Px(x, static_cast<int>(0.18 * kH))[3] > 0;
  EXPECT_GT(top, 10);
  r.Close();
}

TEST(ShowOutput, LayerIsGoneOnceTheShowEnds) {
  OverlayMetal r;
  Target t(kW, kH);
  EXPECT_EQ(DrawUntilPainted(r, t, ShowFrame("peach"), 1, 300), 0);  // no keyword: no show
  ASSERT_GE(DrawUntilPainted(r, t, ShowFrame("sexy"), 500, 3000), 500);  // the chase set
  // Its pictures live 180 s, but an ended show lets them go within 0.45 s.
  int left = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (left != 0 && std::chrono::steady_clock::now() < deadline) {
    t.Fresh();
    r.Draw(t.enc.get(), kW, kH, ShowFrame(""));
    left = PaintedPixels(t);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(left, 0);
  r.Close();
}

}  // namespace
