/*
 * Turns the events of one private Pusher channel into queued WaiterCallRequest signals. syncAsync
 * drops the old client, builds another for the given token, company and branch, and attaches its
 * handlers before connecting; the client calls back into signInSocket and authorizeChannel for
 * credentials. An event then passes through handleRawEvent, which drops repeated frames and
 * request ids, and deliver, which queues it for a timer that emits in slices. disconnect may be
 * followed by another sync, dispose may not. The credential coroutines hold a weak pointer, since
 * the service can be destroyed while they wait.
 */
#include "features/pos/realtime/pos_qr_menu_pusher_service.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>

#include "core/config/deployment_config.h"
#include "core/config/pusher_config.h"
#include "core/models/qr_menu_paid_order.h"
#include "platform/async/spawn.h"
#include "platform/json/json_text.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcPusher, "orvo.realtime")

constexpr int kRememberedFrames = 64;

// Protocol events tell the state of the connection or a subscription and carry no waiter call, so
// both event routes leave them out.
bool isProtocolEvent(const QString& name) {
  return name.startsWith(QLatin1String("pusher:")) || name.startsWith(QLatin1String("pusher_internal:"));
}

// Takes ASCII digits alone: an empty text, a sign, a space or a digit of another script gives
// false.
bool isPlainNumber(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// The event's data as an object: an object as it is; a text decoded as JSON, once more when that gives a
// text; nothing for anything else.
std::optional<Json> dataAsMap(const Json& data) {
  if (data.is_object()) return data;
  if (!data.is_string()) return std::nullopt;
  const std::string text = data.get<std::string>();
  if (QString::fromStdString(text).trimmed().isEmpty()) return std::nullopt;
  Json decoded = readJson(text);
  // A payload may be encoded twice: the first pass then gives the text {"id":5} and the second the
  // object. A third layer is not opened and gives nothing.
  if (decoded.is_string()) decoded = readJson(decoded.get<std::string>());
  if (!decoded.is_discarded() && decoded.is_object()) return decoded;
  return std::nullopt;
}

// Escapes &, = and + too, so a value cannot break the key=value pairs of the form body built in
// authorizeChannel.
QByteArray formValue(const QString& value) { return QUrl::toPercentEncoding(value); }

// A text from the channel that is shown: at most `limit` characters, a longer one cut and ended by "…".
QString cutShown(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  // The ellipsis counts towards the limit: with a limit of 80, a text of 81 keeps 79 characters
  // and comes out at 80.
  return text.left(limit - 1) + QChar(0x2026);
}

// The longest request id kept as it came; a longer one is kept as its start and a digest of the whole, so
// that two different long ids stay apart.
constexpr int kMaxRequestIdLength = 160;

QString boundedRequestId(const QString& id) {
  if (id.size() <= kMaxRequestIdLength) return id;
  const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex();
  // 95 characters of the id, the # and the 64 hex digits of SHA-256 make exactly 160.
  return id.left(kMaxRequestIdLength - 65) + u'#' + QString::fromLatin1(digest);
}

// The request with every shown text cut and its id bounded.
WaiterCallRequest bounded(WaiterCallRequest request) {
  constexpr int limit = PosQrMenuPusherService::kMaxShownText;
  // Repeats are told by the bounded id, so this runs before rememberRequest; forgetRequest must
  // get the same bounded id or it would not find the key.
  request.id = boundedRequestId(request.id);
  request.tableName = cutShown(request.tableName, limit);
  request.requestType = cutShown(request.requestType, limit);
  request.eventName = cutShown(request.eventName, limit);
  if (request.invoiceRef) request.invoiceRef = cutShown(*request.invoiceRef, limit);
  return request;
}

// An invoice id is a plain number of at most 19 digits (it fits a 64-bit integer).
constexpr int kMaxInvoiceIdDigits = 19;

}  // namespace

