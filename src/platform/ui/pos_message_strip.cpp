/*
 * Shows one message at a time along the bottom of an overlay host. Showing closes the strip in the
 * slot, then builds, places and hands over the new one and starts its timer. Expiry and
 * replacement both end in close(), which frees the slot before removing the widget.
 */
#include "platform/ui/pos_message_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "platform/ui/click_through.h"
#include "platform/ui/look.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

namespace {

// The QPointer turns null by itself if the strip is destroyed without close().
QPointer<PosMessageStrip>& stripSlot() {
  static QPointer<PosMessageStrip> current;
  return current;
}

}  // namespace

PosMessageStrip::PosMessageStrip(const QString& message, bool failure, const QColor& background)
    : failure_(failure), background_(background) {
  setObjectName(QStringLiteral("posMessageStrip"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 14, 24, 14);
  text_ = new QLabel(message, this);
  text_->setObjectName(QStringLiteral("posMessageStripText"));
  // Markup in a message appears literally instead of being interpreted.
  text_->setTextFormat(Qt::PlainText);
  // Wrapping makes the height depend on the width, which place() takes into account.
  text_->setWordWrap(true);
  text_->setProperty("role", QStringLiteral("onStatus"));
  QFont font = text_->font();
  font.setPixelSize(14);
  text_->setFont(font);
  layout->addWidget(text_, 1);
  passPressesThrough(this);

  expiry_ = new QTimer(this);
  expiry_->setSingleShot(true);
  connect(expiry_, &QTimer::timeout, this, [this] { close(); });
}

void PosMessageStrip::show(const QWidget* context, const QString& message, bool failure) {
  // Runs before the host lookup, so the old strip goes even when no new one can be shown.
  dismissCurrent();
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return;
  const ColorTokens colors = tokensOf(context).colors;
  auto* strip = new PosMessageStrip(message, failure, failure ? colors.error : colors.messageStrip);
  strip->setLayoutDirection(context ? context->layoutDirection() : host->layoutDirection());
  strip->place(host->size());
  host->showOverlay(strip, OverlayHost::Layer::Toast, OverlayHost::Placement::Free);
  // With the strip as receiver, the connection ends when it is destroyed.
  connect(host, &OverlayHost::areaResized, strip, &PosMessageStrip::place);
  stripSlot() = strip;
  strip->expiry_->start(kDisplayDuration);
}

PosMessageStrip* PosMessageStrip::current() { return stripSlot(); }

void PosMessageStrip::dismissCurrent() {
  if (PosMessageStrip* strip = stripSlot()) strip->close();
}

QString PosMessageStrip::message() const { return text_->text(); }

void PosMessageStrip::place(const QSize& size) {
  // Includes the margins: a text 20 high gives 20 + 14 + 14 = 48, so in an 800x600 area the
  // strip's top is at 552.
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(size.width()) : sizeHint().height();
  setGeometry(0, size.height() - height, size.width(), height);
}

void PosMessageStrip::close() {
  // deleteLater() leaves the object alive for a while, so the slot is cleared by hand; a strip
  // that is no longer current leaves its successor's entry alone.
  if (stripSlot() == this) stripSlot() = nullptr;
  if (OverlayHost* host = OverlayHost::of(this); host && host->layerOf(this)) {
    host->removeOverlay(this);
  } else {
    hide();
    deleteLater();
  }
}

void PosMessageStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
}

}  // namespace orvo
