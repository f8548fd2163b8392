#pragma once

// A worker thread on which template layouts run, one at a time, away from the UI thread. The engine's
// layout cannot be interrupted, so a layout gets a budget instead: the caller stops waiting once the
// layout has run that long and goes on without it, while the layout itself runs to its end on the
// worker (TemplateHtmlLimits keeps every layout finite) and its page is dropped. A layout nobody waits for
// any more when its turn comes (its caller gone or past its budget) is not started at all, so layouts
// never pile up behind an abandoned one.
//
// The budget counts from the moment the layout starts on the worker, so a layout queued behind another
// is not charged for the wait. The caller resumes on its own thread's event loop and never blocks it.
//
// The lanes: preview() for the on-screen previews, print() for the printed pages; each keeps its own
// thread, so a long print never holds a preview back, nor the other way round.
#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/async/clock.h"
#include "platform/async/lifetime.h"
#include "platform/async/next_signal.h"
#include "platform/async/task_chain.h"
#include "platform/async/timeout_exception.h"
#include "platform/async/with_timeout.h"

namespace orvo {

class TemplateLayoutLane {
public:
  TemplateLayoutLane();
  ~TemplateLayoutLane();
  TemplateLayoutLane(const TemplateLayoutLane&) = delete;
  TemplateLayoutLane& operator=(const TemplateLayoutLane&) = delete;

  static TemplateLayoutLane& preview();
  static TemplateLayoutLane& print();

  // Runs `job` on the lane's thread and answers its result, or nothing when it ran past `budget` (measured
  // on `clock`). What the job throws is thrown here.
  template <typename R>
  QCoro::Task<std::optional<R>> run(std::function<R()> job, std::chrono::milliseconds budget,
                                    const Clock& clock = systemClock());

  // Whether a job is running on the lane's thread now (the previous one may still run after its caller left).
  bool busy() const { return running_.load() > 0; }

  // For tests: until `gate` is ready, every job waits for it once started (its budget running), so a test
  // can hold a layout past its budget. An empty future holds nothing.
  void holdJobsUntil(std::shared_future<void> gate);

private:
  // Clears the job's "wanted" mark when the waiting frame ends, however it ends.
  struct Abandon {
    std::shared_ptr<std::atomic<bool>> wanted;
    ~Abandon() { wanted->store(false); }
  };

  template <typename R>
  static QCoro::Task<> untilStarted(QFuture<R> future);
  void waitIfHeld() const;

  QThreadPool pool_;
  mutable std::mutex holdLock_;
  std::shared_future<void> hold_;
  std::atomic<int> running_{0};
};

template <typename R>
QCoro::Task<> TemplateLayoutLane::untilStarted(QFuture<R> future) {
  QFutureWatcher<R> watcher;
  detail::SignalWait wait;
  wait.watch(&watcher, &QFutureWatcher<R>::progressValueChanged);
  wait.watch(&watcher, &QFutureWatcher<R>::finished);
  watcher.setFuture(future);
  if (future.progressValue() > 0 || future.isFinished()) co_return;
  co_await detail::SignalWait::Awaiter{&wait};
}

template <typename R>
QCoro::Task<std::optional<R>> TemplateLayoutLane::run(std::function<R()> job, std::chrono::milliseconds budget,
                                                      const Clock& clock) {
  auto wanted = std::make_shared<std::atomic<bool>>(true);
  const Abandon abandon{wanted};
  // The caller's owner going while the job waits for its turn: the job is not started.
  std::vector<LifetimeSubscription> ownerGone;
  if (const detail::ChainContextPtr& chain = detail::currentChain()) {
    ownerGone = chain->onOwnerEnd([wanted] { wanted->store(false); });
  }
  auto promise = std::make_shared<QPromise<R>>();
  QFuture<R> future = promise->future();
  pool_.start([this, promise, job = std::move(job), wanted] {
    promise->start();
    if (!wanted->load()) {
      promise->finish();
      return;
    }
    ++running_;
    // The budget starts now: the caller hears it through the progress.
    promise->setProgressRange(0, 1);
    promise->setProgressValue(1);
    waitIfHeld();
    try {
      promise->addResult(job());
    } catch (...) {
      promise->setException(std::current_exception());
    }
    --running_;
    promise->finish();
  });
  co_await untilStarted(future);
  try {
    auto waiting = awaitFuture(future);
    co_return co_await withTimeout(std::move(waiting), budget, QStringLiteral("template layout"), clock);
  } catch (const TimeoutException&) {
    co_return std::nullopt;
  }
}

}  // namespace orvo
