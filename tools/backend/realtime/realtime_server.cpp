/*
 * Keeps three tables in step: the live connections, the grants noted for them and the user each
 * socket is signed in as. Text frames from a client arrive in onMessage, which checks signatures
 * and grants and changes these tables; trigger reads them to choose who gets an event, after
 * ending the subscriptions whose access is gone. Grants and owners are found by socket id, while
 * connections are found by socket pointer, so a closing socket has to be cleared from both sides.
 * A private subscription works under a user's grant only if noteGrantee ran before the subscribe
 * frame and the socket had signed in by then.
 */
#include "backend/realtime/realtime_server.h"

#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace orvo::backend {
namespace {

constexpr int kActivityTimeoutSeconds = 120;

// Gives two hex digits per byte, so randomHex(10) returns 20 characters. The array starts
// uninitialised, which is fine only because the loop writes every byte.
QString randomHex(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  for (char& byte : raw) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(raw.toHex());
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not show how much of a signature matched. Texts of different length are refused at once.
bool sameText(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A missing key, a value that is not a string and an object that failed to parse all give an empty
// text, so callers need only one test for absent input.
QString textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

RealtimeServer::RealtimeServer(QObject* parent)
    : QObject(parent),
      server_(new QWebSocketServer(QStringLiteral("orvo-backend realtime"), QWebSocketServer::NonSecureMode, this)) {
  account_.appId = QStringLiteral("1000001");
  account_.key = QStringLiteral("0e5e7a0c1d2b3f4a5968");
  account_.secret = randomHex(10);
  account_.cluster = QStringLiteral("local");
  connect(server_, &QWebSocketServer::newConnection, this, &RealtimeServer::onNewConnection);
}

RealtimeServer::~RealtimeServer() { stop(); }

quint16 RealtimeServer::start(quint16 port) {
  // A second start keeps the running server and returns its port, whatever port is asked for.
  if (server_->isListening()) return server_->serverPort();
  if (!server_->listen(QHostAddress::LocalHost, port)) return 0;
  return server_->serverPort();
}

void RealtimeServer::stop() {
  server_->close();
  // The sockets are copied out because the table is emptied before they are cut. Disconnecting
  // them from this object first keeps the disconnected handler from running for records that are
  // already gone.
  const auto sockets = connections_.keys();
  connections_.clear();
  grants_.clear();
  socketOwners_.clear();
  for (QWebSocket* socket : sockets) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
}

bool RealtimeServer::isListening() const { return server_->isListening(); }

quint16 RealtimeServer::port() const { return server_->serverPort(); }

QString RealtimeServer::origin() const { return QStringLiteral("ws://127.0.0.1:%1").arg(port()); }

QString RealtimeServer::authSignature(const QString& socketId, const QString& channel) const {
  const QByteArray signature =
      QMessageAuthenticationCode::hash((socketId + u':' + channel).toUtf8(), account_.secret.toUtf8(),
                                       QCryptographicHash::Sha256)
          .toHex();
  return account_.key + u':' + QString::fromLatin1(signature);
}

QString RealtimeServer::userSignature(const QString& socketId, const QString& userData) const {
  const QByteArray signature =
      QMessageAuthenticationCode::hash((socketId + QStringLiteral("::user::") + userData).toUtf8(),
                                       account_.secret.toUtf8(), QCryptographicHash::Sha256)
          .toHex();
  return account_.key + u':' + QString::fromLatin1(signature);
}

// Only asks, and records nothing: the owner is set in onMessage when a sign-in succeeds. Until
// then every user gets true here.
bool RealtimeServer::claimSocket(const QString& socketId, const QString& userId) const {
  const auto owner = socketOwners_.constFind(socketId);
  return owner == socketOwners_.constEnd() || *owner == userId;
}

void RealtimeServer::noteGrantee(const QString& socketId, const QString& channel, const QString& userId,
                                 const QString& companyId, const QString& token) {
  // A second grant for the same user replaces his first, so the newest company and token count. A
  // subscription already running keeps its own copy until the client subscribes again.
  grants_[socketId + u' ' + channel].insert(userId, Grantee{userId, companyId, token});
}

void RealtimeServer::forgetGrants(const QString& socketId) {
  socketOwners_.remove(socketId);
  // The space ends the id, so forgetting "123456.1" leaves the grants of "123456.12" alone.
  const QString prefix = socketId + u' ';
  for (auto it = grants_.begin(); it != grants_.end();) {
    it = it.key().startsWith(prefix) ? grants_.erase(it) : std::next(it);
  }
}

bool RealtimeServer::mayKeep(const Grantee& grantee, const QString& channel) const {
  // With no access check set, every grant is kept.
  return !accessCheck_ || accessCheck_(grantee.userId, grantee.companyId, channel, grantee.token);
}

void RealtimeServer::refuseSubscription(QWebSocket* socket, const QString& channel, int status, const char* error) {
  const Json data{{"type", "AuthError"}, {"error", error}, {"status", status}};
  // The data is dumped and wrapped again, so the client receives it as a string holding JSON, not
  // as a nested object.
  send(socket, QStringLiteral("pusher:subscription_error"), Json(data.dump()), channel);
}

// Walks only the subscriptions that have a grantee; public channels and those signed without a
// noted grant are not looked at. The entry in grants_ stays, so a later subscribe with the old
// signature finds it and is weighed by mayKeep again.
int RealtimeServer::endRevokedSubscriptions() {
  int ended = 0;
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    Connection& connection = it.value();
    for (auto grantee = connection.grantees.begin(); grantee != connection.grantees.end();) {
      if (mayKeep(grantee.value(), grantee.key())) {
        ++grantee;
        continue;
      }
      // Copied because the key is destroyed by the erase below and is still needed for the answer
      // and the signal.
      const QString channel = grantee.key();
      connection.channels.remove(channel);
      grantee = connection.grantees.erase(grantee);
      refuseSubscription(it.key(), channel, 403, "The access to this channel was revoked");
      Q_EMIT subscriptionEnded(connection.socketId, channel);
      ++ended;
    }
  }
  return ended;
}

void RealtimeServer::onNewConnection() {
  while (QWebSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    // "/app/" is five characters long, so "/app/abc" gives "abc". Any other path gives an empty
    // key and is refused below as an unknown application.
    const QString key = url.path().startsWith(QLatin1String("/app/")) ? url.path().mid(5) : QString();
    // A missing or non-numeric protocol becomes 0 and falls under the version check.
    const int protocol = QUrlQuery(url).queryItemValue(QStringLiteral("protocol")).toInt();
    if (key != account_.key) {
      send(socket, QStringLiteral("pusher:error"),
           Json{{"code", 4001}, {"message", "App key " + key.toStdString() + " not in this cluster."}});
      socket->close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("Application does not exist"));
      socket->deleteLater();
      continue;
    }
    if (protocol < 7) {
      send(socket, QStringLiteral("pusher:error"), Json{{"code", 4007}, {"message", "Unsupported protocol version"}});
      socket->close(QWebSocketProtocol::CloseCode(4007), QStringLiteral("Unsupported protocol version"));
      socket->deleteLater();
      continue;
    }
    Connection connection;
    // The counter makes the id unique within this server, even when the random part repeats:
    // "483920.1" is followed by something like "150233.2".
    connection.socketId = QStringLiteral("%1.%2").arg(QRandomGenerator::global()->bounded(100000, 999999)).arg(++nextSocket_);
    // Must come before the handlers are connected, since onMessage ignores a socket that is not in
    // the table.
    connections_.insert(socket, connection);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& message) { onMessage(socket, message); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
      // The grants are found by socket id, which is read from the record, so they have to go
      // before the record does.
      if (const auto it = connections_.constFind(socket); it != connections_.constEnd()) forgetGrants(it->socketId);
      connections_.remove(socket);
      socket->deleteLater();
    });
    const Json established{{"socket_id", connection.socketId.toStdString()},
                           {"activity_timeout", kActivityTimeoutSeconds}};
    send(socket, QStringLiteral("pusher:connection_established"), Json(established.dump()));
    Q_EMIT clientConnected(connection.socketId);
  }
}

