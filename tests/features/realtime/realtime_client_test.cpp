// The realtime client against the local back end's realtime service: channel authorisation, event
// intake on both routes, repeats, foreign channels, refusals, reconnects, ping and pong, sign-out.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>

#include <algorithm>
#include <mutex>

#include "backend/realtime/qr_menu_events.h"
#include "core/config/deployment_config.h"
#include "realtime_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using backend::emitPaidOrder;

// The invoice fields sit under an inner "data" key. Apart from the invoice id the orders built
// here are alike, so a test can tell whether the channel or the id made the client refuse one.
Json paidOrderData(const QString& invoiceId) {
  return Json{{"data", {{"invoice_id", invoiceId.toStdString()}, {"table_name", "Table 3"}}}};
}

class RealtimeClientTest : public RealtimeFixture {};

TEST_F(RealtimeClientTest, SubscribesTheBranchChannelThroughTheBackEndWithTheUsersToken) {
  connectAndSubscribe();
  // A fatal failure inside a helper ends only that helper. This check keeps the test from going on
  // without a subscription.
  if (HasFatalFailure()) return;
  const auto requests = authRequests();
  // One request means that the JSON attempt was enough. A refused or useless answer would bring a
  // second one as a form, as the tests of refusals show.
  ASSERT_EQ(requests.size(), 1u);
  const backend::HttpRequest& auth = requests.front();
  EXPECT_EQ(auth.header("Authorization"), "Bearer " + token_.toUtf8());
  EXPECT_EQ(auth.header("X-Company-ID"), "1");
  EXPECT_EQ(auth.header("X-Branch-ID"), "1");
  EXPECT_EQ(auth.header("X-Pusher-App-Id"), "1000001");
  ASSERT_TRUE(auth.json.has_value());
  EXPECT_EQ(auth.json->value("channel_name", ""), "private-branches.1.qr-menu");
  EXPECT_FALSE(auth.json->value("socket_id", "").empty());
  EXPECT_EQ(service_->channelName(), channel());
  EXPECT_EQ(service_->error(), "");

  // A repeated sync with the same values keeps the healthy connection.
  QSignalSpy connected(&backend().realtime(), &backend::RealtimeServer::clientConnected);
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  // Waiting for the marker gives an unwanted reconnect time to show before the counts are read.
  // The spy was made after the first connection, so it would see only a new one.
  sendMarker(QStringLiteral("after-resync"));
  EXPECT_EQ(connected.count(), 0);
  EXPECT_EQ(backend().realtime().connectionCount(), 1);
}

// Two publishes over two routes make four deliveries of one order. The number emitPaidOrder()
// returns is checked as well: 1 for the one subscriber, so a missing repeat cannot pass for a
// repeat that was dropped.
TEST_F(RealtimeClientTest, APaidOrderOnBothRoutesAndSentTwiceIsTakenOnce) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  const Json invoice{{"id", 55}, {"ref", "R55"}, {"tag_id", 3}, {"items", Json::array()}};
  ASSERT_EQ(emitPaidOrder(backend(), QStringLiteral("1"), invoice, QStringLiteral("Table 3")), 1);
  ASSERT_EQ(emitPaidOrder(backend(), QStringLiteral("1"), invoice, QStringLiteral("Table 3")), 1);
  sendMarker(QStringLiteral("marker"));
  if (HasFatalFailure()) return;
  // The marker is published last, so the repeats have been dealt with once it is here. Two calls
  // are then the order and the marker; a repeat that got through would make three.
  ASSERT_EQ(calls_.size(), 2u);
  const WaiterCallRequest& order = calls_.front();
  EXPECT_EQ(order.id, "qr-order:55");
  EXPECT_TRUE(order.isPaidOrder);
  EXPECT_EQ(order.invoiceId, QStringLiteral("55"));
  EXPECT_EQ(order.tableName, "Table 3");
}