QString posPusherStatusName(PosPusherStatus status) {
  switch (status) {
    case PosPusherStatus::disconnected: return QStringLiteral("PosPusherStatus.disconnected");
    case PosPusherStatus::connecting: return QStringLiteral("PosPusherStatus.connecting");
    case PosPusherStatus::connected: return QStringLiteral("PosPusherStatus.connected");
    case PosPusherStatus::subscribed: return QStringLiteral("PosPusherStatus.subscribed");
    case PosPusherStatus::authFailed: return QStringLiteral("PosPusherStatus.authFailed");
    case PosPusherStatus::error: return QStringLiteral("PosPusherStatus.error");
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new status has no line.
  return QStringLiteral("PosPusherStatus.disconnected");
}

PosQrMenuPusherService::PosQrMenuPusherService(Options options, QObject* parent)
    : QObject(parent), options_(options), authHttp_([&] {
        net::HttpClientOptions http;
        // A refusal such as 403 then comes back as an answer with its status, which
        // authorizeChannel records before it tries the next request.
        http.statusesBelow500AreAnswers = true;
        http.timeouts.total = options.authRequestTimeout;
        http.maxAnswerBytes = 64 * 1024;
        return std::make_shared<net::HttpClient>(http);
      }()) {
  deliveryTimer_.setSingleShot(true);
  // A zero interval fires on a later pass of the event loop, so a request is not emitted from
  // inside the handling of the event that brought it.
  deliveryTimer_.setInterval(0);
  QObject::connect(&deliveryTimer_, &QTimer::timeout, this, [this] { deliverSlice(); });
}

// Does nothing more when dispose() was already called, as disposed_ guards it.
PosQrMenuPusherService::~PosQrMenuPusherService() { dispose(); }

QUrl PosQrMenuPusherService::realtimeUrl() {
  const DeploymentConfig& deployment = DeploymentConfig::current();
  QString host = deployment.realtimeHost.trimmed();
  const QString cluster = PusherConfig::cluster().trimmed();
  // Without a configured host the cluster gives it: cluster "eu" becomes ws-eu.pusher.com, over
  // wss on port 443.
  if (host.isEmpty() && !cluster.isEmpty()) host = QStringLiteral("ws-") + cluster + QStringLiteral(".pusher.com");
  QString scheme = QStringLiteral("wss");
  int port = 443;
  if (host.contains(QLatin1String("://"))) {
    const QUrl given(host);
    scheme = given.scheme();
    host = given.host();
    // A port written in the host wins; without one, ws gets 80 and any other scheme 443.
    port = given.port(scheme == QLatin1String("ws") ? 80 : 443);
  }
  return PusherClient::connectionUrl(scheme, host, port, PusherConfig::appKey().trimmed());
}

void PosQrMenuPusherService::sync(QString branchId, std::optional<QString> companyId, QString token) {
  // The arguments are moved into syncAsync's coroutine frame and so outlive this call. The lambda
  // holds them by reference, so it has to run before sync returns.
  spawn(this, [&] { return syncAsync(std::move(branchId), std::move(companyId), std::move(token)); },
        "realtime sync");
}

QCoro::Task<> PosQrMenuPusherService::syncAsync(QString branchId, std::optional<QString> companyId, QString token) {
  if (disposed_) co_return;
  token = token.trimmed();
  branchId = branchId.trimmed();
  if (companyId) {
    companyId = companyId->trimmed();
    // A blank company becomes none, so that blank and absent compare equal below and cause no
    // reconnect.
    if (companyId->isEmpty()) companyId.reset();
  }
  if (token.isEmpty() || branchId.isEmpty()) {
    disconnect();
    co_return;
  }
  // After authFailed, error or disconnected, a sync with the same arguments is not skipped but
  // builds a new connection, which makes it the way to retry.
  const bool healthy = status_ == PosPusherStatus::subscribed || status_ == PosPusherStatus::connected ||
                       status_ == PosPusherStatus::connecting;
  if (client_ && channel_ && token_ == token && branchId_ == branchId && companyId_ == companyId && healthy) co_return;

  // Has to come before the fields are stored, because disconnect resets the token, branch and
  // company.
  disconnect();
  if (disposed_) co_return;
  token_ = token;
  branchId_ = branchId;
  companyId_ = companyId;
  error_.clear();
  setStatus(PosPusherStatus::connecting);

  QPointer<PosQrMenuPusherService> self(this);
  try {
    PusherClient::Options clientOptions;
    clientOptions.url = realtimeUrl();
    clientOptions.reconnectDelay = options_.reconnectDelay;
    clientOptions.maxReconnectDelay = options_.maxReconnectDelay;
    clientOptions.activityTimeout = options_.activityTimeout;
    clientOptions.pongTimeout = options_.pongTimeout;
    clientOptions.clock = options_.clock;
    // Signed in as the user before the channel is asked for: the channel's grant on the socket is then his.
    if (!PusherConfig::useLocalSecretAuth()) {
      // The callback owns a copy of the context, so a sign-in under way keeps the token and ids it
      // began with even after disconnect has reset the fields.
      const AuthContext signInContext{token, companyId, branchId, PusherConfig::privateQrMenuChannel(branchId)};
      clientOptions.signIn = [self, signInContext](QString socketId) {
        return signInSocket(self, signInContext, std::move(socketId));
      };
    }
    client_ = new PusherClient(
        clientOptions,
        [self](const QString& error, std::function<void()> reconnect) {
          if (self) self->onConnectionError(error, reconnect);
        },
        this);
    // Frame numbers belong to the client just replaced; one that the new client uses again must
    // not count as a repeat. seen_ is kept, so a request sent again after a reconnect is still
    // recognised.
    frames_.clear();
    framesOrder_.clear();

    channelName_ = PusherConfig::privateQrMenuChannel(branchId);
    qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] channel=" + *channelName_;
    const AuthContext context{token, companyId, branchId, *channelName_};
    channel_ = client_->privateChannel(*channelName_, [self, context](QString socketId, QString channelName) {
      return authorizeChannel(self, context, std::move(socketId), std::move(channelName));
    });

    // The handlers are attached before connect() below, so no early signal is missed. Their
    // connections are kept in subscriptions_ so that disconnect can cut them. Each captures the
    // channel's name by value, since channelName_ may have changed or been reset by the time it
    // runs.
    PusherChannel* channel = channel_;
    const QString name = *channelName_;
    subscriptions_.push_back(QObject::connect(channel, &PusherChannel::eventReceived, this,
                                              [this, name](const PusherEvent& event) { handleRawEvent(name, event); }));
    subscriptions_.push_back(QObject::connect(channel, &PusherChannel::subscriptionSucceeded, this,
                                              [this, name](const PusherEvent&) {
                                                qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] SUBSCRIBED ✓ " + name;
                                                error_.clear();
                                                setStatus(PosPusherStatus::subscribed);
                                              }));
    subscriptions_.push_back(QObject::connect(
        channel, &PusherChannel::subscriptionError, this, [this, name](const PusherEvent& event) {
          qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] SUBSCRIBE ERROR " + name;
          // authorizeChannel has by then stored its detailed reason in error_; the event's own
          // text serves when there is none.
          setStatus(PosPusherStatus::authFailed, error_.isEmpty() ? event.dataText() : error_);
        }));
    subscriptions_.push_back(QObject::connect(client_, &PusherClient::eventReceived, this,
                                              [this](const PusherEvent& event) { onConnectionEvent(event); }));
    subscriptions_.push_back(QObject::connect(client_, &PusherClient::connectionEstablished, this,
                                              [this, name](const QString&) {
                                                qCInfo(lcPusher).noquote()
                                                    << "[PosQrMenuPusher] socket connected — subscribe " + name;
                                                setStatus(PosPusherStatus::connected);
                                                // Subscribing from this handler means the channel is
                                                // asked for again whenever the client reports a
                                                // connection established, not just the first time.
                                                if (client_ && channel_) client_->subscribe(channel_);
                                              }));

    auto connecting = client_->connect();
    co_await std::move(connecting);
  } catch (const std::exception& e) {
    // The service may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    const QString failure = QString::fromUtf8(e.what());
    qCWarning(lcPusher).noquote() << "PosQrMenuPusher" << "Pusher start failed: " + failure;
    // Listeners get error and then disconnected, because disconnect sets its own status. error_
    // keeps the failure text, as disconnect passes no new error.
    setStatus(PosPusherStatus::error, failure);
    disconnect();
  }
}

