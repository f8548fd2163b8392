#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

#include "backend/json.h"

class QWebSocket;
class QWebSocketServer;

namespace orvo::backend {

// The realtime service of the local back end: a WebSocket server on 127.0.0.1 speaking the part of the
// Pusher Channels protocol (version 7) the program uses. A client connects to /app/<key>?protocol=7 and
// gets "pusher:connection_established" with its socket id; it subscribes public channels freely and
// private ones with "<key>:<HMAC-SHA256 of socket id:channel, hex>" signed with the account's secret
// (the back end's broadcasting auth endpoint hands those out); it is answered
// "pusher_internal:subscription_succeeded" or "pusher:subscription_error". "pusher:ping" is answered with
// "pusher:pong". Events are sent to a channel's subscribers by trigger().
//
// A private subscription belongs to the user the back end signed it for (noteGrantee, from its channel
// authorisation endpoint); the grant lasts as long as the socket, so every subscribe frame sent with that
// signature, the first, one after an unsubscribe or the same frame sent again, is his and is checked against
// his access as it is at that moment (the access check). A subscription lasts only while that user keeps the
// access it was given for, and only while the sign-in whose token asked for the signature stands: a user
// removed, revoked or switched off meanwhile, or signed out (his token revoked), loses it
// (endRevokedSubscriptions), is told so with "pusher:subscription_error" (status 403), receives no further
// event on that channel and cannot take it back with the signature he had. A signature made with the
// account's secret outside the endpoint (a deployment that signs for itself) names no user and is not
// checked further.
//
// A socket belongs to the user who signed it in: the socket itself sends "pusher:signin" with the signature the
// back end's user authentication endpoint handed that user for its socket id (userSignature: the socket id,
// "::user::" and the user data, a JSON object whose "id" names him), and is answered "pusher:signin_success";
// a socket keeps its first user. A grant is noted per user (noteGrantee), and a private subscription of a
// signed-in socket takes only the grant of the socket's own user: a colleague who asked for a signature on the
// socket's id, before or after its user, gives it nothing, so the user's own ask is never refused for it, and
// once he is revoked the socket receives nothing more. A socket not signed in takes no endpoint's grant at
// all (a signature made outside the endpoint still subscribes, as above). Another user's ask for a signature
// on a signed-in socket is refused (claimSocket).
class RealtimeServer : public QObject {
  Q_OBJECT

 public:
  struct Account {
    QString appId;
    QString key;
    QString secret;
    QString cluster;
  };

  // An account with a fixed app id and key and a secret drawn at random for this process.
  explicit RealtimeServer(QObject* parent = nullptr);
  ~RealtimeServer() override;

  // Listens on 127.0.0.1 (port 0 picks a free one); the port, 0 on failure.
  quint16 start(quint16 port = 0);
  void stop();
  bool isListening() const;
  quint16 port() const;
  // "ws://127.0.0.1:<port>"
  QString origin() const;

  const Account& account() const { return account_; }

  // What a client must send to subscribe the private channel on that socket.
  QString authSignature(const QString& socketId, const QString& channel) const;

  // Whether the user still holds the access of the company that let him subscribe the private channel, and the
  // sign-in whose token asked for the signature still stands (a sign-out revokes it).
  using AccessCheck = std::function<bool(const QString& userId, const QString& companyId, const QString& channel,
                                         const QString& token)>;
  void setAccessCheck(AccessCheck check) { accessCheck_ = std::move(check); }
  // What a socket must send with "pusher:signin" to be signed in as the user of `userData`.
  QString userSignature(const QString& socketId, const QString& userData) const;
  // Whether the socket id may be signed for that user: true unless the socket is signed in as another user.
  bool claimSocket(const QString& socketId, const QString& userId) const;
  // The signature for the socket and private channel was handed to that user, for that company, asked with that
  // bearer token: the subscription it makes is his, and lasts while that token does.
  void noteGrantee(const QString& socketId, const QString& channel, const QString& userId, const QString& companyId,
                   const QString& token);
  // Ends every private subscription whose user the access check now refuses; the number ended. trigger()
  // runs it before it sends, the back end after every request that may change data.
  int endRevokedSubscriptions();

  // Sends the event to every subscriber of the channel, the data as JSON text (a text is sent as it is).
  // The number of connections it went to.
  int trigger(const QString& channel, const QString& event, const Json& data);
  // Sends a raw text frame to every open connection.
  void sendRaw(const QString& frame);
  // Sends "pusher:ping" to every open connection.
  void pingAll();
  // Cuts every open connection without a closing handshake, as a crashed server or a lost network would.
  void dropConnections();

  int connectionCount() const;
  int subscriberCount(const QString& channel) const;

 Q_SIGNALS:
  void clientConnected(const QString& socketId);
  void subscribed(const QString& socketId, const QString& channel);
  void subscriptionRefused(const QString& socketId, const QString& channel);
  // A subscription ended by the server (endRevokedSubscriptions).
  void subscriptionEnded(const QString& socketId, const QString& channel);
  // Every protocol message a client sent ("pusher:pong", "pusher:ping", ...).
  void clientMessage(const QString& socketId, const QString& event);

 private:
  struct Grantee {
    QString userId;
    QString companyId;
    QString token;
  };
  struct Connection {
    QString socketId;
    QSet<QString> channels;
    QHash<QString, Grantee> grantees;  // by private channel: whose subscription it is
  };

  bool mayKeep(const Grantee& grantee, const QString& channel) const;
  void forgetGrants(const QString& socketId);
  void refuseSubscription(QWebSocket* socket, const QString& channel, int status, const char* error);

  void onNewConnection();
  void onMessage(QWebSocket* socket, const QString& message);
  void send(QWebSocket* socket, const QString& event, const Json& data, const QString& channel = {});

  QWebSocketServer* server_;
  Account account_;
  QHash<QWebSocket*, Connection> connections_;
  // By socket id + " " + channel, then by user: signatures handed out, while the socket lives.
  QHash<QString, QHash<QString, Grantee>> grants_;
  QHash<QString, QString> socketOwners_;  // socket id -> the user it is signed in as, while the socket lives
  AccessCheck accessCheck_;
  quint64 nextSocket_ = 0;
};

}  // namespace orvo::backend
