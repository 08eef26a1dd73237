// Prints what one frame of the overlay costs at 1920x1080 and how much of the
// 16.7 ms budget of a 60 frames-a-second output that is.
//
//   replay/software   the render thread's Draw: a typical published list (a
//                     dozen card quads and the full-size effect layer)
//                     rasterised by the software device into the host target
//   replay/qpainter   the same quads painted with QPainter::drawImage onto a
//                     QImage (a well-kept peer doing the same work)
//   replay/memcpy     one plain copy of the frame's bytes (the memory limit)
//   painter/*         the painter thread: a full repaint of a busy frame
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/FrameBudget.h"
#include "overlay/Canvas.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/OverlayMetal.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "plugin/frame/OverlayFrame.h"
#include "standin/metal/Metal.h"
#include "standin/metal/WorkerPool.h"

namespace {

constexpr int kW = 1920, kH = 1080;

void Row(const char* name, double ms) { BudgetRow(34, name, ms); }

// A card texture with some content: a translucent rounded card.
std::shared_ptr<mtl::Texture> CardTexture(mtl::Device* dev, int w, int h, QColor c, QImage* copy) {
  Canvas cv;
  cv.Begin(w, h, true);
  FillRound(cv.ctx.get(), Box{2, 2, static_cast<float>(w - 4), static_cast<float>(h - 4)}, 22,
            Col{static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()), 0.85f});
  cv.ctx->end();
  if (copy) *copy = QImage(cv.px.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied).copy();
  return MakeTexture(dev, w, h, cv.px.data());
}

// The effect layer as a show leaves it: a few hundred particles of confetti
// and hearts over an otherwise transparent layer.
std::shared_ptr<mtl::Texture> EffectTexture(mtl::Device* dev, int w, int h, QImage* copy) {
  Canvas cv;
  cv.Begin(w, h, false);
  unsigned s = 12345;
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
  if (copy) *copy = QImage(cv.px.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied).copy();
  return MakeTexture(dev, w, h, cv.px.data());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  OverlayMetal renderer;
  auto dev = mtl::Device::Create();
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
  auto list = std::make_shared<DrawList>();
  std::vector<QImage> images;
  for (const Q& q : quads) {
    DrawCmd c;
    c.x = q.box.x;
    c.y = q.box.y;
    c.w = q.box.w;
    c.h = q.box.h;
    c.alpha = 1;
    if (q.tw > 0) {
      QImage copy;
      c.textured = true;
      c.tex = list->empty() ? EffectTexture(dev.get(), q.tw, q.th, &copy) : CardTexture(dev.get(), q.tw, q.th, q.c, &copy);
      images.push_back(copy);
    } else {
      c.col = Col{static_cast<float>(q.c.redF()), static_cast<float>(q.c.greenF()), static_cast<float>(q.c.blueF()), 1};
      images.emplace_back();
    }
    list->push_back(c);
  }

  std::printf("Overlay renderer at %dx%d, %zu quads, %d render threads\n\n", kW, kH, quads.size(),
              dev->Pool().Threads() + 1);

  // --- render thread: replay ----------------------------------------------
  const double soft = Median(40, [&] {
    auto enc = dev->NewRenderCommandEncoder(target);
    enc->SetCullMode(mtl::CullMode::None);
    for (const DrawCmd& c : *list)
      DrawQuad(*impl, enc.get(), c.textured, c.tex, c.x, c.y, c.w, c.h, kW, kH, c.col, c.alpha);
    enc->EndEncoding();
  });
  QImage out(kW, kH, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  const double qp = Median(40, [&] {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (size_t i = 0; i < quads.size(); ++i) {
      const Q& q = quads[i];
      const QRectF r(q.box.x, q.box.y, q.box.w, q.box.h);
      if (q.tw > 0)
        p.drawImage(r, images[i]);
      else
        p.fillRect(r, q.c);
    }
  });
  std::vector<uint8_t> copyDst(static_cast<size_t>(kW) * kH * 4);
  const double mc = Median(40, [&] { std::memcpy(copyDst.data(), target->Bytes(), copyDst.size()); });
  // The same on one thread, to show the per-pixel cost apart from the pool.
  auto dev1 = mtl::Device::CreateWithThreads(0);
  auto target1 = dev1->NewTexture({mtl::PixelFormat::BGRA8Unorm, kW, kH, 1, mtl::kUsageRenderTarget});
  const double soft1 = Median(10, [&] {
    auto enc = dev1->NewRenderCommandEncoder(target1);
    for (const DrawCmd& c : *list)
      DrawQuad(*impl, enc.get(), c.textured, c.tex, c.x, c.y, c.w, c.h, kW, kH, c.col, c.alpha);
  });
  Row("replay/software (render thread)", soft);
  Row("replay/software, one thread", soft1);
  Row("replay/qpainter drawImage peer", qp);
  Row("replay/memcpy of one frame", mc);
  std::printf("%-34s %9.2f x\n", "software / qpainter", soft / qp);
  std::printf("%-34s %9.2f x\n\n", "software / memcpy", soft / mc);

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
  const double compose = Median(20, [&] {
    forget();
    DrawList cmds;
    tCapture = true;
    tCmds = &cmds;
    DrawAll(*impl, kW, kH, f);
    tCapture = false;
    tCmds = nullptr;
  });
  Row("painter/DrawAll busy frame", compose);

  // The helpers' share: a feed-sized card of twelve themed bubbles with
  // fitted text, uploaded to its texture.
  GpuTex slot;
  Canvas cv;
  const ThemeLook look = LookForTheme("club");
  const double card = Median(20, [&] {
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
  Row("painter/feed-size card, 12 texts", card);
  std::printf("\n(The painter's figures include only the card painters linked into this build.)\n");
  renderer.Close();
  return 0;
}
