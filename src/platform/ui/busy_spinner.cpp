/*
 * Turns an arc by a looping animation: each tick stores the angle and asks for a repaint, which
 * draws with the current angle, colour and stroke. The animation starts on a show event and stops
 * on a hide event, so a hidden spinner causes no ticks.
 */
#include "platform/ui/busy_spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace orvo {

BusySpinner::BusySpinner(int diameter, const QColor& color, qreal stroke, QWidget* parent)
    : QWidget(parent), diameter_(diameter), color_(color), stroke_(stroke), turn_(new QVariantAnimation(this)) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1000);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toReal();
    update();
  });
}

BusySpinner* BusySpinner::centredIn(QWidget* host, int diameter, const QColor& color, qreal stroke) {
  auto* spinner = new BusySpinner(diameter, color, stroke, host);
  // The host must not have a layout yet: Qt refuses a second one on the same widget.
  auto* centre = new QHBoxLayout(host);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(spinner, 0, Qt::AlignCenter);
  return spinner;
}

void BusySpinner::setColor(const QColor& color) {
  color_ = color;
  update();
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, stroke_);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Half the pen falls outside the line it follows; with another half pixel for the smoothed edge,
  // a stroke of 2 gives an inset of 1.5.
  const qreal inset = stroke_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt counts angles counter-clockwise in sixteenths of a degree; turn clockwise.
  painter.drawArc(box, static_cast<int>(-angle_ * 16), 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) { turn_->start(); }

void BusySpinner::hideEvent(QHideEvent*) { turn_->stop(); }

}  // namespace orvo
