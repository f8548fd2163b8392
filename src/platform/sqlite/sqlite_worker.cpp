/*
 * Runs queued jobs on a single thread. Posting and stopping change the queue and the stopping flag
 * under one mutex, and the loop sleeps until there is a job or a stop.
 */
#include "platform/sqlite/sqlite_worker.h"

#include <QtGlobal>

namespace orvo {

SqliteWorker::~SqliteWorker() { stop(); }

void SqliteWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    // Started under the lock, so two simultaneous first posts cannot both create a thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  wake_.notify_one();
}

void SqliteWorker::stop() {
  Q_ASSERT_X(!isWorkerThread(), "SqliteWorker::stop", "the worker cannot stop itself");
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SqliteWorker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with the mutex released, so other threads, and the job itself, can post meanwhile.
    job();
  }
}

}  // namespace orvo
