#include "core/widgets/global_loader_host.h"

#include "platform/ui/look.h"

#include <QConicalGradient>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/global_loader.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_blur_scrim.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

constexpr int kCardMinWidth = 168;
constexpr int kCardMaxWidth = 240;

}  // namespace

LoaderRing::LoaderRing(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("loaderRing"));
  setFixedSize(44, 44);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(1100);
  animation_->setLoopCount(-1);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    turn_ = value.toReal();
    update();
  });
  animation_->start();
}

void LoaderRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = 3.5;
  const QPointF centre = QRectF(rect()).center();
  const qreal radius = std::min(width(), height()) / 2.0 - 3;
  const QRectF circle(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);

  const ColorTokens colours = tokensOf(this).colors;
  const QColor kBlue = colours.primary;
  const QColor kDarkBlue = colours.focusRing;
  painter.setPen(QPen(colours.border, stroke));
  painter.drawEllipse(circle);

  // The arc starts at turn × 2π (clockwise from three o'clock) and sweeps 1.15π; its colour runs from
  // transparent at the tail through the accent to a darker blue at the head.
  const qreal startRadians = turn_ * 2 * std::numbers::pi;
  const qreal startDegrees = startRadians * 180 / std::numbers::pi;
  constexpr qreal kSweepDegrees = 1.15 * 180;
  QConicalGradient gradient(centre, -startDegrees);
  QColor clear = kBlue;
  clear.setAlpha(0);
  // A conical gradient runs counter-clockwise; the arc runs clockwise from its start.
  gradient.setColorAt(0.0, kDarkBlue);
  gradient.setColorAt(1.0 - kSweepDegrees / 360 * 0.45, kBlue);
  gradient.setColorAt(1.0 - kSweepDegrees / 360, clear);
  gradient.setColorAt(1.0, kDarkBlue);
  QPen arc(QBrush(gradient), stroke);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  painter.drawArc(circle, static_cast<int>(-startDegrees * 16), static_cast<int>(-kSweepDegrees * 16));

  QColor dot = kBlue;
  dot.setAlphaF(0.85f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot);
  const qreal dotRadius = 3.2 * (0.55 + 0.45 * std::sin(startRadians));
  painter.drawEllipse(centre, dotRadius, dotRadius);
}

GlobalLoaderOverlay::GlobalLoaderOverlay(QWidget* parent)
    : QWidget(parent), entrance_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("globalLoaderOverlay"));
  // The loader opens on a press (Cash, a section switch) and fades in: the blur is worked out aside, from a
  // small copy of the window drawn on the turn after the press's. The scrim covers the whole
  // overlay, over the picture the window showed when it opened, so the fade, the ring and the card redraw
  // the overlay alone and never the screen below.
  scrim_ = new PosBlurScrim({.blurAside = true, .coverBelow = true}, this);

  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("globalLoaderCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  card_->setProperty("surface", QStringLiteral("card"));
  addOutlineShadow(card_, 30, 8, tokensOf(this).colors.shadow);

  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(24, 24, 24, 22);
  layout->setSpacing(0);
  layout->addWidget(new LoaderRing(card_), 0, Qt::AlignHCenter);
  layout->addSpacing(18);
  message_ = new QLabel(card_);
  message_->setObjectName(QStringLiteral("globalLoaderMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setProperty("role", QStringLiteral("strong"));
  AppUiZoom::setFontPx(message_, 14, QFont::DemiBold);
  layout->addWidget(message_);
  layout->addSpacing(6);
  hint_ = new QLabel(orvo::tr(QStringLiteral("common.please_wait")), card_);
  hint_->setObjectName(QStringLiteral("globalLoaderHint"));
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(hint_, 12);
  layout->addWidget(hint_);
  setMessage(std::nullopt);

  // The card enters by growing from 0.92 with a slight overshoot.
  entrance_->setStartValue(0.92);
  entrance_->setEndValue(1.0);
  entrance_->setDuration(220);
  entrance_->setEasingCurve(QEasingCurve::OutBack);
  connect(entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    cardScale_ = value.toReal();
    placeCard(cardScale_);
  });
}

void GlobalLoaderOverlay::setMessage(const std::optional<QString>& message) {
  const QString text = message && !message->trimmed().isEmpty() ? *message : orvo::tr(QStringLiteral("common.loading"));
  message_->setText(text);
  placeCard(cardScale_);
}

QString GlobalLoaderOverlay::shownMessage() const { return message_->text(); }

void GlobalLoaderOverlay::resizeEvent(QResizeEvent*) {
  scrim_->setGeometry(rect());
  placeCard(cardScale_);
}

void GlobalLoaderOverlay::showEvent(QShowEvent*) {
  cardScale_ = 0.92;
  entrance_->start();
}

void GlobalLoaderOverlay::placeCard(qreal scale) {
  const int width = std::clamp(card_->sizeHint().width(), kCardMinWidth, kCardMaxWidth);
  const int height = card_->layout()->hasHeightForWidth() ? card_->layout()->totalHeightForWidth(width)
                                                          : card_->sizeHint().height();
  const QSizeF scaled(width * scale, height * scale);
  const QPointF topLeft((this->width() - scaled.width()) / 2, (this->height() - scaled.height()) / 2);
  card_->setGeometry(QRectF(topLeft, scaled).toRect());
}

GlobalLoaderHost::GlobalLoaderHost(OverlayHost* host, ProviderContainer& container)
    : QObject(host), host_(host), consumer_(new Consumer(this, container)) {
  consumer_->watch(globalLoaderProvider, [this](const GlobalLoaderState& state) { follow(state); });
}

GlobalLoaderHost::~GlobalLoaderHost() = default;

void GlobalLoaderHost::follow(const GlobalLoaderState& state) {
  if (!host_) return;
  if (state.count <= 0) {
    if (overlay_) host_->removeOverlay(overlay_);
    overlay_ = nullptr;
    return;
  }
  if (overlay_) {
    overlay_->setMessage(state.message);
    return;
  }
  auto* overlay = new GlobalLoaderOverlay;
  overlay->setMessage(state.message);
  overlay->setLayoutDirection(host_->layoutDirection());
  overlay_ = overlay;
  host_->showOverlay(overlay, OverlayHost::Layer::GlobalLoader);
  // The backdrop fades in; the blur itself is taken once, from what was drawn when the overlay was shown.
  auto* fade = new QVariantAnimation(overlay);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setDuration(180);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  PosBlurScrim* scrim = overlay->scrim();
  scrim->setOpacity(0.0);
  connect(fade, &QVariantAnimation::valueChanged, scrim, [scrim](const QVariant& v) { scrim->setOpacity(v.toReal()); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace orvo
