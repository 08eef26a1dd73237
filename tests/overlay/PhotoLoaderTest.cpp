// Photos decode on the loader thread: a paint of the feed never waits for a
// decode. A photo still decoding is painted as a message without its photo,
// and the card is painted again with it once it has arrived.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/OverlayImpl.h"
#include "overlay/PhotoLoader.h"
#include "overlay/cards/PhotoCache.h"
#include "overlay/OverlayRig.h"
#include <thread>

namespace {

// A decoder held at a gate the test opens; it counts its calls. Were the
// painter to wait for it, the paint would hang until the gate's time-out and
// the photo would already be there when it returned.
struct GatedDecoder {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  bool fail = false;
  std::atomic<int> calls{0};

  GatedDecoder() {
    PhotoDecoderHook() = [this](const QString&, int) {
      ++calls;
      std::unique_lock<std::mutex> g(m);
      cv.wait_for(g, std::chrono::seconds(20), [&] { return open; });
      if (fail) return QImage();
      QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
      img.fill(QColor(200, 40, 40));
      return img;
    };
  }
  ~GatedDecoder() {
    Open();
    PhotoDecoderHook() = nullptr;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> g(m);
      open = true;
    }
    cv.notify_all();
  }
};

std::string PhotoFile(const QTemporaryDir& dir, const char* name) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  const QString p = dir.filePath(name);
  img.save(p, "PNG");
  return p.toStdString();
}

OverlayFrame FeedWithPhoto(const std::string& path) {
  OverlayFrame f;
  f.showQr = false;
  f.chatRect = LayoutRect{0.02f, 0.05f, 0.3f, 0.9f};
  ChatMsg m;
  m.id = "p1";
  m.kind = "photo";
  m.name = "Ann";
  m.text = "sent a photo";
  m.photo = path;
  f.feed = {m};
  return f;
}

ComposerPass FeedPass(const OverlayFrame& f) {
  ComposerPass p;
  p.W = 1280;
  p.H = 720;
  p.chatBox = Box{f.chatRect.x * 1280, f.chatRect.y * 720, f.chatRect.w * 1280, f.chatRect.h * 720};
  p.chatVisible = true;
  return p;
}

struct LoaderTest : ::testing::Test {
  OverlayMetal::Impl impl;
  QTemporaryDir dir;
  LoaderTest() { impl.device = mtl::Device::Create(); }
  ~LoaderTest() override { impl.photoLoader.Stop(); }
};

TEST_F(LoaderTest, FeedPaintReturnsAtOnceAndThePhotoComesOnALaterPaint) {
  GatedDecoder dec;
  const OverlayFrame f = FeedWithPhoto(PhotoFile(dir, "a.png"));
  const ComposerPass pass = FeedPass(f);

  PaintChat(impl, f, pass);  // the decoder is held: this returns without the photo
  ASSERT_TRUE(impl.chatTex.tex);
  EXPECT_TRUE(impl.chatPhotos.empty());
  EXPECT_TRUE(impl.chatPhotoWait);
  const auto first = impl.chatTex.tex;
  const uint64_t firstVersion = first->Version();

  // Still decoding: later passes neither repaint nor ask again.
  PaintChat(impl, f, pass);
  EXPECT_EQ(impl.chatTex.tex, first);
  EXPECT_EQ(first->Version(), firstVersion);
  EXPECT_EQ(dec.calls.load(), 1);

  dec.Open();
  ASSERT_TRUE(impl.photoLoader.WaitIdle(10000));
  PaintChat(impl, f, pass);  // picks the photo up and repaints
  ASSERT_EQ(impl.chatPhotos.size(), 1u);
  EXPECT_FALSE(impl.chatPhotoWait);
  DrawList cmds;
  {
    CaptureScope capture(cmds);
    DrawChatGroup(impl, f, pass);
  }
  int photoQuads = 0;
  for (const DrawCmd& c : cmds)
    if (c.tex && c.tex->Width() == 64 && c.tex->Height() == 48) ++photoQuads;
  EXPECT_EQ(photoQuads, 1);

  // Settled: the next pass changes nothing.
  const auto painted = impl.chatTex.tex;
  const uint64_t paintedVersion = painted->Version();
  PaintChat(impl, f, pass);
  EXPECT_EQ(impl.chatTex.tex, painted);
  EXPECT_EQ(painted->Version(), paintedVersion);
  EXPECT_EQ(dec.calls.load(), 1);
}

