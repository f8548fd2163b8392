// The branch's realtime channel over a real WebSocket on 127.0.0.1: a subscription signed by the back end
// for a user is weighed against his access at every subscribe, and ends once that access ends, however it
// ended and however many times he subscribed.
#include <gtest/gtest.h>

#include <QWebSocket>

#include <vector>

#include "http_test_client.h"
#include "support/local_backend_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using backend::Json;

// Harbor Market (company 21, branch 21) from the demo data: the clerk (user 22, branch user 2) works there.
constexpr auto kHarborCompany = "21";
constexpr auto kHarborBranch = "21";
const QString kHarborChannel = QStringLiteral("private-branches.21.qr-menu");

// One client socket of the protocol, keeping every frame it receives.
class ChannelClient {
 public:
  explicit ChannelClient(const QString& url) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
      frames_.push_back(Json::parse(text.toStdString(), nullptr, false));
    });
    socket_.open(QUrl(url));
  }
  ~ChannelClient() { socket_.abort(); }

  QString socketId() const {
    for (const Json& frame : frames_) {
      if (frame.value("event", "") != "pusher:connection_established") continue;
      const Json data = Json::parse(frame.value("data", std::string()), nullptr, false);
      return QString::fromStdString(data.value("socket_id", std::string()));
    }
    return {};
  }
  void send(const Json& frame) { socket_.sendTextMessage(QString::fromStdString(frame.dump())); }
  void subscribe(const QString& auth) {
    send({{"event", "pusher:subscribe"},
          {"data", {{"channel", kHarborChannel.toStdString()}, {"auth", auth.toStdString()}}}});
  }
  void unsubscribe() { send({{"event", "pusher:unsubscribe"}, {"data", {{"channel", kHarborChannel.toStdString()}}}}); }
  int count(const char* event) const {
    int n = 0;
    for (const Json& frame : frames_) n += frame.value("event", "") == event ? 1 : 0;
    return n;
  }

 private:
  QWebSocket socket_;
  std::vector<Json> frames_;
};

class RealtimeAccessTest : public LocalBackendFixture {
 protected:
  QString socketUrl() {
    return backend().realtime().origin() + QStringLiteral("/app/") + backend().realtime().account().key +
           QStringLiteral("?protocol=7");
  }
  QByteArray bearerOf(const char* userId) {
    return "Bearer " + backend().issueToken(QString::fromLatin1(userId)).toLatin1();
  }
  HttpResult post(const QString& path, const Json& body, const QByteArray& bearer = {}) {
    HeaderList headers{{"Content-Type", "application/json"}};
    if (!bearer.isEmpty()) headers.append(std::pair<QByteArray, QByteArray>("Authorization", bearer));
    return call(manager_, "POST", QUrl(backend().origin() + path), QByteArray::fromStdString(body.dump()), headers);
  }
  // The back end's answer to the user's ask for a signature on the client's socket.
  HttpResult askSignature(const ChannelClient& client, const char* userId) {
    return post(QStringLiteral("/broadcasting/auth"),
                {{"socket_id", client.socketId().toStdString()}, {"channel_name", kHarborChannel.toStdString()}},
                bearerOf(userId));
  }
  // The client's socket signed in as the user, with what the back end hands him for it; whether it was.
  bool signIn(ChannelClient& client, const char* userId) {
    const HttpResult answer = post(QStringLiteral("/broadcasting/user-auth"),
                                   {{"socket_id", client.socketId().toStdString()}}, bearerOf(userId));
    EXPECT_EQ(answer.status, 200) << answer.body.constData();
    const int before = client.count("pusher:signin_success");
    client.send({{"event", "pusher:signin"},
                 {"data", {{"auth", answer.json().value("auth", std::string())},
                           {"user_data", answer.json().value("user_data", std::string())}}}});
    return QTest::qWaitFor([&] { return client.count("pusher:signin_success") > before; }, 15000);
  }
  // The signature the back end hands the user for the client's socket.
  QString signatureFor(const ChannelClient& client, const char* userId) {
    const HttpResult answer = askSignature(client, userId);
    EXPECT_EQ(answer.status, 200) << answer.body.constData();
    return QString::fromStdString(answer.json().value("auth", std::string()));
  }
  // An order published on the channel; the number of sockets it went to.
  int publishOrder() {
    const HttpResult answer = post(QStringLiteral("/dev/realtime/events"),
                                   {{"channel", kHarborChannel.toStdString()},
                                    {"event", "paid-order"},
                                    {"data", {{"invoice", {{"id", 9001}, {"total", 115}}}}}});
    EXPECT_EQ(answer.status, 200) << answer.body.constData();
    return answer.json().value("delivered", -1);
  }
  // The owner revokes the clerk's access through the users route.
  HttpResult revokeClerk() {
    return call(manager_, "DELETE",
                QUrl(backend().origin() + QStringLiteral("/api/pos/v1/companies/%1/branches/%2/users/2")
                                              .arg(QLatin1String(kHarborCompany), QLatin1String(kHarborBranch))),
                {}, {{"Authorization", bearerOf("21")}});
  }
  Json& branchUsers() {
    return backend().data().records(QString::fromLatin1(kHarborCompany), QString::fromLatin1(kHarborBranch),
                                    QStringLiteral("branch_users"));
  }

