// Prints what the overlay cards cost the painter thread at 1920x1080 and how
// much of the 16.7 ms budget of a 60 frames-a-second output that is.
//
//   feed/*        the chat feed: 8 bubbles, 3 of them with photos (photos
//                 cached; or new: the paint goes on without them while the
//                 loader thread decodes them, and the time until they show)
//   featured      the featured message card
//   vote          the vote card with four bars
//   join          the join card with its QR code, and the Wi-Fi banner
//   fire burst    the flames over a hot featured card, one repaint
//   frame/scratch one whole DrawAll with every card key cleared
//   frame/steady  one whole DrawAll of the same content where only the
//                 featured message's timer bar moves (no card repaints), the
//                 render thread's replay of its quads over a 1920x1080 video
//                 picture, and what one 60 fps output frame costs in all
//                 (a replay every frame, a painter pass every other frame)
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/FrameBudget.h"
#include "bench/overlay/ReplayTiming.h"
#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/OverlayMetal.h"
#include "overlay/cards/PhotoCache.h"
#include "overlay/cards/StatCards.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/Metal.h"

namespace {

constexpr int kW = 1920, kH = 1080;

void Row(const char* name, double ms) { BudgetRow(28, name, ms); }

ChatMsg Msg(const char* id, const char* kind, const char* name, const char* text) {
  ChatMsg m;
  m.id = id;
  m.kind = kind;
  m.name = name;
  m.text = text;
  return m;
}

std::string Photo(const QTemporaryDir& dir, const char* name, int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  const QString path = dir.filePath(name);
  img.save(path, "JPG");
  return path.toStdString();
}

ComposerPass PassFor(const OverlayFrame& f) {
  ComposerPass p;
  p.W = kW;
  p.H = kH;
  auto box = [&](const LayoutRect& r) { return Box{r.x * kW, r.y * kH, r.w * kW, r.h * kH}; };
  p.chatBox = box(f.chatRect);
  p.joinBox = box(f.qrRect);
  p.heroBox = box(f.heroRect);
  p.heroPart = p.heroBox;
  p.votePart = p.heroBox;
  p.chatVisible = true;
  p.featuredVisible = true;
  p.heroShown = true;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;

  auto device = mtl::Device::Create();
  OverlayMetal renderer;
  if (!renderer.Init(device.get())) {
    std::fprintf(stderr, "device set-up failed\n");
    return 1;
  }
  OverlayMetal::Impl& impl = *renderer.State();

  OverlayFrame f;
  f.joinUrl = "http://192.168.1.23:8080/join?v=club-night";
  f.qrCardLine = "Send a shout-out!";
  f.qrRect = LayoutRect{0.78f, 0.55f, 0.2f, 0.42f};
  f.qrPrompts = {{L"JOIN THE FREE VENUE WI-FI", L"Then scan this code", 0, true},
                 {L"SEND A SHOUT-OUT", L"It shows up here", 1, true}};
  f.chatRect = LayoutRect{0.02f, 0.04f, 0.28f, 0.92f};
  f.heroRect = LayoutRect{0.33f, 0.08f, 0.42f, 0.5f};
  const std::string p1 = Photo(dir, "p1.jpg", 2400, 1600, QColor(200, 80, 40));
  const std::string p2 = Photo(dir, "p2.jpg", 1200, 1800, QColor(40, 80, 200));
  const std::string p3 = Photo(dir, "p3.jpg", 1600, 1600, QColor(40, 200, 80));
  f.feed = {Msg("1", "shoutout", "Ann", "Happy birthday Tom! Have a great night everybody"),
            Msg("2", "request", "Bob", "Play Mr Brightside please"),
            Msg("3", "photo", "Cat", "sent a photo"),
            Msg("4", "tip", "Dee", "£5"),
            Msg("5", "shoutout", "Eve", "Look at this crowd"),
            Msg("6", "photo", "Fay", "sent a photo"),
            Msg("7", "venue", "Venue", "Last orders at 1am"),
            Msg("8", "shoutout", "Gus", "This place is on fire")};
  f.feed[2].photo = p1;
  f.feed[4].photo = p2;
  f.feed[5].photo = p3;
  f.feed[0].reactions = "🔥:3,👍:2";
  f.feed[7].hot = true;
  f.featuredId = "9";
  f.type = "shoutout";
  f.name = "Zed";
  f.text = "Shout-out to the best DJ in town!";
  f.reactions = "🎉:4";
  f.featuredAge = 2;
  f.duration = 600;
  f.heroZoom = false;
  const ComposerPass pass = PassFor(f);

  OverlayFrame v = f;
  v.voteActive = true;
  v.voteTitle = "Which song next?";
  v.voteRemain = 45;
  v.voteBars = {VoteBar{"a", "Mr Brightside", 12, 0xFF3B82F6u}, VoteBar{"b", "Dancing Queen", 9, 0xFFEF4444u},
                VoteBar{"c", "Yeah!", 4, 0xFF10B981u}, VoteBar{"d", "Valerie", 7, 0xFFA855F7u}};

  std::printf("cards at %dx%d, median of the runs\n", kW, kH);
  Row("feed/8 bubbles, 3 photos", Median(20, [&] {
        impl.chatTex.key.clear();
        PaintChat(impl, f, pass);
      }));
  {
    // The paint alone, and how long the loader thread takes until the
    // photos can show (the painter meanwhile paints other passes).
    std::vector<double> paint, until;
    for (int i = 0; i < 8; ++i) {
      impl.chatTex.key.clear();
      impl.photoCache.clear();
      const auto a = std::chrono::steady_clock::now();
      PaintChat(impl, f, pass);
      const auto b = std::chrono::steady_clock::now();
      AwaitPhotos(impl, 60000);
      const auto c = std::chrono::steady_clock::now();
      paint.push_back(std::chrono::duration<double, std::milli>(b - a).count());
      until.push_back(std::chrono::duration<double, std::milli>(c - a).count());
    }
    std::sort(paint.begin(), paint.end());
    std::sort(until.begin(), until.end());
    Row("feed/new photos: the paint", paint[paint.size() / 2]);
    Row("feed/new photos: until shown", until[until.size() / 2]);
    impl.chatTex.key.clear();
    PaintChat(impl, f, pass);
  }
  Row("featured", Median(20, [&] {
        impl.heroTex.key.clear();
        PaintHeroCard(impl, f, pass);
      }));
  Row("vote", Median(20, [&] {
        impl.voteTex.key.clear();
        PaintVoteCard(impl, v, pass);
      }));
  Row("join card", Median(20, [&] {
        impl.qrTex.key.clear();
        PaintJoinCard(impl, f, pass);
      }));
  Row("wifi banner", Median(20, [&] {
        impl.wifiTex.key.clear();
        PaintWifiBanner(impl, f, pass);
      }));

  {
    // The fire over a hot featured card, repainted fifteen times a second
    // while it burns: twelve flames over a card of 1280x733.
    const std::vector<HotBox> box{HotBox{14, 14, 1252, 705}};
    double t = 0.5;
    Row("fire burst, featured card", Median(40, [&] {
          t = t >= 3.5 ? 0.5 : t + 0.066;
          PaintHotBurstAt(impl, impl.heroBurstTex, 1280, 733, box, t);
        }));
  }

  // Whole frames through the composer, capture on.
  DrawList cmds;
  tCapture = true;
  tCmds = &cmds;
  auto frame = [&](const OverlayFrame& fr) {
    cmds.clear();
    DrawAll(impl, kW, kH, fr);
  };
  Row("frame/scratch", Median(12, [&] {
        for (GpuTex* t : {&impl.chatTex, &impl.heroTex, &impl.qrTex, &impl.wifiTex, &impl.voteTex}) t->key.clear();
        frame(v);
      }));
  OverlayFrame steady = f;
  for (int i = 0; i < 10; ++i) frame(steady);
  const Cost pass1 = Measure(200, nullptr, [&] {
    steady.featuredAge += 0.016f;
    frame(steady);
  });
  CostRow(28, "frame/steady painter pass", pass1);
  std::printf("quads in the steady frame: %zu\n", cmds.size());
  // The render thread replays that list over the host's picture every frame.
  tCapture = false;
  tCmds = nullptr;
  auto target = device->NewTexture({mtl::PixelFormat::BGRA8Unorm, kW, kH, 1, mtl::kUsageRenderTarget});
  std::vector<uint8_t> video(static_cast<size_t>(kW) * kH * 4);
  for (size_t i = 0; i < video.size(); i += 4) {
    video[i] = static_cast<uint8_t>(i / 4 % kW);
    video[i + 1] = static_cast<uint8_t>(i / 4 / kW);
    video[i + 2] = 90;
    video[i + 3] = 255;
  }
  const DrawList list = cmds;
  const Cost replay = Measure(200, [&] { std::memcpy(target->MutableBytes(), video.data(), video.size()); }, [&] {
    auto enc = device->NewRenderCommandEncoder(target);
    for (const DrawCmd& c : list) DrawQuad(impl, enc.get(), c.textured, c.tex, c.x, c.y, c.w, c.h, kW, kH, c.col, c.alpha);
    enc->EndEncoding();
  });
  CostRow(28, "frame/steady replay", replay);
  CostRow(28, "frame/steady per 60 fps frame",
          Cost{replay.wallMs + pass1.wallMs / 2, replay.cpuMs + pass1.cpuMs / 2});
  return 0;
}