TEST_F(LoaderTest, UnreadablePhotoIsTriedOncePerVersionOfTheFile) {
  GatedDecoder dec;
  dec.fail = true;
  dec.Open();
  const std::string path = PhotoFile(dir, "bad.png");
  const OverlayFrame f = FeedWithPhoto(path);
  const ComposerPass pass = FeedPass(f);
  PaintChat(impl, f, pass);
  ASSERT_TRUE(impl.photoLoader.WaitIdle(10000));
  for (int i = 0; i < 3; ++i) PaintChat(impl, f, pass);
  EXPECT_TRUE(impl.chatPhotos.empty());
  EXPECT_FALSE(impl.chatPhotoWait);
  EXPECT_EQ(dec.calls.load(), 1);
  // A new version of the file is tried again.
  QImage img(9, 9, QImage::Format_RGB32);
  img.fill(Qt::black);
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
  // Its time set apart from the first version's, whatever the clock's grain.
  timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  bool pending = false;
  EXPECT_FALSE(PhotoForPaint(impl, path, &pending));
  EXPECT_TRUE(pending);
  ASSERT_TRUE(impl.photoLoader.WaitIdle(10000));
  EXPECT_EQ(dec.calls.load(), 2);
}

TEST_F(LoaderTest, FeaturedPhotoAlsoArrivesOnALaterPaint) {
  GatedDecoder dec;
  OverlayFrame f = FeedWithPhoto(PhotoFile(dir, "h.png"));
  f.featuredId = "p9";
  f.type = "photo";
  f.name = "Bo";
  f.text = "sent a photo";
  f.photo = f.feed[0].photo;
  f.heroRect = LayoutRect{0.35f, 0.1f, 0.4f, 0.5f};
  ComposerPass pass = FeedPass(f);
  pass.heroBox = Box{0.35f * 1280, 0.1f * 720, 0.4f * 1280, 0.5f * 720};
  pass.heroPart = pass.heroBox;
  pass.votePart = pass.heroBox;
  pass.featuredVisible = true;
  pass.heroShown = true;
  PaintHeroCard(impl, f, pass);
  EXPECT_TRUE(impl.heroPhotos.empty());
  EXPECT_TRUE(impl.heroPhotoWait);
  dec.Open();
  ASSERT_TRUE(impl.photoLoader.WaitIdle(10000));
  PaintHeroCard(impl, f, pass);
  EXPECT_EQ(impl.heroPhotos.size(), 1u);
  EXPECT_FALSE(impl.heroPhotoWait);
}

TEST(PhotoLoaderRenderer, PainterPublishesWhileADecodeIsHeld) {
  GatedDecoder dec;
  QTemporaryDir dir;
  OverlayMetal r;
  Target t(1280, 720);
  auto* s = r.State();
  ASSERT_TRUE(r.Init(t.dev.get()));
  const OverlayFrame f = FeedWithPhoto(PhotoFile(dir, "r.png"));
  r.Draw(t.enc.get(), 1280, 720, f);
  // The painter finished its pass although the decode cannot end yet.
  ASSERT_TRUE(WaitPublished(s, 1));
  EXPECT_EQ(dec.calls.load(), 1);
  dec.Open();
  // A later pass shows the photo.
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(16);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    t.Fresh();
    r.Draw(t.enc.get(), 1280, 720, f);
    std::lock_guard<std::mutex> g(s->publishLock);
    for (const DrawCmd& c : *s->published)
      if (c.tex && c.tex->Width() == 64 && c.tex->Height() == 48) shown = true;
  }
  EXPECT_TRUE(shown);
  r.Close();
}

}  // namespace