void RealtimeServer::onMessage(QWebSocket* socket, const QString& message) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  // Parsing without exceptions turns bad text into a value that is not an object. The client gets
  // error 4200 and the connection stays open.
  const Json frame = Json::parse(message.toStdString(), nullptr, false);
  if (!frame.is_object()) {
    send(socket, QStringLiteral("pusher:error"), Json{{"code", 4200}, {"message", "Invalid message"}});
    return;
  }
  const QString event = textOf(frame, "event");
  const QString socketId = it->socketId;
  Json data = frame.value("data", Json::object());
  // Clients may send the data as an object or as JSON text. Text that does not parse leaves a
  // value from which textOf reads only empty texts.
  if (data.is_string()) data = Json::parse(data.get<std::string>(), nullptr, false);
  Q_EMIT clientMessage(socketId, event);

  if (event == QLatin1String("pusher:ping")) {
    send(socket, QStringLiteral("pusher:pong"), Json::object());
  } else if (event == QLatin1String("pusher:subscribe")) {
    const QString channel = textOf(data, "channel");
    if (channel.isEmpty()) return;
    const bool isPrivate = channel.startsWith(QLatin1String("private-"));
    const bool allowed =
        !isPrivate || sameText(textOf(data, "auth").toUtf8(), authSignature(socketId, channel).toUtf8());
    if (!allowed) {
      refuseSubscription(socket, channel, 401, "Invalid signature");
      Q_EMIT subscriptionRefused(socketId, channel);
      return;
    }
    // The grant stays with the socket: every subscribe frame signed for it, the first or one sent again
    // (after an unsubscribe, or replayed), is the grantee's and is weighed against his access as it is now.
    // The grantee is the socket's own user: another user's grant on it counts for nothing, and a socket not
    // signed in takes none.
    const auto grants = grants_.constFind(socketId + u' ' + channel);
    const QString owner = socketOwners_.value(socketId);
    std::optional<Grantee> grantee;
    // With no grant noted for this socket and channel, grantee stays empty and the valid signature
    // alone decides. Once any user has a grant here, the socket's owner must have one too.
    if (grants != grants_.constEnd()) {
      const auto own = grants->constFind(owner);
      if (owner.isEmpty() || own == grants->constEnd()) {
        refuseSubscription(socket, channel, 403, "This socket's user was not signed for this channel");
        Q_EMIT subscriptionRefused(socketId, channel);
        return;
      }
      grantee = *own;
    }
    Connection& connection = connections_[socket];
    if (grantee && !mayKeep(*grantee, channel)) {
      // Signed for a user who has lost the access since: whatever he held on the channel ends too.
      connection.channels.remove(channel);
      connection.grantees.remove(channel);
      refuseSubscription(socket, channel, 403, "The access to this channel was revoked");
      Q_EMIT subscriptionRefused(socketId, channel);
      return;
    }
    // A set, so a repeated subscribe is answered again but still yields one copy of each event.
    connection.channels.insert(channel);
    if (grantee) connection.grantees.insert(channel, *grantee);
    send(socket, QStringLiteral("pusher_internal:subscription_succeeded"), Json("{}"), channel);
    Q_EMIT subscribed(socketId, channel);
  } else if (event == QLatin1String("pusher:signin")) {
    // The socket says whose it is, with the signature the back end handed that user for this socket.
    const QString userData = textOf(data, "user_data");
    const Json user = Json::parse(userData.toStdString(), nullptr, false);
    // A numeric and a textual id end up the same: 7 and "7" both give "7", the form in which
    // owners are compared.
    const QString userId = user.is_object() && user.contains("id")
                               ? QString::fromStdString(user["id"].is_string() ? user["id"].get<std::string>()
                                                                               : user["id"].dump())
                               : QString();
    const QString owner = socketOwners_.value(socketId);
    // The signature covers the user data exactly as sent, so it is checked on the raw text and not
    // on the parsed object. Signing in again as the same user passes; changing to another user is
    // refused.
    if (userId.isEmpty() || !sameText(textOf(data, "auth").toUtf8(), userSignature(socketId, userData).toUtf8()) ||
        (!owner.isEmpty() && owner != userId)) {
      send(socket, QStringLiteral("pusher:error"), Json{{"code", 4009}, {"message", "The sign-in was refused"}});
      return;
    }
    socketOwners_.insert(socketId, userId);
    send(socket, QStringLiteral("pusher:signin_success"), Json(Json{{"user_data", userData.toStdString()}}.dump()));
  } else if (event == QLatin1String("pusher:unsubscribe")) {
    // The grant is kept: a later subscribe with the same signature is checked again.
    connections_[socket].channels.remove(textOf(data, "channel"));
    // Both entries go together; a grantee left behind would later be reported as an ended
    // subscription the client no longer had.
    connections_[socket].grantees.remove(textOf(data, "channel"));
  }
}

