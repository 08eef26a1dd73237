#include "standin/metal/WorkerPool.h"

#include <algorithm>

namespace mtl {

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerMain(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void WorkerPool::RunChunks() {
  for (;;) {
    int c = next_.fetch_add(1, std::memory_order_relaxed);
    int begin = c * chunk_;
    if (begin >= count_) break;
    (*fn_)(begin, std::min(count_, begin + chunk_));
  }
}

void WorkerPool::WorkerMain() {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      ++busy_;
      ++arrived_;
    }
    RunChunks();
    {
      std::lock_guard<std::mutex> g(lock_);
      --busy_;
    }
    done_.notify_one();
  }
}

void WorkerPool::ParallelFor(int count, int chunk, const std::function<void(int, int)>& fn) {
  if (count <= 0) return;
  chunk = std::max(chunk, 1);
  if (workers_.empty() || count <= chunk) {
    fn(0, count);
    return;
  }
  std::lock_guard<std::mutex> call(callLock_);
  {
    std::lock_guard<std::mutex> g(lock_);
    fn_ = &fn;
    count_ = count;
    chunk_ = chunk;
    next_.store(0, std::memory_order_relaxed);
    arrived_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  RunChunks();
  std::unique_lock<std::mutex> g(lock_);
  // Every worker takes part in every loop (a late one finds no chunk left),
  // so none can still be reading this loop's state once the call returns.
  const int all = static_cast<int>(workers_.size());
  done_.wait(g, [&] { return arrived_ == all && busy_ == 0; });
  fn_ = nullptr;
}

}  // namespace mtl
