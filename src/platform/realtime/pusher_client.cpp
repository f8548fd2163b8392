#include "platform/realtime/pusher_client.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/json/json_text.h"

namespace orvo {
namespace {

constexpr auto kProtocolVersion = "7";
constexpr auto kClientName = "orvo-pos";
constexpr auto kClientVersion = "1.0";
// What a read may take beyond one full message: the frame headers and the start of the next messages.
constexpr qint64 kReadAhead = 64 * 1024;

// What a waiting message holds: its text and what keeps it.
qint64 weightOf(const QString& message) { return qint64(message.size()) * 2 + 64; }

bool isProtocolEvent(const QString& name) {
  return name.startsWith(QLatin1String("pusher:")) || name.startsWith(QLatin1String("pusher_internal:"));
}

// The data of a protocol event: an object as it is, a text holding JSON decoded.
Json protocolData(const Json& data) {
  if (data.is_object()) return data;
  if (data.is_string()) {
    Json decoded = readJson(data.get<std::string>());
    if (decoded.is_object()) return decoded;
  }
  return Json::object();
}

}  // namespace

QString PusherEvent::dataText() const {
  if (data.is_null()) return {};
  if (data.is_string()) return QString::fromStdString(data.get<std::string>());
  return QString::fromStdString(writeJson(data));
}

PusherChannel::PusherChannel(QString name, Authorizer authorizer, QObject* parent)
    : QObject(parent), name_(std::move(name)), authorizer_(std::move(authorizer)) {}

QUrl PusherClient::connectionUrl(const QString& scheme, const QString& host, int port, const QString& appKey) {
  QUrl url;
  url.setScheme(scheme);
  url.setHost(host);
  url.setPort(port);
  url.setPath(QStringLiteral("/app/") + appKey);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("protocol"), QLatin1String(kProtocolVersion));
  query.addQueryItem(QStringLiteral("client"), QLatin1String(kClientName));
  query.addQueryItem(QStringLiteral("version"), QLatin1String(kClientVersion));
  query.addQueryItem(QStringLiteral("flash"), QStringLiteral("false"));
  url.setQuery(query);
  return url;
}

