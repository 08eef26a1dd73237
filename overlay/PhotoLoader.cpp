/*
 * Decodes photo files on a worker thread and hands them back as textures. Request records the
 * file's version in pending_ and queues a job; Main takes jobs in order, runs DecodePhoto without
 * the lock and posts the result to done_, where TakeDone collects it. One mutex guards the queue,
 * both lists and the stop flag. After Stop, a new Request starts a fresh thread.
 */
#include "overlay/PhotoLoader.h"

#include <pthread.h>

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <chrono>

#include "overlay/Canvas.h"
#include "overlay/CardKeys.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/PaintHelpers.h"

namespace {

constexpr int kPhotoMaxSide = 1280;

QImage ReadImage(const QString& path, int maxSide) {
  // A thumbnail made from the full image with the file's orientation applied.
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize raw = reader.size();
  // The limit is the same for both sides, so a later quarter turn cannot break it: 4000 x 3000 is
  // read as 1280 x 960. With no valid size the image is read in full and DecodePhoto shrinks it.
  if (raw.isValid() && std::max(raw.width(), raw.height()) > maxSide)
    reader.setScaledSize(raw.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

PhotoDecoder& PhotoDecoderHook() {
  static PhotoDecoder hook;
  return hook;
}

std::shared_ptr<TavroPhoto> DecodePhoto(mtl::Device* device, const std::string& path, uint64_t size, double mtime) {
  if (!device) return nullptr;
  const QString qpath = QString::fromUtf8(path.c_str());
  const PhotoDecoder hook = PhotoDecoderHook();
  QImage img = hook ? hook(qpath, kPhotoMaxSide) : ReadImage(qpath, kPhotoMaxSide);
  if (img.isNull()) return nullptr;
  int w = std::max(img.width(), 1), h = std::max(img.height(), 1);
  const int longer = std::max(w, h);
  // Catches images the reader or a hook left too large: 3000 x 2000 becomes 1280 x 853. The floor
  // of 1 keeps a very thin image from losing a side.
  if (longer > kPhotoMaxSide) {
    const double f = static_cast<double>(kPhotoMaxSide) / longer;
    w = std::max(RoundHalfAway(w * f), 1);
    h = std::max(RoundHalfAway(h * f), 1);
  }
  Canvas canvas;
  if (!canvas.Begin(w, h, true)) return nullptr;
  canvas.ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
  canvas.ctx->drawImage(QRectF(0, 0, w, h), img);
  // Painting has to be finished before the canvas pixels are handed to the texture.
  canvas.ctx->end();

  auto photo = std::make_shared<TavroPhoto>();
  photo->w = w;
  photo->h = h;
  photo->sz = size;
  photo->mtime = mtime;
  photo->lastUse = NowSec();
  photo->tex = MakeTexture(device, w, h, canvas.px.data());
  if (!photo->tex) return nullptr;
  return photo;
}

PhotoLoader::~PhotoLoader() { Stop(); }

void PhotoLoader::Request(const std::string& path, uint64_t size, double mtime, std::shared_ptr<mtl::Device> device) {
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = pending_.find(path);
    if (it != pending_.end() && it->second == std::make_pair(size, mtime)) return;
    // A changed file replaces the pending version but leaves the older job queued, so both results
    // reach done_.
    pending_[path] = {size, mtime};
    queue_.push_back(Job{path, size, mtime, std::move(device)});
    // The new thread's Main waits for lock_ until this block ends, and then finds the job already
    // queued.
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Main(); });
    }
  }
  wake_.notify_one();
}

bool PhotoLoader::Pending(const std::string& path, uint64_t size, double mtime) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = pending_.find(path);
  return it != pending_.end() && it->second == std::make_pair(size, mtime);
}

std::vector<PhotoLoader::Done> PhotoLoader::TakeDone() {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Done> out;
  out.swap(done_);
  return out;
}

bool PhotoLoader::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> g(lock_);
  return idle_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return pending_.empty(); });
}

void PhotoLoader::Stop() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // Joined without holding lock_, because Main needs that lock to see stop_ and return.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> g(lock_);
  pending_.clear();
  done_.clear();
  // Cleared only after the join; any earlier, Main could miss the stop and wait on.
  stop_ = false;
  // pending_ was emptied here and not by Main, so a waiting WaitIdle must be woken from here.
  idle_.notify_all();
}

void PhotoLoader::Main() {
  pthread_setname_np(pthread_self(), "tavro-photos");
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    auto photo = DecodePhoto(job.device.get(), job.path, job.size, job.mtime);
    // Released outside the lock, so that if this was the last reference, destroying the device
    // holds up no other caller.
    job.device.reset();
    {
      std::lock_guard<std::mutex> g(lock_);
      // Stop came during the decode, so the result is discarded.
      if (stop_) return;
      auto it = pending_.find(job.path);
      // A newer version of the file asked for meanwhile stays pending.
      if (it != pending_.end() && it->second == std::make_pair(job.size, job.mtime)) pending_.erase(it);
      done_.push_back(Done{job.path, job.size, job.mtime, std::move(photo)});
      if (pending_.empty()) idle_.notify_all();
    }
  }
}
