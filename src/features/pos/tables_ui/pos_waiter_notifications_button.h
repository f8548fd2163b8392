#pragma once

// The waiter-call bells of the desktop selling screens' toolbars: how many calls and paid QR-menu orders
// arrived unseen (a badge) and whether the realtime connection is healthy (the bell's colour). A press
// marks everything seen and opens the inbox of recent calls and orders, newest first, with a clear action:
// the classic inbox as a card at the top right of the window listing what there was when it opened, the
// modern one as a popover under the bell that follows new arrivals.
#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "features/pos/realtime/pos_qr_menu_pusher_service.h"
#include "features/pos/realtime/waiter_notifications_provider.h"
#include "platform/ui/look.h"

class QLabel;
class QVBoxLayout;

namespace orvo {

class Consumer;
class PosBlurredDialogShell;
class ProviderContainer;
class ReadingLabel;

// The colour of the bell: while anything is unread the unread colour; otherwise by the connection's status.
QColor waiterBellColor(Look look, int unread, PosPusherStatus status);
// An entry's subtitle: for a paid order "pos.qr_order.inbox_subtitle", with " · " and its reference (else
// its invoice id) when there is one; for a call the label of its type.
QString waiterInboxSubtitle(const WaiterCallRequest& request);
// The classic inbox's size in a window of `area`: 380 wide (the window less 24 below 480), 55 % of the
// height within 280 to 480. The modern popover's: 360 wide (the same below 480), 50 % within 260 to 440.
QSize classicWaiterInboxSize(const QSize& area);
QSize modernWaiterInboxSize(const QSize& area);

// One entry of an inbox: an icon by kind, the table, the subtitle and the time it arrived (24-hour).
class WaiterInboxRow : public QWidget {
  Q_OBJECT

public:
  WaiterInboxRow(const WaiterNotificationItem& item, Look look, QWidget* parent = nullptr);
  QString title() const;
  QString subtitle() const;
  QString time() const;

private:
  ReadingLabel* title_;
  ReadingLabel* subtitle_;
  ReadingLabel* time_;
};

// The content of an inbox: header with the title, "clear" while there are entries and close; under a
// divider the entries or the empty text. The classic inbox shows a snapshot; the modern one follows the
// inbox live.
class WaiterInboxPanel : public QWidget {
  Q_OBJECT

public:
  WaiterInboxPanel(ProviderContainer& container, Look look, PosBlurredDialogShell& shell,
                   std::optional<QList<WaiterNotificationItem>> snapshot, QWidget* parent = nullptr);
  QList<WaiterInboxRow*> rows() const;

private:
  void showItems(const QList<WaiterNotificationItem>& items);

  ProviderContainer& container_;
  Look look_;
  PosBlurredDialogShell* shell_;
  QWidget* clear_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

// What the two bells share: they follow the unread count and the realtime connection's status, repaint on
// a change, and open their inbox when pressed.
class PosWaiterBell : public QAbstractButton {
  Q_OBJECT

public:
  int unreadCount() const { return unread_; }
  QColor bellColor() const { return waiterBellColor(look_, unread_, status_); }

  // Marks every entry read and shows the inbox; completes when the inbox closes.
  virtual QCoro::Task<> openInbox() = 0;

protected:
  PosWaiterBell(ProviderContainer& container, Look look, QWidget* parent);

  ProviderContainer& container_;
  int unread_ = 0;

private:
  Look look_;
  PosPusherStatus status_ = PosPusherStatus::disconnected;
  Consumer* consumer_;
};

// Bell of the classic toolbar: an outlined bell in a white box of the given size with a red count badge.
class PosWaiterNotificationsButton : public PosWaiterBell {
  Q_OBJECT

public:
  PosWaiterNotificationsButton(ProviderContainer& container, int height, int width, int iconSize,
                               QWidget* parent = nullptr);
  QSize sizeHint() const override { return {width_, height_}; }

  QCoro::Task<> openInbox() override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int height_;
  int width_;
  int iconSize_;
};

// Bell of the modern top bar: a ringing bell while anything is unread, with the destructive count badge.
class PosModernWaiterNotificationsButton : public PosWaiterBell {
  Q_OBJECT

public:
  explicit PosModernWaiterNotificationsButton(ProviderContainer& container, QWidget* parent = nullptr);
  bool isRinging() const { return unread_ > 0; }
  QSize sizeHint() const override { return {40, 40}; }

  QCoro::Task<> openInbox() override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvo
