/*
 * Splits an index range into chunks that the caller and the workers claim from one shared counter
 * until none is left. ParallelFor publishes a job under lock_ and raises generation_, which wakes
 * WorkerMain; both sides then run RunChunks, and the thread that finishes the last chunk signals
 * the caller waiting on finished_.
 */
#include "standin/metal/WorkerPool.h"

#include <pthread.h>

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

void WorkerPool::RunChunks(Job& job) {
  for (;;) {
    const int c = job.next.fetch_add(1, std::memory_order_relaxed);
    if (c >= job.chunks) break;
    const int begin = c * job.chunk;
    (*job.fn)(begin, std::min(job.count, begin + job.chunk));
    if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.chunks) {
      // Holding lock_ keeps this signal from falling between the caller's check of done and its
      // sleep, where it would be lost.
      std::lock_guard<std::mutex> g(lock_);
      finished_.notify_all();
    }
  }
}

void WorkerPool::WorkerMain() {
  pthread_setname_np(pthread_self(), "mtl-pool");
  unsigned long seen = 0;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      job = job_;
    }
    if (job) RunChunks(*job);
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
  auto job = std::make_shared<Job>();
  job->fn = &fn;
  job->count = count;
  job->chunk = chunk;
  // Rounds up so a short tail gets a chunk: count 10 with chunk 4 gives 3 chunks, 0 to 4, 4 to 8
  // and 8 to 10.
  job->chunks = (count + chunk - 1) / chunk;
  {
    std::lock_guard<std::mutex> g(lock_);
    job_ = job;
    ++generation_;
  }
  wake_.notify_all();
  RunChunks(*job);
  std::unique_lock<std::mutex> g(lock_);
  finished_.wait(g, [&] { return job->done.load(std::memory_order_acquire) == job->chunks; });
  job_.reset();
}

}  // namespace mtl
