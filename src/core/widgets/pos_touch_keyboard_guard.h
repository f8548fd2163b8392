#pragma once

// PosTouchKeyboardGuard wraps every screen and turns pointer, focus and window events into touch
// keyboard operations: a tap on a text field asks for the keyboard, a tap elsewhere dismisses it, and
// the content moves up by the part of the window the keyboard covers (animated over 160 ms).
// PosKeyboardRouteObserver dismisses the keyboard whenever a dialog, panel or screen opens or closes.
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;
class QVariantAnimation;

namespace orvo {

class OverlayHost;

class PosTouchKeyboardGuard : public QWidget {
  Q_OBJECT

public:
  explicit PosTouchKeyboardGuard(QWidget* parent = nullptr);
  ~PosTouchKeyboardGuard() override;

  // The widget every screen lies in (the guard's only child area); put the content in its layout.
  QWidget* content() const { return content_; }
  QWidget* sink() const { return sink_; }
  // The bottom padding the content has now (it animates towards the keyboard's inset).
  int bottomPadding() const { return padding_; }
  // The padding the content is moving towards: the larger of the platform's and the measured inset.
  double targetPadding() const;
  // The keyboard's padding never makes the window grow: the content gives way instead.
  QSize minimumSizeHint() const override { return {0, 0}; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void onPointerDown(QWidget* target, const QPoint& globalPos);
  void onFocusChanged(QWidget* old, QWidget* now);
  void onWindowMetricsChanged();
  void followInset();
  void applyPadding(int padding);

  QWidget* content_;
  QWidget* sink_;
  QVariantAnimation* paddingAnimation_;
  int padding_ = 0;
  const QEvent* lastPress_ = nullptr;
  quint64 lastPressStamp_ = 0;
};

class PosKeyboardRouteObserver : public QObject {
  Q_OBJECT

public:
  explicit PosKeyboardRouteObserver(QObject* parent = nullptr);

  // Follows the dialogs, side panels and sheets of `host`.
  void observe(OverlayHost* host);

  // A screen was pushed or popped.
  void didPush();
  void didPop();

private:
  void dismiss();
};

}  // namespace orvo
