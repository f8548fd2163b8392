// A channel that floods the client or sends oversized texts: what the service keeps stays bounded, the
// texts it hands on are cut, and every paid order is still handed on once.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QObject>

#include <algorithm>

#include "realtime_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

class RealtimeFloodTest : public RealtimeFixture {
protected:
  QString frame(const char* event, const Json& data) const {
    const Json f{{"event", event}, {"channel", channel().toStdString()}, {"data", data.dump()}};
    return QString::fromStdString(f.dump());
  }
  // A waiter call's frame, its id and table filled into one template: building each of the flood's frames
  // with the JSON library would take a good part of the test's time.
  QString callFrame(int i) {
    if (callTemplate_.isEmpty()) {
      callTemplate_ = frame("waiter-called", Json{{"clientRequestId", "@id@"}, {"tableName", "@table@"},
                                                  {"requestType", "assistance"}});
    }
    QString filled = callTemplate_;
    filled.replace(QStringLiteral("@id@"), QStringLiteral("flood-") + QString::number(i));
    filled.replace(QStringLiteral("@table@"), QStringLiteral("Table ") + QString::number(i % 40));
    return filled;
  }

  QString callTemplate_;
};

TEST_F(RealtimeFloodTest, AFloodOfCallsKeepsABoundedNumberAndEveryPaidOrderPassesOnce) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  int peakPending = 0;
  int peakRemembered = 0;
  bool afterFlood = false;
  QObject::connect(service_.get(), &PosQrMenuPusherService::calls, service_.get(), [&](const WaiterCallRequest& call) {
    peakPending = std::max(peakPending, service_->pendingCount());
    peakRemembered = std::max(peakRemembered, service_->rememberedRequestCount());
    afterFlood = afterFlood || call.id == QLatin1String("after-flood");
  });
  // A line per event would fill the test's output.
  QLoggingCategory::setFilterRules(QStringLiteral("orvo.realtime.info=false"));
  struct RestoreLog {
    ~RestoreLog() { QLoggingCategory::setFilterRules(QString()); }
  } restoreLog;
  constexpr int kCalls = 133000;
  const int paidAt[] = {10, 500, 66000, 132990};
  int paid = 0;
  for (int i = 0; i < kCalls; ++i) {
    if (paid < 4 && i == paidAt[paid]) {
      backend().realtime().sendRaw(frame("order-paid-and-confirmed", Json{{"invoice_id", 9000 + paid}}));
      ++paid;
    }
    backend().realtime().sendRaw(callFrame(i));
  }
  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("after-flood"), 1,
                                    QStringLiteral("Table 1")),
            1);
  // A starved machine takes long over the flood: the wait lasts as long as calls keep arriving.
  ASSERT_TRUE(waitWhileProgressing([&] { return afterFlood; }, [&] { return calls_.size(); }))
      << "no call arrived for two minutes, " << calls_.size() << " in all";
  EXPECT_EQ(callsWithId(QStringLiteral("after-flood")), 1);

  // What is held at any time: a bounded number of waiting requests and remembered ids.
  EXPECT_LE(peakPending, PosQrMenuPusherService::kMaxPendingCalls + PosQrMenuPusherService::kMaxPendingPaidOrders);
  EXPECT_LE(peakRemembered, PosQrMenuPusherService::kMaxRequestIds + 1);
  EXPECT_EQ(service_->pendingCount(), 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(callsWithId(QStringLiteral("qr-order:") + QString::number(9000 + k)), 1) << k;
  }
  // The calls that gave way are the older ones: the newest arrive.
  EXPECT_EQ(callsWithId(QStringLiteral("flood-") + QString::number(kCalls - 1)), 1);
}

TEST_F(RealtimeFloodTest, ShownTextsAreCutAndLongIdsStayApart) {
  connectAndSubscribe();
  if (HasFatalFailure()) return;
  const std::string longName(10000, 'N');
  const std::string longId(5000, 'i');
  backend().realtime().sendRaw(frame("waiter-called", Json{{"clientRequestId", longId + "a"},
                                                             {"tableName", longName},
                                                             {"requestType", std::string(500, 't')}}));
  backend().realtime().sendRaw(frame("waiter-called", Json{{"clientRequestId", longId + "b"}, {"tableName", "T"}}));
  backend().realtime().sendRaw(frame(std::string(3000, 'e').c_str(), Json{{"message", "hello"}}));
  // An invoice id longer than any number the back end gives is not a paid order.
  backend().realtime().sendRaw(frame("order-paid-and-confirmed", Json{{"invoice_id", std::string(40, '7')}}));
  sendMarker(QStringLiteral("after-long-texts"));
  if (HasFatalFailure()) return;

  ASSERT_EQ(calls_.size(), 4u);
  const int limit = PosQrMenuPusherService::kMaxShownText;
  EXPECT_EQ(calls_[0].tableName, QString(limit - 1, u'N') + QChar(0x2026));
  EXPECT_EQ(calls_[0].requestType.size(), limit);
  EXPECT_LE(calls_[0].id.size(), 160);
  EXPECT_LE(calls_[1].id.size(), 160);
  EXPECT_NE(calls_[0].id, calls_[1].id);
  EXPECT_EQ(calls_[2].tableName.size(), limit);
  EXPECT_EQ(calls_[2].eventName.size(), limit);
  EXPECT_EQ(calls_[3].id, QStringLiteral("after-long-texts"));
}

}  // namespace
}  // namespace orvo::test
