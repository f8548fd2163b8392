#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

#include "platform/async/lifetime.h"
#include "platform/net/cancel_token.h"
#include "platform/net/http_error.h"
#include "platform/net/transfer_timeouts.h"

class QNetworkReply;

namespace orvo::net::detail {

// Follows one QNetworkReply through its phases (connecting, sending the body, receiving) and
// enforces the connect, send and receive limits, and the exchange's overall deadline, with timers. A limit that runs out, or a cancel,
// aborts the reply and is remembered as the reason, so the reply's own "operation cancelled"
// error that follows the abort is not mistaken for something else.
class ReplyWatch : public QObject {
  Q_OBJECT

public:
  // `deadline` is the moment the whole exchange (this reply and any before it) must end by.
  ReplyWatch(QNetworkReply* reply, const TransferTimeouts& timeouts, bool hasBody,
             std::optional<QDeadlineTimer> deadline = std::nullopt);
  ~ReplyWatch() override;

  // Aborts the reply with this reason unless it already finished or was aborted.
  void abortWith(HttpErrorKind kind, const QString& message);
  // Aborts the reply with Cancel when `token` is cancelled.
  void watchCancel(const CancelToken& token);

  // The reply finished (or went away); `settled` has been emitted.
  bool isSettled() const { return phase_ == Phase::Done; }
  // The request reached the server (the connection stood and the request was written).
  bool requestWasSent() const { return sent_; }
  const std::optional<HttpErrorKind>& abortKind() const { return abortKind_; }
  const QString& abortMessage() const { return abortMessage_; }

Q_SIGNALS:
  void settled();

private:
  enum class Phase { Connecting, Sending, Receiving, Done };

  void onStartedConnecting();
  void onConnected();
  void onUploadProgress(qint64 sent, qint64 total);
  void onIncoming();
  void onFinished();
  void enterReceiving();
  void restart(QTimer& timer, const std::optional<std::chrono::milliseconds>& limit);

  QPointer<QNetworkReply> reply_;
  TransferTimeouts timeouts_;
  bool hasBody_;
  bool uploadDone_ = false;
  bool sent_ = false;
  Phase phase_ = Phase::Connecting;
  QTimer connectTimer_;
  QTimer sendTimer_;
  QTimer receiveTimer_;
  QTimer deadlineTimer_;
  std::optional<HttpErrorKind> abortKind_;
  QString abortMessage_;
  CancelToken::Subscription cancelSubscription_;
  // The end of the owners of the work that sent the request (none outside owned work).
  std::vector<LifetimeSubscription> ownerSubscriptions_;
};

}  // namespace orvo::net::detail