PusherClient::PusherClient(Options options, ConnectionErrorHandler onConnectionError, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      onConnectionError_(std::move(onConnectionError)),
      nextDelay_(options_.reconnectDelay),
      activityTimeout_(options_.activityTimeout) {}

const Clock& PusherClient::clock() const { return options_.clock ? *options_.clock : detail::realTimeClock(); }

void PusherClient::onActivityTimeout() {
  activityTimer_.reset();
  if (!isConnected()) return;
  const qint64 quietMs = clock().nowMs() - lastActivityMs_;
  if (quietMs < activityTimeout_.count()) {  // a message came meanwhile: wait out the rest
    startActivityTimer(std::chrono::milliseconds(activityTimeout_.count() - quietMs));
    return;
  }
  send(QStringLiteral("pusher:ping"), Json::object());
  QPointer<PusherClient> self(this);
  pongTimer_ = clock().startTimer(options_.pongTimeout, [self] {
    if (self) self->onGaveUp(QStringLiteral("The realtime service stopped answering."));
  });
}

void PusherClient::onGaveUp(const QString& error) {
  // Reported first, so that the close the abort brings about is not reported in its place.
  QPointer<QWebSocket> socket(socket_);
  onLost(error);
  if (socket && socket == socket_) socket->abort();
}

PusherClient::~PusherClient() { dispose(); }

PusherChannel* PusherClient::privateChannel(const QString& name, PusherChannel::Authorizer authorizer) {
  auto it = channels_.find(name);
  if (it != channels_.end()) {
    it->second->authorizer_ = std::move(authorizer);
    return it->second;
  }
  auto* channel = new PusherChannel(name, std::move(authorizer), this);
  channels_.emplace(name, channel);
  return channel;
}

QCoro::Task<> PusherClient::connect() {
  const QUrl& url = options_.url;
  const bool usable = url.isValid() && (url.scheme() == QLatin1String("ws") || url.scheme() == QLatin1String("wss")) &&
                      !url.host().isEmpty() && url.path().startsWith(QLatin1String("/app/")) &&
                      url.path().size() > 5;
  if (!usable) throw std::invalid_argument("The realtime service address or app key is not configured.");
  if (disposed_) throw std::logic_error("The realtime client was closed.");
  open();
  co_return;
}

void PusherClient::open() {
  if (disposed_) return;
  reconnectTimer_.reset();
  ++connection_;
  socketId_.clear();
  attemptReported_ = false;
  for (auto& [name, channel] : channels_) channel->subscribed_ = false;
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
  }
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // Refused before it is read in full: the socket closes with "too much data" and a reconnect follows.
  const qint64 maxBytes = std::max<qint64>(1, options_.maxMessageBytes);
  socket_->setMaxAllowedIncomingFrameSize(quint64(maxBytes));
  socket_->setMaxAllowedIncomingMessageSize(quint64(maxBytes));
  // Each read takes at most one full message and a little more off the connection: what a flood sends
  // waits in the system's buffers, not here, while the messages already read are handed on.
  socket_->setReadBufferSize(maxBytes + kReadAhead);
  const quint64 connection = connection_;
  QObject::connect(socket_, &QWebSocket::textMessageReceived, this, [this, connection](const QString& message) {
    if (connection == connection_) receive({connection, message, std::nullopt});
  });
  QObject::connect(socket_, &QWebSocket::binaryMessageReceived, this, [this, connection](const QByteArray& message) {
    // The protocol sends text only; a binary message still counts against the limit.
    if (connection == connection_ && message.size() > options_.maxMessageBytes) {
      onGaveUp(QStringLiteral("The realtime service sent a message above the size limit."));
    }
  });
  // The end of the connection comes after the messages read before it.
  QObject::connect(socket_, &QWebSocket::disconnected, this, [this, connection] {
    if (connection != connection_ || !socket_) return;
    const QString error = QStringLiteral("The realtime connection closed (code %1).").arg(int(socket_->closeCode()));
    receive({connection, QString(), error});
  });
  QObject::connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, connection](QAbstractSocket::SocketError) {
    if (connection != connection_ || !socket_) return;
    receive({connection, QString(), socket_->errorString()});
  });
  QPointer<PusherClient> self(this);
  handshakeTimer_ = clock().startTimer(options_.handshakeTimeout, [self, connection] {
    if (self && self->connection_ == connection) {
      self->onGaveUp(QStringLiteral("The realtime service did not complete the connection."));
    }
  });
  socket_->open(options_.url);
}

void PusherClient::receive(Inbound inbound) {
  // A message shows the service is there, even before it is handed on.
  if (!inbound.lost) pongTimer_.reset();
  if (inbox_.empty() && inbound.lost) {
    onLost(*inbound.lost);
    return;
  }
  inboxBytes_ += weightOf(inbound.message);
  inbox_.push_back(std::move(inbound));
  scheduleDrain();
}

void PusherClient::scheduleDrain() {
  if (drainScheduled_ || inbox_.empty() || disposed_) return;
  drainScheduled_ = true;
  // Posted: the loop handles what came meanwhile (input, timers, painting) before the next slice.
  QMetaObject::invokeMethod(
      this,
      [this] {
        drainScheduled_ = false;
        drain();
      },
      Qt::QueuedConnection);
}

void PusherClient::drain() {
  QPointer<PusherClient> self(this);
  QElapsedTimer slice;
  slice.start();
  int handled = 0;
  while (!inbox_.empty() && (inboxBytes_ > kMaxWaitingBytes ||
                             (handled < kSliceFrames && slice.elapsed() < kSliceBudget.count()))) {
    Inbound next = std::move(inbox_.front());
    inbox_.pop_front();
    inboxBytes_ -= weightOf(next.message);
    if (next.connection != connection_ || attemptReported_) continue;  // an earlier or lost connection's
    ++handled;
    if (next.lost) {
      onLost(*next.lost);
    } else {
      onTextMessage(next.message);
    }
    if (!self) return;  // a receiver closed the client
  }
  scheduleDrain();
}

void PusherClient::onLost(const QString& error) {
  if (disposed_ || attemptReported_) return;
  attemptReported_ = true;
  socketId_.clear();
  activityTimer_.reset();
  pongTimer_.reset();
  handshakeTimer_.reset();
  // Only a connection that held starts the waits from the first again: a service that accepts and then
  // drops at once is tried less and less often.
  if (establishedAtMs_ && clock().nowMs() - *establishedAtMs_ >= options_.heldConnection.count()) {
    nextDelay_ = options_.reconnectDelay;
  }
  establishedAtMs_.reset();
  for (auto& [name, channel] : channels_) channel->subscribed_ = false;
  reportFailure(error);
}