// Leaves pending_ and seen_ alone: requests already queued are still handed on, and their repeats
// are still dropped. The handlers are cut first, so nothing the client emits while it is being
// closed can change the status.
void PosQrMenuPusherService::disconnect() {
  for (const QMetaObject::Connection& connection : subscriptions_) QObject::disconnect(connection);
  subscriptions_.clear();
  if (client_) {
    if (channel_) client_->unsubscribe(channel_);
    client_->dispose();
    // Deletion waits for the event loop, so a call of the client that is still on the stack can
    // finish.
    client_->deleteLater();
  }
  client_.clear();
  channel_.clear();
  channelName_.reset();
  token_.reset();
  branchId_.reset();
  companyId_.reset();
  setStatus(PosPusherStatus::disconnected);
}

void PosQrMenuPusherService::dispose() {
  if (disposed_) return;
  // Set before disconnect, so that setStatus still records the final status but queues no signal
  // for it.
  disposed_ = true;
  deliveryTimer_.stop();
  pending_.clear();
  // This count must match the paid orders in pending_, since deliver subtracts it from the queue's
  // size.
  pendingPaidOrders_ = 0;
  disconnect();
}

void PosQrMenuPusherService::setStatus(PosPusherStatus status, std::optional<QString> error) {
  if (error) error_ = *error;
  // The same status is announced again when it comes with an error text, so a second failure with
  // another reason still reaches the listeners.
  if (status == status_ && !error) return;
  status_ = status;
  if (!disposed_) {
    // The status is captured by value, so listeners get each step although status_ has moved on: a
    // new sync while subscribed sends disconnected, then connecting. With this as the context
    // object, a destroyed service emits nothing.
    QTimer::singleShot(0, this, [this, status] { Q_EMIT statusChanges(status); });
  }
  qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] status=" + posPusherStatusName(status) +
                                    " channel=" + channelName_.value_or(QString()) + " err=" + error_;
}

