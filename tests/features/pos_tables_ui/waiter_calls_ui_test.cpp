// Waiter calls and paid QR-menu orders arriving live from the local back end's realtime service: the
// banner that shows for each (amber for a call, green for a paid order, one at a time, ten seconds), the
// dialog of a narrow window, and the bells with their unread count and inbox.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "backend/realtime/qr_menu_events.h"
#include "backend/data/data_store.h"
#include "features/pos/realtime/pos_qr_menu_intake.h"
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"
#include "features/pos/realtime/waiter_notifications_provider.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/l10n/translation_loader.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

class WaiterCallsTest : public TablesUiFixture, public ::testing::WithParamInterface<const char*> {
protected:
  QString language() const { return QString::fromLatin1(GetParam()); }

  // The bells in a toolbar row and the alerts of the waiter-call host, subscribed to the branch channel.
  void openWithBells(const QString& language, QSize size = {1280, 800}) {
    openWindow(language, size);
    classicBell_ = new PosWaiterNotificationsButton(container(), 42, 64, 26, screen_);
    classicBell_->move(screen_->width() - 200, 6);
    classicBell_->show();
    modernBell_ = new PosModernWaiterNotificationsButton(container(), screen_);
    modernBell_->move(screen_->width() - 120, 8);
    modernBell_->show();
    // As the waiter-call host has them: the intake and the alerts over the screen.
    intake_ = new PosQrMenuIntake(container(), screen_);
    new PosWaiterCallAlerts(intake_, screen_);
    ORVO_WAIT_EQ(container().read(posQrMenuPusherServiceProvider)->status(), PosPusherStatus::subscribed);
    ORVO_WAIT_EQ(backend().realtime().subscriberCount(backend::qrMenuChannel(QStringLiteral("1"))), 1);
  }

  static PosWaiterCallBanner* banner() { return PosWaiterCallBanner::current(); }
  int unread() { return container().read(waiterUnreadCountProvider); }

  PosWaiterNotificationsButton* classicBell_ = nullptr;
  PosModernWaiterNotificationsButton* modernBell_ = nullptr;
  PosQrMenuIntake* intake_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Languages, WaiterCallsTest, ::testing::Values("en", "ar"));

