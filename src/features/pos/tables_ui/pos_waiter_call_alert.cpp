/*
 * Tells staff about a guest's waiter call or a paid QR order. PosWaiterCallAlerts::onRequest picks
 * the message, hands it to showPosWaiterCallInApp for the sound and banner, and on a narrow window
 * also starts the dialog coroutine. The banner on screen is known through one static slot, which
 * showing, closing and the expiry timer all consult, so that an older banner never clears the
 * entry of a newer one. The dialog has its own guard, dialogOpen_, set before the coroutine starts
 * and reset when it ends.
 */
#include "features/pos/tables_ui/pos_waiter_call_alert.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/realtime/pos_qr_menu_intake.h"
#include "features/pos/tables_ui/tables_ui_icons.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// Holds a QPointer, so the slot reads null by itself when the banner is destroyed by something
// other than close().
QPointer<PosWaiterCallBanner>& bannerSlot() {
  static QPointer<PosWaiterCallBanner> current;
  return current;
}

// Measures the overlay host where there is one, because the banner is placed in that area, and the
// window otherwise. Exactly 700 counts as wide, 699 as narrow; a null context counts as wide.
bool isNarrowWindow(const QWidget* context) {
  if (!context) return false;
  if (const OverlayHost* host = OverlayHost::of(context)) return host->width() < kPosWaiterCallNarrowWidth;
  return context->window()->width() < kPosWaiterCallNarrowWidth;
}

// Left untranslated because it is compared with the table name in the request, never shown from
// here.
QString qrMenuName() { return QStringLiteral("QR menu"); }

}  // namespace

// A lookup that gives back its own key means there is no text for the type, so the raw type is
// shown rather than a dotted key.
QString waiterCallTypeLabel(const QString& requestType) {
  const QString key = QStringLiteral("pos.waiter_call.types.") + requestType;
  const QString text = orvo::tr(key);
  return text == key ? requestType : text;
}

QString waiterCallMessage(const WaiterCallRequest& request) {
  // Raw text alone is not enough: a request that carries it but names a real table still gets the
  // translated sentence.
  if (request.rawText &&
      (request.tableName == request.eventName || request.tableName == QLatin1String("Waiter call"))) {
    return request.tableName + QLatin1Char('\n') + *request.rawText;
  }
  return orvo::tr(QStringLiteral("pos.waiter_call.message"),
                  {{QStringLiteral("table"), request.tableName},
                   {QStringLiteral("type"), waiterCallTypeLabel(request.requestType)}});
}

// The reference and id are trimmed before the test, so a reference of two spaces falls through to
// the invoice id, and a blank id to the dash.
QString qrPaidOrderMessage(const WaiterCallRequest& request) {
  QString order = request.invoiceRef.value_or(QString()).trimmed();
  if (order.isEmpty()) order = request.invoiceId.value_or(QString()).trimmed();
  if (order.isEmpty()) order = QStringLiteral("—");
  const QString table = request.tableName.trimmed();
  if (!table.isEmpty() && table != qrMenuName()) {
    return orvo::tr(QStringLiteral("pos.qr_order.message"),
                    {{QStringLiteral("table"), table}, {QStringLiteral("order"), order}});
  }
  return orvo::tr(QStringLiteral("pos.qr_order.message_no_table"), {{QStringLiteral("order"), order}});
}

// ---- the banner ------------------------------------------------------------------------------------------

