/*
 * Shows the POS screen layouts as cards, keeps one of them chosen and saves that choice in the app
 * settings. A tap goes through select(), which records the layout and tells each card whether it
 * is the chosen one. A card turns that into one number, its share, running from 0 (plain) to 1
 * (chosen), and derives its border, glow and icon tile from it. Continue puts the button into its
 * busy state and starts a coroutine that saves, reports a failure and ends the busy state if the
 * screen still exists. Construction and each resize go through arrangeCards(), which regroups the
 * cards for the width at hand.
 */
#include "features/auth/screens/layout_selection_screen.h"

#include <QGraphicsEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_notifications.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/capsule_label.h"
#include "platform/ui/drag_scrolling.h"
#include "platform/ui/enter_activates.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// Four cards and their gaps take 4 * 228 + 3 * 12 = 948, so all four fit in one row within the 980
// limit.
constexpr int kCardWidth = 228;
constexpr int kGap = 12;
constexpr int kMaxContentWidth = 980;

// The parameters are copies held in the coroutine frame: the layout stays the one chosen when the
// save began, and the QPointer turns null if the screen is destroyed meanwhile. The container is a
// plain pointer and must outlive the save.
QCoro::Task<void> saveLayout(QPointer<LayoutSelectionScreen> screen, ProviderContainer* container,
                             PosScreenLayout layout) {
  bool failed = false;
  try {
    const AppSettings settings = container->read(appSettingsProvider);
    // The layout and the mark that one was selected go into a single save, on top of the other
    // settings as they were just read.
    auto saving = container->notifier(appSettingsProvider)
                      .save(settings.copyWith({.layout = posScreenLayoutStoredName(layout), .layoutSelected = true}));
    co_await std::move(saving);
  } catch (...) {
    failed = true;
  }
  // The screen can be gone after the wait, so it is checked before any use. Failure and success
  // both reach finishSaving(); a failure also shows a notification first.
  if (!screen) co_return;
  if (failed) showPosErrorNotification(screen, orvo::tr(QStringLiteral("pos.onboarding.layout.save_failed")));
  screen->finishSaving();
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// order here is the order of the cards, and the texts are keys that each card translates when it
// is built.
const QList<LayoutOption>& layoutOptions() {
  static const QList<LayoutOption> options = {
      {PosScreenLayout::modern, "settings.general.modern", "pos.onboarding.layout.modern_desc", LineIcon::sparkles,
       true},
      {PosScreenLayout::visual, "settings.general.visual", "pos.onboarding.layout.visual_desc", LineIcon::gridTiles,
       false},
      {PosScreenLayout::mobile, "settings.general.mobile", "pos.onboarding.layout.mobile_desc", LineIcon::smartphone,
       false},
      {PosScreenLayout::gasStation, "settings.general.gas_station", "pos.onboarding.layout.gas_station_desc",
       LineIcon::fuelPump, false},
  };
  return options;
}

RadioMark::RadioMark(QWidget* parent) : QWidget(parent) {
  setFixedSize(20, 20);
  // The colours are read from the tokens during painting, so a change of look needs nothing more
  // than a repaint.
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

void RadioMark::setChecked(bool checked) {
  checked_ = checked;
  update();
}

void RadioMark::paintEvent(QPaintEvent*) {
  const ColorTokens colours = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(checked_ ? colours.choiceAccent : colours.borderStrong, 2));
  painter.setBrush(Qt::NoBrush);
  // Radius 8 with a pen of 2 reaches 9 from the centre at (10, 10), which leaves one unit free
  // inside the 20 by 20 widget, so the ring is not clipped.
  painter.drawEllipse(QPointF(10, 10), 8, 8);
  if (checked_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.choiceAccent);
    painter.drawEllipse(QPointF(10, 10), 4.5, 4.5);
  }
}