// Asks for a reconnect after any error for which the client offers one; attempts are not counted
// here. The status is set first, so whatever the reconnect reports comes after it.
void PosQrMenuPusherService::onConnectionError(const QString& error, const std::function<void()>& reconnect) {
  qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] connection error: " + error;
  setStatus(PosPusherStatus::error, error);
  if (reconnect) reconnect();
}

void PosQrMenuPusherService::onConnectionEvent(const PusherEvent& event) {
  if (isProtocolEvent(event.name)) return;
  // Only the channel this client subscribed: an event of any other channel, or of none, is not taken.
  if (!channelName_ || event.channel != *channelName_) return;
  handleRawEvent(event.channel, event);
}

bool PosQrMenuPusherService::rememberFrame(quint64 frame) {
  // Zero cannot tell one message from another, so such an event passes and its request id alone
  // decides whether it is a repeat.
  if (frame == 0) return true;
  if (frames_.contains(frame)) return false;
  frames_.insert(frame);
  framesOrder_.push_back(frame);
  // The set answers the lookup and the deque gives the age: the 65th frame pushes out the first.
  while (int(framesOrder_.size()) > kRememberedFrames) {
    frames_.remove(framesOrder_.front());
    framesOrder_.pop_front();
  }
  return true;
}

// A request is a repeat on the channel it came on: ids are the branch's own (a paid order's is its invoice
// number, counted per branch), so another branch's channel may bring the same id for another request.
QString PosQrMenuPusherService::seenKey(const QString& channel, const QString& id) { return channel + u' ' + id; }

void PosQrMenuPusherService::forgetRequest(const QString& channel, const QString& id) {
  const QString key = seenKey(channel, id);
  // The set and the deque must hold the same keys. A key left behind in the deque would later
  // remove the same id from the set too early, had it been remembered again.
  if (!seen_.remove(key)) return;
  seenOrder_.erase(std::remove(seenOrder_.begin(), seenOrder_.end(), key), seenOrder_.end());
}

bool PosQrMenuPusherService::rememberRequest(const QString& channel, const QString& id) {
  const QString key = seenKey(channel, id);
  if (seen_.contains(key)) return false;
  seen_.insert(key);
  seenOrder_.push_back(key);
  // The 201st id drops the 50 oldest and leaves 151, so the trimming does not run on each new
  // request. A dropped id counts as new if it comes again.
  if (int(seenOrder_.size()) > kMaxRequestIds) {
    for (int i = 0; i < kRequestIdsDropped && !seenOrder_.empty(); ++i) {
      seen_.remove(seenOrder_.front());
      seenOrder_.pop_front();
    }
  }
  return true;
}

