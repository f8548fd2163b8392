#pragma once

// A lane of template layouts, away from the program: each lane runs its own layout process
// (orvo-template-layout, beside the program), which does the lane's jobs one at a time. The engine's
// parsing and layout cannot be interrupted, so the process is stopped instead: a job gets a budget of the
// process's own processor time and a much longer backstop on the wall, both counted from when the lane
// takes the job (a busy terminal, which slows the layout on the wall, does not count against the first;
// the jobs before it count against neither). Past either, the caller hears `refused` (too slow), the
// process is killed and a fresh one started for the jobs behind it: no job waits behind another longer
// than that other's budget, and the killed layout's memory and processor go with its process. The process
// also caps its own memory.
//
// A process that ends during a job for a reason of its own (killed from outside, crashed), or whose answer
// cannot be read, does not make the job's template at fault: the job is laid out once more in a fresh
// process, with its budgets from its new start. A second such end during the same job fails it, saying what
// happened (the layout program stopped twice, or its answer could not be read): never that the template is
// too large or too slow.
//
// A process that takes no processor time to speak of (under kStallProgress) for kStallLimit during a job, on
// the job's clock, before its answer came (stopped, frozen) has stopped responding: the microseconds a copy
// still takes while a stop reaches it never restart that count, whatever the clock does meanwhile. It is
// treated as one that ended (the job laid out once more in a fresh process; a second time the job fails
// saying the layout program stopped responding), never as a template too slow. A job that reaches the
// process broken (a frame larger than any job) is failed as such, and the process, whose input is out of step,
// goes.
//
// A process must say it is ready (its fonts loaded) within kStartLimit of its start, on the lane's clock. One
// that does not (hung, or ended before it said so) is ended and a fresh one started for the jobs waiting;
// when that one does not either, every waiting job is refused as layout unavailable, saying so (that the
// program did not start, to be reinstalled, when both ended or spoke garbage before they were ready; that it
// did not get ready in time otherwise), and no process is kept: the next job starts a fresh one, so printing comes back once the program does. The two
// starts end within the time a sale waits for its receipt (25 s), so the cashier hears why. A program that
// cannot be started at all fails every waiting job at once, saying so.
//
// The process answers only what it is asked: whatever it writes while it has no job, or after a job's last
// answer, puts its stream out of step with the next job, so it is ended and the next job goes to a fresh
// one. An answer broken off when a job's budget runs out fails that job as unreadable, not as too slow.
//
// The answers are read from the process on the lane's thread but decoded (a preview's page is megabytes of
// pixels) on a thread of the lane's own, one answer after the other, so the caller's event loop only takes
// them.
//
// A job whose caller is gone before its turn (its owner destroyed) is not started. The caller resumes on
// its own thread's event loop and never blocks it.
//
// The lanes: preview() for the on-screen previews, print() for the printed pages; each keeps its own
// process, so a long print never holds a preview back, nor the other way round.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "core/printing/template_layout_job.h"
#include "platform/async/clock.h"

class QProcess;

namespace orvo {

class TemplateLayoutLane final : public QObject {
  Q_OBJECT

public:
  struct Budget {
    std::chrono::milliseconds cpu;   // the layout process's processor time from the job's hand-over
    std::chrono::milliseconds wall;  // the time on the wall from when the lane takes the job
  };

  // How long a process has from its start to say it is ready.
  static constexpr std::chrono::milliseconds kStartLimit{10000};
  // How long a process may take no processor time at all during a job before it counts as not responding.
  static constexpr std::chrono::milliseconds kStallLimit{5000};
  // The processor time a process must take to count as working: less in a stall window is no progress.
  static constexpr std::chrono::milliseconds kStallProgress{20};

  // Why the job being laid out lost its process.
  enum class Loss { ended, unreadable, stalled };

  // `program` is the layout process's program (template_layout::programPath() for the lanes below), started
  // with `arguments`; `clock` (kStartLimit's) must outlive the lane.
  explicit TemplateLayoutLane(QString program = template_layout::programPath(), QStringList arguments = {},
                              const Clock& clock = systemClock());
  ~TemplateLayoutLane() override;
  TemplateLayoutLane(const TemplateLayoutLane&) = delete;
  TemplateLayoutLane& operator=(const TemplateLayoutLane&) = delete;

  static TemplateLayoutLane& preview();
  static TemplateLayoutLane& print();

  // Runs `job` in the lane's process. Answers its last answer; `onBand` hears the bands before it (a
  // preview's). Past the budget: `refused`, too slow. When no process could be started or made ready:
  // `unavailable`, with a translated message; when the process ends or breaks during the job twice: `failed`,
  // with a translated message (see above). `clock` (the backstop's) must outlive the job.
  QCoro::Task<template_layout::Answer> run(template_layout::Job job, Budget budget,
                                           std::function<void(const template_layout::Answer&)> onBand = {},
                                           const Clock& clock = systemClock());

  // Whether a job is being laid out now.
  bool busy() const { return current_ != nullptr; }
  // The layout process's id (0 while there is none).
  qint64 processId() const;
  // How many layout processes the lane has started.
  int processesStarted() const { return started_; }
  // How many jobs the lane has handed to its process.
  int jobsHandedOver() const { return handedOverCount_; }
  // Starts the lane's process ahead of its first job.
  void warmUp();
  // How many bytes of the process's answers are read and wait for the rest of their frame.
  qsizetype unreadBytes() const { return inbox_.size(); }

  // For tests: until `gate` is ready, a job whose turn has come is not handed to the process (its backstop
  // running), as if its layout were stuck. An empty future holds nothing.
  void holdJobsUntil(std::shared_future<void> gate);

private:
  struct Ticket;
  // Why a process never got ready: it did not say so in time, or it ended or spoke garbage first.
  enum class StartFailure { notReady, broken };

  void pump();
  void startProcess();
  void stopProcess();
  void handOver();
  void readAnswers();
  void takeAnswer(const std::weak_ptr<Ticket>& ticket, quint64 process, std::optional<template_layout::Answer> answer);
  void checkProcessorTime();
  void processEnded();
  void startFailed(StartFailure failure);
  void jobLost(Loss loss);
  void settle(const std::shared_ptr<Ticket>& ticket, template_layout::Answer answer);
  void overrun(const std::shared_ptr<Ticket>& ticket);
  void failWaiting(const template_layout::Answer& answer);

  QString program_;
  QStringList arguments_;
  const Clock* clock_;
  QProcess* process_ = nullptr;
  quint64 processSerial_ = 0;  // which process of the lane's the answers being decoded came from
  bool processReady_ = false;
  std::unique_ptr<ClockTimer> startLimit_;  // while the process has not said it is ready
  int failedStarts_ = 0;  // processes in a row that never said they were ready while jobs waited
  int brokenStarts_ = 0;  // of them, those that ended or spoke garbage before they were ready
  int started_ = 0;
  int handedOverCount_ = 0;
  QByteArray inbox_;
  std::deque<std::shared_ptr<Ticket>> queue_;
  std::shared_ptr<Ticket> current_;
  bool handedOver_ = false;
  bool lastAnswerRead_ = false;  // the current job's last answer came (it is being decoded)
  bool strayOutput_ = false;     // the process wrote after that last answer: it goes once the job settles
  std::chrono::nanoseconds cpuAtStart_{0};
  std::chrono::nanoseconds cpuSeen_{0};  // the process's processor time when it last made progress
  qint64 cpuMovedAtMs_ = 0;              // when it last made progress, on the job's clock
  QTimer watch_;  // while a job runs: its processor time, and a held job's gate
  std::shared_future<void> hold_;
  QThreadPool decoder_;  // one thread: the answers are decoded in the order they came
};

}  // namespace orvo