TEST_P(WaiterCallsTest, ACallThenAPaidOrderReplaceTheBannerAndTheBellCountsBoth) {
  openWithBells(language());
  ORVO_WAIT_EQ(classicBell_->bellColor(), QColor(0x16, 0xA3, 0x4A));  // listening, nothing unread
  FakeClock clock;
  ScopedClockOverride overClock(clock);

  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("call-1"), 3,
                                    QStringLiteral("Table 3"), QStringLiteral("assistance")),
            1);
  ORVO_WAIT_TRUE(banner() != nullptr);
  EXPECT_FALSE(banner()->isPaidOrder());
  EXPECT_EQ(banner()->title(), orvo::tr(QStringLiteral("pos.waiter_call.title")));
  EXPECT_EQ(banner()->message(),
            orvo::tr(QStringLiteral("pos.waiter_call.message"),
                     {{QStringLiteral("table"), QStringLiteral("Table 3")},
                      {QStringLiteral("type"), orvo::tr(QStringLiteral("pos.waiter_call.types.assistance"))}}));
  // The wide window's banner sits in the top corner at the end side.
  const bool rightToLeft = language() == QLatin1String("ar");
  EXPECT_EQ(rightToLeft ? banner()->x() : window_->width() - banner()->geometry().right() - 1, 12);
  EXPECT_EQ(banner()->y(), 56);
  EXPECT_EQ(banner()->width(), 409);  // 32 % of 1280
  ORVO_WAIT_EQ(unread(), 1);
  EXPECT_EQ(shown<QWidget>(QStringLiteral("waiterCallDialog")), nullptr);  // wide: no dialog
  saveScreenshot(QStringLiteral("waiter_call_banner"));

  clock.advance(std::chrono::seconds(4));
  ASSERT_NE(banner(), nullptr);
  const std::optional<backend::Json> paid = backend::createQrMenuPaidInvoice(backend(), QStringLiteral("1"),
                                                                            QStringLiteral("1"), 4);
  ASSERT_TRUE(paid.has_value());
  ASSERT_EQ(backend::emitPaidOrder(backend(), QStringLiteral("1"), *paid, QStringLiteral("Table 4")), 1);
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->isPaidOrder());
  const backend::Json refValue = paid->value("ref", backend::Json());
  const QString ref = refValue.is_string() ? QString::fromStdString(refValue.get<std::string>()) : QString();
  const QString order = ref.isEmpty() ? backend::DataStore::idText(paid->value("id", backend::Json())) : ref;
  EXPECT_EQ(banner()->title(), orvo::tr(QStringLiteral("pos.qr_order.title")));
  EXPECT_EQ(banner()->message(), orvo::tr(QStringLiteral("pos.qr_order.message"),
                                          {{QStringLiteral("table"), QStringLiteral("Table 4")},
                                           {QStringLiteral("order"), order}}));
  ORVO_WAIT_EQ(unread(), 2);
  ORVO_WAIT_EQ(classicBell_->unreadCount(), 2);
  EXPECT_EQ(classicBell_->bellColor(), QColor(0xD9, 0x77, 0x06));
  ORVO_WAIT_TRUE(modernBell_->isRinging());
  saveScreenshot(QStringLiteral("paid_order_banner"));

  // The first banner's timer does nothing to the second, which stays its own ten seconds.
  clock.advance(std::chrono::milliseconds(9900));
  EXPECT_NE(banner(), nullptr);
  clock.advance(std::chrono::milliseconds(200));
  settle();
  EXPECT_EQ(banner(), nullptr);

  // Opening the inbox marks both read; newest first.
  click(classicBell_);
  ORVO_WAIT_TRUE(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox")) != nullptr);
  EXPECT_EQ(unread(), 0);
  const QList<WaiterInboxRow*> rows = shown<WaiterInboxPanel>(QStringLiteral("waiterInbox"))->rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->title(), QStringLiteral("Table 4"));
  EXPECT_EQ(rows[0]->subtitle(), orvo::tr(QStringLiteral("pos.qr_order.inbox_subtitle")) + QStringLiteral(" · ") + order);
  EXPECT_EQ(rows[1]->title(), QStringLiteral("Table 3"));
  EXPECT_EQ(rows[1]->subtitle(), orvo::tr(QStringLiteral("pos.waiter_call.types.assistance")));
  EXPECT_EQ(shown<QWidget>(QStringLiteral("waiterInboxCard"))->size(), QSize(380, 440));  // 55 % of 800
  saveScreenshot(QStringLiteral("waiter_inbox"));
  // Clearing empties the inbox for both bells.
  click(shown<QPushButton>(QStringLiteral("waiterInboxClear")));
  ORVO_WAIT_TRUE(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox")) == nullptr);
  EXPECT_TRUE(container().read(waiterNotificationsProvider).isEmpty());
}