PosWaiterCallBanner::PosWaiterCallBanner(bool paidOrder, bool narrow, const QString& title, const QString& message)
    : paidOrder_(paidOrder), narrow_(narrow) {
  setObjectName(QStringLiteral("posWaiterCallBanner"));
  // Lets what lies beneath show through at the corners that paintEvent leaves outside its rounded
  // rectangle.
  setAttribute(Qt::WA_TranslucentBackground);
  const TablesUiPalette palette = tablesUiPalette(Look::Classic);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(narrow ? 16 : 14, 12, 8, 12);
  row->setSpacing(narrow ? 12 : 10);
  const int iconSize = narrow ? 28 : 22;
  row->addWidget(new TablesIconLabel(paidOrder ? LineIcon::restaurantMenu : LineIcon::bellRing, palette.onAlert,
                                     iconSize, this),
                 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  title_ = plainTextLabel(title, narrow ? 17 : 14, QFont::Bold, "onStatus", this);
  title_->setObjectName(QStringLiteral("waiterBannerTitle"));
  // Wrapping makes the banner's height depend on its width, which is why place() asks the layout
  // for a height only after it has settled the width.
  title_->setWordWrap(true);
  texts->addWidget(title_);
  message_ = plainTextLabel(message, narrow ? 15 : 13, QFont::Normal, "onStatus", this);
  message_->setObjectName(QStringLiteral("waiterBannerMessage"));
  message_->setWordWrap(true);
  texts->addWidget(message_);
  row->addLayout(texts, 1);
  auto* close = new TablesIconButton(LineIcon::close, palette.onAlert, 16, 26, this);
  close->setObjectName(QStringLiteral("waiterBannerClose"));
  close->setProperty("variant", QStringLiteral("onStatus"));
  close->setToolTip(orvo::tr(QStringLiteral("common.close")));
  connect(close, &QToolButton::clicked, this, &PosWaiterCallBanner::close);
  row->addWidget(close, 0, Qt::AlignTop);
  addSoftShadow(this, 16, 8, QColor(0, 0, 0, 70));
}

PosWaiterCallBanner* PosWaiterCallBanner::current() { return bannerSlot().data(); }

QString PosWaiterCallBanner::title() const { return title_->plainText(); }

QString PosWaiterCallBanner::message() const { return message_->plainText(); }

// Empties the slot first, then takes the banner off its host. The deletion is deferred with
// deleteLater because this can run inside a signal of the banner's own close button.
void PosWaiterCallBanner::close() {
  // The timer goes with the banner (it may be the one calling): a closed banner's timer does nothing.
  if (bannerSlot() == this) bannerSlot() = nullptr;
  // Only a banner the host still holds in a layer is removed through the host; one that is in no
  // layer is hidden and deleted here.
  if (OverlayHost* host = OverlayHost::of(this); host && host->layerOf(this)) {
    host->removeOverlay(this);
  } else {
    hide();
    deleteLater();
  }
}

void PosWaiterCallBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const TablesUiPalette palette = tablesUiPalette(Look::Classic);
  const qreal radius = narrow_ ? 10 : 8;
  painter.setPen(Qt::NoPen);
  painter.setBrush(paidOrder_ ? palette.paidOrder : palette.waiterCall);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

// Narrow banners span the area less 10 pixels on each side. Wide ones take 32 % of it, held
// between 300 and 420, at the trailing edge: an area 1280 wide gives a width of 409 and, left to
// right, x = 1280 - 12 - 409 = 859.
void PosWaiterCallBanner::place(const QSize& area, bool rightToLeft) {
  int width = 0;
  int x = 0;
  int y = 0;
  if (narrow_) {
    width = std::max(0, area.width() - 20);
    x = 10;
    y = 8;
  } else {
    width = std::clamp(static_cast<int>(area.width() * 0.32), 300, 420);
    // Matters only for areas under 324 wide, where the lower limit of 300 would leave less than 12
    // pixels on each side. narrow_ is fixed when the banner is built, so a wide banner can meet
    // such an area after a resize.
    width = std::min(width, std::max(0, area.width() - 24));
    x = rightToLeft ? 12 : area.width() - 12 - width;
    y = 56;
  }
  // Taking the larger of the two keeps the banner from being squeezed below the layout's minimum
  // when its text is short.
  const int height = std::max(layout()->totalHeightForWidth(width), layout()->totalMinimumSize().height());
  setGeometry(x, y, width, height);
}

void hidePosWaiterBanner() {
  if (PosWaiterCallBanner* banner = bannerSlot().data()) banner->close();
  bannerSlot() = nullptr;
}

// The sound comes before the host lookup, so it is given even with no host to show a banner on.
// The old banner is also removed first, so it goes in that case too.
void showPosWaiterCallInApp(const QWidget* context, const WaiterCallRequest& request, const QString& message) {
  QApplication::beep();
  hidePosWaiterBanner();
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return;
  const bool narrow = host->width() < kPosWaiterCallNarrowWidth;
  const bool rightToLeft = context ? context->isRightToLeft() : host->isRightToLeft();
  const QString title = orvo::tr(request.isPaidOrder ? QStringLiteral("pos.qr_order.title")
                                                     : QStringLiteral("pos.waiter_call.title"));
  auto* banner = new PosWaiterCallBanner(request.isPaidOrder, narrow, title, message);
  banner->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  banner->place(host->size(), rightToLeft);
  QPointer<PosWaiterCallBanner> entry(banner);
  // The banner is the context object of this connection, so Qt drops the connection when the
  // banner is destroyed.
  QObject::connect(host, &OverlayHost::areaResized, banner, [entry, rightToLeft](const QSize& area) {
    if (entry) entry->place(area, rightToLeft);
  });
  bannerSlot() = banner;
  host->showOverlay(banner, OverlayHost::Layer::WaiterBanner, OverlayHost::Placement::Free);
  // The banner owns its timer through expiry_, and the callback acts only while this banner is
  // alive and still in the slot. A banner that replaces another after four seconds therefore gets
  // its own full ten.
  banner->expiry_ = systemClock().startTimer(kPosWaiterBannerDuration, [entry] {
    if (entry && bannerSlot() == entry) entry->close();
  });
}

// ---- the dialog ------------------------------------------------------------------------------------------

QCoro::Task<> showPosWaiterCallDialog(const QWidget* context, QString message, QString titleKey) {
  const bool narrow = isNarrowWindow(context);
  const QSize area = dialogArea(context);
  const Look look = context ? lookOf(context) : currentLook();
  PosDialogBuilder builder = [=](PosBlurredDialogShell& dialog) -> QWidget* {
    QPointer<PosBlurredDialogShell> shell(&dialog);
    QFrame* card = dialogCard(QStringLiteral("waiterCallDialog"), look, true);
    const int side = narrow ? 16 : 40;
    // On an area 360 wide, narrow, the card gets min(440, 360 - 32) = 328; on one 1000 wide it
    // gets 440. The floor of 200 wins over the side margins on very small areas.
    card->setFixedWidth(std::max(200, std::min(440, area.width() - 2 * side)));
    card->setMaximumHeight(std::max(120, area.height() - 48));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new TablesIconLabel(LineIcon::bellRing, tablesUiPalette(look).waiterCall, narrow ? 26 : 22, card));
    QLabel* title = plainTextLabel(orvo::tr(titleKey), narrow ? 20 : 18, QFont::Bold, "title", card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    column->addLayout(top);
    QLabel* body = plainTextLabel(message, narrow ? 16 : 14, QFont::Normal, nullptr, card);
    body->setObjectName(QStringLiteral("waiterCallDialogMessage"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* dismiss = new QPushButton(orvo::tr(QStringLiteral("pos.waiter_call.dismiss")), card);
    dismiss->setObjectName(QStringLiteral("dialogPrimary"));
    dismiss->setProperty("variant", QStringLiteral("primary"));
    dismiss->setMinimumHeight(narrow ? 44 : 36);
    QObject::connect(dismiss, &QPushButton::clicked, card, [shell] {
      if (shell) shell->finish(true);
    });
    buttons->addWidget(dismiss);
    column->addLayout(buttons);
    return card;
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  // Resumes when the dialog has ended; its result is dropped, since dismissing is the only answer.
  co_await std::move(shown);
}

// ---- the host's listening part ---------------------------------------------------------------------------

PosWaiterCallAlerts::PosWaiterCallAlerts(PosQrMenuIntake* intake, QWidget* host) : QObject(host), host_(host) {
  setObjectName(QStringLiteral("posWaiterCallAlerts"));
  connect(intake, &PosQrMenuIntake::requestArrived, this, &PosWaiterCallAlerts::onRequest);
}

void PosWaiterCallAlerts::onRequest(const WaiterCallRequest& request) {
  QWidget* host = host_.data();
  if (!host) return;
  const bool narrow = isNarrowWindow(host);
  if (request.isPaidOrder) {
    const QString message = qrPaidOrderMessage(request);
    showPosWaiterCallInApp(host, request, message);
    if (narrow) openDialog(message, QStringLiteral("pos.qr_order.title"));
    return;
  }
  const QString message = waiterCallMessage(request);
  showPosWaiterCallInApp(host, request, message);
  if (narrow) openDialog(message, QStringLiteral("pos.waiter_call.title"));
}

// The flag is set before the coroutine is spawned, so a request arriving while the dialog is still
// being built is turned away as well.
void PosWaiterCallAlerts::openDialog(const QString& message, const QString& titleKey) {
  if (dialogOpen_) return;
  dialogOpen_ = true;
  spawn(this, [&] { return runDialog(QPointer<PosWaiterCallAlerts>(this), host_, message, titleKey); },
        "waiter call dialog");
}

// Static, with a guarded pointer to the alerts, because the coroutine can outlive them: after the
// wait, members may be touched only once self is checked.
QCoro::Task<> PosWaiterCallAlerts::runDialog(QPointer<PosWaiterCallAlerts> self, QPointer<QWidget> host, QString message,
                                             QString titleKey) {
  try {
    if (host) {
      auto showing = showPosWaiterCallDialog(host, std::move(message), std::move(titleKey));
      co_await std::move(showing);
    }
  } catch (...) {
    // The dialog's end is all that matters here.
  }
  // Placed after the catch so that a dialog that failed also frees the flag; otherwise no further
  // dialog would open.
  if (self) self->dialogOpen_ = false;
}

}  // namespace orvo
