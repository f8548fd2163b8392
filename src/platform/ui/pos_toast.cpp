#include "platform/ui/pos_toast.h"

#include "platform/ui/look.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

#include "platform/ui/click_through.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

QPointer<PosToast>& slot() {
  static QPointer<PosToast> current;
  return current;
}

std::chrono::milliseconds& duration() {
  static std::chrono::milliseconds value = PosToast::kDefaultDuration;
  return value;
}

constexpr int kTopGap = 12;
constexpr int kEndGap = 16;
constexpr int kMinWidth = 240;
constexpr int kMaxWidth = 380;
constexpr qreal kMaxShare = 0.42;
constexpr int kRadius = 4;

bool isControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget);
}

// The boxes, in the host, of the controls shown in its panels, sheets and dialogs.
QList<QRect> openControls(const OverlayHost& host) {
  QList<QRect> boxes;
  for (OverlayHost::Layer layer :
       {OverlayHost::Layer::SidePanel, OverlayHost::Layer::BottomSheet, OverlayHost::Layer::Dialog}) {
    for (QWidget* overlay : host.overlays(layer)) {
      if (!overlay->isVisible()) continue;
      for (const QWidget* child : overlay->findChildren<QWidget*>()) {
        if (child->isVisible() && isControl(child)) boxes << QRect(child->mapTo(&host, QPoint(0, 0)), child->size());
      }
    }
  }
  return boxes;
}

// The lowest bottom edge of the `controls` that `box` covers; none when it covers none.
std::optional<int> coveredBottom(const QRect& box, const QList<QRect>& controls) {
  std::optional<int> bottom;
  for (const QRect& control : controls) {
    if (box.intersects(control)) bottom = std::max(bottom.value_or(control.bottom()), control.bottom());
  }
  return bottom;
}

}  // namespace

PosToast::PosToast(const QString& message, const QColor& background) : background_(background) {
  setObjectName(QStringLiteral("posToast"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 10, 6, 10);
  layout->setSpacing(6);

  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("posToastMessage"));
  text_->setTextFormat(Qt::RichText);
  text_->setWordWrap(true);
  // The text reads in its own direction whatever the screen's: the fixed English texts keep their full
  // stop at the end in the Arabic screen, an Arabic text starts at the right in the English one.
  const bool textRightToLeft = message.isRightToLeft();
  text_->setLayoutDirection(textRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  text_->setText(QStringLiteral("<div dir=\"%1\" style=\"line-height:135%\">")
                     .arg(textRightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")) +
                 message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</div>"));
  text_->setProperty("plainText", message);
  text_->setProperty("role", QStringLiteral("onStatus"));
  QFont font = text_->font();
  font.setPixelSize(13);
  text_->setFont(font);
  layout->addWidget(text_, 1);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("posToastClose"));
  closeButton_->setText(QStringLiteral("\u2715"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setAutoRaise(true);
  closeButton_->setFixedSize(22, 22);
  closeButton_->setProperty("variant", QStringLiteral("onStatus"));
  layout->addWidget(closeButton_, 0, Qt::AlignTop);
  connect(closeButton_, &QToolButton::clicked, this, [this] { close(); });

  addSoftShadow(this, 16, 3, tokensOf(this).colors.shadow);
  // A press beside the close mark reaches the control under the toast.
  passPressesThrough(this);

  expiry_ = new QTimer(this);
  expiry_->setSingleShot(true);
  connect(expiry_, &QTimer::timeout, this, [this] { close(); });
}

void PosToast::show(const QWidget* context, const QString& message, const QColor& background) {
  dismissCurrent();
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return;
  // The window's metrics of this moment: the toast does not follow later changes.
  const QSize area = host->size();
  const bool rightToLeft = context ? context->isRightToLeft() : host->isRightToLeft();

  auto* toast = new PosToast(message, background);
  toast->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  toast->place(area, rightToLeft, openControls(*host));
  host->showOverlay(toast, OverlayHost::Layer::Toast, OverlayHost::Placement::Free);
  slot() = toast;
  // The timer goes with its toast: a toast that was replaced or closed never touches the next one.
  toast->expiry_->start(duration());
}

int PosToast::remainingTime() const { return expiry_->remainingTime(); }

PosToast* PosToast::current() { return slot(); }

void PosToast::dismissCurrent() {
  if (PosToast* toast = slot()) toast->close();
}

void PosToast::setDisplayDuration(std::chrono::milliseconds value) { duration() = value; }

std::chrono::milliseconds PosToast::displayDuration() { return duration(); }

QString PosToast::message() const { return text_->property("plainText").toString(); }

void PosToast::place(const QSize& area, bool rightToLeft, const QList<QRect>& controls) {
  const int maxWidth = std::clamp(static_cast<int>(area.width() * kMaxShare), kMinWidth, kMaxWidth);
  // Shrinks to its text, up to the limit.
  const QMargins margins = layout()->contentsMargins();
  const int chrome = margins.left() + margins.right() + layout()->spacing() + closeButton_->width();
  const int textWidth = std::min(text_->fontMetrics().horizontalAdvance(message()) + 4, maxWidth - chrome);
  const int width = std::min(maxWidth, textWidth + chrome);
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  const int endX = rightToLeft ? kEndGap : area.width() - kEndGap - width;
  const QRect atEnd(endX, kTopGap, width, height);
  QRect box = atEnd;
  if (coveredBottom(atEnd, controls)) {
    const QRect atStart(area.width() - endX - width, kTopGap, width, height);
    if (!coveredBottom(atStart, controls)) {
      box = atStart;
    } else {
      // Down the end edge, below what it would cover, as long as it fits the window.
      while (const std::optional<int> bottom = coveredBottom(box, controls)) {
        box.moveTop(*bottom + 1 + kTopGap);
        if (box.bottom() >= area.height()) {
          box = atEnd;
          break;
        }
      }
    }
  }
  setGeometry(box);
}

void PosToast::close() {
  if (slot() == this) slot() = nullptr;
  if (OverlayHost* host = OverlayHost::of(this); host && host->layerOf(this)) {
    host->removeOverlay(this);
  } else {
    hide();
    deleteLater();
  }
}

void PosToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(path, background_);
}

}  // namespace orvo
