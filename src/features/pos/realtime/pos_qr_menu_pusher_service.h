#pragma once

// The program's one realtime client: while a user is signed in with a token and a branch, it keeps a
// connection to the realtime service, subscribes the branch's private QR-menu channel (authorised by the
// back end's broadcasting endpoint with the user's token, or signed here when a deployment configures a
// realtime secret, as a test back end does), turns each event of that channel into a WaiterCallRequest,
// drops repeats and hands the requests and its connection status on through two signals, delivered on
// the next turn of the event loop.
//
// What the channel sends is outside data and is bounded: texts that are shown are cut to a sane length,
// the requests waiting for delivery are few (past kMaxPendingCalls waiter calls the oldest waiting call
// gives way; paid orders wait apart, up to kMaxPendingPaidOrders) and they are handed on in slices of
// kDeliverySlice per turn of the event loop, so a flood of calls never stalls the program.
//
// Only the subscribed channel's events are taken, from either of the client's two routes (the channel's
// own events and every event of the connection); one event arrives on both and is taken once. Repeats are
// told per channel: a request id (a paid order's invoice number) belongs to its branch. A paid
// order whose invoice id is not a plain number is dropped. The log carries event names and ids only.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "core/models/waiter_call_request.h"
#include "platform/realtime/pusher_client.h"

namespace orvo {

namespace net {
class HttpClient;
}

enum class PosPusherStatus { disconnected, connecting, connected, subscribed, authFailed, error };

// "PosPusherStatus." + the value's name.
QString posPusherStatusName(PosPusherStatus status);

// The waits of the realtime client.
struct PosQrMenuPusherOptions {
  std::chrono::milliseconds reconnectDelay{std::chrono::seconds(1)};
  std::chrono::milliseconds maxReconnectDelay{std::chrono::seconds(30)};
  std::chrono::milliseconds activityTimeout{std::chrono::seconds(120)};
  std::chrono::milliseconds pongTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds authRequestTimeout{std::chrono::seconds(20)};
  // The clock the connection's waits run on; the real one when none is given.
  const Clock* clock = nullptr;
};

class PosQrMenuPusherService : public QObject {
  Q_OBJECT

public:
  using Options = PosQrMenuPusherOptions;

  // Remembered request ids: past this many, the oldest kRequestIdsDropped are forgotten.
  static constexpr int kMaxRequestIds = 200;
  static constexpr int kRequestIdsDropped = 50;
  // Requests waiting to be handed on, and how many are handed on per turn of the event loop.
  static constexpr int kMaxPendingCalls = 100;
  static constexpr int kMaxPendingPaidOrders = 200;
  static constexpr int kDeliverySlice = 20;
  // Shown texts (table name, event name, request type, invoice reference) are cut past this length.
  static constexpr int kMaxShownText = 80;

  explicit PosQrMenuPusherService(Options options = {}, QObject* parent = nullptr);
  ~PosQrMenuPusherService() override;

  // (Re)connects for the branch, company and token when needed; not awaited. Nothing after dispose().
  void sync(QString branchId, std::optional<QString> companyId, QString token);
  // The same, awaitable: ends once the connection has been opened (or failed to open).
  QCoro::Task<> syncAsync(QString branchId, std::optional<QString> companyId, QString token);
  // Drops the connection and the channel and forgets what they were opened for; status disconnected.
  void disconnect();
  // For good: disconnects and stops both signals.
  void dispose();

  PosPusherStatus status() const { return status_; }
  const QString& error() const { return error_; }
  bool isDisposed() const { return disposed_; }
  std::optional<QString> channelName() const { return channelName_; }
  // What is held now: requests waiting for delivery, and request ids remembered against repeats.
  int pendingCount() const { return int(pending_.size()); }
  int rememberedRequestCount() const { return int(seen_.size()); }

  // The realtime service's address for the deployment's key: its configured host (a host with a scheme
  // is used as it stands, a bare one over wss on port 443), else the service's host for the cluster.
  static QUrl realtimeUrl();

Q_SIGNALS:
  // Waiter calls and paid orders.
  void calls(const orvo::WaiterCallRequest& request);
  void statusChanges(orvo::PosPusherStatus status);

private:
  struct AuthContext {
    QString token;
    std::optional<QString> companyId;
    QString branchId;
    QString channelName;
  };

  void setStatus(PosPusherStatus status, std::optional<QString> error = std::nullopt);
  void onConnectionError(const QString& error, const std::function<void()>& reconnect);
  void onConnectionEvent(const PusherEvent& event);
  void handleRawEvent(const QString& channel, const PusherEvent& event);
  static QString seenKey(const QString& channel, const QString& id);
  bool rememberRequest(const QString& channel, const QString& id);
  void forgetRequest(const QString& channel, const QString& id);
  bool rememberFrame(quint64 frame);
  void deliver(WaiterCallRequest request, const QString& channel);
  void deliverSlice();
  void reportAuthFailure(const QString& message);
  static QCoro::Task<QString> authorizeChannel(QPointer<PosQrMenuPusherService> self, AuthContext context,
                                               QString socketId, QString channelName);
  // The user's sign-in of the socket from the back end's user authentication endpoint (beside the channel's):
  // {"auth", "user_data"}; throws when no endpoint gives one.
  static QCoro::Task<Json> signInSocket(QPointer<PosQrMenuPusherService> self, AuthContext context, QString socketId);

  Options options_;
  std::shared_ptr<net::HttpClient> authHttp_;
  QPointer<PusherClient> client_;
  QPointer<PusherChannel> channel_;
  std::vector<QMetaObject::Connection> subscriptions_;
  std::optional<QString> token_;
  std::optional<QString> branchId_;
  std::optional<QString> companyId_;
  std::optional<QString> channelName_;
  QString error_;
  PosPusherStatus status_ = PosPusherStatus::disconnected;
  bool disposed_ = false;
  std::deque<QString> seenOrder_;
  QSet<QString> seen_;
  std::deque<quint64> framesOrder_;
  QSet<quint64> frames_;
  std::deque<WaiterCallRequest> pending_;
  int pendingPaidOrders_ = 0;
  QTimer deliveryTimer_;
};

}  // namespace orvo
