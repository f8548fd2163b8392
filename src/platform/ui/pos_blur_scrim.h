#pragma once

// The blurred backdrop of dialogs and sheets: whatever lies behind it, blurred and darkened by a tint.
// The backdrop is taken once when the scrim is shown (and again when its size changes), never per
// frame. What lies behind is drawn at the size the blur works at (a fraction of the window), not at full
// size. A scrim that blurs aside hands the blur itself to a worker thread and shows the tint alone until
// the blurred backdrop comes back, so the screen thread only draws the small copy. With a tap action the
// scrim takes every tap over its area and runs the action; without one it lets pointer input pass to what
// holds it.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvo {

class OverlayHost;

class PosBlurScrim : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::function<void()> onTap;              // none: taps pass through
    qreal blur = 12;                          // Gaussian sigma, logical pixels
    QColor tint;                              // opaque, drawn at tintOpacity; none: the look's scrim
    qreal tintOpacity = 0.28;
    bool blurAside = false;                   // the blur runs on a worker; the tint alone shows until then
    // The scrim is the whole of an overlay that fills its host. When shown it keeps the picture the window
    // last showed below it and draws that first, so it covers the host opaque and the window draws nothing
    // below it while the scrim fades or what lies over it moves; the picture goes once the blurred backdrop
    // covers at full opacity.
    bool coverBelow = false;
  };

  explicit PosBlurScrim(Options options, QWidget* parent = nullptr);

  // Takes the backdrop now: what the overlay host draws below the overlay this scrim belongs to, or
  // nothing (the tint alone) outside a host. Blurring aside, the blurred backdrop comes on a later turn
  // (blurredBackdropReady); a capture made since replaces one still being blurred.
  void captureBackdrop();
  bool hasBackdrop() const { return !backdrop_.isNull(); }
  // True while the scrim draws every pixel of itself opaque.
  bool coversBelow() const;
  // How much of the scrim is drawn, 0 to 1 (for fading in).
  void setOpacity(qreal opacity);
  qreal opacity() const { return opacity_; }
  const Options& options() const { return options_; }

  // The blurred backdrop of the part `area` (in its logical pixels) of `below`: `below` blurred by `sigma`
  // logical pixels at the size it was drawn, then brought to `area`'s size at the pixel ratio of `below`.
  static QImage blurredBackdrop(const QImage& below, qreal drawnScale, qreal sigma, const QRect& area);

 Q_SIGNALS:
  // A backdrop blurred aside is in place.
  void blurredBackdropReady();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static QCoro::Task<> blurAside(QPointer<PosBlurScrim> self, QImage below, qreal drawnScale, qreal sigma,
                                 QRect area, int capture);
  void recaptureOnceResized();
  // Tells the overlay host whether the scrim covers what lies below now.
  void followCover();
  QWidget* overlayInHost(OverlayHost* host) const;

  Options options_;
  QPixmap backdrop_;
  QPixmap picture_;  // what the window showed below when the scrim was shown (coverBelow)
  bool covering_ = false;
  int capture_ = 0;  // counts the captures, so a blur that comes back after a newer capture is dropped
  qreal opacity_ = 1.0;
  bool pressed_ = false;
  bool recapturePending_ = false;
};

}  // namespace orvo