void PosQrMenuPusherService::handleRawEvent(const QString& channel, const PusherEvent& event) {
  // Repeated here because the channel's own signal calls this method directly, without the filter
  // in onConnectionEvent.
  if (disposed_ || isProtocolEvent(event.name)) return;
  if (!channelName_ || channel != *channelName_) return;
  qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] EVENT \"" + cutShown(event.name, kMaxShownText) + "\" on " + channel;
  // The same message reaches both routes: the second delivery is a repeat whatever its id.
  if (!rememberFrame(event.frame)) return;

  const std::optional<Json> map = dataAsMap(event.data);
  if (QrMenuPaidOrder::isPaidOrderEvent(event.name)) {
    const QrMenuPaidOrder order = QrMenuPaidOrder::fromPusherEvent(map);
    // An id such as "12a", "-5" or one of 20 digits ends here, before rememberRequest, so it takes
    // no place among the remembered ids. An empty id skips this check.
    if (!order.invoiceId.isEmpty() &&
        (!isPlainNumber(order.invoiceId) || order.invoiceId.size() > kMaxInvoiceIdDigits)) {
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] paid order dropped: the invoice id is not a number";
      return;
    }
    WaiterCallRequest request = bounded(WaiterCallRequest::fromPaidOrder(
        event.name, order.invoiceId, order.invoice, order.invoiceRef, order.tableId, order.tableName));
    request.channel = channel;
    if (!rememberRequest(channel, request.id)) {
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] duplicate " + request.id;
      return;
    }
    qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] paid order invoice=" + order.invoiceId +
                                      " table=" + (order.tableId ? QString::number(*order.tableId) : QString());
    deliver(request, channel);
    return;
  }
  // Data that is no object leaves the map empty; the raw text goes along as well, so such an event
  // still becomes a request.
  WaiterCallRequest request = bounded(WaiterCallRequest::fromPusherEvent(event.name, map, event.dataText()));
  request.channel = channel;
  if (!rememberRequest(channel, request.id)) {
    qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] duplicate " + request.id;
    return;
  }
  deliver(request, channel);
}

// Both kinds share one queue and so keep their order of arrival, but have separate bounds. With
// 130 waiting, 30 of them paid orders, 100 calls wait, and the next call pushes out the oldest
// call.
void PosQrMenuPusherService::deliver(WaiterCallRequest request, const QString& channel) {
  if (disposed_) return;
  if (request.isPaidOrder) {
    // A paid order never gives way to calls; past its own bound it is dropped (and may come again).
    if (pendingPaidOrders_ >= kMaxPendingPaidOrders) {
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] paid order dropped: too many waiting " + request.id;
      // handleRawEvent has already remembered the id; without forgetting it, the same order sent
      // again would be dropped as a duplicate.
      forgetRequest(channel, request.id);
      return;
    }
    ++pendingPaidOrders_;
  } else if (int(pending_.size()) - pendingPaidOrders_ >= kMaxPendingCalls) {
    // The oldest waiting call gives way: the inbox keeps the newest anyway.
    const auto oldest = std::find_if(pending_.begin(), pending_.end(),
                                     [](const WaiterCallRequest& waiting) { return !waiting.isPaidOrder; });
    if (oldest != pending_.end()) pending_.erase(oldest);
  }
  pending_.push_back(std::move(request));
  // A timer already running will take this request too. When more than a slice is waiting,
  // deliverSlice starts it again: a full queue of 300 takes 15 turns.
  if (!deliveryTimer_.isActive()) deliveryTimer_.start();
}