// Invoice numbers are counted per branch: order 55 of one branch says nothing about order 55 of the next
// branch the till works at, which is taken; a repeat on that branch's channel is still a repeat.
TEST_F(RealtimeClientTest, AnOrderNumberTakenAtOneBranchIsTakenAgainAtTheNext) {
  token_ = backend().issueToken(QStringLiteral("21"));  // the owner: branches 21 and 22 of company 21
  const Json invoice{{"id", 55}, {"ref", "R55"}, {"tag_id", 3}, {"items", Json::array()}};
  auto ordersOf55 = [&] {
    return std::count_if(calls_.begin(), calls_.end(), [](const WaiterCallRequest& call) { return call.id == "qr-order:55"; });
  };
  // The same service_ goes through both branches without being made anew, so whatever it remembers
  // of order 55 from branch 21 is still there when branch 22 sends its own.
  for (const char* branch : {"21", "22"}) {
    SCOPED_TRACE(branch);
    const QString branchId = QLatin1String(branch);
    service_->sync(branchId, QStringLiteral("21"), token_);
    // In the second round the status may still read subscribed from the first branch, so waiting
    // for it alone could pass too early. The channel name and the service's own subscriber count
    // show that the new channel is in place.
    ORVO_WAIT_EQ(service_->channelName(), backend::qrMenuChannel(branchId));
    ORVO_WAIT_EQ(service_->status(), PosPusherStatus::subscribed);
    ORVO_WAIT_EQ(backend().realtime().subscriberCount(backend::qrMenuChannel(branchId)), 1);
    ASSERT_EQ(emitPaidOrder(backend(), branchId, invoice, QStringLiteral("Table 3")), 1);
    ASSERT_EQ(emitPaidOrder(backend(), branchId, invoice, QStringLiteral("Table 3")), 1);
    // calls_ is not cleared between the rounds, so each branch has a marker of its own: after-21,
    // then after-22. It follows both publishes, so the repeat has been decided on when it arrives.
    const QString marker = QStringLiteral("after-") + branchId;
    ASSERT_EQ(backend::emitWaiterCall(backend(), branchId, marker, 1, QStringLiteral("Table 1")), 1);
    ORVO_WAIT_EQ(callsWithId(marker), 1);
  }
  // Two of the four publishes, one for each branch. One would mean that ids are remembered across
  // branches, three or four that a repeat got through.
  EXPECT_EQ(ordersOf55(), 2);
}

TEST_F(RealtimeClientTest, AGenericEventOnBothRoutesIsTakenOnce) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // Its id holds the time, so only the message it came in tells the two deliveries apart.
  backend().realtime().trigger(channel(), QStringLiteral("menu-updated"), Json{{"message", "new dish"}});
  sendMarker(QStringLiteral("marker"));
  if (HasFatalFailure()) return;
  // The event once and the marker. A copy taken from the other route would make three.
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_.front().tableName, "menu-updated");
  EXPECT_EQ(calls_.front().rawText, QStringLiteral(R"({"message":"new dish"})"));
}

TEST_F(RealtimeClientTest, EventsOfOtherChannelsAndMalformedInvoiceIdsAreNotTaken) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // The data goes in as JSON text inside the JSON frame, as the Pusher protocol carries it. With a
  // null channel the key is left out altogether, not sent as null.
  auto frame = [](const char* channel, const char* event, const Json& data) {
    Json f{{"event", event}, {"data", data.dump()}};
    if (channel) f["channel"] = channel;
    return QString::fromStdString(f.dump());
  };
  // Another branch's channel, the right name without its private- prefix, and twice no channel at
  // all. The ids 70 to 72 are well formed, so only the channel can be the reason to refuse these
  // orders.
  backend().realtime().sendRaw(frame("private-branches.2.qr-menu", "order-paid-and-confirmed", paidOrderData("70")));
  backend().realtime().sendRaw(frame("branches.1.qr-menu", "order-paid-and-confirmed", paidOrderData("71")));
  backend().realtime().sendRaw(frame(nullptr, "order-paid-and-confirmed", paidOrderData("72")));
  backend().realtime().sendRaw(frame(nullptr, "waiter-called", Json{{"clientRequestId", "stray"}}));
  // These come on the right channel, so only the id can be the reason to refuse them: trailing
  // letters, a path, a space, an Arabic-Indic seven (a digit to Unicode-aware checks), a sign and
  // a decimal point.
  for (const char* id : {"7x", "../7", "7 8", "٧", "-7", "7.0"}) {
    backend().realtime().trigger(channel(), QStringLiteral("order-paid-and-confirmed"), paidOrderData(id));
  }
  sendMarker(QStringLiteral("marker"));
  if (HasFatalFailure()) return;
  ASSERT_EQ(calls_.size(), 1u) << calls_.front().id.toStdString();
  EXPECT_EQ(calls_.front().id, "marker");
}

