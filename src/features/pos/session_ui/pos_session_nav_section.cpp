/*
 * Shows one of three stacked pages: a spinner while busy, the facts of an open session, or a
 * button to open one. Input comes in through setState, which stores the info, fills in the texts,
 * picks the page and restarts the duration timer when the timing changed. Taps go out through two
 * callbacks, which forSellingScreen binds to the session actions while a Consumer feeds setState
 * from the session provider. The timer is one-shot and arms itself again after each redraw, so the
 * chain ends when durationTimer_ is reset or the widget is gone.
 */
#include "features/pos/session_ui/pos_session_nav_section.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

// Between two calls of setState the shown duration can lag by up to this long.
constexpr auto kDurationRefresh = 30s;
// Compared with QString::size(), which counts UTF-16 units: a label of 28 is kept, one of 29 gives
// way to the open action's text.
constexpr int kMaxButtonLabel = 28;

// The values are the indexes in pages_, so they must match the order in which the constructor adds
// the pages.
enum Page { kBusy = 0, kSession = 1, kOpen = 2 };

// The Ignored horizontal policy keeps a long cashier or register name from widening the header:
// the line takes the width the layout gives it, whatever its text needs.
QLabel* elidedLine(QWidget* parent, const QString& name, const QString& role, qreal px, QFont::Weight weight) {
  auto* label = session_ui::makeLabel(parent, QString(), role, px, weight, name);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

}  // namespace

PosSessionNavSection::PosSessionNavSection(bool darkBackground, std::function<void()> onSummary,
                                           std::function<void()> onOpen, PosSessionNavVariant, QWidget* parent)
    : QWidget(parent), dark_(darkBackground), onSummary_(std::move(onSummary)), onOpen_(std::move(onOpen)) {
  setObjectName(QStringLiteral("sessionNavSection"));
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  auto* busyPage = new QWidget(this);
  auto* busyRow = new QVBoxLayout(busyPage);
  busyRow->setContentsMargins(0, 0, 0, 0);
  QColor spinnerColour = dark_ ? tokensOf(this).colors.onBrand : tokensOf(this).colors.muted;
  if (dark_) spinnerColour.setAlphaF(0.7);
  spinner_ = new BusySpinner(18, spinnerColour, 1.5, busyPage);
  spinner_->setObjectName(QStringLiteral("sessionNavSpinner"));
  busyRow->addWidget(spinner_, 0, Qt::AlignCenter);
  pages_->addWidget(busyPage);

  stack_ = new TappableFrame(this);
  stack_->setObjectName(QStringLiteral("sessionNavInfo"));
  stack_->setProperty("tile", QStringLiteral("session"));
  stack_->setCursor(Qt::PointingHandCursor);
  stack_->setFocusPolicy(Qt::StrongFocus);
  auto* lines = new QVBoxLayout(stack_);
  lines->setContentsMargins(6, 2, 6, 2);
  lines->setSpacing(0);
  duration_ = elidedLine(stack_, QStringLiteral("sessionNavDuration"), QStringLiteral("success"), 11, QFont::Bold);
  cashier_ = elidedLine(stack_, QStringLiteral("sessionNavCashier"), dark_ ? QStringLiteral("onBrand") : QStringLiteral("strong"),
                        13, QFont::DemiBold);
  register_ = elidedLine(stack_, QStringLiteral("sessionNavRegister"),
                         dark_ ? QStringLiteral("onBrandMuted") : QStringLiteral("muted"), 11, QFont::Normal);
  lines->addWidget(duration_);
  lines->addWidget(cashier_);
  lines->addWidget(register_);
  // onSummary_ is looked up at the tap, not copied here, so forSellingScreen can set it after
  // construction. An empty callback makes the tap do nothing.
  connect(stack_, &TappableFrame::tapped, this, [this] {
    if (onSummary_) onSummary_();
  });
  pages_->addWidget(stack_);

  open_ = new QPushButton(this);
  open_->setObjectName(QStringLiteral("sessionNavOpen"));
  open_->setProperty("variant", dark_ ? QStringLiteral("onDark") : QStringLiteral("outlineSuccess"));
  open_->setCursor(Qt::PointingHandCursor);
  paintOpenIcon();
  open_->setIconSize(QSize(18, 18));
  AppUiZoom::setFontPx(open_, 13, QFont::DemiBold);
  connect(open_, &QPushButton::clicked, this, [this] {
    if (onOpen_) onOpen_();
  });
  pages_->addWidget(open_);

  // Puts the block into a defined state before its owner or the provider has delivered one. As
  // initialised_ is still false, this call counts as a timing change.
  setState(PosSessionInfo{}, false);
}

