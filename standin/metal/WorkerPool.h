// A fixed set of worker threads that split one loop at a time between them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mtl {

class WorkerPool {
 public:
  // `threads` helpers besides the caller; 0 runs everything on the caller.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls fn(begin, end) for consecutive chunks of [0, count), each at most
  // `chunk` long, spread over the workers and the calling thread; returns
  // when every chunk is done. One loop runs at a time.
  void ParallelFor(int count, int chunk, const std::function<void(int, int)>& fn);
  int Threads() const { return static_cast<int>(workers_.size()); }

 private:
  // One loop. Workers hold it by shared pointer, so one that wakes late
  // finds no chunk left and never touches the caller's function.
  struct Job {
    const std::function<void(int, int)>* fn = nullptr;
    int count = 0;
    int chunk = 1;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
  };
  void WorkerMain();
  void RunChunks(Job& job);

  std::vector<std::thread> workers_;
  std::mutex callLock_;  // one ParallelFor at a time
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  bool stop_ = false;
  unsigned long generation_ = 0;
  std::shared_ptr<Job> job_;
};

}  // namespace mtl