// A user subscribed to a branch's channel before he lost his access there receives none of its paid orders
// (whole invoices) afterwards, whether the owner revoked him over the API or his access was switched off:
// the back end ends his subscription, which the client hears as a refused authorisation. The owner's
// subscription carries on.
TEST_F(RealtimeClientTest, AUserWhoLosesHisAccessToTheBranchStopsReceivingItsOrders) {
  const QString company = QStringLiteral("21");
  const QString branch = QStringLiteral("21");
  const QString channel21 = backend::qrMenuChannel(branch);
  const QString ownerToken = backend().issueToken(QStringLiteral("21"));
  // A second client on the same channel, independent of service_. It shows that orders still go
  // out after the user's loss, so his silence cannot come from a channel that went dead.
  PosQrMenuPusherService owner(fastOptions());
  std::vector<QString> ownerCalls;
  QObject::connect(&owner, &PosQrMenuPusherService::calls, &owner,
                   [&](const WaiterCallRequest& request) { ownerCalls.push_back(request.id); });
  owner.sync(branch, company, ownerToken);
  ORVO_WAIT_EQ(owner.status(), PosPusherStatus::subscribed);

  QNetworkAccessManager network;
  auto revokeOverTheApi = [&](int branchUserId) {
    QNetworkRequest request(QUrl(apiBase() + QStringLiteral("/companies/21/branches/21/users/%1").arg(branchUserId)));
    request.setRawHeader("Authorization", "Bearer " + ownerToken.toUtf8());
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network.deleteResource(request);
    reply->setParent(&network);
    return reply;
  };
  // Returns a reference to the stored records themselves, so what is pushed or changed through it
  // is what the back end then works with.
  auto branchUsers = [&]() -> backend::Json& {
    return backend().data().records(company, branch, QStringLiteral("branch_users"));
  };
  auto signOutOverTheApi = [&](const QString& token) {
    QNetworkRequest request(QUrl(apiBase() + QStringLiteral("/logout")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(request, QByteArray("{}"));
    reply->setParent(&network);
    return reply;
  };
  // Two of the losses go through the API, and the client must hear of them before any order is
  // published. switchedOff edits the stored record directly, which tells nobody, so it comes to
  // light only with the next order.
  enum class Loss { revokedByTheOwner, switchedOff, signedOut };
  struct Case {
    const char* name;
    Loss loss;
  };
  const Case cases[] = {{"revoked by the owner", Loss::revokedByTheOwner},
                        {"switched off", Loss::switchedOff},
                        {"signed out: his token revoked", Loss::signedOut}};
  // Each round takes the next number, so no id is shared between rounds. The first has user 601,
  // branch record 701, order 7601 before the loss and order 8601 after it; the second has 602,
  // 702, 7602 and 8602.
  int userId = 601;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int branchUserId = 100 + userId;
    backend().data().addUser({{"id", userId},
                              {"email", QStringLiteral("p%1@orvo.test").arg(userId).toStdString()},
                              {"company_ids", Json::array({21})}},
                             QStringLiteral("secret"), 1);
    // The record two of the losses act on: the owner's request deletes it by its id, and switching
    // off sets its active flag to false. The sign-out leaves it alone and ends only the token.
    branchUsers().push_back({{"id", branchUserId},
                             {"user_id", userId},
                             {"active", true},
                             {"authorization", {{"mode", "direct"}, {"permission_keys", {"create.pos.invoice"}}}}});
    // From the second round on, the service before this one stands at authFailed with another
    // user's token, so each round starts with a new one.
    makeService();
    const QString token = backend().issueToken(QString::number(userId));
    service_->sync(branch, company, token);
    ORVO_WAIT_EQ(service_->status(), PosPusherStatus::subscribed);
    ORVO_WAIT_EQ(backend().realtime().subscriberCount(channel21), 2);
    const QString before = QString::number(7000 + userId);
    // Both the owner and the user get this order. Without it, the zero counted for the later order
    // could also come from a user who never received anything.
    ASSERT_EQ(emitPaidOrder(backend(), branch, Json{{"id", before.toStdString()}}), 2);
    ORVO_WAIT_EQ(callsWithId(QStringLiteral("qr-order:") + before), 1);

    if (c.loss == Loss::revokedByTheOwner) {
      QNetworkReply* reply = revokeOverTheApi(branchUserId);
      ORVO_WAIT_TRUE(reply->isFinished());
      ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
      // Told at once, before any order is published.
      ORVO_WAIT_EQ(service_->status(), PosPusherStatus::authFailed);
    } else if (c.loss == Loss::signedOut) {
      QNetworkReply* reply = signOutOverTheApi(token);
      ORVO_WAIT_TRUE(reply->isFinished());
      ASSERT_LT(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 300);
      ORVO_WAIT_EQ(service_->status(), PosPusherStatus::authFailed);
    } else {
      for (backend::Json& record : branchUsers()) {
        if (record.value("id", 0) == branchUserId) record["active"] = false;
      }
    }
    const QString after = QString::number(8000 + userId);
    EXPECT_EQ(emitPaidOrder(backend(), branch, Json{{"id", after.toStdString()}}), 1) << "only the owner's";
    // For the switched-off user this is the first wait for the refusal, as publishing the order is
    // what brought his lost access to light. In the other two rounds the status is already there.
    ORVO_WAIT_EQ(service_->status(), PosPusherStatus::authFailed);
    // The owner's copy is waited for first, so the order has been delivered by the time the user's
    // count is read as zero.
    ORVO_WAIT_TRUE(std::count(ownerCalls.begin(), ownerCalls.end(), QStringLiteral("qr-order:") + after) == 1);
    EXPECT_EQ(backend().realtime().subscriberCount(channel21), 1);
    EXPECT_EQ(callsWithId(QStringLiteral("qr-order:") + after), 0);
    ++userId;
  }
}

TEST_F(RealtimeClientTest, ARefusedAuthorisationSetsAuthFailed) {
  // The count of 2 covers both attempts. The client follows a refused JSON request with a form
  // request, and a single failure would let that second one succeed.
  backend().failNext("POST", QStringLiteral("/broadcasting/auth"), 403, Json{{"message", "This action is unauthorized."}},
                     2);
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::authFailed);
  EXPECT_TRUE(service_->error().startsWith(QStringLiteral("Pusher auth failed: 403 "))) << service_->error().toStdString();
  const auto requests = authRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].header("Content-Type").startsWith("application/json"));
  EXPECT_TRUE(requests[1].header("Content-Type").startsWith("application/x-www-form-urlencoded"));
  EXPECT_EQ(backend().realtime().subscriberCount(channel()), 0);
}

