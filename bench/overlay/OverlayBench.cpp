// Prints what one frame of the overlay costs at 1920x1080, wall time and CPU
// time of every thread together, against the 16.7 ms budget of a 60
// frames-a-second output. Every replay starts from the same video picture.
//
//   replay/steady      the render thread's Draw of a published list that did
//                      not change since the last frame (the usual case: cards
//                      change a few times a second, the video every frame)
//   upload + replay    every texture gets new bytes (the painter's upload:
//                      ReplaceRegion copies the texels, and the texture's
//                      non-zero runs, which let a replay skip transparent
//                      pixels, are found again) and the list is replayed
//                      (each scaled quad filtered and resolved again; quads
//                      whose texels line up with pixels blend their texels),
//                      timed together; each run alternates between two
//                      pictures of every layer, so the bytes are new each time
//   upload alone,      the two parts of that row timed apart, to show where
//   replay after upload  its time goes
//   replay/reference   every quad filtered afresh on every frame, as the
//                      device did before resolved quads existed
//   qpainter           the same quads painted with QPainter::drawImage onto a
//                      QImage holding the same picture, on one thread; its
//                      runs alternate with each replay row's runs, and that
//                      row's ratio is to them. Against upload + replay it
//                      draws the same new bytes (the same two pictures of
//                      every layer in the same turn): QPainter draws straight
//                      from the painter's images and needs no upload
//   memcpy             one plain copy of the frame's bytes: warm (the same
//                      buffers every time) and cold (buffers far beyond the
//                      caches, a new pair each run)
//   painter/*          the painter thread: a full repaint of a busy frame
//
// For a profiler: `--loop upload-replay` or `--loop qpainter` runs only that
// side, on one thread with new bytes every time, for 10 s, and prints its
// mean; nothing else is measured.
//
// "one thread": a device without helpers; "pool": the device the host makes.
#include <pthread.h>
#include <sched.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "bench/FrameBudget.h"
#include "bench/overlay/ReplayTiming.h"
#include "overlay/Canvas.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/OverlayMetal.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/BlendSpan.h"
#include "standin/metal/DrawCache.h"
#include "standin/metal/Metal.h"
#include "standin/metal/WorkerPool.h"

namespace {

constexpr int kW = 1920, kH = 1080;


// A card's picture: a translucent rounded card (premultiplied BGRA rows).
std::vector<uint8_t> CardBytes(int w, int h, QColor c) {
  Canvas cv;
  cv.Begin(w, h, true);
  FillRound(cv.ctx.get(), Box{2, 2, static_cast<float>(w - 4), static_cast<float>(h - 4)}, 22,
            Col{static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()), 0.85f});
  cv.ctx->end();
  return cv.px;
}