void PusherClient::reportFailure(const QString& error) {
  QPointer<PusherClient> self(this);
  auto reconnect = [self] {
    if (self) self->scheduleReconnect();
  };
  if (onConnectionError_) {
    onConnectionError_(error, reconnect);
  } else {
    reconnect();
  }
}

void PusherClient::scheduleReconnect() {
  if (disposed_ || reconnectTimer_ || isConnected()) return;
  double draw = options_.random ? options_.random() : QRandomGenerator::global()->generateDouble();
  if (!std::isfinite(draw)) draw = 1.0;
  draw = std::clamp(draw, 0.0, 1.0);
  const qint64 base = std::max<qint64>(0, nextDelay_.count());
  const auto wait = std::chrono::milliseconds(base / 2 + qint64(std::llround(double(base - base / 2) * draw)));
  QPointer<PusherClient> self(this);
  reconnectTimer_ = clock().startTimer(wait, [self] {
    if (!self) return;
    self->reconnectTimer_.reset();
    self->open();
  });
  const auto ceiling = std::max(options_.maxReconnectDelay, options_.reconnectDelay);
  nextDelay_ = nextDelay_ > ceiling / 2 ? ceiling : std::min(nextDelay_ * 2, ceiling);
}

void PusherClient::armActivityTimer() {
  // Any message shows the service is there. The timer is not restarted for each one: when it fires it
  // waits out what is left since the last message.
  pongTimer_.reset();
  if (!isConnected()) return;
  lastActivityMs_ = clock().nowMs();
  if (!activityTimer_) startActivityTimer(activityTimeout_);
}

void PusherClient::startActivityTimer(std::chrono::milliseconds after) {
  QPointer<PusherClient> self(this);
  activityTimer_ = clock().startTimer(after, [self] {
    if (self) self->onActivityTimeout();
  });
}

void PusherClient::applyActivityTimeout(const Json& value) {
  // Seconds; anything but a positive finite number leaves the own value. A large one cannot overflow
  // (it is compared as a double first) and a tiny one cannot make the client ping all the time.
  if (!value.is_number()) return;
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || seconds <= 0) return;
  const double ownMs = double(options_.activityTimeout.count());
  const double minMs = double(kMinActivityTimeout.count());
  const double ms = std::min(ownMs, std::max(minMs, seconds * 1000.0));
  activityTimeout_ = std::chrono::milliseconds(qint64(ms));
}

void PusherClient::onTextMessage(const QString& message) {
  const Json frame = readJson(message.toStdString());
  if (!frame.is_object()) return;
  const auto eventIt = frame.find("event");
  if (eventIt == frame.end() || !eventIt->is_string()) return;

  PusherEvent event;
  event.name = QString::fromStdString(eventIt->get<std::string>());
  if (const auto channelIt = frame.find("channel"); channelIt != frame.end() && channelIt->is_string()) {
    event.channel = QString::fromStdString(channelIt->get<std::string>());
  }
  if (const auto dataIt = frame.find("data"); dataIt != frame.end()) event.data = *dataIt;
  event.frame = ++frames_;

  QPointer<PusherClient> self(this);
  PusherChannel* channel = nullptr;
  if (!event.channel.isEmpty()) {
    const auto it = channels_.find(event.channel);
    if (it != channels_.end() && it->second->wanted_) channel = it->second;
  }

  if (event.name == QLatin1String("pusher:connection_established")) {
    const Json data = protocolData(event.data);
    const auto id = data.find("socket_id");
    if (id == data.end() || !id->is_string() || id->get<std::string>().empty()) return;
    socketId_ = QString::fromStdString(id->get<std::string>());
    activityTimeout_ = options_.activityTimeout;
    if (const auto timeout = data.find("activity_timeout"); timeout != data.end()) applyActivityTimeout(*timeout);
    handshakeTimer_.reset();
    activityTimer_.reset();
    establishedAtMs_ = clock().nowMs();
    armActivityTimer();
    Q_EMIT eventReceived(event);
    if (self) Q_EMIT connectionEstablished(socketId_);
    return;
  }

  armActivityTimer();
  if (event.name == QLatin1String("pusher:ping")) {
    send(QStringLiteral("pusher:pong"), Json::object());
  } else if (event.name == QLatin1String("pusher_internal:subscription_succeeded")) {
    if (channel) {
      channel->subscribed_ = true;
      Q_EMIT channel->subscriptionSucceeded(event);
    }
  } else if (event.name == QLatin1String("pusher:subscription_error")) {
    if (channel) {
      channel->subscribed_ = false;
      Q_EMIT channel->subscriptionError(event);
    }
  } else if (channel && channel->subscribed_ && !isProtocolEvent(event.name)) {
    QPointer<PusherChannel> guard(channel);
    Q_EMIT channel->eventReceived(event);
    if (!guard) return;
  }
  if (self) Q_EMIT eventReceived(event);
}