namespace {

// Blends each channel, alpha included, in a straight line: share 0 gives `from`, 1 gives `to`, and
// 100 towards 200 at 0.25 gives 125. The share has to stay within 0 to 1, or a channel can leave
// the 0 to 255 range.
QColor mixColour(const QColor& from, const QColor& to, qreal share) {
  const auto mix = [share](int a, int b) { return qRound(a + (b - a) * share); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                mix(from.alpha(), to.alpha()));
}

// Alpha of the glow at full share, out of 255; at share 0.5 it is 30.
constexpr int kGlowAlpha = 60;

}  // namespace

LayoutIconTile::LayoutIconTile(LineIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) {
  setFixedSize(44, 44);
  connect(&LookChanges::instance(), &LookChanges::changed, this, qOverload<>(&QWidget::update));
}

// Driven by the card's setShare(), so the tile changes in step with the border and the glow and
// needs no animation of its own.
void LayoutIconTile::setShare(qreal share) {
  share_ = share;
  update();
}

QColor LayoutIconTile::fill() const {
  const ColorTokens c = tokensOf(this).colors;
  return mixColour(c.neutralTile, c.choiceAccentSubtle, share_);
}

QColor LayoutIconTile::iconColour() const {
  const ColorTokens c = tokensOf(this).colors;
  return mixColour(c.onNeutralTile, c.choiceAccent, share_);
}

void LayoutIconTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  const qreal radius = tokensOf(this).radii.tile;
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  const QPixmap icon = lineIconPixmap(icon_, iconColour(), 24);
  // The pixmap's size is in device pixels while the painter works in logical ones. A 48 pixel icon
  // at ratio 2 counts as 24 and starts at (44 - 24) / 2 = 10; without the division it would sit
  // off centre.
  const QSizeF drawn = QSizeF(icon.size()) / icon.devicePixelRatio();
  painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), icon);
}

LayoutOptionCard::LayoutOptionCard(const LayoutOption& option, QWidget* parent) : TappableFrame(parent), option_(option) {
  setObjectName(QStringLiteral("layoutOptionCard"));
  setProperty("layout", posScreenLayoutStoredName(option.layout));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);

  auto* top = new QHBoxLayout;
  iconTile_ = new LayoutIconTile(option.icon, this);
  iconTile_->setObjectName(QStringLiteral("layoutIconTile"));
  top->addWidget(iconTile_);
  top->addStretch();
  radio_ = new RadioMark(this);
  radio_->setObjectName(QStringLiteral("layoutRadio"));
  top->addWidget(radio_, 0, Qt::AlignTop);
  layout->addLayout(top);

  if (option.recommended) {
    auto* pill = new CapsuleLabel(orvo::tr(QStringLiteral("pos.onboarding.layout.recommended")),
                                  &ColorTokens::choiceAccentSubtle, &ColorTokens::onChoiceAccentSubtle, this);
    pill->setObjectName(QStringLiteral("layoutRecommended"));
    AppUiZoom::setFontPx(pill, 11, QFont::DemiBold);
    layout->addWidget(pill, 0, Qt::AlignLeading);
  }

  auto* title = new QLabel(orvo::tr(QString::fromLatin1(option.titleKey)), this);
  title->setObjectName(QStringLiteral("layoutTitle"));
  title->setWordWrap(true);
  title->setProperty("role", QStringLiteral("title"));
  AppUiZoom::setFontPx(title, 16, QFont::Bold);
  layout->addWidget(title);

  auto* description = new QLabel(orvo::tr(QString::fromLatin1(option.descriptionKey)), this);
  description->setObjectName(QStringLiteral("layoutDescription"));
  description->setWordWrap(true);
  description->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(description, 12);
  layout->addWidget(description);
  layout->addStretch();

  // The colour given here is only a placeholder; setShare(0) at the end of the constructor sets
  // the real one and switches the effect off.
  glow_ = addSoftShadow(this, 24, 6, QColor());
  change_ = new QVariantAnimation(this);
  change_->setDuration(kChangeMs);
  connect(change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setShare(value.toReal()); });
  // The glow effect holds its own colour instead of reading the tokens when painting, so running
  // the current share through setShare() again refreshes it along with the rest.
  connect(&LookChanges::instance(), &LookChanges::changed, this, [this] { setShare(share_); });
  // Has to come after the icon tile and the glow are created, because setShare() uses both.
  setShare(0);
}

