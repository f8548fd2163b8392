#pragma once

// A small circular spinner: an arc that turns once a second, drawn in one colour. Buttons show it in
// place of their text while their action runs; waiting screens show it on its own.
#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace orvo {

class BusySpinner : public QWidget {
  Q_OBJECT

 public:
  // `diameter` and `stroke` in logical pixels.
  BusySpinner(int diameter, const QColor& color, qreal stroke = 2.0, QWidget* parent = nullptr);

  // A spinner laid in the middle of `host` (a button, mostly), staying centred as the host resizes.
  static BusySpinner* centredIn(QWidget* host, int diameter, const QColor& color, qreal stroke = 2.0);

  void setColor(const QColor& color);
  QColor color() const { return color_; }
  QSize sizeHint() const override { return {diameter_, diameter_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  QColor color_;
  qreal stroke_;
  qreal angle_ = 0;  // degrees
  QVariantAnimation* turn_;
};

}  // namespace orvo