void PusherClient::send(const QString& event, const Json& data) {
  if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return;
  Json frame = Json::object();
  frame["event"] = event.toStdString();
  frame["data"] = data;
  socket_->sendTextMessage(QString::fromStdString(writeJson(frame)));
}

void PusherClient::subscribe(PusherChannel* channel) {
  if (!channel || disposed_) return;
  channel->wanted_ = true;
  if (!isConnected()) return;
  spawn(this, [&] { return authoriseAndSubscribe(QPointer<PusherClient>(this), QPointer<PusherChannel>(channel), connection_, socketId_); },
        "realtime subscribe");
}

QCoro::Task<> PusherClient::authoriseAndSubscribe(QPointer<PusherClient> self, QPointer<PusherChannel> channel,
                                                  quint64 connection, QString socketId) {
  const QString name = channel->name();
  // The socket is signed in as its user first, once per connection: its frame goes before the subscription's.
  if (self->options_.signIn && self->signedInConnection_ != connection) {
    Json signIn;
    try {
      auto asking = self->options_.signIn(socketId);
      signIn = co_await std::move(asking);
    } catch (...) {
      signIn = Json();  // not signed in: the channel's own authorisation still decides
    }
    if (!self || !channel || self->disposed_ || self->connection_ != connection) co_return;
    if (signIn.is_object() && signIn.contains("auth") && signIn.contains("user_data")) {
      self->signedInConnection_ = connection;
      self->send(QStringLiteral("pusher:signin"), signIn);
    }
  }
  QString auth;
  QString failure;
  try {
    PusherChannel::Authorizer authorizer = channel->authorizer_;
    if (!authorizer) throw std::runtime_error("The channel has no authorisation.");
    auto task = authorizer(socketId, name);
    auth = co_await std::move(task);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("The channel authorisation failed.");
  } catch (...) {
    failure = QStringLiteral("The channel authorisation failed.");
  }
  if (!self || !channel || self->disposed_ || self->connection_ != connection || !channel->wanted_) co_return;
  if (!failure.isEmpty()) {
    PusherEvent event;
    event.name = QStringLiteral("pusher:subscription_error");
    event.channel = name;
    event.data = failure.toStdString();
    Q_EMIT channel->subscriptionError(event);
    co_return;
  }
  Json data = Json::object();
  data["auth"] = auth.toStdString();
  data["channel"] = name.toStdString();
  self->send(QStringLiteral("pusher:subscribe"), data);
}

void PusherClient::unsubscribe(PusherChannel* channel) {
  if (!channel) return;
  const bool wasWanted = channel->wanted_;
  channel->wanted_ = false;
  channel->subscribed_ = false;
  if (wasWanted && isConnected()) {
    Json data = Json::object();
    data["channel"] = channel->name().toStdString();
    send(QStringLiteral("pusher:unsubscribe"), data);
  }
}

void PusherClient::dispose() {
  if (disposed_) return;
  disposed_ = true;
  ++connection_;
  inbox_.clear();
  inboxBytes_ = 0;
  socketId_.clear();
  activityTimer_.reset();
  pongTimer_.reset();
  handshakeTimer_.reset();
  reconnectTimer_.reset();
  if (socket_) {
    socket_->disconnect(this);
    socket_->close();
    socket_->deleteLater();
    socket_ = nullptr;
  }
}

}  // namespace orvo