  QNetworkAccessManager manager_;
};

enum class AccessEnd { revoked, switchedOff, removedFromRecords };

struct EndCase {
  const char* name;
  bool subscribedAgainFirst;  // unsubscribed and subscribed again with the same signature before the end
  AccessEnd end;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

class AccessEndTest : public RealtimeAccessTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AccessEndTest, EndsTheSubscriptionAndTheOldSignatureCannotTakeItBack) {
  const EndCase& c = GetParam();
  ChannelClient clerk(socketUrl());
  ChannelClient owner(socketUrl());
  ORVO_WAIT_TRUE(!clerk.socketId().isEmpty() && !owner.socketId().isEmpty());
  ASSERT_TRUE(signIn(clerk, "22") && signIn(owner, "21"));
  const QString clerkSignature = signatureFor(clerk, "22");
  owner.subscribe(signatureFor(owner, "21"));
  clerk.subscribe(clerkSignature);
  ORVO_WAIT_EQ(clerk.count("pusher_internal:subscription_succeeded") + owner.count("pusher_internal:subscription_succeeded"), 2);
  if (c.subscribedAgainFirst) {
    clerk.unsubscribe();
    clerk.subscribe(clerkSignature);
    ORVO_WAIT_EQ(clerk.count("pusher_internal:subscription_succeeded"), 2);
  }
  ASSERT_EQ(publishOrder(), 2);
  ORVO_WAIT_EQ(clerk.count("paid-order"), 1);

  switch (c.end) {
    case AccessEnd::revoked: ASSERT_EQ(revokeClerk().status, 204); break;
    case AccessEnd::switchedOff: branchUsers()[1]["active"] = false; break;
    case AccessEnd::removedFromRecords: branchUsers().erase(branchUsers().begin() + 1); break;
  }
  EXPECT_EQ(publishOrder(), 1);  // the owner's only
  ORVO_WAIT_EQ(owner.count("paid-order"), 2);

  // The frame he had, sent again, is refused and brings nothing back.
  const int errorsBefore = clerk.count("pusher:subscription_error");
  const int answersBefore = errorsBefore + clerk.count("pusher_internal:subscription_succeeded");
  clerk.subscribe(clerkSignature);
  ORVO_WAIT_TRUE(clerk.count("pusher:subscription_error") + clerk.count("pusher_internal:subscription_succeeded") >
                 answersBefore);
  EXPECT_EQ(clerk.count("pusher:subscription_error"), errorsBefore + 1);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 3);
  EXPECT_EQ(clerk.count("paid-order"), 1);
  EXPECT_EQ(backend().realtime().subscriberCount(kHarborChannel), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RealtimeAccess, AccessEndTest,
    ::testing::Values(EndCase{"revoked by the owner", false, AccessEnd::revoked},
                      EndCase{"revoked after subscribing twice", true, AccessEnd::revoked},
                      EndCase{"switched off", false, AccessEnd::switchedOff},
                      EndCase{"switched off after subscribing twice", true, AccessEnd::switchedOff},
                      EndCase{"removed from the branch's records after subscribing twice", true,
                              AccessEnd::removedFromRecords}));

// A user who keeps his access keeps his channel through unsubscribing and subscribing again, and through
// another user's revocation.
TEST_F(RealtimeAccessTest, AUserWhoKeepsHisAccessKeepsTheChannel) {
  ChannelClient owner(socketUrl());
  ORVO_WAIT_TRUE(!owner.socketId().isEmpty());
  ASSERT_TRUE(signIn(owner, "21"));
  const QString signature = signatureFor(owner, "21");
  owner.subscribe(signature);
  owner.unsubscribe();
  owner.subscribe(signature);
  owner.subscribe(signature);
  ORVO_WAIT_EQ(owner.count("pusher_internal:subscription_succeeded"), 3);
  ASSERT_EQ(revokeClerk().status, 204);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 1);
  EXPECT_EQ(owner.count("pusher:subscription_error"), 0);
}