void PosQrMenuPusherService::deliverSlice() {
  QPointer<PosQrMenuPusherService> self(this);
  for (int i = 0; i < kDeliverySlice && !pending_.empty(); ++i) {
    if (disposed_) return;
    // The request leaves the queue and the count before the signal, because a listener may call
    // back into the service, and dispose() would clear the queue.
    const WaiterCallRequest request = std::move(pending_.front());
    pending_.pop_front();
    if (request.isPaidOrder) --pendingPaidOrders_;
    Q_EMIT calls(request);
    // A listener may have deleted the service, and then even reading pending_ for the loop's
    // condition would be invalid.
    if (!self) return;
  }
  // The rest on a later turn, after whatever else is waiting.
  if (!disposed_ && !pending_.empty()) deliveryTimer_.start();
}

void PosQrMenuPusherService::reportAuthFailure(const QString& message) {
  qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] AUTH FAILED: " + message;
  // May be set while further attempts are still to come; a later success moves the status on to
  // subscribed.
  setStatus(PosPusherStatus::authFailed, message);
}

// Gives the client the text that authorises the socket for the channel, or throws. It is static
// and takes its arguments by value, so a wait that outlives the service still has its data.
QCoro::Task<QString> PosQrMenuPusherService::authorizeChannel(QPointer<PosQrMenuPusherService> self,
                                                              AuthContext context, QString socketId,
                                                              QString channelName) {
  if (channelName != context.channelName) {
    throw std::runtime_error("Only the branch's QR-menu channel is authorised.");
  }
  if (PusherConfig::useLocalSecretAuth()) {
    qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] auth via local secret (testing) channel=" + channelName;
    // The Pusher signature for a private channel: HMAC-SHA256 over "socketId:channelName" with the
    // app secret as key, in hex. The answer is "appKey:signature".
    const QByteArray signature =
        QMessageAuthenticationCode::hash((socketId + u':' + channelName).toUtf8(),
                                         PusherConfig::appSecret().trimmed().toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    co_return PusherConfig::appKey() + u':' + QString::fromLatin1(signature);
  }

  const QString appId = PusherConfig::appId().trimmed();
  // The bearer token goes only to endpoints on the API origin itself.
  const QStringList endpoints = PusherConfig::authEndpointsForToken();
  // Stays as the reason when the list of endpoints is empty and the loops do not run.
  QString lastFailure = QStringLiteral("no authorisation endpoint on the API origin");
  // Two endpoints give up to four requests, in the order JSON and form to the first, then JSON and
  // form to the second.
  const bool bodyKinds[] = {true, false};  // JSON first, then form fields
  for (const QString& endpoint : endpoints) {
    for (const bool asJson : bodyKinds) {
      // Checked before each attempt, because the service may have been closed or destroyed during
      // the previous wait.
      if (!self || self->disposed_) throw std::runtime_error("The realtime client was closed.");
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] auth try → " + endpoint +
                                        " json=" + (asJson ? QStringLiteral("true") : QStringLiteral("false")) + " (" +
                                        channelName + ")";
      net::HttpRequest request;
      request.method = QStringLiteral("POST");
      request.path = endpoint;
      request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + context.token);
      request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
      if (asJson) {
        Json body = Json::object();
        body["socket_id"] = socketId.toStdString();
        body["channel_name"] = channelName.toStdString();
        body["app_id"] = appId.toStdString();
        body["key"] = PusherConfig::appKey().toStdString();
        body["cluster"] = PusherConfig::cluster().toStdString();
        request.body = net::HttpBody::json(body);
      } else {
        request.headers.set(QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest"));
        const QByteArray form = "socket_id=" + formValue(socketId) + "&channel_name=" + formValue(channelName) +
                                "&app_id=" + formValue(appId) + "&key=" + formValue(PusherConfig::appKey()) +
                                "&cluster=" + formValue(PusherConfig::cluster());
        request.body = net::HttpBody::raw(form, QStringLiteral("application/x-www-form-urlencoded"));
      }
      if (context.companyId && !context.companyId->trimmed().isEmpty()) {
        request.headers.set(QStringLiteral("X-Company-ID"), context.companyId->trimmed());
      }
      if (!context.branchId.trimmed().isEmpty()) {
        request.headers.set(QStringLiteral("X-Branch-ID"), context.branchId.trimmed());
      }
      if (!appId.isEmpty()) request.headers.set(QStringLiteral("X-Pusher-App-Id"), appId);

      // This shared pointer keeps the HTTP client alive through the wait, even if the service is
      // destroyed meanwhile.
      std::shared_ptr<net::HttpClient> http = self->authHttp_;
      std::optional<net::HttpResponse> answer;
      QString thrown;
      try {
        auto sending = http->send(std::move(request));
        answer = co_await std::move(sending);
      } catch (const net::HttpError& e) {
        thrown = e.message();
      } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
      }
      if (!thrown.isEmpty()) {
        lastFailure = endpoint + QStringLiteral(" → ") + thrown;
        // A request that throws is reported at once and the next attempt follows; an answer with a
        // bad status only updates lastFailure and shows in the final message.
        if (self) self->reportAuthFailure(lastFailure);
        continue;
      }
      // Statuses only: an answer may carry a signature or the server's diagnostics.
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] auth ← " + QString::number(answer->statusCode);
      if (answer->statusCode == 200) {
        Json data = answer->data;
        if (data.is_string()) data = readJson(data.get<std::string>());
        if (data.is_object()) {
          const auto auth = data.find("auth");
          // A 200 without a text under "auth" counts as a failure, and the remaining attempts
          // still run.
          if (auth != data.end() && auth->is_string()) co_return QString::fromStdString(auth->get<std::string>());
        }
        lastFailure = QStringLiteral("200 ") + endpoint + QStringLiteral(" → missing auth key");
      } else {
        lastFailure = QString::number(answer->statusCode) + u' ' + endpoint;
      }
    }
  }
  const QString message = QStringLiteral("Pusher auth failed: ") + lastFailure;
  if (self) {
    // The reason is stored before the throw, so that the subscriptionError handler finds it in
    // error_ and shows it instead of the event's text.
    self->error_ = message;
    self->reportAuthFailure(message);
  }
  throw std::runtime_error(message.toStdString());
}

