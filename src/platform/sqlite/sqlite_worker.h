#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvo {

// One background thread that runs jobs one after another, in the order they were posted. The thread
// starts with the first job. Destruction lets the queued jobs finish, then joins the thread; it must not
// happen on the worker thread itself.
class SqliteWorker {
 public:
  SqliteWorker() = default;
  ~SqliteWorker();

  SqliteWorker(const SqliteWorker&) = delete;
  SqliteWorker& operator=(const SqliteWorker&) = delete;

  void post(std::function<void()> job);
  // Runs the queued jobs to the end and joins the thread; later posts are dropped. Safe to call twice.
  void stop();
  bool isWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvo
