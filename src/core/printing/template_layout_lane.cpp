#include "core/printing/template_layout_lane.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <utility>

#include "platform/async/completer.h"
#include "platform/async/lifetime.h"
#include "platform/async/task_chain.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/process_limits.h"

namespace orvo {

using template_layout::Answer;
using template_layout::Outcome;

namespace {

// How often the processor time of a running layout is read.
constexpr std::chrono::milliseconds kWatchEvery{10};

Answer refusedAnswer(TemplatePageRefusal refusal) {
  Answer answer;
  answer.outcome = Outcome::refused;
  answer.refusal = refusal;
  return answer;
}

// No page, for the reason under `key` (translated).
Answer failedAnswer(Outcome outcome, const char* key) {
  Answer answer;
  answer.outcome = outcome;
  answer.message = orvo::tr(QString::fromLatin1(key));
  return answer;
}

// The program cannot be started at all.
Answer notStartedAnswer() { return failedAnswer(Outcome::unavailable, "settings.print.refusal.layout_unavailable"); }
// Two processes in a row never said they were ready.
Answer notReadyAnswer() { return failedAnswer(Outcome::unavailable, "settings.print.refusal.layout_not_ready"); }

const char* lossKey(TemplateLayoutLane::Loss loss) {
  switch (loss) {
    case TemplateLayoutLane::Loss::ended: return "settings.print.refusal.layout_ended";
    case TemplateLayoutLane::Loss::stalled: return "settings.print.refusal.layout_stalled";
    case TemplateLayoutLane::Loss::unreadable: break;
  }
  return "settings.print.refusal.layout_unreadable";
}

}  // namespace

struct TemplateLayoutLane::Ticket {
  QByteArray frame;
  Budget budget;
  const Clock* clock = nullptr;
  std::function<void(const Answer&)> onBand;
  Completer<Answer> answered;
  bool wanted = true;
  bool retried = false;  // handed to a process that ended during it, and laid out once more
  std::unique_ptr<ClockTimer> backstop;  // from the job's take
};

TemplateLayoutLane::TemplateLayoutLane(QString program, QStringList arguments, const Clock& clock)
    : program_(std::move(program)), arguments_(std::move(arguments)), clock_(&clock) {
  decoder_.setMaxThreadCount(1);
  watch_.setInterval(kWatchEvery);
  connect(&watch_, &QTimer::timeout, this, [this] {
    if (current_ && !handedOver_) {
      handOver();
    } else {
      checkProcessorTime();
    }
  });
}

TemplateLayoutLane::~TemplateLayoutLane() {
  stopProcess();
  // No answer is handed back to the lane once it is going.
  decoder_.waitForDone();
}

TemplateLayoutLane& TemplateLayoutLane::preview() {
  // Never destroyed: the lane's process ends with the program (its input closes).
  static auto* lane = new TemplateLayoutLane();
  return *lane;
}

TemplateLayoutLane& TemplateLayoutLane::print() {
  static auto* lane = new TemplateLayoutLane();
  return *lane;
}

qint64 TemplateLayoutLane::processId() const { return process_ ? process_->processId() : 0; }

void TemplateLayoutLane::holdJobsUntil(std::shared_future<void> gate) { hold_ = std::move(gate); }

void TemplateLayoutLane::warmUp() {
  if (!process_) startProcess();
}

QCoro::Task<Answer> TemplateLayoutLane::run(template_layout::Job job, Budget budget,
                                            std::function<void(const Answer&)> onBand, const Clock& clock) {
  auto ticket = std::make_shared<Ticket>();
  ticket->frame = template_layout::frame(template_layout::encodeJob(job));
  ticket->budget = budget;
  ticket->clock = &clock;
  ticket->onBand = std::move(onBand);
  // The caller's owner going while the job waits for its turn: the job is not started.
  std::vector<LifetimeSubscription> ownerGone;
  if (const detail::ChainContextPtr& chain = detail::currentChain()) {
    ownerGone = chain->onOwnerEnd([weak = std::weak_ptr<Ticket>(ticket)] {
      if (const std::shared_ptr<Ticket> gone = weak.lock()) gone->wanted = false;
    });
  }
  queue_.push_back(ticket);
  pump();
  const Completer<Answer> answered = ticket->answered;
  auto waiting = answered.future();
  Answer answer = co_await std::move(waiting);
  co_return answer;
}

void TemplateLayoutLane::pump() {
  if (current_) return;
  while (!queue_.empty() && !queue_.front()->wanted) {
    // Answered, though never laid out: its caller's owner is gone, so the wait ends without resuming it and
    // the waiting frame is freed instead of kept for ever.
    queue_.front()->answered.complete(notStartedAnswer());
    queue_.pop_front();
  }
  if (queue_.empty()) return;
  if (!process_) startProcess();
  if (!processReady_) return;  // starting: its first answer pumps again
  current_ = queue_.front();
  queue_.pop_front();
  handedOver_ = false;
  // The job's turn: its backstop counts from here, so the jobs before it never count against it.
  current_->backstop = current_->clock->startTimer(current_->budget.wall, [this, weak = std::weak_ptr<Ticket>(current_)] {
    if (const std::shared_ptr<Ticket> overdue = weak.lock()) overrun(overdue);
  });
  handOver();
  watch_.start();
}

void TemplateLayoutLane::handOver() {
  if (!current_ || handedOver_ || !process_) return;
  if (hold_.valid() && hold_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  cpuAtStart_ = processCpuTime(process_->processId()).value_or(std::chrono::nanoseconds(0));
  cpuSeen_ = cpuAtStart_;
  cpuMovedAtMs_ = current_->clock->nowMs();
  handedOver_ = true;
  lastAnswerRead_ = false;
  ++handedOverCount_;
  process_->write(current_->frame);
}

void TemplateLayoutLane::startProcess() {
  process_ = new QProcess(this);
  ++processSerial_;
  processReady_ = false;
  inbox_.clear();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The process draws into images only: it never needs the screen.
  if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  process_->setProcessEnvironment(environment);
  process_->setProgram(program_);
  process_->setArguments(arguments_);
  process_->setStandardErrorFile(QProcess::nullDevice());
  QProcess* process = process_;
  connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
    if (process == process_) readAnswers();
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (process != process_) return;
    if (error != QProcess::FailedToStart) {
      processEnded();
      return;
    }
    // The program is missing or cannot run: starting it again would not help.
    stopProcess();
    failedStarts_ = 0;
    failWaiting(notStartedAnswer());
  });
  connect(process, &QProcess::finished, this, [this, process] {
    if (process == process_) processEnded();
  });
  ++started_;
  // Its start has a limit of its own: a process that never says it is ready must not hold the lane.
  startLimit_ = clock_->startTimer(kStartLimit, [this, serial = processSerial_] {
    if (process_ && serial == processSerial_ && !processReady_) startFailed(StartFailure::notReady);
  });
  process_->start();
}

