#pragma once

#include <QFrame>

namespace orvo {

// A frame that acts as one big button: a left click released inside it, or Space or Enter while it has
// the focus, emits tapped(). A frame whose taps are off (setTappable(false)) reacts to neither.
class TappableFrame : public QFrame {
  Q_OBJECT

public:
  explicit TappableFrame(QWidget* parent = nullptr) : QFrame(parent) {}
  void setTappable(bool tappable) { tappable_ = tappable; }
  bool isTappable() const { return tappable_; }

Q_SIGNALS:
  void tapped();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool tappable_ = true;
};

}  // namespace orvo
