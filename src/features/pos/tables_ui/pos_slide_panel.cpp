/*
 * Places a content widget in a panel beside a resize handle and moves both into view over a
 * backdrop it paints itself. Three values decide the geometry: the wished width, the progress of
 * the slide-in and the size of the frame. The handle's drags change the first, an animation the
 * second and the window the third, and each change leads to place(), which sets panel and handle
 * together. The builder wrapper at the end connects this frame to the dialog shell, through which
 * backdrop taps and Escape close it.
 */
#include "features/pos/tables_ui/pos_slide_panel.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "features/pos/tables_ui/table_picker_layout.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/pos_blur_scrim.h"

namespace orvo {

namespace {

// One value for the whole program, created on first use. The reference lets the setter write to
// it; a frame reads it once, in its constructor, so a panel already sliding keeps its pace.
std::chrono::milliseconds& slideDurationSlot() {
  static std::chrono::milliseconds duration{260};
  return duration;
}

// The panel's own surface, painted from the look's tokens (or the fill asked for), with a shadow line
// along its inner edge.
class SlidePanelSurface : public QWidget {
public:
  SlidePanelSurface(std::optional<QColor> fill, bool fromEnd, QWidget* parent)
      : QWidget(parent), fill_(std::move(fill)), fromEnd_(fromEnd) {
    setObjectName(QStringLiteral("posSlidePanel"));
    // The background comes from paintEvent alone and not from a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Read at each paint from the look the panel wears, which the frame sets on this widget right
    // after creating it.
    const ColorTokens colors = tokensOf(this).colors;
    const QColor fill = fill_ ? *fill_ : (lookOf(this) == Look::Modern ? colors.surface : colors.background);
    painter.fillRect(rect(), fill);
    painter.setPen(colors.border);
    const int x = fromEnd_ ? 0 : width() - 1;
    painter.drawLine(x, 0, x, height());
  }

private:
  std::optional<QColor> fill_;
  bool fromEnd_;
};

}  // namespace

// ---- PanelResizeHandle -----------------------------------------------------------------------------------

PanelResizeHandle::PanelResizeHandle(const QColor& rest, const QColor& active, QWidget* parent, int width)
    : QWidget(parent), rest_(rest), active_(active) {
  setObjectName(QStringLiteral("panelResizeHandle"));
  setFixedWidth(width);
  // The column-resize cursor, as every resize handle of the program shows.
  setCursor(Qt::SplitHCursor);
}

void PanelResizeHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (dragging_) painter.fillRect(rect(), withOpacity(active_, 0.08));
  // Centres the grip in the strip: 18 wide and 800 high puts it at x 7.5 and y 376. Such half
  // pixels are why antialiasing is on.
  const QRectF bar((width() - 3) / 2.0, (height() - 48) / 2.0, 3, 48);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dragging_ ? active_ : rest_);
  painter.drawRoundedRect(bar, 1.5, 1.5);
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // Global coordinates, because the strip moves along with the panel during the drag and a
  // position measured within it would shift under a resting pointer.
  lastX_ = event->globalPosition().x();
  update();
  Q_EMIT dragStarted();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const double x = event->globalPosition().x();
  // The step since the last move, not since the press: a press at 300 followed by moves to 310 and
  // 305 reports 10 and then -5.
  const double dx = x - lastX_;
  lastX_ = x;
  if (dx != 0) Q_EMIT dragged(dx);
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) endDrag();
}

void PanelResizeHandle::endDrag() {
  // Makes dragEnded come once for each drag, and not at all for a release without a drag before
  // it.
  if (!dragging_) return;
  dragging_ = false;
  update();
  Q_EMIT dragEnded();
}

// ---- PosSlidePanelFrame ----------------------------------------------------------------------------------

PosSlidePanelFrame::PosSlidePanelFrame(PosBlurredDialogShell& shell, QWidget* content, PosSlidePanelOptions options)
    : shell_(&shell), content_(content), options_(std::move(options)), width_(options_.initialWidth) {
  setObjectName(QStringLiteral("posSlidePanelFrame"));
  setFocusPolicy(Qt::StrongFocus);
  panel_ = new SlidePanelSurface(options_.fillColor, options_.fromEnd, this);
  wearLook(panel_, options_.look);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  content_->setParent(panel_);
  column->addWidget(content_);

  const TablesUiPalette palette = tablesUiPalette(options_.look);
  handle_ = new PanelResizeHandle(palette.handleRest,
                                  options_.look == Look::Modern ? lookTokens(Look::Modern).colors.primary
                                                                : palette.handleActive,
                                  this,
                                  options_.look == Look::Modern ? PanelResizeHandle::kModernWidth : PanelResizeHandle::kWidth);
  // A panel at the right edge grows as the pointer goes left, hence the turned sign: a step of -10
  // takes it from 400 to 410. The result is clamped before it is stored, so a drag cannot leave a
  // width outside the limits.
  connect(handle_, &PanelResizeHandle::dragged, this, [this](double dx) {
    width_ = clamped(width_ + (options_.fromEnd ? -dx : dx));
    place();
  });
  // Also runs after a press and release without movement, then with the unchanged width.
  connect(handle_, &PanelResizeHandle::dragEnded, this, [this] {
    if (options_.onResizeEnd) options_.onResizeEnd(width_);
  });

  const auto duration = slideDuration();
  // With no duration the panel counts as settled from the start and no animation exists; the first
  // resize event puts it in its place.
  if (duration.count() <= 0) {
    progress_ = 1.0;
  } else {
    slide_ = new QVariantAnimation(this);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->setDuration(static_cast<int>(duration.count()));
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      progress_ = value.toDouble();
      place();
    });
    // Sets exactly 1.0, since isSettled() compares with that value and backdrop taps depend on it.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
      progress_ = 1.0;
      place();
    });
    slide_->start();
  }
}

