/*
 * Shows the waiter notifications as a bell with an unread badge and opens them as an inbox list.
 * PosWaiterBell holds what both looks share: it watches the unread count and the connection
 * status, repaints on a change, and on a click spawns the openInbox of its look. Each openInbox
 * marks everything read, then shows a WaiterInboxPanel in a card that AnchoredCardFrame positions
 * inside a dialog shell. The classic inbox lists a snapshot taken at opening, while the modern one
 * follows the provider as long as it is open.
 */
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/realtime/pos_qr_menu_pusher_providers.h"
#include "features/pos/tables_ui/pos_waiter_call_alert.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_blur_scrim.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// Lays a card where `place` puts it in the window and closes the dialog on a tap outside the card or on
// Escape.
class AnchoredCardFrame : public QWidget {
public:
  // Takes the card as its child, so the card is deleted with the frame and the rectangle from
  // `place` is in the frame's coordinates. The shell is kept as a plain pointer and must outlive
  // the frame.
  AnchoredCardFrame(PosBlurredDialogShell& shell, QWidget* card, std::function<QRect(const QSize&)> place)
      : shell_(&shell), card_(card), place_(std::move(place)) {
    setObjectName(QStringLiteral("waiterInboxFrame"));
    // Without a focus policy the frame could not take keyboard focus, and Escape would not reach
    // keyPressEvent directly.
    setFocusPolicy(Qt::StrongFocus);
    card_->setParent(this);
  }

protected:
  void resizeEvent(QResizeEvent*) override { card_->setGeometry(place_(size())); }
  void showEvent(QShowEvent*) override { card_->setGeometry(place_(size())); }
  // The position test is needed because a release that the card's widgets ignore travels up to
  // this frame; without it, a click on an empty part of the card would close the inbox.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !card_->geometry().contains(event->position().toPoint())) shell_->dismiss();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      shell_->dismiss();
      return;
    }
    // Other keys go to the base class, which ignores them so that they can travel on to the
    // parent.
    QWidget::keyPressEvent(event);
  }

private:
  PosBlurredDialogShell* shell_;
  QWidget* card_;
  std::function<QRect(const QSize&)> place_;
};

// The shadowed card of an inbox in `look`, holding its panel `margin` pixels in.
QFrame* inboxCard(ProviderContainer& container, Look look, PosBlurredDialogShell& shell,
                  std::optional<QList<WaiterNotificationItem>> snapshot, const QString& name, int margin) {
  QFrame* card = dialogCard(name, look, true);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(margin, margin, margin, margin);
  column->addWidget(new WaiterInboxPanel(container, look, shell, std::move(snapshot), card));
  return card;
}

// While the stream has no value yet, the service is asked directly, so the bell starts with the
// present status instead of waiting for the next change.
PosPusherStatus currentStatus(ProviderContainer& container, const AsyncValue<PosPusherStatus>& stream) {
  if (stream.hasValue()) return stream.value();
  return container.read(posQrMenuPusherServiceProvider)->status();
}

