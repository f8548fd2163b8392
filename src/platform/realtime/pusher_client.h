#pragma once

// A client of the realtime service's WebSocket protocol (the Pusher Channels protocol, version 7), as
// much of it as the program uses: the connection handshake ("pusher:connection_established"), private
// channels authorised by a callback, subscription success and error, ping and pong, and the events of the
// subscribed channels. After an unexpected close or a failed attempt the connection-error handler is told
// and handed an action that reconnects after a growing wait: doubled after each attempt up to a ceiling,
// each wait drawn between half of it and all of it, and back to the first only after a connection that
// held for a while. A message above the size limit closes the connection (a reconnect follows); the
// service's activity timeout is kept within a sane range. Every wait runs on the options' clock.
//
// Everything runs on the thread and event loop the client lives on. Messages are taken off the socket
// as they come (at most a full message and a little more per read) and parsed and handed on in order, in
// slices of at most kSliceBudget or kSliceFrames per turn of the event loop: a flood never holds the loop,
// and what waits stays below kMaxWaitingBytes.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/async/clock.h"
#include "platform/json/json.h"

class QWebSocket;

namespace orvo {

// One event as it arrived.
struct PusherEvent {
  QString name;
  QString channel;  // empty for an event of the connection itself
  Json data;        // as sent: usually a text holding JSON, sometimes an object; null when absent
  quint64 frame = 0;  // which received message it came in (1, 2, ...): one message never carries two events

  // The data as text: a text as it stands, anything else as compact JSON, "" when absent.
  QString dataText() const;
};

class PusherChannel : public QObject {
  Q_OBJECT

public:
  // Answers the channel's authorisation ("key:signature") for a socket id; a failure fails the
  // subscription (subscriptionError with the failure's text as data).
  using Authorizer = std::function<QCoro::Task<QString>(QString socketId, QString channelName)>;

  const QString& name() const { return name_; }
  bool isSubscribed() const { return subscribed_; }

Q_SIGNALS:
  // The channel's own events (never the protocol's "pusher:" or "pusher_internal:" ones).
  void eventReceived(const orvo::PusherEvent& event);
  void subscriptionSucceeded(const orvo::PusherEvent& event);
  void subscriptionError(const orvo::PusherEvent& event);

private:
  friend class PusherClient;
  PusherChannel(QString name, Authorizer authorizer, QObject* parent);

  QString name_;
  Authorizer authorizer_;
  bool wanted_ = false;      // subscribe() called and not unsubscribed
  bool subscribed_ = false;  // the service confirmed it on the current connection
};

class PusherClient : public QObject {
  Q_OBJECT

public:
  struct Options {
    QUrl url;  // see connectionUrl
    // Without a message for this long the client pings; a server's shorter value wins.
    std::chrono::milliseconds activityTimeout{std::chrono::seconds(120)};
    // A ping without a pong for this long closes the connection (and a reconnect follows).
    std::chrono::milliseconds pongTimeout{std::chrono::seconds(30)};
    // Waits before reconnecting: the first, doubled after each failed attempt up to the last (each wait
    // drawn between half of its value and all of it).
    std::chrono::milliseconds reconnectDelay{std::chrono::seconds(1)};
    std::chrono::milliseconds maxReconnectDelay{std::chrono::seconds(30)};
    // No "pusher:connection_established" this long after opening counts as a failed attempt.
    std::chrono::milliseconds handshakeTimeout{std::chrono::seconds(20)};
    // A connection open this long before it was lost starts the waits from the first again.
    std::chrono::milliseconds heldConnection{std::chrono::seconds(30)};
    // A larger incoming message (or frame) closes the connection; the protocol's are a few kilobytes.
    qint64 maxMessageBytes = kMaxMessageBytes;
    // The clock every wait runs on; the real one when none is given.
    const Clock* clock = nullptr;
    // Draws the jitter of a reconnect wait, in [0, 1); a random draw when none is given.
    std::function<double()> random;
    // The user's sign-in of a socket ({"auth", "user_data"} for "pusher:signin"), asked before a private
    // channel's authorisation on each connection: the socket is then the user's, and a channel's grant on it
    // is his alone. None: the socket is not signed in. A failure leaves it not signed in.
    std::function<QCoro::Task<Json>(QString socketId)> signIn;
  };