// The effect layer as a show leaves it: a few hundred particles of confetti
// and hearts over an otherwise transparent layer; `seed` places them.
std::vector<uint8_t> EffectBytes(int w, int h, unsigned seed) {
  Canvas cv;
  cv.Begin(w, h, false);
  unsigned s = seed;
  auto rnd = [&] {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) * (1.0f / 16777216.0f);
  };
  for (int i = 0; i < 300; ++i) {
    const float x = rnd() * w, y = rnd() * h, size = 8 + rnd() * 18;
    cv.ctx->setPen(Qt::NoPen);
    cv.ctx->setBrush(QColor::fromHsvF(rnd(), 0.8f, 1.0f, 0.9f));
    cv.ctx->drawEllipse(QRectF(x, y, size, size * 0.6f));
  }
  cv.ctx->end();
  return cv.px;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The host's device and its pool first; then this thread keeps to one
  // core, and so does every thread made after it (Qt's image scaling
  // spreads over helper threads of its own): one thread's work on both sides.
  auto dev = mtl::Device::Create();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  const bool pinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
  QGuiApplication app(argc, argv);

  OverlayMetal renderer;
  auto target = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, kW, kH, 1, mtl::kUsageRenderTarget});
  OverlayMetal::Impl* impl = renderer.State();
  if (!renderer.Init(dev.get())) {
    std::fprintf(stderr, "device set-up failed\n");
    return 1;
  }

  // A typical published list: the effect layer over the whole output
  // (painted at 1280x720), join card, two stat cards, a feed of bubbles and
  // its photo, the featured card, its timer bar and a burst layer.
  struct Q {
    Box box;
    int tw, th;
    QColor c;
  };
  const std::vector<Q> quads = {
      {{0, 0, kW, kH}, 1280, 720, QColor(255, 120, 20)},           // effect layer
      {{1500, 40, 380, 460}, 380, 460, QColor(20, 20, 30)},        // join card
      {{1540, 380, 300, 90}, 300, 90, QColor(240, 240, 240)},      // Wi-Fi banner
      {{40, 40, 360, 300}, 360, 300, QColor(30, 10, 10)},          // reactions
      {{40, 360, 360, 300}, 360, 300, QColor(30, 30, 10)},         // tippers
      {{40, 680, 620, 360}, 620, 360, QColor(10, 10, 40)},         // chat feed
      {{80, 760, 200, 150}, 400, 300, QColor(200, 180, 160)},      // a photo
      {{40, 680, 620, 360}, 620, 360, QColor(0, 0, 0)},            // chat top layer
      {{560, 300, 800, 450}, 800, 450, QColor(20, 8, 8)},          // featured card
      {{560, 300, 800, 450}, 800, 450, QColor(0, 0, 0)},           // featured top layer
      {{40, 680, 620, 360}, 620, 360, QColor(255, 80, 0)},         // chat burst
      {{600, 720, 720, 8}, 0, 0, QColor(34, 197, 94)},             // timer bar (flat)
  };
  // Two pictures of every layer (the second: other particles, another
  // colour): a run that changes the textures writes the other one, so its
  // bytes are new. QPainter draws QImages over the same bytes.
  auto list = std::make_shared<DrawList>();
  std::vector<std::vector<uint8_t>> pictures[2] = {std::vector<std::vector<uint8_t>>(quads.size()),
                                                   std::vector<std::vector<uint8_t>>(quads.size())};
  std::vector<QImage> images[2];
  for (const Q& q : quads) {
    DrawCmd c;
    c.x = q.box.x;
    c.y = q.box.y;
    c.w = q.box.w;
    c.h = q.box.h;
    c.alpha = 1;
    const size_t i = list->size();
    if (q.tw > 0) {
      c.textured = true;
      for (int v = 0; v < 2; ++v) {
        pictures[v][i] = i == 0 ? EffectBytes(q.tw, q.th, 12345u + 977u * v)
                                : CardBytes(q.tw, q.th, v ? QColor::fromHsv((q.c.hsvHue() + 40) % 360, 160, 200) : q.c);
        images[v].emplace_back(pictures[v][i].data(), q.tw, q.th, q.tw * 4, QImage::Format_ARGB32_Premultiplied);
      }
      c.tex = MakeTexture(dev.get(), q.tw, q.th, pictures[0][i].data());
    } else {
      c.col = Col{static_cast<float>(q.c.redF()), static_cast<float>(q.c.greenF()), static_cast<float>(q.c.blueF()), 1};
      for (auto& im : images) im.emplace_back();
    }
    list->push_back(c);
  }

  // The video under the overlay: the same picture before every replay.
  std::vector<uint8_t> video(static_cast<size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = video.data() + (static_cast<size_t>(y) * kW + x) * 4;
      p[0] = static_cast<uint8_t>(x * 255 / kW);
      p[1] = static_cast<uint8_t>(y * 255 / kH);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
      p[3] = 255;
    }

  auto pooled = dev;
  auto single = mtl::Device::CreateWithThreads(0);
  std::printf("Overlay replay at %dx%d, %zu quads, blend kernel %s, pool of %d threads (host's device)\n", kW, kH,
              quads.size(), mtl::OverSpanKernel(), pooled->Pool().Threads() + 1);
  std::printf("%s\n\n", pinned ? "Calling thread and Qt's threads on one core; the pool's helpers free"
                                : "(could not keep to one core: QPainter may use more than one thread)");

  // The list's textures live on the pooled device; the device only reads
  // their bytes, so the one-thread device draws them as well.
  auto replay = [&](const std::shared_ptr<mtl::Device>& d, const std::shared_ptr<mtl::Texture>& t) {
    auto enc = d->NewRenderCommandEncoder(t);
    enc->SetCullMode(mtl::CullMode::None);
    for (const DrawCmd& c : *list)
      DrawQuad(*impl, enc.get(), c.textured, c.tex, c.x, c.y, c.w, c.h, kW, kH, c.col, c.alpha);
    enc->EndEncoding();
  };
  auto target1 = single->NewTexture({mtl::PixelFormat::BGRA8Unorm, kW, kH, 1, mtl::kUsageRenderTarget});
  auto picture = [&](mtl::Texture& t) { std::memcpy(t.MutableBytes(), video.data(), video.size()); };
  // The painter's upload of a new picture of every layer, as a full repaint
  // does it: the other of the two pictures, copied whole into the texture.
  int shown = 0;  // the picture the textures hold
  auto upload = [&] {
    shown ^= 1;
    for (size_t i = 0; i < list->size(); ++i)
      if (const auto& t = (*list)[i].tex)
        t->ReplaceRegion({0, 0, t->Width(), t->Height()}, 0, pictures[shown][i].data(), static_cast<size_t>(t->Width()) * 4);
  };
  struct Way {
    const char* name;
    std::shared_ptr<mtl::Device> d;
    std::shared_ptr<mtl::Texture> t;
  };
  const Way ways[] = {{"one thread", single, target1}, {"pool", pooled, target}};
  // QPainter's side: the same quads onto a QImage holding the same picture.
  QImage out(kW, kH, QImage::Format_ARGB32_Premultiplied);
  int qpShown = 0;  // the picture QPainter draws
  auto qpSetup = [&] { std::memcpy(out.bits(), video.data(), video.size()); };
  auto qpNew = [&] {
    qpSetup();
    qpShown ^= 1;
  };
  auto qpDraw = [&] {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (size_t i = 0; i < quads.size(); ++i) {
      const Q& q = quads[i];
      const QRectF r(q.box.x, q.box.y, q.box.w, q.box.h);
      if (q.tw > 0)
        p.drawImage(r, images[qpShown][i]);
      else
        p.fillRect(r, q.c);
    }
  };
  if (argc == 3 && std::strcmp(argv[1], "--loop") == 0) {
    const bool device = std::strcmp(argv[2], "upload-replay") == 0;
    if (!device && std::strcmp(argv[2], "qpainter") != 0) {
      std::fprintf(stderr, "--loop upload-replay or --loop qpainter\n");
      return 2;
    }
    single->SetDrawCache(true);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuMs();
    int n = 0;
    for (; std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10); ++n) {
      if (device) {
        picture(*target1);
        upload();
        replay(single, target1);
      } else {
        qpNew();
        qpDraw();
      }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %d frames, %.3f ms wall and %.3f ms CPU each (with the picture's copy)\n", argv[2], n, ms / n,
                (ProcessCpuMs() - c0) / n);
    renderer.Close();
    return 0;
  }
  // Each way is measured with QPainter's runs in between (one of each in
  // turn), and its ratio is to that QPainter median.
  Cost steady[2], first[2], reference[2], qpSteady[2], qpFirst[2], qpReference[2], uploadOnly[2], afterUpload[2];
  for (int w = 0; w < 2; ++w) {
    const Way& way = ways[w];
    way.d->SetDrawCache(true);
    std::tie(steady[w], qpSteady[w]) =
        MeasurePair(60, [&] { picture(*way.t); }, [&] { replay(way.d, way.t); }, qpSetup, qpDraw);
    std::tie(first[w], qpFirst[w]) = MeasurePair(
        40, [&] { picture(*way.t); },
        [&] {
          upload();
          replay(way.d, way.t);
        },
        qpNew, qpDraw);
    // Where that time goes: the upload alone, and the replay with the upload
    // before it untimed.
    uploadOnly[w] = Measure(40, nullptr, upload);
    afterUpload[w] = Measure(
        40,
        [&] {
          upload();
          picture(*way.t);
        },
        [&] { replay(way.d, way.t); });
    way.d->SetDrawCache(false);
    std::tie(reference[w], qpReference[w]) =
        MeasurePair(20, [&] { picture(*way.t); }, [&] { replay(way.d, way.t); }, qpSetup, qpDraw);
    way.d->SetDrawCache(true);
  }
  const Cost qp = qpFirst[0];
  std::vector<uint8_t> copyDst(video.size());
  const Cost warm = Measure(40, nullptr, [&] { std::memcpy(copyDst.data(), video.data(), video.size()); });
  // Cold: 24 frame pairs (400 MB) visited in turn, so no run finds its bytes cached.
  std::vector<std::vector<uint8_t>> coldSrc(24, video), coldDst(24, std::vector<uint8_t>(video.size(), 1));
  size_t turn = 0;
  const Cost cold = Measure(23, [&] { turn = (turn + 1) % coldSrc.size(); },
                            [&] { std::memcpy(coldDst[turn].data(), coldSrc[turn].data(), video.size()); });

  const int nw = 40;
  for (int w = 0; w < 2; ++w) {
    const std::string n = ways[w].name;
    CostRow(nw, ("replay/steady, " + n).c_str(), steady[w]);
  }
  for (int w = 0; w < 2; ++w) CostRow(nw, ("upload + replay, " + std::string(ways[w].name)).c_str(), first[w]);
  for (int w = 0; w < 2; ++w) CostRow(nw, ("  upload alone, " + std::string(ways[w].name)).c_str(), uploadOnly[w]);
  for (int w = 0; w < 2; ++w) CostRow(nw, ("  replay after upload, " + std::string(ways[w].name)).c_str(), afterUpload[w]);
  for (int w = 0; w < 2; ++w) CostRow(nw, ("replay/reference, " + std::string(ways[w].name)).c_str(), reference[w]);
  CostRow(nw, "qpainter drawImage, one thread (new bytes)", qp);
  CostRow(nw, "memcpy of one frame, warm", warm);
  CostRow(nw, "memcpy of one frame, cold", cold);
  std::printf("\nratios to qpainter on one thread, measured in turn with each row:\n");
  auto ratio = [&](const char* name, const Cost& c, const Cost& q) {
    std::printf("  %-38s %6.2f x wall  %6.2f x CPU   (qpainter %.3f ms)\n", name, c.wallMs / q.wallMs, c.cpuMs / q.cpuMs,
                q.wallMs);
  };
  ratio("replay/steady, one thread", steady[0], qpSteady[0]);
  ratio("replay/steady, pool", steady[1], qpSteady[1]);
  ratio("upload + replay, one thread", first[0], qpFirst[0]);
  ratio("upload + replay, pool", first[1], qpFirst[1]);
  ratio("replay/reference, one thread", reference[0], qpReference[0]);
  ratio("replay/reference, pool", reference[1], qpReference[1]);
  std::printf("goal: upload + replay, one thread <= 1.0 x qpainter: %.2f x wall, %s\n", first[0].wallMs / qpFirst[0].wallMs,
              first[0].wallMs <= qpFirst[0].wallMs ? "met" : "missed");
  std::printf("replay/steady, one thread / memcpy warm: %.2f x, / memcpy cold: %.2f x\n", steady[0].wallMs / warm.wallMs,
              steady[0].wallMs / cold.wallMs);
  std::printf("resolved quads held: %.1f MB\n\n", pooled->Cache().Bytes() / 1048576.0);

  // --- painter thread: one full repaint of a busy frame --------------------
  OverlayFrame f;
  f.joinUrl = "http://192.168.1.20:8787/";
  f.showReactCard = true;
  f.showTippersCard = true;
  f.chatRect = LayoutRect{0.02f, 0.6f, 0.32f, 0.38f};
  f.qrRect = LayoutRect{0.78f, 0.04f, 0.2f, 0.42f};
  f.heroRect = LayoutRect{0.3f, 0.25f, 0.42f, 0.45f};
  f.reactRect = LayoutRect{0.02f, 0.04f, 0.18f, 0.26f};
  f.tippersRect = LayoutRect{0.02f, 0.32f, 0.18f, 0.26f};
  for (int i = 0; i < 12; ++i) {
    ChatMsg m;
    m.id = "m" + std::to_string(i);
    m.kind = i % 4 == 0 ? "tip" : "shoutout";
    m.name = "Guest " + std::to_string(i);
    m.text = "Happy birthday to the best crew in the bar tonight, number " + std::to_string(i);
    m.reactions = "\xF0\x9F\x94\xA5:3,\xE2\x9D\xA4\xEF\xB8\x8F:2";
    f.feed.push_back(m);
  }
  f.featuredId = "m11";
  f.type = "shoutout";
  f.name = "Guest 11";
  f.text = f.feed.back().text;
  f.featuredAge = 1;
  f.voteActive = true;
  f.voteTitle = "Next song?";
  for (int i = 0; i < 4; ++i) f.voteBars.push_back(VoteBar{"o" + std::to_string(i), "Option", 3 * i, 0xFF22C55E});
  f.lookWord = "party";

  auto forget = [&] {
    for (GpuTex* t : {&impl->chatTex, &impl->qrTex, &impl->wifiTex, &impl->heroTex, &impl->gameTex, &impl->voteTex,
                      &impl->reactTex, &impl->tippersTex})
      t->key.clear();
  };
  const Cost compose = Measure(20, nullptr, [&] {
    forget();
    DrawList cmds;
    tCapture = true;
    tCmds = &cmds;
    DrawAll(*impl, kW, kH, f);
    tCapture = false;
    tCmds = nullptr;
  });
  CostRow(40, "painter/DrawAll busy frame", compose);

  // The helpers' share: a feed-sized card of twelve themed bubbles with
  // fitted text, uploaded to its texture.
  GpuTex slot;
  Canvas cv;
  const ThemeLook look = LookForTheme("club");
  const Cost card = Measure(20, nullptr, [&] {
    cv.Begin(614, 410, true);
    for (int i = 0; i < 12; ++i) {
      const Box b{8, 8 + i * 33.5f, 598, 30};
      FillRound(cv.ctx.get(), b, look.radiusSmall, look.fill);
      StrokeThemeCard(cv.ctx.get(), b, look, Col{1, 0.48f, 0.1f, 1}, true, false);
      TextStyle st;
      st.size = FitText(QString::fromStdString(f.feed[i].text), Box{0, 0, 570, 26}, st, 8, 28);
      st.middle = true;
      DrawText(cv.ctx.get(), QString::fromStdString(f.feed[i].text), Box{20, b.y + 2, 570, 26}, st, true);
    }
    UploadCanvas(dev.get(), slot, cv, false);
  });
  CostRow(40, "painter/feed-size card, 12 texts", card);
  std::printf("\n(The painter's figures include only the card painters linked into this build.)\n");
  renderer.Close();
  return 0;
}