TEST_F(RealtimeClientTest, AnAnswerWithoutAuthIsFollowedByTheFormAttempt) {
  // The status is a success but the body has no auth value, so the client must judge the answer by
  // its content. Only this one answer is replaced; the form request gets the real one, and the
  // subscription goes through.
  backend().failNext("POST", QStringLiteral("/broadcasting/auth"), 200, Json{{"message", "ok"}});
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  const auto requests = authRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].header("X-Requested-With"), "XMLHttpRequest");
  EXPECT_TRUE(requests[1].body.contains("channel_name=private-branches.1.qr-menu"));
}

TEST_F(RealtimeClientTest, ASignatureTheServiceRejectsIsASubscriptionError) {
  DeploymentConfig config = deployment();
  config.realtimeSecret = QStringLiteral("00000000000000000000");  // not the service's secret
  // Installed before sync(), as the client must already find the secret when it connects. With a
  // secret it signs the channel itself and asks the back end for nothing.
  DeploymentConfig::install(config);
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::authFailed);
  // This refusal comes from the realtime service, not from the back end. That is why the text
  // differs from "Pusher auth failed" and no auth request was made.
  EXPECT_TRUE(service_->error().contains(QStringLiteral("Invalid signature")));
  EXPECT_TRUE(authRequests().empty());
}

