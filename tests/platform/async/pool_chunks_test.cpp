#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/async/pool_chunks.h"

namespace orvo {
namespace {

TEST(PoolChunks, ResultsComeBackInStartOrderWhateverOrderTheyFinishIn) {
  PoolChunks<std::vector<int>> chunks;
  for (int chunk = 0; chunk < 12; ++chunk) {
    chunks.start([chunk] {
      // Earlier chunks take longer, so they tend to finish last.
      std::this_thread::sleep_for(std::chrono::milliseconds(12 - chunk));
      return std::vector<int>{chunk * 2, chunk * 2 + 1};
    });
  }
  std::vector<int> all;
  chunks.takeEach([&all](std::vector<int> part) { all.insert(all.end(), part.begin(), part.end()); });
  std::vector<int> expected(24);
  for (int i = 0; i < 24; ++i) expected[i] = i;
  EXPECT_EQ(all, expected);
}

TEST(PoolChunks, AFailingChunkThrowsToTheTakerOnlyAfterEveryChunkHasEnded) {
  std::atomic<int> ended{0};
  PoolChunks<int> chunks;
  for (int chunk = 0; chunk < 6; ++chunk) {
    chunks.start([chunk, &ended] {
      std::this_thread::sleep_for(std::chrono::milliseconds(chunk == 0 ? 0 : 20));
      ++ended;
      if (chunk == 0) throw std::runtime_error("chunk 0 failed");
      return chunk;
    });
  }
  EXPECT_THROW(chunks.takeEach([](int) {}), std::runtime_error);
  // The later chunks read what the caller owns: none may still run once the failure reached it.
  EXPECT_EQ(ended.load(), 6);
}

TEST(PoolChunks, ATakerThatThrowsStillWaitsForTheChunksStillRunning) {
  std::atomic<int> ended{0};
  {
    PoolChunks<int> chunks;
    for (int chunk = 0; chunk < 4; ++chunk) {
      chunks.start([chunk, &ended] {
        std::this_thread::sleep_for(std::chrono::milliseconds(chunk * 10));
        ++ended;
        return chunk;
      });
    }
    EXPECT_THROW(chunks.takeEach([](int) { throw std::runtime_error("write failed"); }), std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
  }
}

TEST(PoolChunks, ChunksNeverTakenAreWaitedForWhenItGoes) {
  std::atomic<int> ended{0};
  {
    PoolChunks<int> chunks;
    for (int chunk = 0; chunk < 4; ++chunk) {
      chunks.start([&ended] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++ended;
        return 0;
      });
    }
  }
  EXPECT_EQ(ended.load(), 4);
}

// The program's chunks never wait for Qt's global pool, which the screen's own painting shares out its large
// fills to and waits for: every thread of it held, a chunk still runs, and leaves it to the painting.
TEST(PoolChunks, ChunksRunWhileQtsGlobalPoolIsHeld) {
  QThreadPool* global = QThreadPool::globalInstance();
  std::atomic<bool> release{false};
  std::atomic<int> holding{0};
  for (int i = 0; i < global->maxThreadCount(); ++i) {
    global->start([&] {
      ++holding;
      while (!release) std::this_thread::yield();
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (holding < global->maxThreadCount() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(holding, global->maxThreadCount());

  PoolChunks<bool> chunks;
  std::atomic<bool> ran{false};
  chunks.start([&ran] {
    ran = true;
    return true;
  });
  while (!ran && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  const bool ranWhileHeld = ran;
  release = true;
  global->waitForDone();
  chunks.takeEach([](bool) {});
  EXPECT_TRUE(ranWhileHeld) << "the chunk waited for Qt's global pool";
}

}  // namespace
}  // namespace orvo