double PosSlidePanelFrame::clamped(double wished) const {
  return options_.clampWidth ? options_.clampWidth(wished, width()) : wished;
}

// Clamps for the present window without storing the result. A modern panel held at 500 shows as
// 384 in a window 400 wide and returns to 500 when there is room again.
double PosSlidePanelFrame::shownWidth() const { return clamped(width_); }

void PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds duration) { slideDurationSlot() = duration; }

std::chrono::milliseconds PosSlidePanelFrame::slideDuration() { return slideDurationSlot(); }

// The search starts at the widget itself, so a frame finds itself, and null gives null.
PosSlidePanelFrame* PosSlidePanelFrame::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<PosSlidePanelFrame*>(const_cast<QWidget*>(w))) return frame;
  }
  return nullptr;
}

void PosSlidePanelFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor barrier = tablesUiPalette(options_.look).barrier;
  // The backdrop darkens along with the slide-in: halfway through, an opacity of 0.45 is painted
  // as 0.225.
  barrier.setAlphaF(barrier.alphaF() * progress_);
  painter.fillRect(rect(), barrier);
}

void PosSlidePanelFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A tap that lands while the panel is still sliding in was aimed at what lay there before it came (the
  // button that opened it, say), not at the dimmed space beside it: it does not close the panel.
  if (!isSettled()) return;
  const QPoint at = event->position().toPoint();
  // Qt passes a release that a child ignores on to its parent, so one made on the panel or the
  // strip can arrive here and must not count as a tap on the backdrop.
  if (panel_->geometry().contains(at) || handle_->geometry().contains(at)) return;
  shell_->dismiss();
}

void PosSlidePanelFrame::resizeEvent(QResizeEvent*) { place(); }

void PosSlidePanelFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    shell_->dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

// For a frame 1000 wide, a panel of 400 and progress 0.5 the offset is 500: a left panel lies at
// -500 with its handle at -100, a right one at 1100 with its handle just before it. The update at
// the end repaints the backdrop for the new progress.
void PosSlidePanelFrame::place() {
  const int shown = static_cast<int>(std::lround(shownWidth()));
  // One window width off its place at the start of the slide-in.
  const int offset = static_cast<int>(std::lround((1.0 - progress_) * width()));
  if (options_.fromEnd) {
    const int x = width() - shown + offset;
    panel_->setGeometry(x, 0, shown, height());
    handle_->setGeometry(x - handle_->width(), 0, handle_->width(), height());
  } else {
    const int x = -offset;
    panel_->setGeometry(x, 0, shown, height());
    handle_->setGeometry(x + shown, 0, handle_->width(), height());
  }
  update();
}

PosDialogBuilder slidePanelBuilder(PosDialogBuilder builder, PosSlidePanelOptions options) {
  return [builder = std::move(builder), options = std::move(options)](PosBlurredDialogShell& shell) -> QWidget* {
    // The frame paints its own backdrop, so the shell's scrim is hidden; otherwise the screen
    // would be covered twice.
    shell.scrim()->hide();
    QWidget* content = builder(shell);
    return new PosSlidePanelFrame(shell, content, options);
  };
}

PosSlidePanelOptions modernSidePanelOptions(double initialWidth, double maxWidth, double minWidth,
                                            std::optional<QColor> fillColor, bool fromEnd) {
  PosSlidePanelOptions options;
  options.initialWidth = initialWidth;
  // The limits are captured by value because the frame calls this on later drags and resizes, long
  // after this function has returned.
  options.clampWidth = [minWidth, maxWidth](double wished, double area) {
    return modernSidePanelWidth(wished, area, minWidth, maxWidth);
  };
  options.fromEnd = fromEnd;
  options.fillColor = std::move(fillColor);
  options.look = Look::Modern;
  return options;
}

}  // namespace orvo