void TemplateLayoutLane::stopProcess() {
  watch_.stop();
  startLimit_.reset();
  if (!process_) return;
  QProcess* process = std::exchange(process_, nullptr);
  processReady_ = false;
  strayOutput_ = false;
  inbox_.clear();
  process->disconnect(this);
  if (process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(5000);
  }
  process->deleteLater();
}

void TemplateLayoutLane::readAnswers() {
  inbox_ += process_->readAllStandardOutput();
  if (!processReady_) {
    const std::optional<QByteArray> hello = template_layout::takeFrame(inbox_);
    if (!hello) return;
    // Its first answer says it is ready (its fonts loaded): the jobs start from here. Anything else, or more
    // than that, is not a process of ours to trust.
    if (!template_layout::decodeAnswer(*hello) || !inbox_.isEmpty()) {
      startFailed(StartFailure::broken);
      return;
    }
    startLimit_.reset();
    processReady_ = true;
    failedStarts_ = 0;
    brokenStarts_ = 0;
    pump();
    return;
  }
  while (!inbox_.isEmpty()) {
    if (!current_ || !handedOver_) {
      // Written while it had no job: what it writes next would not line up with the next job's answers.
      // A fresh process takes the jobs (a job not handed over yet goes back first in line).
      if (current_) {
        jobLost(Loss::unreadable);
      } else {
        stopProcess();
        pump();
      }
      return;
    }
    if (lastAnswerRead_) {
      // Written after the job's last answer, which is being decoded: the process goes once the job settles.
      strayOutput_ = true;
      inbox_.clear();
      return;
    }
    std::optional<QByteArray> payload = template_layout::takeFrame(inbox_);
    if (!payload) return;
    lastAnswerRead_ = template_layout::isLastAnswer(*payload);
    // Decoded away from this thread; taken back here in the order the answers came, unless the job or its
    // process has gone meanwhile.
    decoder_.start([this, ticket = std::weak_ptr<Ticket>(current_), process = processSerial_,
                    bytes = std::move(*payload)] {
      std::optional<Answer> answer = template_layout::decodeAnswer(bytes);
      QMetaObject::invokeMethod(
          this, [this, ticket, process, answer = std::move(answer)] { takeAnswer(ticket, process, answer); },
          Qt::QueuedConnection);
    });
  }
}

