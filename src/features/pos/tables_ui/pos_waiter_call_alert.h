#pragma once

// What the staff notice of a guest's call for a waiter and of an order paid through a table's QR menu: the
// system alert sound, a coloured banner at the top of the window for ten seconds (green for a paid order,
// amber for a call), and on a narrow window (below 700 logical pixels) a dialog as well. At most one
// banner exists at a time: a new event replaces the one shown at once, and each banner's timer only ever
// removes its own banner.
//
// PosWaiterCallAlerts is what the waiter-call host shows for each request its realtime intake takes in (the
// intake keeps the realtime connection following the user and branch, files every request in the inbox and
// hands paid orders to checkout).
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

#include "core/models/waiter_call_request.h"
#include "features/pos/widgets/pos_waiter_call_host.h"

class QLabel;

namespace orvo {

class ClockTimer;
class PosQrMenuIntake;
class ReadingLabel;

inline constexpr std::chrono::seconds kPosWaiterBannerDuration{10};
// Below this window width the banner runs across the top and a dialog shows as well.
inline constexpr int kPosWaiterCallNarrowWidth = 700;

// The translation of "pos.waiter_call.types." + the type; the type itself when there is no text for it.
QString waiterCallTypeLabel(const QString& requestType);
// A call's message: an event that was no readable call, titled by its event name or "Waiter call", shows
// its title, a line break and its raw text; otherwise "pos.waiter_call.message" with the table and the
// type's label.
QString waiterCallMessage(const WaiterCallRequest& request);
// A paid order's message: "pos.qr_order.message" with the table and the order (its reference, else its
// invoice id, else "—"), or "pos.qr_order.message_no_table" when the table is blank or "QR menu".
QString qrPaidOrderMessage(const WaiterCallRequest& request);

// The banner on screen.
class PosWaiterCallBanner : public QFrame {
  Q_OBJECT

public:
  // The banner shown now, if any.
  static PosWaiterCallBanner* current();

  bool isPaidOrder() const { return paidOrder_; }
  bool isNarrow() const { return narrow_; }
  QString title() const;
  QString message() const;
  // Removes this banner at once (and empties the slot when it holds this banner).
  void close();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  friend void showPosWaiterCallInApp(const QWidget* context, const WaiterCallRequest& request, const QString& message);
  PosWaiterCallBanner(bool paidOrder, bool narrow, const QString& title, const QString& message);
  void place(const QSize& area, bool rightToLeft);

  bool paidOrder_;
  bool narrow_;
  ReadingLabel* title_;
  ReadingLabel* message_;
  std::unique_ptr<ClockTimer> expiry_;
};

// Plays the alert and shows the banner for the request over the window of `context`; returns at once.
// Without an overlay host only the sound is given.
void showPosWaiterCallInApp(const QWidget* context, const WaiterCallRequest& request, const QString& message);
// Removes the banner shown now, if any.
void hidePosWaiterBanner();
// The alert dialog: the title (a translation key) beside a bell, the message, and one dismiss button.
QCoro::Task<> showPosWaiterCallDialog(const QWidget* context, QString message,
                                      QString titleKey = QStringLiteral("pos.waiter_call.title"));

class PosWaiterCallAlerts : public QObject {
  Q_OBJECT

public:
  // Alerts over `host` for every request `intake` takes in, for as long as both live. On a narrow window
  // at most one dialog is open at a time: requests arriving while it is open show their banner only (the
  // inbox lists them all), so a flood of calls never piles dialogs up.
  PosWaiterCallAlerts(PosQrMenuIntake* intake, QWidget* host);

  bool isDialogOpen() const { return dialogOpen_; }

private:
  void onRequest(const WaiterCallRequest& request);
  void openDialog(const QString& message, const QString& titleKey);
  static QCoro::Task<> runDialog(QPointer<PosWaiterCallAlerts> self, QPointer<QWidget> host, QString message,
                                 QString titleKey);

  QPointer<QWidget> host_;
  bool dialogOpen_ = false;
};

// What the program puts behind posWaiterCallAlertsProvider: these alerts on every waiter-call host.
class PosWaiterCallAlertsAttacher final : public PosWaiterCallAlertsFactory {
public:
  void attach(PosQrMenuIntake* intake, QWidget* host) override { new PosWaiterCallAlerts(intake, host); }
};

}  // namespace orvo