// Puts the data in unchanged, so the caller decides whether the client sees an object or a JSON
// text. The channel field is left out when the name is empty.
void RealtimeServer::send(QWebSocket* socket, const QString& event, const Json& data, const QString& channel) {
  Json frame = Json::object();
  frame["event"] = event.toStdString();
  if (!channel.isEmpty()) frame["channel"] = channel.toStdString();
  frame["data"] = data;
  socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

int RealtimeServer::trigger(const QString& channel, const QString& event, const Json& data) {
  // Runs first so that a user whose access has just ended does not receive this event.
  endRevokedSubscriptions();
  // An object such as {"a":1} is sent as the text of that JSON, while a string is not encoded a
  // second time.
  const Json payload = data.is_string() ? data : Json(data.dump());
  int sent = 0;
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (!it->channels.contains(channel)) continue;
    send(it.key(), event, payload, channel);
    ++sent;
  }
  return sent;
}

void RealtimeServer::sendRaw(const QString& frame) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) it.key()->sendTextMessage(frame);
}

void RealtimeServer::pingAll() {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    send(it.key(), QStringLiteral("pusher:ping"), Json::object());
  }
}

// Unlike stop, leaves the server listening, so clients can connect again. They get new socket ids,
// and must sign in and have their private channels signed afresh.
void RealtimeServer::dropConnections() {
  const auto sockets = connections_.keys();
  connections_.clear();
  grants_.clear();
  socketOwners_.clear();
  for (QWebSocket* socket : sockets) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
}

int RealtimeServer::connectionCount() const { return int(connections_.size()); }

// Counts what is recorded without running the access check, so trigger may reach fewer connections
// than this says.
int RealtimeServer::subscriberCount(const QString& channel) const {
  int count = 0;
  for (const Connection& connection : connections_) count += connection.channels.contains(channel) ? 1 : 0;
  return count;
}

}  // namespace orvo::backend