void TemplateLayoutLane::takeAnswer(const std::weak_ptr<Ticket>& ticket, quint64 process, std::optional<Answer> answer) {
  const std::shared_ptr<Ticket> job = ticket.lock();
  if (!job || job != current_ || !handedOver_ || !process_ || process != processSerial_) return;
  if (!answer) {
    // Not an answer of ours: the process is not to be trusted with this job or the next.
    jobLost(Loss::unreadable);
    return;
  }
  if (answer->outcome == Outcome::band) {
    if (job->wanted && job->onBand) job->onBand(*answer);
    return;
  }
  // The job reached the process broken: not the template's doing, and the process's input is out of step.
  if (answer->outcome == Outcome::refused && answer->refusal == TemplatePageRefusal::malformed) {
    stopProcess();
    settle(job, failedAnswer(Outcome::failed, "settings.print.refusal.layout_malformed"));
    return;
  }
  // The process said more than it was asked: a fresh one takes the next job.
  if (strayOutput_) stopProcess();
  settle(job, std::move(*answer));
}

void TemplateLayoutLane::checkProcessorTime() {
  if (!current_ || !handedOver_ || !process_) return;
  const std::optional<std::chrono::nanoseconds> used = processCpuTime(process_->processId());
  if (used && *used - cpuAtStart_ > current_->budget.cpu) {
    overrun(current_);
    return;
  }
  // A process that takes no processor time at all while its job is not answered (stopped, frozen) has
  // stopped responding: that is not the template's slowness. Its last answer being decoded, it waits rightly.
  const qint64 now = current_->clock->nowMs();
  // Progress is counted from the window's start, never from the last reading: a stopped copy still gains a
  // few microseconds while the stop reaches it, and those must not restart the window.
  if (!used || *used - cpuSeen_ >= kStallProgress || lastAnswerRead_) {
    if (used) cpuSeen_ = *used;
    cpuMovedAtMs_ = now;
    return;
  }
  if (now - cpuMovedAtMs_ >= kStallLimit.count()) jobLost(Loss::stalled);
}

void TemplateLayoutLane::processEnded() {
  if (!processReady_) {
    // Ended before it said it was ready.
    startFailed(StartFailure::broken);
    return;
  }
  if (current_) {
    jobLost(Loss::ended);
    return;
  }
  // Ended between jobs: the next job starts a fresh one.
  stopProcess();
  pump();
}

void TemplateLayoutLane::startFailed(StartFailure failure) {
  // Past its limit, ended first, or not speaking our answers: the process is ended. The jobs waiting get one
  // fresh process more; when that one does not get ready either, they are refused, and the next job starts
  // another (the program may be back by then). Two that ended or spoke garbage before they were ready are a
  // program that does not start (reinstalling it helps); otherwise it did not get ready in time.
  stopProcess();
  if (queue_.empty()) {
    failedStarts_ = 0;
    brokenStarts_ = 0;
    return;
  }
  if (failure == StartFailure::broken) ++brokenStarts_;
  if (++failedStarts_ < 2) {
    startProcess();
    return;
  }
  const bool broken = brokenStarts_ == failedStarts_;
  failedStarts_ = 0;
  brokenStarts_ = 0;
  failWaiting(broken ? notStartedAnswer() : notReadyAnswer());
}

void TemplateLayoutLane::jobLost(Loss loss) {
  std::shared_ptr<Ticket> ticket = std::exchange(current_, nullptr);
  const bool handedOver = std::exchange(handedOver_, false);
  stopProcess();
  if (!ticket) return;
  ticket->backstop.reset();
  if (!handedOver || !ticket->retried) {
    // Ended or broken for a reason of its own while this job was its: not the template's fault. The job goes
    // first to a fresh process, with its budgets from its new start.
    ticket->retried = ticket->retried || handedOver;
    queue_.push_front(ticket);
    pump();
    return;
  }
  // A second time during the same job: it fails, saying what happened.
  settle(ticket, failedAnswer(Outcome::failed, lossKey(loss)));
}

void TemplateLayoutLane::failWaiting(const Answer& answer) {
  // Every job waiting fails, saying why, rather than waiting for a process that does not come.
  for (const std::shared_ptr<Ticket>& waiting : std::exchange(queue_, {})) waiting->answered.complete(answer);
}

void TemplateLayoutLane::overrun(const std::shared_ptr<Ticket>& ticket) {
  // Only the job being laid out has a backstop running.
  if (ticket != current_) return;
  // An answer begun and never finished is the process's doing, not the template's slowness.
  const bool brokenOff = handedOver_ && !inbox_.isEmpty();
  // Laid out past its budget: the process goes with it, and a fresh one takes the jobs behind.
  stopProcess();
  settle(ticket, brokenOff ? failedAnswer(Outcome::failed, "settings.print.refusal.layout_unreadable")
                           : refusedAnswer(TemplatePageRefusal::tooSlow));
  if (!process_) startProcess();
}

void TemplateLayoutLane::settle(const std::shared_ptr<Ticket>& ticket, Answer answer) {
  ticket->backstop.reset();
  ticket->answered.complete(std::move(answer));
  if (ticket == current_) {
    current_.reset();
    handedOver_ = false;
    watch_.stop();
  }
  pump();
}

}  // namespace orvo
