#pragma once

// Panels that slide in from the left edge of the window over a dimmed backdrop and keep the full height
// of the window: the classic table and waiter pickers, and the modern side panel that the modern dialogs
// open in. A tap on the backdrop, Escape or the content's own close ends the panel; the cashier drags a
// strip on the panel's inner edge to make it wider or narrower.
//
//   ┌────────────────────────┬──┬─────────────────────────────────┐
//   │                        │▐ │                                 │
//   │   content (full        │▐ │   the screen, dimmed: black     │
//   │   height, the panel's  │▐ │   at 45 %; a tap closes         │
//   │   width)               │▐ │                                 │
//   └────────────────────────┴──┴─────────────────────────────────┘
//                             └ the resize handle: an 18-wide strip (16 in the modern look) with a 3 × 48 grip
//
// The content closes the panel through the dialog shell it receives, as a blurred dialog's content does:
//
//   auto choice = co_await showPosModernSidePanel<QString>(view, builder, 400, 520, 300);
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

#include "core/widgets/pos_blurred_dialog.h"
#include "platform/ui/look.h"

class QVariantAnimation;

namespace orvo {

// The strip the cashier drags to change a panel's width. It takes raw pointer presses anywhere on it.
class PanelResizeHandle : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 18;
  // The modern side panel's strip.
  static constexpr int kModernWidth = 16;

  PanelResizeHandle(const QColor& rest, const QColor& active, QWidget* parent = nullptr, int width = kWidth);
  bool isDragging() const { return dragging_; }

Q_SIGNALS:
  void dragStarted();
  // The pointer moved by `dx` logical pixels to the right (negative: to the left) since the last move.
  void dragged(double dx);
  void dragEnded();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void endDrag();

  QColor rest_;
  QColor active_;
  bool dragging_ = false;
  double lastX_ = 0;
};

struct PosSlidePanelOptions {
  // The width the panel starts with (clamped for the window as it is shown).
  double initialWidth = 400;
  // The width to use for a wished one in a window that wide.
  std::function<double(double wished, double areaWidth)> clampWidth;
  // Called with the width in use each time a drag ends.
  std::function<void(double width)> onResizeEnd;
  // The right edge instead of the left.
  bool fromEnd = false;
  // The panel's fill; the look's page background for the classic look and its surface for the modern
  // one when none is given.
  std::optional<QColor> fillColor;
  Look look = Look::Classic;
};

class PosSlidePanelFrame : public QWidget {
  Q_OBJECT

public:
  PosSlidePanelFrame(PosBlurredDialogShell& shell, QWidget* content, PosSlidePanelOptions options);

  QWidget* content() const { return content_; }
  QWidget* panel() const { return panel_; }
  PanelResizeHandle* handle() const { return handle_; }
  // The width the panel holds (as last clamped by a drag, or the initial width before any).
  double panelWidth() const { return width_; }
  // The width the panel is shown with in the window as it is now.
  double shownWidth() const;
  // The slide-in has ended (the panel is in its place).
  bool isSettled() const { return progress_ >= 1.0; }

  // How long the slide-in takes (tests shorten it); applies to panels opened afterwards.
  static void setSlideDuration(std::chrono::milliseconds duration);
  static std::chrono::milliseconds slideDuration();
  // The frame `widget` lies in, or nullptr.
  static PosSlidePanelFrame* of(const QWidget* widget);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void place();
  double clamped(double wished) const;

  PosBlurredDialogShell* shell_;
  QWidget* content_;
  QWidget* panel_;
  PanelResizeHandle* handle_;
  PosSlidePanelOptions options_;
  double width_;
  double progress_ = 0;
  QVariantAnimation* slide_ = nullptr;
};

// Wraps `builder`'s content in a sliding panel.
PosDialogBuilder slidePanelBuilder(PosDialogBuilder builder, PosSlidePanelOptions options);

template <typename T>
QCoro::Task<std::optional<T>> showPosSlidePanel(const QWidget* context, PosSlidePanelOptions options,
                                                PosDialogBuilder builder) {
  return showPosBlurredDialog<T>(context, slidePanelBuilder(std::move(builder), std::move(options)),
                                 PosDialogOptions{.barrierDismissible = false, .centerChild = false});
}

// The modern side panel: starts at `initialWidth`, dragged within [minWidth, maxWidth] (the maximum never
// above the window's width − 16 and at least 1, the minimum never above the maximum); the width is not
// kept.
PosSlidePanelOptions modernSidePanelOptions(double initialWidth, double maxWidth, double minWidth,
                                            std::optional<QColor> fillColor = std::nullopt, bool fromEnd = false);

template <typename T>
QCoro::Task<std::optional<T>> showPosModernSidePanel(const QWidget* context, PosDialogBuilder builder,
                                                     double initialWidth, double maxWidth, double minWidth,
                                                     std::optional<QColor> fillColor = std::nullopt,
                                                     bool fromEnd = false) {
  return showPosSlidePanel<T>(context, modernSidePanelOptions(initialWidth, maxWidth, minWidth, fillColor, fromEnd),
                              std::move(builder));
}

}  // namespace orvo