void LayoutOptionCard::setSelected(bool selected) {
  // select() calls this on every card, so a card whose state stays the same must leave here
  // without restarting its animation.
  if (selected == selected_) return;
  selected_ = selected;
  setProperty("selected", selected);
  radio_->setChecked(selected);
  // Stopped before either path below: an animation still running would overwrite the share set
  // directly for a hidden card.
  change_->stop();
  // A card that is not on screen jumps to its end state, so it first appears already settled. A
  // visible one turned off at share 0.6 runs from 0.6 to 0.
  if (!isVisible()) {
    setShare(selected ? 1 : 0);
    return;
  }
  // From wherever a change under way had got to.
  change_->setStartValue(share_);
  change_->setEndValue(selected ? 1.0 : 0.0);
  change_->start();
}

// Grows from 1 to 2 with the share. The border is painted inwards over the card's margin, so the
// contents do not move.
qreal LayoutOptionCard::borderWidth() const { return 1 + share_; }

QColor LayoutOptionCard::borderColour() const {
  const ColorTokens c = tokensOf(this).colors;
  return mixColour(c.border, c.choiceAccent, share_);
}

QColor LayoutOptionCard::glowColour() const {
  QColor glow = tokensOf(this).colors.choiceAccent;
  glow.setAlpha(qRound(kGlowAlpha * share_));
  return glow;
}

// The flag alone is not enough: it survives while another window is active, when the card has no
// focus and must show no ring.
bool LayoutOptionCard::showsFocusRing() const { return keyboardFocus_ && hasFocus(); }

// The line along which the ring's pen runs. A pen paints half its width on each side, so adding
// half the width puts the ring's outer edge exactly kFocusRingInset inside the card.
QRectF LayoutOptionCard::focusRingRect() const {
  const qreal middle = kFocusRingInset + kFocusRingWidth / 2;
  return QRectF(rect()).adjusted(middle, middle, -middle, -middle);
}

void LayoutOptionCard::setShare(qreal share) {
  share_ = share;
  iconTile_->setShare(share);
  glow_->setColor(glowColour());
  // The effect is switched off at share 0, where its colour would be fully transparent anyway.
  glow_->setEnabled(share > 0);
  update();
}