  static constexpr qint64 kMaxMessageBytes = 1024 * 1024;
  // What one turn of the event loop parses and hands on at most: messages waiting beyond it go on in the
  // next turn, after whatever else the loop has to do.
  static constexpr std::chrono::milliseconds kSliceBudget{20};
  static constexpr int kSliceFrames = 1000;
  // Messages waiting beyond this many bytes are handed on in the same turn whatever the slice: what is
  // held stays bounded while a flood comes faster than the slices take it (one turn reads at most one
  // full message and a little more, so such a turn stays short too).
  static constexpr qint64 kMaxWaitingBytes = 4 * 1024 * 1024;
  // The service's activity timeout is taken within this range (a shorter own one still wins).
  static constexpr std::chrono::milliseconds kMinActivityTimeout{std::chrono::seconds(10)};

  // Told of every failed attempt and every unexpected close; `reconnect` schedules the next attempt.
  using ConnectionErrorHandler = std::function<void(const QString& error, std::function<void()> reconnect)>;

  // scheme://host:port/app/<key>?protocol=7&client=orvo-pos&version=<version>&flash=false
  static QUrl connectionUrl(const QString& scheme, const QString& host, int port, const QString& appKey);

  PusherClient(Options options, ConnectionErrorHandler onConnectionError, QObject* parent = nullptr);
  ~PusherClient() override;

  // A private channel of this client (owned by it; one per name).
  PusherChannel* privateChannel(const QString& name, PusherChannel::Authorizer authorizer);

  // Opens the connection. Throws std::invalid_argument when the address cannot be used; failures of the
  // attempt itself go to the connection-error handler.
  QCoro::Task<> connect();
  // Authorises the channel and subscribes it on the current connection (nothing without one: subscribe
  // again once connectionEstablished is signalled).
  void subscribe(PusherChannel* channel);
  void unsubscribe(PusherChannel* channel);
  // Closes for good: no more events, signals or reconnects.
  void dispose();

  bool isConnected() const { return !socketId_.isEmpty(); }
  const QString& socketId() const { return socketId_; }

Q_SIGNALS:
  void connectionEstablished(const QString& socketId);
  // Every event of the connection, the protocol's own included.
  void eventReceived(const orvo::PusherEvent& event);

private:
  void open();
  // A message or the end of the connection, handed on in the order they came.
  struct Inbound {
    quint64 connection = 0;
    QString message;
    std::optional<QString> lost;  // the connection ended with this error
  };
  void receive(Inbound inbound);
  void scheduleDrain();
  void drain();
  void onTextMessage(const QString& message);
  void onLost(const QString& error);
  void reportFailure(const QString& error);
  void scheduleReconnect();
  void onActivityTimeout();
  void onGaveUp(const QString& error);
  void send(const QString& event, const Json& data);
  void sendSubscribe(PusherChannel* channel);
  void armActivityTimer();
  void startActivityTimer(std::chrono::milliseconds after);
  void applyActivityTimeout(const Json& value);
  const Clock& clock() const;
  static QCoro::Task<> authoriseAndSubscribe(QPointer<PusherClient> self, QPointer<PusherChannel> channel,
                                             quint64 connection, QString socketId);

  Options options_;
  ConnectionErrorHandler onConnectionError_;
  QWebSocket* socket_ = nullptr;
  std::map<QString, PusherChannel*> channels_;
  QString socketId_;
  quint64 connection_ = 0;  // raised with every attempt: late outcomes of an earlier one are dropped
  quint64 signedInConnection_ = 0;  // the connection whose socket was sent its user's sign-in
  quint64 frames_ = 0;
  std::deque<Inbound> inbox_;  // taken off the socket, not yet handed on
  qint64 inboxBytes_ = 0;      // what the messages in it hold
  bool drainScheduled_ = false;
  bool attemptReported_ = false;
  bool disposed_ = false;
  std::chrono::milliseconds nextDelay_;
  std::chrono::milliseconds activityTimeout_;
  std::optional<qint64> establishedAtMs_;  // when the current connection was established, on the clock
  qint64 lastActivityMs_ = 0;              // its last message, on the clock
  std::unique_ptr<ClockTimer> activityTimer_;
  std::unique_ptr<ClockTimer> pongTimer_;
  std::unique_ptr<ClockTimer> handshakeTimer_;
  std::unique_ptr<ClockTimer> reconnectTimer_;
};

}  // namespace orvo
