// Two renderers at once, as when the effect runs on two outputs: each painter
// thread paints its own frames with its own words and text size, and neither
// touches what the other is painting with.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "OverlayRig.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

OverlayFrame BusyFrame(const std::string& who, float textScale) {
  OverlayFrame f;
  f.textScale = textScale;
  f.showQr = true;
  f.joinUrl = "http://192.0.2.7:8787/?v=9";
  for (int i = 0; i < 4; ++i) {
    ChatMsg m;
    m.id = who + std::to_string(i);
    m.kind = "shoutout";
    m.name = who;
    m.text = "Hello from table " + std::to_string(i);
    m.photo = "/nowhere/" + who + std::to_string(i) + ".jpg";
    f.feed.push_back(m);
  }
  f.gameActive = true;
  f.gameKind = "bingo";
  f.gamePhase = "play";
  f.gamePacked = "UI\tcalled\t" + who + "\nUI\tfrom\t" + who + "\nUI\twinner\t" + who + "\n";
  return f;
}

TEST(OverlayParallel, TwoRenderersPaintSideBySide) {
  const OverlayFrame frames[2] = {BusyFrame("Ana", 0.8f), BusyFrame("Bryn", 1.6f)};
  bool published[2] = {false, false};
  std::vector<std::thread> outputs;
  for (int n = 0; n < 2; ++n) {
    outputs.emplace_back([&, n] {
      OverlayMetal renderer;
      Target target(320, 180);
      for (int i = 0; i < 24; ++i) {
        // A size change always reaches the painter, whatever the post rate.
        renderer.Draw(target.enc.get(), 320 + (i % 2), 180, frames[n]);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
      published[n] = WaitPublished(renderer.State(), 1);
      renderer.Close();
    });
  }
  for (std::thread& t : outputs) t.join();
  EXPECT_TRUE(published[0]);
  EXPECT_TRUE(published[1]);
}

// Two outputs of one host share its device: the painters make textures on it
// and both render threads draw through its row workers at the same time.
TEST(OverlayParallel, TwoRenderersShareOneDevice) {
  auto device = mtl::Device::Create();
  const OverlayFrame frames[2] = {BusyFrame("Dai", 1.0f), BusyFrame("Eli", 1.2f)};
  bool published[2] = {false, false};
  std::vector<std::thread> outputs;
  for (int n = 0; n < 2; ++n) {
    outputs.emplace_back([&, n] {
      OverlayMetal renderer;
      auto target = device->NewTexture(
          {mtl::PixelFormat::BGRA8Unorm, 480, 270, 1, mtl::kUsageRenderTarget | mtl::kUsageShaderRead});
      for (int i = 0; i < 24; ++i) {
        auto encoder = device->NewRenderCommandEncoder(target);
        renderer.Draw(encoder.get(), 480 + (i % 2), 270, frames[n]);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
      published[n] = WaitPublished(renderer.State(), 1);
      auto encoder = device->NewRenderCommandEncoder(target);
      renderer.Draw(encoder.get(), 480, 270, frames[n]);
      renderer.Close();
    });
  }
  for (std::thread& t : outputs) t.join();
  EXPECT_TRUE(published[0]);
  EXPECT_TRUE(published[1]);
}

// The device goes away while the painter is busy: Close waits for the paint
// in hand, drops everything, and the next draw starts over on a fresh device.
TEST(OverlayParallel, CloseWhilePaintingThenDrawAgain) {
  OverlayMetal renderer;
  const OverlayFrame frame = BusyFrame("Cai", 1.0f);
  for (int round = 0; round < 6; ++round) {
    Target target(320 + round, 180);
    renderer.Draw(target.enc.get(), 320 + round, 180, frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
    renderer.Close();
    EXPECT_FALSE(renderer.State()->painter.joinable());
    EXPECT_FALSE(renderer.State()->ready);
  }
  Target last(200, 120);
  renderer.Draw(last.enc.get(), 200, 120, frame);
  EXPECT_TRUE(WaitPublished(renderer.State(), 1));
}

}  // namespace
