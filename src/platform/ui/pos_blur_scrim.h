#pragma once

// The blurred backdrop of dialogs and sheets: whatever lies behind it, blurred and darkened by a tint.
// The backdrop is taken once when the scrim is shown (and again when its size changes), never per
// frame. With a tap action the scrim takes every tap over its area and runs the action; without one it
// lets pointer input pass to what holds it.
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace orvo {

class PosBlurScrim : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::function<void()> onTap;              // none: taps pass through
    qreal blur = 12;                          // Gaussian sigma, logical pixels
    QColor tint;                              // opaque, drawn at tintOpacity; none: the look's scrim
    qreal tintOpacity = 0.28;
  };

  explicit PosBlurScrim(Options options, QWidget* parent = nullptr);

  // Takes the backdrop now: what the overlay host draws below the overlay this scrim belongs to, or
  // nothing (the tint alone) outside a host.
  void captureBackdrop();
  bool hasBackdrop() const { return !backdrop_.isNull(); }
  // How much of the scrim is drawn, 0 to 1 (for fading in).
  void setOpacity(qreal opacity);
  qreal opacity() const { return opacity_; }
  const Options& options() const { return options_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Options options_;
  QPixmap backdrop_;
  qreal opacity_ = 1.0;
  bool pressed_ = false;
  bool recapturePending_ = false;
};

}  // namespace orvo
