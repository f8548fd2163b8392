/*
 * Lays out one centred column and ends it in one of two ways, chosen once in the constructor: a
 * bar with counters and a hidden retry button, or a spinner alone. With progress, each bootstrap
 * state passes through follow(), which rewrites the line, the bar, both counters and the button's
 * visibility. Without it, no provider is watched and the texts stay as built. The progress widgets
 * are null in that second form, so follow() must never be reached there.
 */
#include "features/auth/screens/pos_workspace_loading_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/enter_activates.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look_icon.h"

namespace orvo {

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("progressTrack"));
  // paintEvent() reads the colour tokens afresh each time, so a repaint is all a change of look
  // needs; without it the old colours would stay until something else repainted the bar.
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
  setFixedHeight(10);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressTrack::setValue(double value) {
  value_ = value;
  update();
}

// Only the drawn share is limited; value_ keeps what was set. On a bar 240 wide, a value of 0
// draws 240 * 0.04 = 9.6 pixels, 0.5 draws 120 and 1.3 draws the full 240.
double ProgressTrack::shownShare() const { return std::clamp(value_, 0.04, 1.0); }

void ProgressTrack::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bar(rect());
  const qreal radius = bar.height() / 2;
  QPainterPath track;
  track.addRoundedRect(bar, radius, radius);
  const ColorTokens colours = tokensOf(this).colors;
  painter.fillPath(track, colours.progressTrack);

  const qreal filled = bar.width() * shownShare();
  // The fill grows from the start edge, so right-to-left it is anchored at the right: 60 filled
  // pixels of 240 cover 180 to 240 instead of 0 to 60. QRectF::right() is x plus width, so it
  // needs none of the one-pixel correction QRect::right() would.
  const QRectF fill = isRightToLeft() ? QRectF(bar.right() - filled, bar.top(), filled, bar.height())
                                      : QRectF(bar.left(), bar.top(), filled, bar.height());
  // The gradient spans the filled part, not the whole bar, so both end colours show however short
  // the fill is.
  QLinearGradient gradient(fill.topLeft(), fill.topRight());
  gradient.setColorAt(0, colours.progressStart);
  gradient.setColorAt(1, colours.progressEnd);
  QPainterPath part;
  part.addRoundedRect(fill, radius, radius);
  painter.fillPath(part, gradient);
}

PosWorkspaceLoadingScreen::PosWorkspaceLoadingScreen(ProviderContainer& container, const QString& message,
                                                     bool showProgress, std::function<void()> onRetry,
                                                     QWidget* parent)
    : QWidget(parent), message_(message), showProgress_(showProgress), onRetry_(std::move(onRetry)) {
  setObjectName(QStringLiteral("posWorkspaceLoadingScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("page"));

  auto* outer = new QHBoxLayout(this);
  outer->addStretch();
  auto* column = new QWidget(this);
  column->setMaximumWidth(420);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(column, 1);
  outer->addStretch();
  // The side stretches get the same weight as the column, which keeps it centred; past its maximum
  // width of 420 the extra room goes to the sides.
  outer->setStretch(0, 1);
  outer->setStretch(2, 1);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 0, 24, 0);
  layout->setSpacing(0);
  layout->addStretch();

  auto* tile = new LookIcon(LineIcon::storefront, &ColorTokens::primary, 32, column);
  tile->setObjectName(QStringLiteral("loadingTile"));
  tile->setProperty("iconTile", QStringLiteral("surface"));
  tile->setFixedSize(64, 64);
  layout->addWidget(tile, 0, Qt::AlignHCenter);
  layout->addSpacing(20);

  heading_ = new QLabel(column);
  heading_->setTextFormat(Qt::PlainText);  // a failure's message as it came
  // With progress the heading stays fixed and the caller's message appears only in the line below,
  // until the first state replaces it.
  heading_->setText(showProgress ? QStringLiteral("Preparing POS") : message);
  heading_->setObjectName(QStringLiteral("loadingHeading"));
  heading_->setAlignment(Qt::AlignCenter);
  heading_->setWordWrap(true);
  heading_->setProperty("role", QStringLiteral("title"));
  AppUiZoom::setFontPx(heading_, 18, QFont::Bold);
  layout->addWidget(heading_);
  layout->addSpacing(8);

  line_ = new QLabel(column);
  line_->setTextFormat(Qt::PlainText);
  line_->setText(message);
  line_->setObjectName(QStringLiteral("loadingLine"));
  line_->setAlignment(Qt::AlignCenter);
  line_->setWordWrap(true);
  line_->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(line_, 13);
  layout->addWidget(line_);
  layout->addSpacing(20);

  if (showProgress) {
    track_ = new ProgressTrack(column);
    layout->addWidget(track_);
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    stepCounter_ = new QLabel(column);
    stepCounter_->setObjectName(QStringLiteral("loadingStepCounter"));
    percent_ = new QLabel(column);
    percent_->setObjectName(QStringLiteral("loadingPercent"));
    for (QLabel* label : {stepCounter_, percent_}) {
      label->setProperty("role", QStringLiteral("muted"));
      AppUiZoom::setFontPx(label, 12, QFont::DemiBold);
    }
    row->addWidget(stepCounter_);
    row->addStretch();
    row->addWidget(percent_);
    layout->addLayout(row);
    layout->addSpacing(16);
    retry_ = new QPushButton(QStringLiteral("Retry"), column);
    retry_->setObjectName(QStringLiteral("loadingRetry"));
    retry_->setProperty("variant", QStringLiteral("primary"));
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setMinimumHeight(40);
    // Hidden until follow() sees a failure.
    retry_->hide();
    enterActivates(retry_);
    connect(retry_, &QPushButton::clicked, this, [this] {
      if (onRetry_) onRetry_();
    });
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    // Comes after the widgets above because follow() uses track_, both counters and retry_ without
    // null checks.
    consumer_ = new Consumer(this, container);
    consumer_->watch(posWorkspaceBootstrapProgressProvider,
                     [this](const PosWorkspaceBootstrapState& state) { follow(state); });
  } else {
    auto* spinner = new BusySpinner(28, tokensOf(this).colors.primary, 3.0, column);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    // The spinner was given a plain colour, so a new look has to be passed on by hand. Being the
    // connection's context object, it takes the connection with it when destroyed, and the lambda
    // never runs on a dead pointer.
    connect(&LookChanges::instance(), &LookChanges::changed, spinner,
            [spinner] { spinner->setColor(tokensOf(spinner).colors.primary); });
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
  }
  layout->addStretch();
}

void PosWorkspaceLoadingScreen::follow(const PosWorkspaceBootstrapState& state) {
  const bool failed = state.phase == PosWorkspaceBootstrapPhase::failed;
  // A failure that carries no error text still shows the step title, so the line is not left
  // without a source.
  line_->setText(failed && state.error ? *state.error : state.title);
  track_->setValue(state.fraction());
  // A negative step is shown as 0.
  stepCounter_->setText(QString::number(std::max(state.step, 0)) + QStringLiteral(" / ") +
                        QString::number(PosWorkspaceBootstrapState::kTotalSteps));
  percent_->setText(QString::number(state.percent()) + QStringLiteral("%"));
  // Without a retry callback the button stays hidden even after a failure. Any later state that is
  // not a failure hides it again.
  retry_->setVisible(failed && onRetry_);
}

}  // namespace orvo
