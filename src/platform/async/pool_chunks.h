#pragma once

// Long work cut into chunks that run on the program's work pool, their results taken back in the order the chunks
// were started: the caller reads or writes one chunk's result while the next ones are still being made.
#include "platform/async/work_pool.h"

#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace orvo {

template <typename Result>
class PoolChunks {
public:
  PoolChunks() = default;
  PoolChunks(const PoolChunks&) = delete;
  PoolChunks& operator=(const PoolChunks&) = delete;

  // Nothing started here outlives it: what a chunk reads may belong to the caller's frame.
  ~PoolChunks() { waitForAll(); }

  // Starts make() on the pool; make must own, or outlive this object with, everything it reads.
  template <typename Make>
  void start(Make make) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(make));
    chunks_.push_back(task->get_future());
    workPool().start([task] { (*task)(); });
  }

  // Gives each chunk's result to take, in start order, each as soon as it is ready. A chunk that threw
  // throws here (after every chunk has ended).
  template <typename Take>
  void takeEach(Take take) {
    try {
      for (std::future<Result>& chunk : chunks_) take(chunk.get());
    } catch (...) {
      waitForAll();
      throw;
    }
    chunks_.clear();
  }

private:
  void waitForAll() noexcept {
    for (std::future<Result>& chunk : chunks_) {
      if (chunk.valid()) chunk.wait();
    }
  }

  std::vector<std::future<Result>> chunks_;
};

}  // namespace orvo