// A signed-in socket is signed for its own user only: he may ask again, another user is refused, whatever
// access he holds himself.
TEST_F(RealtimeAccessTest, ASignedInSocketIsSignedOnlyForItsOwnUser) {
  ChannelClient clerk(socketUrl());
  ORVO_WAIT_TRUE(!clerk.socketId().isEmpty());
  ASSERT_TRUE(signIn(clerk, "22"));
  const struct {
    const char* name;
    const char* userId;
    int status;
  } cases[] = {
      {"its user", "22", 200},
      {"the owner, who holds the access himself", "21", 403},
      {"its user after the owner's ask", "22", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult answer = askSignature(clerk, c.userId);
    EXPECT_EQ(answer.status, c.status) << answer.body.constData();
    EXPECT_EQ(answer.json().contains("auth"), c.status == 200) << answer.body.constData();
  }
  // A socket keeps its first user.
  const int errors = clerk.count("pusher:error");
  const HttpResult other = post(QStringLiteral("/broadcasting/user-auth"), {{"socket_id", clerk.socketId().toStdString()}},
                                bearerOf("21"));
  clerk.send({{"event", "pusher:signin"},
              {"data", {{"auth", other.json().value("auth", std::string())},
                        {"user_data", other.json().value("user_data", std::string())}}}});
  ORVO_WAIT_EQ(clerk.count("pusher:error"), errors + 1);
  EXPECT_EQ(askSignature(clerk, "21").status, 403);
}

// A colleague asks for a user's socket id before the user does: the user's own ask is still granted, the
// socket's subscription is the user's, and once he is revoked the next paid order does not reach his socket.
// A socket that is not signed in takes no grant at all.
TEST_F(RealtimeAccessTest, ASocketsGrantBelongsToItsUserWhoeverAskedFirst) {
  ChannelClient clerk(socketUrl());
  ChannelClient owner(socketUrl());
  ORVO_WAIT_TRUE(!clerk.socketId().isEmpty() && !owner.socketId().isEmpty());
  ASSERT_TRUE(signIn(owner, "21"));
  owner.subscribe(signatureFor(owner, "21"));
  ORVO_WAIT_EQ(owner.count("pusher_internal:subscription_succeeded"), 1);

  const QString colleaguesSignature = signatureFor(clerk, "21");  // before the clerk's socket is signed in
  clerk.subscribe(colleaguesSignature);
  ORVO_WAIT_EQ(clerk.count("pusher:subscription_error"), 1);  // not signed in: the colleague's grant is nothing

  ASSERT_TRUE(signIn(clerk, "22"));
  const HttpResult ownAsk = askSignature(clerk, "22");
  ASSERT_EQ(ownAsk.status, 200) << ownAsk.body.constData();
  clerk.subscribe(QString::fromStdString(ownAsk.json().value("auth", std::string())));
  ORVO_WAIT_EQ(clerk.count("pusher_internal:subscription_succeeded"), 1);
  EXPECT_EQ(publishOrder(), 2);
  ORVO_WAIT_EQ(clerk.count("paid-order"), 1);

  ASSERT_EQ(revokeClerk().status, 204);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 2);
  EXPECT_EQ(clerk.count("paid-order"), 1);
  // The signature the colleague was handed, the same text, does not bring it back.
  const int errorsBefore = clerk.count("pusher:subscription_error");
  clerk.subscribe(colleaguesSignature);
  ORVO_WAIT_EQ(clerk.count("pusher:subscription_error"), errorsBefore + 1);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 3);
  EXPECT_EQ(clerk.count("paid-order"), 1);
}

// A colleague with access asking for a revoked user's socket id gets nothing, so the revoked user's old
// signature stays refused and the next paid order does not reach him.
TEST_F(RealtimeAccessTest, AColleaguesAskCannotGiveARevokedUsersSocketBackItsChannel) {
  ChannelClient clerk(socketUrl());
  ChannelClient owner(socketUrl());
  ORVO_WAIT_TRUE(!clerk.socketId().isEmpty() && !owner.socketId().isEmpty());
  ASSERT_TRUE(signIn(clerk, "22") && signIn(owner, "21"));
  const QString clerkSignature = signatureFor(clerk, "22");
  owner.subscribe(signatureFor(owner, "21"));
  clerk.subscribe(clerkSignature);
  ORVO_WAIT_EQ(clerk.count("pusher_internal:subscription_succeeded") + owner.count("pusher_internal:subscription_succeeded"), 2);
  ASSERT_EQ(revokeClerk().status, 204);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 1);

  const HttpResult colleaguesAsk = askSignature(clerk, "21");
  EXPECT_EQ(colleaguesAsk.status, 403) << colleaguesAsk.body.constData();
  EXPECT_FALSE(colleaguesAsk.json().contains("auth"));
  const int errorsBefore = clerk.count("pusher:subscription_error");
  clerk.subscribe(clerkSignature);
  ORVO_WAIT_EQ(clerk.count("pusher:subscription_error"), errorsBefore + 1);
  EXPECT_EQ(publishOrder(), 1);
  ORVO_WAIT_EQ(owner.count("paid-order"), 2);
  EXPECT_EQ(clerk.count("paid-order"), 0);
  EXPECT_EQ(backend().realtime().subscriberCount(kHarborChannel), 1);
}

}  // namespace
}  // namespace orvo::test