void LayoutOptionCard::paintEvent(QPaintEvent*) {
  const LookTokens look = tokensOf(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal border = borderWidth();
  // Moved in by half the pen so that the stroke's outer edge lies on the widget's edge: a border
  // of 2 is drawn 1 inside. The radius shrinks by the same half, which keeps the outer corner at
  // the card radius.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  const qreal radius = look.radii.card;
  painter.setPen(QPen(borderColour(), border));
  painter.setBrush(look.colors.surface);
  painter.drawRoundedRect(box, radius - border / 2, radius - border / 2);
  if (showsFocusRing()) {
    // Follows the card's corner further in, and stops at 0 where the inset is larger than the
    // radius.
    const qreal ringRadius = std::max<qreal>(0, radius - kFocusRingInset - kFocusRingWidth / 2);
    painter.setPen(QPen(look.colors.focusRing, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(focusRingRect(), ringRadius, ringRadius);
  }
}

void LayoutOptionCard::focusInEvent(QFocusEvent* event) {
  TappableFrame::focusInEvent(event);
  // A card tapped with the pointer is chosen and shows that; the ring is for a card reached by keys. A
  // window taking the focus back keeps what the card had.
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      keyboardFocus_ = true;
      break;
    case Qt::ActiveWindowFocusReason:
      break;
    default:
      keyboardFocus_ = false;
      break;
  }
  update();
}

void LayoutOptionCard::focusOutEvent(QFocusEvent* event) {
  TappableFrame::focusOutEvent(event);
  // Losing the focus to another window keeps the flag, which focusInEvent() then leaves untouched
  // when the window becomes active again, so the ring returns as it was.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) keyboardFocus_ = false;
  update();
}

LayoutSelectionScreen::LayoutSelectionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("layoutSelectionScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("page"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("layoutScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);
  enableDragScrolling(scroll_);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("layoutScrollBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  body->setProperty("surface", QStringLiteral("page"));
  auto* centring = new QHBoxLayout(body);
  centring->addStretch(1);
  column_ = new QWidget(body);
  column_->setMaximumWidth(kMaxContentWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The column gets 100 of 102 shares, so it takes nearly all the width until it meets its
  // maximum; the two equal stretches then split the rest and keep it centred.
  centring->addWidget(column_, 100);
  centring->addStretch(1);
  scroll_->setWidget(body);

  // arrangeCards() finds two spacers of this layout by index, so an item added or removed before
  // the second gap means changing the indices there as well.
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  title_ = new QLabel(orvo::tr(QStringLiteral("pos.onboarding.layout.title")), column_);
  title_->setObjectName(QStringLiteral("layoutScreenTitle"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  title_->setProperty("role", QStringLiteral("title"));
  layout->addWidget(title_);
  layout->addSpacing(8);
  subtitle_ = new QLabel(orvo::tr(QStringLiteral("pos.onboarding.layout.subtitle")), column_);
  subtitle_->setObjectName(QStringLiteral("layoutScreenSubtitle"));
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  subtitle_->setProperty("role", QStringLiteral("subtitle"));
  AppUiZoom::setFontPx(subtitle_, 14);
  layout->addWidget(subtitle_);
  layout->addSpacing(32);

  cardsArea_ = new QWidget(column_);
  cardsGrid_ = new QGridLayout(cardsArea_);
  cardsGrid_->setContentsMargins(0, 0, 0, 0);
  cardsGrid_->setSpacing(kGap);
  // The cards are only created here; arrangeCards() puts them into the grid, since their cells
  // depend on the width.
  for (const LayoutOption& option : layoutOptions()) {
    auto* card = new LayoutOptionCard(option, cardsArea_);
    connect(card, &LayoutOptionCard::tapped, this, [this, layout = option.layout] {
      picked_ = true;  // the suggestion that follows the first frame leaves a tapped card alone
      select(layout);
    });
    cards_.append(card);
  }
  layout->addWidget(cardsArea_);
  layout->addSpacing(32);

  continue_ = new QPushButton(orvo::tr(QStringLiteral("pos.onboarding.layout.continue")), column_);
  continue_->setObjectName(QStringLiteral("layoutContinue"));
  continue_->setProperty("variant", QStringLiteral("primary"));
  continue_->setCursor(Qt::PointingHandCursor);
  continue_->setMinimumHeight(48);
  AppUiZoom::setFontPx(continue_, 15, QFont::DemiBold);
  spinner_ = BusySpinner::centredIn(continue_, 20, tokensOf(this).colors.onPrimary);
  spinner_->setObjectName(QStringLiteral("layoutContinueSpinner"));
  spinner_->hide();
  // The spinner is handed its colour rather than looking it up, so a change of look has to pass it
  // on.
  connect(&LookChanges::instance(), &LookChanges::changed, this,
          [this] { spinner_->setColor(tokensOf(this).colors.onPrimary); });
  enterActivates(continue_);
  connect(continue_, &QPushButton::clicked, this, &LayoutSelectionScreen::continueWithSelection);
  layout->addWidget(continue_);
  layout->addStretch(1);

  // The cards are not visible yet, so this first choice appears without an animation.
  select(selected_);
  arrangeCards();
  // The suggestion waits until the screen has been shown, so that the test for mobile works on its
  // real size. Choosing the layout that is already selected changes nothing.
  afterFirstFrame(this, [this] {
    if (!picked_) select(AppAdaptive::isMobile(this) ? PosScreenLayout::mobile : PosScreenLayout::modern);
  });
}

// The layouts in layoutOptions() are all different, so at most one card ends up selected; a layout
// missing from that list would leave every card unselected.
void LayoutSelectionScreen::select(PosScreenLayout layout) {
  selected_ = layout;
  for (LayoutOptionCard* card : cards_) card->setSelected(card->option().layout == layout);
}

void LayoutSelectionScreen::continueWithSelection() {
  // Keeps a second activation from starting another save while one is running.
  if (saving_) return;
  // Set before the save starts, because a save that finishes at once would otherwise be marked as
  // running after it had ended.
  setSaving(true);
  spawn(container_, [&] { return saveLayout(QPointer<LayoutSelectionScreen>(this), &container_, selected_); },
        "layout choice save");
}

void LayoutSelectionScreen::setSaving(bool saving) {
  saving_ = saving;
  setStyleProperty(continue_, "busy", saving);
  continue_->setEnabled(!saving);
  // The label is emptied so that the spinner stands alone in the middle of the button; the minimum
  // height set in the constructor keeps the button from collapsing.
  continue_->setText(saving ? QString() : orvo::tr(QStringLiteral("pos.onboarding.layout.continue")));
  spinner_->setVisible(saving);
}

void LayoutSelectionScreen::resizeEvent(QResizeEvent*) { arrangeCards(); }

void LayoutSelectionScreen::arrangeCards() {
  const bool mobile = AppAdaptive::isMobile(this);
  const QMarginsF padding = AppAdaptive::contentPadding(this);
  scroll_->widget()->layout()->setContentsMargins(static_cast<int>(padding.left()), static_cast<int>(padding.top()),
                                                  static_cast<int>(padding.right()),
                                                  static_cast<int>(padding.bottom()));
  AppUiZoom::setFontPx(title_, mobile ? 24 : 28, QFont::Bold);
  auto* columnLayout = static_cast<QVBoxLayout*>(column_->layout());
  const int gap = mobile ? 24 : 32;
  // The spacers around the cards: indices 4 and 6 in the column (stretch, title, 8, subtitle, gap,
  // cards, gap, button, stretch).
  columnLayout->itemAt(4)->spacerItem()->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  // changeSize() does not make the layout recalculate by itself; the invalidate() at the end does.
  // The gap changes only together with `mobile`, so the early return below never skips a new gap.
  columnLayout->itemAt(6)->spacerItem()->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);

  const int available = std::min(kMaxContentWidth, static_cast<int>(width() - padding.left() - padding.right()));
  // One gap is added because n cards have only n - 1 gaps between them: 700 gives 712 / 240 = 2
  // columns, 708 gives exactly 3. The clamp keeps at least one column on a very narrow screen and
  // no more columns than cards.
  const int columns =
      mobile ? 1 : std::clamp((available + kGap) / (kCardWidth + kGap), 1, static_cast<int>(cards_.size()));
  // Side by side, the column is as wide as a row of cards, so the cards sit in the middle and the
  // button ends where they end.
  column_->setMaximumWidth(mobile ? kMaxContentWidth : columns * kCardWidth + (columns - 1) * kGap);
  // Most steps of a resize keep the same columns, so the grid is rebuilt only when the arrangement
  // differs.
  if (mobile == arrangedMobile_ && columns == arrangedColumns_) return;
  arrangedMobile_ = mobile;
  arrangedColumns_ = columns;
  // removeWidget() only takes the card out of the grid; it keeps its parent and its state,
  // selection included.
  for (LayoutOptionCard* card : cards_) cardsGrid_->removeWidget(card);
  for (int i = 0; i < cards_.size(); ++i) {
    LayoutOptionCard* card = cards_[i];
    if (mobile) {
      // Lifts the fixed width of an earlier side by side arrangement, so that the card can fill
      // the column.
      card->setMinimumWidth(0);
      card->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
      card->setFixedWidth(kCardWidth);
    }
    // Fills row by row: with 3 columns the fourth card, i = 3, goes to row 1, column 0.
    cardsGrid_->addWidget(card, i / columns, i % columns);  // cards of a row share its height
  }
  // Rows start at the start edge; the rest of the row stays empty.
  for (int c = 0; c < 5; ++c) cardsGrid_->setColumnStretch(c, 0);
  // The grid remembers stretches from earlier arrangements, hence the reset above, which covers
  // indices 0 to 4: up to four card columns and the empty one after them. That empty column takes
  // the spare width here.
  if (!mobile) cardsGrid_->setColumnStretch(columns, 1);
  columnLayout->invalidate();
  columnLayout->activate();
}

}  // namespace orvo