QCoro::Task<Json> PosQrMenuPusherService::signInSocket(QPointer<PosQrMenuPusherService> self, AuthContext context,
                                                      QString socketId) {
  // The bearer token goes only to endpoints on the API origin itself: the channel's endpoints, with
  // "user-auth" in place of "auth".
  for (const QString& channelEndpoint : PusherConfig::authEndpointsForToken()) {
    if (!self || self->disposed_) throw std::runtime_error("The realtime client was closed.");
    QString endpoint = channelEndpoint;
    if (!endpoint.endsWith(QLatin1String("/auth"))) continue;
    // Removes "auth" but keeps the slash: "/broadcasting/auth" becomes "/broadcasting/user-auth".
    // Endpoints with another ending were skipped above.
    endpoint.chop(4);
    endpoint += QStringLiteral("user-auth");
    net::HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = endpoint;
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + context.token);
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    if (context.companyId && !context.companyId->trimmed().isEmpty()) {
      request.headers.set(QStringLiteral("X-Company-ID"), context.companyId->trimmed());
    }
    Json body = Json::object();
    body["socket_id"] = socketId.toStdString();
    request.body = net::HttpBody::json(body);
    std::shared_ptr<net::HttpClient> http = self->authHttp_;
    try {
      auto sending = http->send(std::move(request));
      const net::HttpResponse answer = co_await std::move(sending);
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] sign-in ← " + QString::number(answer.statusCode);
      Json data = answer.data;
      if (data.is_string()) data = readJson(data.get<std::string>());
      // Both parts must be texts, and user_data is passed on as it came, because the signature
      // covers its exact characters. Any other answer leads to the next endpoint.
      if (answer.statusCode == 200 && data.is_object() && data.contains("auth") && data["auth"].is_string() &&
          data.contains("user_data") && data["user_data"].is_string()) {
        co_return Json{{"auth", data["auth"]}, {"user_data", data["user_data"]}};
      }
    } catch (const net::HttpError& e) {
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] sign-in failed: " + e.message();
    } catch (const std::exception& e) {
      qCInfo(lcPusher).noquote() << "[PosQrMenuPusher] sign-in failed: " + QString::fromUtf8(e.what());
    }
  }
  // Failures here are logged and thrown but do not touch the status, unlike those of
  // authorizeChannel.
  throw std::runtime_error("The realtime sign-in failed.");
}

}  // namespace orvo
