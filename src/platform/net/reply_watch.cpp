/*
 * Drives a small state machine from the reply's signals: connecting, sending, receiving, done.
 * Each phase change stops the timer of the phase left behind and starts the next one, while the
 * deadline timer runs across all of them. Timeouts, cancels and the end of an owner meet in
 * abortWith, which records the reason and aborts the reply. The reply's end then leads to
 * onFinished, which stops the timers and emits settled once.
 */
#include "platform/net/reply_watch.h"

#include <QNetworkReply>

#include <algorithm>

#include "platform/async/task_chain.h"

namespace orvo::net::detail {

ReplyWatch::ReplyWatch(QNetworkReply* reply, const TransferTimeouts& timeouts, bool hasBody,
                       std::optional<QDeadlineTimer> deadline)
    : reply_(reply), timeouts_(timeouts), hasBody_(hasBody) {
  for (QTimer* timer : {&connectTimer_, &sendTimer_, &receiveTimer_, &deadlineTimer_}) timer->setSingleShot(true);
  connect(&connectTimer_, &QTimer::timeout, this, [this] {
    abortWith(HttpErrorKind::ConnectTimeout, QStringLiteral("Connecting to the server timed out."));
  });
  connect(&sendTimer_, &QTimer::timeout, this, [this] {
    abortWith(HttpErrorKind::SendTimeout, QStringLiteral("Sending the request timed out."));
  });
  connect(&receiveTimer_, &QTimer::timeout, this, [this] {
    abortWith(HttpErrorKind::ReceiveTimeout, QStringLiteral("The server did not answer in time."));
  });
  connect(&deadlineTimer_, &QTimer::timeout, this, [this] {
    // The deadline has no error kind of its own, so the phase it interrupts picks one: running out
    // while the body is being sent gives SendTimeout.
    const HttpErrorKind kind = phase_ == Phase::Connecting ? HttpErrorKind::ConnectTimeout
                               : phase_ == Phase::Sending  ? HttpErrorKind::SendTimeout
                                                           : HttpErrorKind::ReceiveTimeout;
    abortWith(kind, QStringLiteral("The request did not finish within its time limit."));
  });

  connect(reply, &QNetworkReply::socketStartedConnecting, this, &ReplyWatch::onStartedConnecting);
  connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onConnected);
  connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::onConnected);
  connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
  connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onIncoming);
  connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onIncoming);
  connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onIncoming);
  connect(reply, &QNetworkReply::finished, this, &ReplyWatch::onFinished);
  // A reply deleted under us (its manager went away) never emits finished.
  connect(reply, &QObject::destroyed, this, &ReplyWatch::onFinished);

  // Work whose owner is gone is never resumed, so its request is of no use to anyone: it is aborted at once
  // instead of holding a connection until it ends. (On the next turn: an owner ends inside its destructor.)
  if (const ::orvo::detail::ChainContextPtr& chain = ::orvo::detail::currentChain()) {
    // The queued call has this watch as its context, so Qt drops it if the watch is destroyed
    // first.
    ownerSubscriptions_ = chain->onOwnerEnd([this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            // A reply that has already failed is finishing on its own; aborting it would fail it twice.
            if (reply_ && reply_->error() != QNetworkReply::NoError) return;
            abortWith(HttpErrorKind::Cancel, QStringLiteral("The request's owner is gone."));
          },
          Qt::QueuedConnection);
    });
  }

  if (reply->isFinished()) {
    // Here settled is emitted before the constructor returns, when nobody can be connected yet, so
    // a caller must check isSettled before waiting for the signal.
    onFinished();
  } else {
    restart(connectTimer_, timeouts_.connect);
    if (deadline) deadlineTimer_.start(std::chrono::milliseconds(std::max<qint64>(0, deadline->remainingTime())));
  }
}

ReplyWatch::~ReplyWatch() = default;

void ReplyWatch::abortWith(HttpErrorKind kind, const QString& message) {
  // The first reason wins; later timeouts or cancels leave it unchanged.
  if (phase_ == Phase::Done || abortKind_) return;
  // The reason must be stored before the abort, because listeners to settled run inside that call
  // and may read it.
  abortKind_ = kind;
  abortMessage_ = message;
  if (reply_) reply_->abort();  // finishes the reply synchronously
}

void ReplyWatch::watchCancel(const CancelToken& token) {
  cancelSubscription_ = token.onCancel([this] {
    abortWith(HttpErrorKind::Cancel, QStringLiteral("The request was cancelled."));
  });
}

void ReplyWatch::onStartedConnecting() {
  // Each connection attempt gets the whole connect limit.
  if (phase_ == Phase::Connecting) restart(connectTimer_, timeouts_.connect);
}

// Reached from encrypted, requestSent or the first upload progress, whichever comes first. Later
// calls don't restart the send timer, but in the receiving phase they renew the receive limit.
void ReplyWatch::onConnected() {
  if (phase_ != Phase::Connecting) {
    if (phase_ == Phase::Receiving) restart(receiveTimer_, timeouts_.receive);
    return;
  }
  connectTimer_.stop();
  sent_ = true;
  // The upload may already be complete by now, in which case the sending phase is skipped.
  if (hasBody_ && !uploadDone_) {
    phase_ = Phase::Sending;
    restart(sendTimer_, timeouts_.send);
  } else {
    enterReceiving();
  }
}

// With a body of 1000 bytes, a report of 400 moves connecting to sending, and 1000 moves on to
// receiving. Progress in between doesn't renew the send limit, so it covers the upload as a whole.
void ReplyWatch::onUploadProgress(qint64 sent, qint64 total) {
  if (total <= 0 || sent >= total) uploadDone_ = true;
  if (phase_ == Phase::Connecting && (sent > 0 || uploadDone_)) onConnected();
  if (phase_ == Phase::Sending && uploadDone_) enterReceiving();
}

void ReplyWatch::onIncoming() {
  if (phase_ == Phase::Done) return;
  // Data from the server shows that the connection stands, even if the upload hasn't been reported
  // complete, so the remaining phases are skipped.
  if (phase_ != Phase::Receiving) {
    sent_ = true;
    enterReceiving();
    return;
  }
  // Each sign of data starts the receive limit afresh: it bounds the silence between arrivals, not
  // the length of the download.
  restart(receiveTimer_, timeouts_.receive);
}

void ReplyWatch::enterReceiving() {
  connectTimer_.stop();
  sendTimer_.stop();
  phase_ = Phase::Receiving;
  restart(receiveTimer_, timeouts_.receive);
}

void ReplyWatch::onFinished() {
  // Both finished and destroyed lead here, and this check lets only the first through.
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  connectTimer_.stop();
  sendTimer_.stop();
  receiveTimer_.stop();
  deadlineTimer_.stop();
  // This may run inside the token's own callback, since a cancel finishes the reply synchronously.
  cancelSubscription_ = {};
  // Emitted last, so that listeners find the phase done and the timers stopped.
  Q_EMIT settled();
}

void ReplyWatch::restart(QTimer& timer, const std::optional<std::chrono::milliseconds>& limit) {
  // Without a limit the timer is never started, so that phase is bounded only by the deadline, if
  // there is one.
  if (!limit) return;
  timer.start(*limit);
}

}  // namespace orvo::net::detail
