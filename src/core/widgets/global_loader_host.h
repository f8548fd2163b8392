#pragma once

// GlobalLoaderHost shows the global loader over the whole window while requests are open: a blurred,
// darkened backdrop that takes every pointer event, and a card with a turning ring and the message.
// The overlay fades in when the first request opens and goes at once when the last one closes. The turn
// that opens it only draws a small copy of the window: the blur is worked out on a worker and comes in
// during the fade (the tint alone until then).
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace orvo {

class Consumer;
class OverlayHost;
class PosBlurScrim;
class ProviderContainer;
struct GlobalLoaderState;

// The 44-pixel ring: a pale circle, a blue arc with a fading tail that turns once every 1100 ms, and a
// centre dot that pulses with it.
class LoaderRing : public QWidget {
  Q_OBJECT

public:
  explicit LoaderRing(QWidget* parent = nullptr);
  qreal turn() const { return turn_; }  // 0 to 1

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  qreal turn_ = 0;
  QVariantAnimation* animation_;
};

class GlobalLoaderOverlay : public QWidget {
  Q_OBJECT

public:
  explicit GlobalLoaderOverlay(QWidget* parent = nullptr);

  // A message that is empty after trimming shows the translation of "common.loading".
  void setMessage(const std::optional<QString>& message);
  QString shownMessage() const;
  PosBlurScrim* scrim() const { return scrim_; }
  QWidget* card() const { return card_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void placeCard(qreal scale);

  PosBlurScrim* scrim_;
  QWidget* card_;
  QLabel* message_;
  QLabel* hint_;
  qreal cardScale_ = 1.0;
  QVariantAnimation* entrance_;
};

class GlobalLoaderHost : public QObject {
  Q_OBJECT

public:
  // Follows globalLoaderProvider of `container` and shows the loader on `host`.
  GlobalLoaderHost(OverlayHost* host, ProviderContainer& container);
  ~GlobalLoaderHost() override;

  GlobalLoaderOverlay* overlay() const { return overlay_; }

private:
  void follow(const GlobalLoaderState& state);

  QPointer<OverlayHost> host_;
  Consumer* consumer_;
  QPointer<GlobalLoaderOverlay> overlay_;
};

}  // namespace orvo