TEST_F(WaiterCallsTest, ANarrowWindowShowsTheDialogTooAndTheModernInboxFollowsArrivals) {
  openWithBells(QStringLiteral("en"), {690, 760});
  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("call-2"), 2,
                                    QStringLiteral("Table 2"), QStringLiteral("bill")),
            1);
  ORVO_WAIT_TRUE(banner() != nullptr && shown<QWidget>(QStringLiteral("waiterCallDialog")) != nullptr);
  EXPECT_TRUE(banner()->isNarrow());
  EXPECT_EQ(banner()->x(), 10);
  EXPECT_EQ(banner()->width(), 670);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("waiterCallDialogMessage"))->text(), QStringLiteral("Table 2 asks for the bill."));
  saveScreenshot(QStringLiteral("waiter_call_narrow"));
  click(shown<QWidget>(QStringLiteral("waiterCallDialog"))->findChild<QPushButton*>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("waiterCallDialog")) == nullptr);
  // The banner's close removes it at once.
  click(banner()->findChild<QWidget*>(QStringLiteral("waiterBannerClose")));
  ORVO_WAIT_TRUE(banner() == nullptr);

  click(modernBell_);
  ORVO_WAIT_TRUE(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox")) != nullptr);
  EXPECT_EQ(unread(), 0);
  auto* popover = shown<QWidget>(QStringLiteral("waiterInboxPopover"));
  EXPECT_EQ(popover->width(), 360);
  ASSERT_EQ(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox"))->rows().size(), 1);
  // A call arriving while the popover is open is listed at once, and counts as unread again.
  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("call-3"), 6,
                                    QStringLiteral("Table 6"), QStringLiteral("water")),
            1);
  ORVO_WAIT_EQ(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox"))->rows().size(), 2);
  EXPECT_EQ(unread(), 1);
  // On this narrow window the new call brought its dialog over the popover.
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("waiterCallDialog")) != nullptr);
  click(shown<QWidget>(QStringLiteral("waiterCallDialog"))->findChild<QPushButton*>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("waiterCallDialog")) == nullptr);
  QTest::keyClick(shown<QWidget>(QStringLiteral("waiterInboxFrame")), Qt::Key_Escape);
  ORVO_WAIT_TRUE(shown<WaiterInboxPanel>(QStringLiteral("waiterInbox")) == nullptr);
}

// A burst of calls on a narrow window: every one is filed and the banner shows the newest, but only one
// dialog is open at a time.
TEST_F(WaiterCallsTest, ABurstOfCallsOnANarrowWindowOpensOneDialogAtATime) {
  openWithBells(QStringLiteral("en"), {690, 760});
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("burst-%1").arg(i), i,
                                      QStringLiteral("Table %1").arg(i), QStringLiteral("water")),
              1);
  }
  ORVO_WAIT_EQ(unread(), 30);
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->message().contains(QStringLiteral("Table 30")));
  settle();
  EXPECT_EQ(dialogsOpen(), 1);
  click(shown<QWidget>(QStringLiteral("waiterCallDialog"))->findChild<QPushButton*>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_EQ(dialogsOpen(), 0);
  // Once it is closed, the next call brings a dialog again.
  ASSERT_EQ(backend::emitWaiterCall(backend(), QStringLiteral("1"), QStringLiteral("burst-31"), 31,
                                    QStringLiteral("Table 31"), QStringLiteral("water")),
            1);
  ORVO_WAIT_EQ(dialogsOpen(), 1);
}

TEST_F(WaiterCallsTest, TextFromTheQrMenuShowsAsItCameNeverAsMarkup) {
  openWindow();
  WaiterCallRequest call;
  call.id = QStringLiteral("raw-1");
  call.eventName = QStringLiteral("custom-event");
  call.tableName = QStringLiteral("custom-event");
  call.requestType = QStringLiteral("assistance");
  call.rawText = QStringLiteral("<b>Table 9</b><img src=\"http://example.test/x.png\">");
  showPosWaiterCallInApp(screen_, call, waiterCallMessage(call));
  ORVO_WAIT_TRUE(banner() != nullptr);
  auto* message = banner()->findChild<QLabel*>(QStringLiteral("waiterBannerMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_TRUE(message->text().contains(QStringLiteral("<b>Table 9</b>")));
  EXPECT_EQ(banner()->message(), QStringLiteral("custom-event\n") + *call.rawText);
  // A second call replaces it at once.
  WaiterCallRequest next = call;
  next.id = QStringLiteral("raw-2");
  next.rawText.reset();
  showPosWaiterCallInApp(screen_, next, waiterCallMessage(next));
  ORVO_WAIT_TRUE(banner() != nullptr && banner()->message() == QStringLiteral("custom-event asks for assistance."));
  settle();
  EXPECT_EQ(window_->findChildren<PosWaiterCallBanner*>().size(), 1);
}

}  // namespace
}  // namespace orvo::test
