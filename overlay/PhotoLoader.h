// Guests' photos decoded, scaled and turned into textures on a thread of
// their own, so that the painter never waits for a decode. The painter asks
// for a file (with its size and modification time), goes on painting the
// message without its photo, and picks the finished photo up on a later pass.
#pragma once

#include <QImage>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standin/metal/Metal.h"

struct TavroPhoto;

// Reads the image of a file (orientation applied, longer side at most
// `maxSide` when the format can scale while reading); a null image when it
// cannot be read.
using PhotoDecoder = std::function<QImage(const QString& path, int maxSide)>;

// The decoder the loader and LoadPhoto use; tests put a slow or failing one
// in its place (an empty function restores the built-in one).
PhotoDecoder& PhotoDecoderHook();

// Decodes the file into a photo (longer side at most 1280, premultiplied
// BGRA texture on `device`) with the given file size and time; null when
// it cannot be read or no texture can be made. Any thread.
std::shared_ptr<TavroPhoto> DecodePhoto(mtl::Device* device, const std::string& path, uint64_t size, double mtime);

class PhotoLoader {
 public:
  // One finished request: the photo, or null when the file did not decode.
  struct Done {
    std::string path;
    uint64_t size = 0;
    double mtime = 0;
    std::shared_ptr<TavroPhoto> photo;
  };

  PhotoLoader() = default;
  ~PhotoLoader();
  PhotoLoader(const PhotoLoader&) = delete;
  PhotoLoader& operator=(const PhotoLoader&) = delete;

  // Queues the file unless that version of it is queued or being decoded
  // already. The thread starts with the first request.
  void Request(const std::string& path, uint64_t size, double mtime, std::shared_ptr<mtl::Device> device);
  // Whether that version of the file is queued or being decoded.
  bool Pending(const std::string& path, uint64_t size, double mtime) const;
  // The requests finished since the last call, oldest first.
  std::vector<Done> TakeDone();
  // Waits until nothing is queued or being decoded; false after `timeoutMs`.
  bool WaitIdle(int timeoutMs);
  // Drops the queue, lets the decode in progress end and joins the thread.
  void Stop();

 private:
  struct Job {
    std::string path;
    uint64_t size = 0;
    double mtime = 0;
    std::shared_ptr<mtl::Device> device;
  };
  void Main();

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  // path -> (size, mtime) of every queued or running request
  std::unordered_map<std::string, std::pair<uint64_t, double>> pending_;
  std::vector<Done> done_;
  bool stop_ = false;
  std::thread thread_;
};
