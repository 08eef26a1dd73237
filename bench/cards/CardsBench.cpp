// Prints what the overlay cards cost the painter thread at 1920x1080 and how
// much of the 16.7 ms budget of a 60 frames-a-second output that is.
//
//   feed/*        the chat feed: 8 bubbles, 3 of them with photos (photos
//                 cached, or decoded again from cold)
//   featured      the featured message card
//   vote          the vote card with four bars
//   join          the join card with its QR code, and the Wi-Fi banner
//   frame/scratch one whole DrawAll with every card key cleared
//   frame/steady  one whole DrawAll of the same content where only the
//                 featured message's timer bar moves (no card repaints)
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FrameBudget.h"
#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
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

  OverlayMetal::Impl impl;
  impl.device = mtl::Device::Create();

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
  Row("feed/photos decoded cold", Median(8, [&] {
        impl.chatTex.key.clear();
        impl.photoCache.clear();
        PaintChat(impl, f, pass);
      }));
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
  Row("frame/steady (timer bars)", Median(200, [&] {
        steady.featuredAge += 0.016f;
        frame(steady);
      }));
  std::printf("quads in the steady frame: %zu\n", cmds.size());
  tCapture = false;
  tCmds = nullptr;
  return 0;
}
