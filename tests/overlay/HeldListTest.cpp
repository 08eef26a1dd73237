// The render thread replays a published list while the painter goes on: the
// pictures of a list still being replayed are never painted over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlayRig.h"
#include "overlay/GpuTex.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

std::shared_ptr<const DrawList> Published(OverlayMetal::Impl* s) {
  std::lock_guard<std::mutex> g(s->publishLock);
  return s->published;
}

// Waits (bounded) for a list other than `old`.
std::shared_ptr<const DrawList> NextPublished(OverlayMetal::Impl* s, const DrawList* old) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto list = Published(s);
    if (list && list.get() != old) return list;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(OverlayHeldList, PicturesOfAListStillHeldAreNotPaintedOver) {
  OverlayMetal r;
  Target t(320, 180);
  auto* s = r.State();
  OverlayFrame f;
  f.showQr = false;
  ChatMsg m;
  m.id = "m1";
  m.kind = "shoutout";
  m.name = "Ana";
  m.text = "first words";
  f.feed.push_back(m);
  r.Draw(t.enc.get(), 320, 180, f);
  // A list the render thread is still replaying.
  const std::shared_ptr<const DrawList> held = NextPublished(s, nullptr);
  ASSERT_TRUE(held);
  std::vector<std::pair<const mtl::Texture*, std::vector<uint8_t>>> pictures;
  for (const DrawCmd& c : *held) {
    if (!c.textured || !c.tex) continue;
    const uint8_t* px = c.tex->Bytes();
    pictures.emplace_back(c.tex.get(), std::vector<uint8_t>(px, px + size_t(c.tex->Width()) * c.tex->Height() * 4));
  }
  ASSERT_FALSE(pictures.empty());

  // More paints than the texture ring has places, each with new feed text.
  const DrawList* last = held.get();
  for (int i = 0; i < 5; ++i) {
    f.feed[0].text = "words number " + std::to_string(i) + std::string(size_t(i) * 3, 'x');
    // Past the thirty-a-second limit, so every post reaches the painter.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    r.Draw(t.enc.get(), 320, 180, f);
    auto next = NextPublished(s, last);
    ASSERT_TRUE(next) << "paint " << i;
    last = next.get();
  }
  for (const auto& [tex, bytes] : pictures) {
    const uint8_t* px = tex->Bytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), px)) << "a held picture changed under the replay";
  }
}

}  // namespace