// The pill hangs from the top right of `corner` and grows to the left. Its width is the text plus
// 8, but at least its height: a digit 6 wide would give 14, so it becomes 16 and the pill is a
// circle. A count of 99 is shown as it is, 100 as "99+".
void paintBadge(QPainter& painter, const QRectF& corner, int count, const QColor& fill, const QColor& ink,
                const QFont& base) {
  QFont font = base;
  font.setBold(true);
  font.setPixelSize(10);
  painter.setFont(font);
  const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
  const qreal height = 16;
  const qreal width = std::max(height, QFontMetricsF(font).horizontalAdvance(text) + 8);
  const QRectF pill(corner.right() - width, corner.top(), width, height);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(pill, height / 2, height / 2);
  painter.setPen(ink);
  painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

// Unread calls win over the connection status: with three unread and a failed connection the bell
// has the unread colour, and the failure colour appears only once they are read.
QColor waiterBellColor(Look look, int unread, PosPusherStatus status) {
  const TablesUiPalette palette = tablesUiPalette(look);
  if (unread > 0) return palette.bellUnread;
  switch (status) {
    case PosPusherStatus::subscribed:
      return palette.bellSubscribed;
    case PosPusherStatus::connecting:
    case PosPusherStatus::connected:
      return palette.bellConnecting;
    case PosPusherStatus::authFailed:
    case PosPusherStatus::error:
      return palette.bellFailed;
    case PosPusherStatus::disconnected:
      // Leaves the switch for the idle colour below, which also serves as the return for a value
      // outside the enum.
      break;
  }
  return palette.bellIdle;
}

// A call shows its type. A paid order shows a fixed text followed by its reference, or else its
// invoice id; when both are blank the text stands alone, without the dash that the banner message
// uses.
QString waiterInboxSubtitle(const WaiterCallRequest& request) {
  if (!request.isPaidOrder) return waiterCallTypeLabel(request.requestType);
  QString subtitle = orvo::tr(QStringLiteral("pos.qr_order.inbox_subtitle"));
  QString order = request.invoiceRef.value_or(QString()).trimmed();
  if (order.isEmpty()) order = request.invoiceId.value_or(QString()).trimmed();
  if (!order.isEmpty()) subtitle += QStringLiteral(" · ") + order;
  return subtitle;
}

// An area of 1280 by 1000 gives 380 by 480, since 55 % of the height is 550 and is cut to the
// upper limit. One of 360 by 400 gives 336 by 280, where the lower limit replaces 220.
QSize classicWaiterInboxSize(const QSize& area) {
  const int width = area.width() >= 480 ? 380 : area.width() - 24;
  const int height = std::clamp(static_cast<int>(area.height() * 0.55), 280, 480);
  return {width, height};
}

// Same rule with smaller figures: 1280 by 1000 gives 360 by 440, and 360 by 600 gives 336 by 300.
// The lower height limit can exceed a very low area, which the modern bell's placement allows for.
QSize modernWaiterInboxSize(const QSize& area) {
  const int width = area.width() >= 480 ? 360 : area.width() - 24;
  const int height = std::clamp(static_cast<int>(area.height() * 0.50), 260, 440);
  return {width, height};
}

// ---- rows and panel --------------------------------------------------------------------------------------

WaiterInboxRow::WaiterInboxRow(const WaiterNotificationItem& item, Look look, QWidget* parent) : QWidget(parent) {
  // The row copies its texts from the item once and does not follow it afterwards; a changed item
  // is shown by building new rows in showItems.
  setObjectName(QStringLiteral("waiterInboxRow"));
  const TablesUiPalette palette = tablesUiPalette(look);
  const WaiterCallRequest& call = item.call;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(look == Look::Modern ? 10 : 14, 8, look == Look::Modern ? 10 : 14, 8);
  row->setSpacing(10);
  auto* icon = new TablesIconLabel(call.isPaidOrder ? LineIcon::restaurant : LineIcon::conciergeBell,
                                   call.isPaidOrder ? palette.paidOrder : palette.waiterCallIcon, 20, this);
  icon->setObjectName(QStringLiteral("waiterInboxIcon"));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_ = plainTextLabel(call.tableName, 13.5, QFont::DemiBold, "strong", this);
  title_->setObjectName(QStringLiteral("waiterInboxTitle"));
  title_->setWordWrap(true);
  texts->addWidget(title_);
  subtitle_ = plainTextLabel(waiterInboxSubtitle(call), 12, QFont::Normal, "muted", this);
  subtitle_->setObjectName(QStringLiteral("waiterInboxSubtitle"));
  subtitle_->setWordWrap(true);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  // Digits 0-9 in either language, like the amounts and the invoice times elsewhere on the till.
  time_ = plainTextLabel(item.receivedAt.toLocalTime().time().toString(QStringLiteral("HH:mm")), 11, QFont::Normal,
                         "muted", this);
  time_->setObjectName(QStringLiteral("waiterInboxTime"));
  row->addWidget(time_, 0, Qt::AlignTop);
}

QString WaiterInboxRow::title() const { return title_->plainText(); }
QString WaiterInboxRow::subtitle() const { return subtitle_->plainText(); }
QString WaiterInboxRow::time() const { return time_->plainText(); }

WaiterInboxPanel::WaiterInboxPanel(ProviderContainer& container, Look look, PosBlurredDialogShell& shell,
                                   std::optional<QList<WaiterNotificationItem>> snapshot, QWidget* parent)
    : QWidget(parent), container_(container), look_(look), shell_(&shell) {
  setObjectName(QStringLiteral("waiterInbox"));
  const ColorTokens colors = lookTokens(look).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The button handlers below go through this guarded pointer, so a click handled after the shell
  // is gone does nothing to it.
  QPointer<PosBlurredDialogShell> dialog(&shell);
  // Filled in by panelHeader through its out parameter; the clear button is added to the layout it
  // hands back, so the header has to be built first.
  QHBoxLayout* extras = nullptr;
  QWidget* header = panelHeader(look, look == Look::Modern ? LineIcon::bellRing : LineIcon::bell,
                                look == Look::Modern ? colors.primary : colors.onSurface,
                                orvo::tr(QStringLiteral("pos.waiter_call.inbox_title")),
                                [dialog] {
                                  if (dialog) dialog->finish({});
                                },
                                &extras, this);
  auto* clear = new QPushButton(orvo::tr(QStringLiteral("pos.waiter_call.clear")), header);
  clear->setObjectName(QStringLiteral("waiterInboxClear"));
  clear->setProperty("variant", QStringLiteral("link"));
  // Closing after the clear matters for a panel built from a snapshot: it does not watch the
  // provider and would go on showing the old rows.
  QObject::connect(clear, &QPushButton::clicked, this, [this, dialog] {
    container_.notifier(waiterNotificationsProvider).clear();
    if (dialog) dialog->finish({});
  });
  extras->addWidget(clear);
  clear_ = clear;
  column->addWidget(header);
  column->addWidget(dialogRule(Qt::Horizontal, this));

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(look == Look::Modern ? 8 : 0, 4, look == Look::Modern ? 8 : 0, 8);
  listLayout_->setSpacing(look == Look::Modern ? 4 : 0);
  QScrollArea* scroll = plainScrollArea(list_, this);
  column->addWidget(scroll, 1);

  // Has to come after the widgets above are made, because showItems uses clear_, list_ and
  // listLayout_. With a snapshot the list is filled once; without one it is rebuilt at each change
  // the consumer reports.
  if (snapshot) {
    showItems(*snapshot);
  } else {
    auto* consumer = new Consumer(this, container);
    consumer->watch(waiterNotificationsProvider,
                    [this](const QList<WaiterNotificationItem>& items) { showItems(items); });
  }
}

// Reads the rows from the layout, top to bottom, and passes over everything else in it. Three
// items in the classic look make six entries, namely three rows, two rules and a stretch, of which
// three are returned. Stretches have no widget, and the cast turns that null into null.
QList<WaiterInboxRow*> WaiterInboxPanel::rows() const {
  QList<WaiterInboxRow*> found;
  for (int i = 0; i < listLayout_->count(); ++i) {
    if (auto* row = qobject_cast<WaiterInboxRow*>(listLayout_->itemAt(i)->widget())) found << row;
  }
  return found;
}

// Rebuilds the whole list instead of updating it. takeAt hands over the layout item, which must be
// deleted here, while its widget is deleted later because an event of its own may still be
// running. Old rows can thus live on for a moment as children of list_, but rows() no longer finds
// them.
void WaiterInboxPanel::showItems(const QList<WaiterNotificationItem>& items) {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  clear_->setVisible(!items.isEmpty());
  if (items.isEmpty()) {
    // One stretch above the text and one below keep it in the vertical middle of the list.
    listLayout_->addStretch(1);
    QLabel* empty = plainTextLabel(orvo::tr(QStringLiteral("pos.waiter_call.inbox_empty")), 13, QFont::Normal,
                                   "muted", list_);
    empty->setObjectName(QStringLiteral("waiterInboxEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    listLayout_->addWidget(empty);
    listLayout_->addStretch(1);
    return;
  }
  for (int i = 0; i < items.size(); ++i) {
    // The rule goes before each row except the first, so none hangs below the last one.
    if (i > 0 && look_ == Look::Classic) listLayout_->addWidget(dialogRule(Qt::Horizontal, list_));
    listLayout_->addWidget(new WaiterInboxRow(items[i], look_, list_));
  }
  // Takes up the spare height, so that a few rows stay together at the top.
  listLayout_->addStretch(1);
}

// ---- both bells --------------------------------------------------------------------------------------------

PosWaiterBell::PosWaiterBell(ProviderContainer& container, Look look, QWidget* parent)
    : QAbstractButton(parent), container_(container), look_(look) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  consumer_ = new Consumer(this, container);
  // The count is kept in a member so that paintEvent can draw the badge without reading the
  // provider.
  consumer_->watch(waiterUnreadCountProvider, [this](const int& unread) {
    unread_ = unread;
    update();
  });
  consumer_->watch(posPusherStatusProvider, [this](const AsyncValue<PosPusherStatus>& status) {
    status_ = currentStatus(container_, status);
    update();
  });
  // The inbox runs as a spawned coroutine because a click handler cannot wait for it: control
  // returns to the event loop while the dialog is open.
  connect(this, &QAbstractButton::clicked, this, [this] { spawn(this, [&] { return openInbox(); }, "waiter inbox"); });
}

// ---- classic bell ----------------------------------------------------------------------------------------

PosWaiterNotificationsButton::PosWaiterNotificationsButton(ProviderContainer& container, int height, int width,
                                                           int iconSize, QWidget* parent)
    : PosWaiterBell(container, Look::Classic, parent), height_(height), width_(width), iconSize_(iconSize) {
  setObjectName(QStringLiteral("waiterNotificationsButton"));
  setFixedSize(width, height);
  setToolTip(orvo::tr(QStringLiteral("pos.waiter_call.inbox_title")));
}

void PosWaiterNotificationsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorTokens colors = lookTokens(Look::Classic).colors;
  // The half-pixel inset puts the centre of a one-pixel pen in the middle of the edge pixels, so
  // the frame is sharp and not cut off by the widget's border.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(hasFocus() ? colors.primary : colors.border, hasFocus() ? 2.0 : 1.0));
  painter.setBrush(isDown() ? colors.neutralTile : colors.surface);
  painter.drawRoundedRect(box, 4, 4);
  const QRectF icon((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
  paintLineIcon(painter, LineIcon::bell, icon, bellColor());
  if (unread_ > 0) {
    const TablesUiPalette palette = tablesUiPalette(Look::Classic);
    // The badge is moved in by 4 pixels to sit inside the frame of the button.
    paintBadge(painter, QRectF(rect()).adjusted(4, 4, -4, -4), unread_, palette.badge, palette.onBadge, font());
  }
}

// Marking comes before reading, so the snapshot is taken after the notifications were marked read.
// Calls that arrive while this inbox is open do not appear in it until it is opened again.
QCoro::Task<> PosWaiterNotificationsButton::openInbox() {
  container_.notifier(waiterNotificationsProvider).markAllRead();
  const QList<WaiterNotificationItem> snapshot = container_.read(waiterNotificationsProvider);
  // The builder captures the container's address and not the button, so the container must live
  // until the builder has run and the panel made from it is gone.
  ProviderContainer* c = &container_;
  PosDialogBuilder builder = [c, snapshot](PosBlurredDialogShell& shell) -> QWidget* {
    QFrame* card = inboxCard(*c, Look::Classic, shell, snapshot, QStringLiteral("waiterInboxCard"), 0);
    return new AnchoredCardFrame(shell, card, [](const QSize& area) {
      const QSize size = classicWaiterInboxSize(area);
      // Anchored to the window, not to the bell: 12 pixels from the right edge and 56 from the
      // top. On an area of 1280 by 1000 the card is 380 wide and starts at x = 1280 - 12 - 380 =
      // 888.
      return QRect(area.width() - 12 - size.width(), 56, size.width(), size.height());
    });
  };
  // The child is not centred because AnchoredCardFrame needs the area around the card, both to
  // place the card and to notice clicks beside it.
  auto shown = showPosBlurredDialog<bool>(this, std::move(builder), PosDialogOptions{.centerChild = false});
  co_await std::move(shown);
}

// ---- modern bell -----------------------------------------------------------------------------------------

PosModernWaiterNotificationsButton::PosModernWaiterNotificationsButton(ProviderContainer& container, QWidget* parent)
    : PosWaiterBell(container, Look::Modern, parent) {
  setObjectName(QStringLiteral("modernWaiterNotificationsButton"));
  setFixedSize(40, 40);
}

void PosModernWaiterNotificationsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  // The tile behind the icon is painted only while the bell is pressed, hovered or focused; at
  // rest the icon stands on the parent's background.
  if (isDown() || underMouse() || hasFocus()) {
    painter.setPen(hasFocus() ? QPen(colors.primary, 2.0) : Qt::NoPen);
    painter.setBrush(colors.neutralTile);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  }
  const int iconSize = 22;
  const QRectF icon((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize);
  paintLineIcon(painter, isRinging() ? LineIcon::bellRing : LineIcon::bell, icon, bellColor());
  if (unread_ > 0) {
    const TablesUiPalette palette = tablesUiPalette(Look::Modern);
    paintBadge(painter, QRectF(rect()), unread_, palette.badge, palette.onBadge, font());
  }
}

// The notifications are marked read once, at opening. Passing no snapshot makes the panel watch
// the provider, so a call that arrives while the popover is open is added to the list.
QCoro::Task<> PosModernWaiterNotificationsButton::openInbox() {
  container_.notifier(waiterNotificationsProvider).markAllRead();
  ProviderContainer* c = &container_;
  // Guarded because the placement function runs again at each resize, when the bell may already be
  // gone.
  QPointer<PosModernWaiterNotificationsButton> bell(this);
  PosDialogBuilder builder = [c, bell](PosBlurredDialogShell& shell) -> QWidget* {
    shell.scrim()->hide();
    QFrame* card = inboxCard(*c, Look::Modern, shell, std::nullopt, QStringLiteral("waiterInboxPopover"), 4);
    QPointer<PosBlurredDialogShell> dialog(&shell);
    return new AnchoredCardFrame(shell, card, [bell, dialog](const QSize& area) {
      const QSize size = modernWaiterInboxSize(area);
      QPoint corner(area.width() - 12, 56);
      // The bell's bottom right corner is translated through global coordinates, since bell and
      // dialog need not share a parent. If either is gone, the fixed corner above is used.
      if (bell && dialog) corner = dialog->mapFromGlobal(bell->mapToGlobal(QPoint(bell->width(), bell->height())));
      // The card's right edge lines up with the bell's, and its top sits 8 pixels below it. In an
      // area of 1000 by 700 with the bell's corner at (980, 50), a card of 360 by 350 goes to
      // (620, 58); a bell too far left would give a negative x, which becomes 0. The inner max
      // keeps the upper bound from falling below 0, as std::clamp requires: an area 200 high with
      // a card of 260 would otherwise give -60.
      const int x = std::clamp(corner.x() - size.width(), 0, std::max(0, area.width() - size.width()));
      const int y = std::clamp(corner.y() + 8, 0, std::max(0, area.height() - size.height()));
      return QRect(x, y, size.width(), size.height());
    });
  };
  auto shown = showPosBlurredDialog<bool>(this, std::move(builder), PosDialogOptions{.centerChild = false});
  co_await std::move(shown);
}

}  // namespace orvo