TEST_F(RealtimeClientTest, SignsLocallyWhenTheDeploymentHasASecret) {
  DeploymentConfig config = deployment();
  config.realtimeSecret = backend().realtime().account().secret;
  DeploymentConfig::install(config);
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // A subscription alone would not tell the two ways apart. The empty list shows that the
  // signature was made locally, and the subscription that the service accepted it.
  EXPECT_TRUE(authRequests().empty());
}

TEST_F(RealtimeClientTest, ReconnectsAndSubscribesAgainWhenTheServerDropsTheConnection) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // Cleared so that an error found below belongs to the drop and not to the first connection.
  statuses_.clear();
  backend().realtime().dropConnections();
  // The error status may last only a moment before the next attempt, so the recorded statuses are
  // searched instead of the current one.
  ORVO_WAIT_TRUE(std::find(statuses_.begin(), statuses_.end(), PosPusherStatus::error) != statuses_.end());
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::subscribed);
  ORVO_WAIT_EQ(backend().realtime().subscriberCount(channel()), 1);
  sendMarker(QStringLiteral("after-reconnect"));
  // One request for each connection. The signature covers the socket id, which changes with every
  // connection, so the first answer cannot be used again.
  EXPECT_EQ(authRequests().size(), 2u);
}

TEST_F(RealtimeClientTest, KeepsTryingWhileTheServiceIsDown) {
  // Read before the stop, because the client keeps trying this same port and would not find a
  // service that came back on another.
  const quint16 port = backend().realtime().port();
  backend().realtime().stop();
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::error);
  // Back on its own port; on a busy machine another program may hold the freed port for a moment.
  ORVO_WAIT_EQ_FOR(backend().realtime().start(port), port, 30000);
  // No second sync() is made: the client has to come back by its own retries.
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::subscribed);
}

TEST_F(RealtimeClientTest, AnswersPingsAndPingsAQuietService) {
  PosQrMenuPusherService::Options options = fastOptions();
  // This test waits in real time, so the quiet period after which the client pings is cut to 150
  // ms.
  options.activityTimeout = std::chrono::milliseconds(150);
  makeService(options);
  QSignalSpy messages(&backend().realtime(), &backend::RealtimeServer::clientMessage);
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // Looks through everything the clients have sent so far; the second argument of the signal is
  // the event name. Called again on each turn of the waits below, it also finds messages that
  // arrive later.
  auto sent = [&](const char* event) {
    for (const QList<QVariant>& message : messages) {
      if (message.at(1).toString() == QLatin1String(event)) return true;
    }
    return false;
  };
  backend().realtime().pingAll();
  // The pong answers the service's ping. The ping waited for next is the client's own, sent once
  // nothing has come in for the activity timeout.
  ORVO_WAIT_TRUE(sent("pusher:pong"));
  ORVO_WAIT_TRUE(sent("pusher:ping"));
  EXPECT_EQ(service_->status(), PosPusherStatus::subscribed);
}

TEST_F(RealtimeClientTest, SignOutDisconnectsAndSigningInAgainConnectsAnew) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  // A sync without a token is the sign-out. The client lets go at once, so its status and channel
  // are read without waiting, while the service learns of the closed connection a little later.
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), QString());
  EXPECT_EQ(service_->status(), PosPusherStatus::disconnected);
  EXPECT_FALSE(service_->channelName().has_value());
  ORVO_WAIT_EQ(backend().realtime().connectionCount(), 0);
  connectAndSubscribe();
}

TEST_F(RealtimeClientTest, NothingHappensAfterDispose) {
  service_->dispose();
  // Valid values, which would connect a live service. After dispose() they must set no channel and
  // report no status, and the empty statuses_ shows that dispose() itself reported none either.
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  EXPECT_EQ(service_->status(), PosPusherStatus::disconnected);
  EXPECT_FALSE(service_->channelName().has_value());
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(RealtimeClientTest, AStartWithoutAnAppKeyFailsAndLeavesItDisconnected) {
  DeploymentConfig config = deployment();
  config.realtimeKey.clear();
  DeploymentConfig::install(config);
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  ORVO_WAIT_EQ(service_->status(), PosPusherStatus::disconnected);
  EXPECT_FALSE(service_->error().isEmpty());
  // The service comes to rest at disconnected, so the error it reported on the way is looked for
  // among the recorded statuses.
  ORVO_WAIT_TRUE(std::find(statuses_.begin(), statuses_.end(), PosPusherStatus::error) != statuses_.end());
}

// The alternate service domain would give a second endpoint on another origin; the token never goes there.
class RealtimeTwoDomainsTest : public RealtimeFixture {
protected:
  DeploymentConfig deployment() override {
    DeploymentConfig config = RealtimeFixture::deployment();
    config.primaryServiceDomain = QStringLiteral("127.0.0.1");
    config.alternateServiceDomain = QStringLiteral("127.0.0.2");
    return config;
  }
};

TEST_F(RealtimeTwoDomainsTest, TheTokenGoesOnlyToTheApiOrigin) {
  QTcpServer alternate;
  if (!alternate.listen(QHostAddress(QStringLiteral("127.0.0.2")), backend().port())) {
    GTEST_SKIP() << "127.0.0.2 cannot be listened on here";
  }
  int contacted = 0;
  QObject::connect(&alternate, &QTcpServer::newConnection, [&] { ++contacted; });
  // Both attempts are refused, since a failure is the moment when a client with a second endpoint
  // would turn to it.
  backend().failNext("POST", QStringLiteral("/broadcasting/auth"), 403, Json{{"message", "no"}}, 2);
  service_->sync(QStringLiteral("1"), QStringLiteral("1"), token_);
  ORVO_WAIT_TRUE(service_->error().startsWith(QStringLiteral("Pusher auth failed")));
  // Both requests, JSON and form, went to the back end. The other address counts bare connections,
  // so even one that sent nothing would be noticed.
  EXPECT_EQ(authRequests().size(), 2u);
  EXPECT_EQ(contacted, 0);
}

// Everything the client logs while it connects and takes a paid order.
std::mutex logMutex;
// Qt takes a plain function as its message handler, so the list has to be reached through a
// global. It is null while nothing is being captured, and the mutex is there because Qt calls the
// handler on whichever thread logs.
QStringList* capturedLog = nullptr;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  std::lock_guard lock(logMutex);
  if (capturedLog) capturedLog->append(message);
}

TEST_F(RealtimeClientTest, TheLogCarriesEventNamesAndIdsOnly) {
  QStringList log;
  capturedLog = &log;
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  connectAndSubscribe();
  const Json invoice{{"id", 56},
                     {"customer", {{"name", "Sara Al-Qahtani"}, {"phone", "0551234567"}}},
                     {"items", Json::array({{{"product_name", "Secret Dish"}}})}};
  emitPaidOrder(backend(), QStringLiteral("1"), invoice);
  sendMarker(QStringLiteral("marker"));
  // The handler and the pointer are put back before the early return below. log is a local, and a
  // message logged after the test would otherwise be appended to a destroyed list.
  qInstallMessageHandler(previous);
  capturedLog = nullptr;
  if (HasFatalFailure()) return;

  const QString all = log.join(u'\n');
  // Checked first, because an empty log would pass every check for absence that follows.
  EXPECT_TRUE(all.contains(QStringLiteral("order-paid-and-confirmed")));
  EXPECT_TRUE(all.contains(QStringLiteral("invoice=56")));
  // The app key followed by a colon is how a Pusher channel signature begins, so finding it would
  // mean that a whole signature had been logged.
  for (const QString& secret : {token_, QStringLiteral("0551234567"), QStringLiteral("Sara"),
                                QStringLiteral("Secret Dish"), backend().realtime().account().key + u':'}) {
    EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
  }
}

}  // namespace
}  // namespace orvo::test