PosSessionNavSection::~PosSessionNavSection() = default;

void PosSessionNavSection::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // open_ is null until the constructor has made the button; a direction change before that has
  // nothing to repaint, since the constructor paints the icon itself.
  if (event->type() == QEvent::LayoutDirectionChange && open_) paintOpenIcon();
}

void PosSessionNavSection::paintOpenIcon() {
  // The arrow points along the reading direction.
  const ColorTokens colours = tokensOf(this).colors;
  open_->setIcon(lineIconSetFor(LineIcon::login, dark_ ? colours.onBrand : colours.success, 18, this));
}

// Builds the section with empty callbacks first, because both callbacks need a pointer to the
// finished section. They hold the container as a plain pointer, so it must outlive the section;
// the section itself is held by a QPointer and checked at each tap.
PosSessionNavSection* PosSessionNavSection::forSellingScreen(ProviderContainer& container, bool darkBackground,
                                                             bool modern, QWidget* parent) {
  ProviderContainer* scope = &container;
  auto* section = new PosSessionNavSection(darkBackground, nullptr, nullptr, PosSessionNavVariant::compact, parent);
  QPointer<PosSessionNavSection> self(section);
  section->onSummary_ = [scope, self, modern] {
    if (!self) return;
    // The inner lambda captures by reference and merely returns the action's task, so spawn has to
    // call it before this callback returns.
    spawn(
        self.data(),
        [&] { return scope->read(posSessionActionsProvider)->showSummary(posViewContextOf(self), *scope, modern); },
        "session summary");
  };
  section->onOpen_ = [scope, self, modern] {
    if (!self) return;
    spawn(
        self.data(),
        [&] { return scope->read(posSessionActionsProvider)->openSession(posViewContextOf(self), *scope, modern); },
        "open session");
  };
  section->consumer_ = new Consumer(section, container);
  section->consumer_->watch(posSessionProvider, [self](const PosSessionState& state) {
    if (self) self->setState(state.info, state.isLoading);
  });
  return section;
}

QString PosSessionNavSection::openButtonLabel(const QString& label) {
  return label.size() <= kMaxButtonLabel ? label : orvo::tr(QStringLiteral("pos.session.open_action"));
}

// Busy wins over everything else: the texts of the other pages are left as they were until a call
// with busy false. The timer follows the open flag and the opening time alone, so a busy spell in
// the same session does not restart the 30 seconds.
void PosSessionNavSection::setState(const PosSessionInfo& info, bool busy) {
  // Must be worked out before info_ is overwritten on the next line, or old and new would always
  // be equal.
  const bool timingChanged = !initialised_ || info.isOpen != info_.isOpen || info.openedAt != info_.openedAt;
  info_ = info;
  busy_ = busy;
  initialised_ = true;
  if (busy_) {
    showPage(kBusy);
  } else if (info_.hasTerminal && info_.isOpen) {
    cashier_->setText(info_.cashier);
    register_->setText(info_.registerName);
    redraw();
    showPage(kSession);
  } else {
    // Reached without an open session, but also with one when the device has no terminal; the hint
    // then takes the place of the open label if it is short enough.
    open_->setText(openButtonLabel(info_.hasTerminal ? orvo::tr(QStringLiteral("pos.session.open_action"))
                                                     : orvo::tr(QStringLiteral("pos.session.no_terminal_hint"))));
    showPage(kOpen);
  }
  if (timingChanged) syncDurationTimer();
}

QString PosSessionNavSection::durationText() const { return duration_->text(); }

void PosSessionNavSection::redraw() { duration_->setText(posSessionDurationText(info_.openedAt)); }

// Dropping the old timer first ends its chain of ticks. A closed session, or one without an
// opening time, is left with no timer at all.
void PosSessionNavSection::syncDurationTimer() {
  durationTimer_.reset();
  if (info_.isOpen && info_.openedAt) armDurationTimer();
}

void PosSessionNavSection::armDurationTimer() {
  // One-shot timers on the process clock, armed again at each tick: a test's fake clock drives them.
  QPointer<PosSessionNavSection> self(this);
  durationTimer_ = systemClock().startTimer(kDurationRefresh, [self] {
    if (!self) return;
    self->redraw();
    // Comes last because it assigns durationTimer_ and so lets go of the timer whose callback is
    // still running.
    self->armDurationTimer();
  });
}

void PosSessionNavSection::showPage(int page) { pages_->setCurrentIndex(page); }

}  // namespace orvo
