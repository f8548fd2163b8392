/*
 * Builds the widgets that settings forms are made of and turns presses, keys and edits into
 * callbacks. The switch, chips, steppers, check box and sub tabs do not change what they show when
 * pressed: they report the value asked for, and the owner then sets it (the switch has a setter)
 * or builds the control again. The classic or modern look and the phone layout are read from the
 * parent while a control is constructed, so the frame has to be marked and the parent in place
 * beforehand. Only the drop-down's list looks them up again, each time it opens.
 */
#include "features/settings/widgets/settings_controls.h"

#include <QAbstractItemView>

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// The key under which the marker is stored on a frame; mark() writes it and isActive() reads it,
// so both must go through this constant.
constexpr const char* kModernScopeProperty = "settingsModernScope";

// The constructors pass their parent here rather than themselves, since a widget still being built
// has not been laid out yet.
bool onPhone(const QWidget* widget) { return AppAdaptive::isMobile(widget); }

}  // namespace

// Stores false as well as true, so a classic area can be marked inside a modern one. Controls that
// read the marker in their constructor keep their look when a frame is marked later.
void SettingsModernScope::mark(QWidget* frame, bool modern) { frame->setProperty(kModernScopeProperty, modern); }

// Climbs from the widget itself to its top parent and stops at the nearest marked one. With an
// outer frame marked true and an inner one marked false, a control in the inner frame gets false.
// A null widget or an unmarked chain counts as classic.
bool SettingsModernScope::isActive(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant marked = w->property(kModernScopeProperty);
    // A property that was never set is invalid, which tells an unmarked widget (keep climbing)
    // from one marked false (stop here).
    if (marked.isValid()) return marked.toBool();
  }
  return false;
}

QLabel* settingsLabel(const QString& text, qreal px, QFont::Weight weight, const char* role, QWidget* parent) {
  QLabel* label = dialogLabel(text, px, weight, role, parent);
  // A long translation wraps and grows in height instead of forcing its row wider.
  label->setWordWrap(true);
  return label;
}

// ---- layout ----------------------------------------------------------------------------------------

SettingsSection::SettingsSection(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 14, 0, 4);
  column->setSpacing(8);
  // The title row is a widget of its own, kept as a member, so that setLink() can reach its layout
  // after construction.
  titleRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(titleRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  title_ = dialogLabel(title, 15, QFont::DemiBold, "title", titleRow_);
  title_->setObjectName(QStringLiteral("settingsSectionTitle"));
  row->addWidget(title_);
  if (!hint.trimmed().isEmpty()) row->addWidget(new SettingsHintIcon(hint.trimmed(), titleRow_));
  // This stretch must stay the last item of the row: setLink() counts back from the end to insert
  // in front of it.
  row->addStretch(1);
  column->addWidget(titleRow_);
  body_ = new QVBoxLayout();
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(8);
  column->addLayout(body_);
}

// Children appear in the order they are added, and the layout makes the section their parent.
void SettingsSection::addWidget(QWidget* child) { body_->addWidget(child); }

// Inserts just before the closing stretch: with title, hint icon and stretch the count is 3, so
// the link goes in at 2, right after the icon. The cast relies on the constructor having given the
// title row a horizontal layout. A second call adds a second link and does not replace the first.
void SettingsSection::setLink(const QString& label, std::function<void()> onTap) {
  auto* row = static_cast<QHBoxLayout*>(titleRow_->layout());
  row->insertWidget(row->count() - 1, new SettingsTextLink(label, std::move(onTap), titleRow_));
}

// The two single-shot timers do the waiting: event() starts and stops them, and whichever runs out
// calls showHint().
SettingsHintIcon::SettingsHintIcon(const QString& message, QWidget* parent)
    : QLabel(parent), message_(message), hover_(new QTimer(this)), press_(new QTimer(this)) {
  setObjectName(QStringLiteral("settingsHintIcon"));
  setPixmap(lineIconPixmap(LineIcon::infoCircle, tokensOf(parent).colors.muted, 16));
  setFixedSize(18, 18);
  setAlignment(Qt::AlignCenter);
  // Escaped because tooltips can interpret rich text; a "<" in the message would otherwise be able
  // to start a tag.
  setToolTip(message.toHtmlEscaped());
  hover_->setSingleShot(true);
  hover_->setInterval(250);
  press_->setSingleShot(true);
  press_->setInterval(500);
  // With -1 Qt picks the display time from the length of the text; the long press below asks for a
  // fixed time instead.
  connect(hover_, &QTimer::timeout, this, [this] { showHint(-1); });
  connect(press_, &QTimer::timeout, this, [this] { showHint(6000); });
}

// Leaving before the hover delay, or letting go before the press delay, stops the timer, so a
// quick pass or tap shows nothing. Apart from the tooltip event, everything still goes on to
// QLabel.
bool SettingsHintIcon::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      hover_->start();
      break;
    case QEvent::Leave:
      hover_->stop();
      break;
    case QEvent::MouseButtonPress:
      press_->start();
      break;
    case QEvent::MouseButtonRelease:
      press_->stop();
      break;
    case QEvent::ToolTip:
      return true;  // the timers above decide when it shows
    default:
      break;
  }
  return QLabel::event(event);
}

// Places the tip 2 px under the icon, at y = 20 for its height of 18. The text comes from
// toolTip(), which is the escaped form of the message.
void SettingsHintIcon::showHint(int forMs) {
  QToolTip::showText(mapToGlobal(QPoint(0, height() + 2)), toolTip(), this, QRect(), forMs);
}

// The label is created without a parent and the control may come from anywhere; adding them to the
// row's layout makes this row their parent. The label width matters only in the wide layout, as on
// phones the label takes the space left over.
SettingsFormRow::SettingsFormRow(const QString& label, QWidget* control, const QString& hint, QWidget* parent,
                                 int labelWidth)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsFormRow"));
  QLabel* text = settingsLabel(label, AppAdaptive::scale(parent, 13, 11), QFont::Normal, "fieldLabel");
  // The slot is added even when there is no hint, so its 28 px are reserved in every row and
  // controls line up between rows with and without an icon.
  auto* slot = new QWidget(this);
  slot->setFixedWidth(28);
  auto* slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  if (!hint.trimmed().isEmpty()) slotLayout->addWidget(new SettingsHintIcon(hint.trimmed(), slot), 0, Qt::AlignCenter);
  const bool phone = onPhone(parent);
  // Goes by the runtime type, so a class derived from the switch also stays on the label's line on
  // phones.
  const bool isToggle = qobject_cast<SettingsToggle*>(control) != nullptr;
  if (!phone) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    text->setFixedWidth(labelWidth);
    row->addWidget(text);
    row->addWidget(control, 0, Qt::AlignVCenter);
    // Takes up the free width, so the control sits next to its label while the hint slot goes to
    // the far end.
    row->addStretch(1);
    row->addWidget(slot);
    return;
  }
  if (isToggle) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(text, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    row->addWidget(slot);
    return;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(6);
  auto* head = new QHBoxLayout();
  head->addWidget(text, 1);
  head->addWidget(slot);
  column->addLayout(head);
  // Added without an alignment, so the control may stretch across the whole row if its size policy
  // lets it.
  column->addWidget(control);
}

SettingsIndentedFormRow::SettingsIndentedFormRow(const QString& label, SettingsToggle* toggle, QWidget* parent,
                                                 int labelWidth, int indent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsIndentedRow"));
  auto* row = new QHBoxLayout(this);
  // A spacing rather than a margin, so that the indent stays at the start in a right-to-left layout.
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The layout adds its own gap of 8 after this spacing, so the guide begins exactly at the
  // indent: 16 + 8 = 24.
  row->addSpacing(indent - 8);
  QFrame* guide = dialogRule(Qt::Vertical, this);
  QLabel* text = settingsLabel(label, AppAdaptive::scale(parent, 13, 11), QFont::Normal, "fieldLabel");
  row->addWidget(guide);
  if (onPhone(parent)) {
    row->addWidget(text, 1);
  } else {
    // The 9 covers the gap of 8 after the guide and 1 px for the guide itself. With the defaults
    // the text gets 220 - 24 - 9 = 187, so it ends at 24 + 1 + 8 + 187 = 220, where a form row's
    // label ends too, and the switch follows after the same gap.
    text->setFixedWidth(labelWidth - indent - 9);
    row->addWidget(text);
  }
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  if (!onPhone(parent)) row->addStretch(1);
  // Stands in for the hint slot of a form row, which is 28 wide, so on phones the switches at the
  // end of the line share one column.
  row->addSpacing(28);
}

// ---- values ----------------------------------------------------------------------------------------

SettingsToggle::SettingsToggle(bool value, std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent),
      value_(value),
      modern_(SettingsModernScope::isActive(parent)),
      phone_(onPhone(parent)),
      onChange_(std::move(onChange)) {
  setObjectName(QStringLiteral("settingsToggle"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The size depends on the look and the phone flag, both already set in the initializer list.
  // They are not read again, so a switch keeps its size and look for life.
  setFixedSize(sizeHint());
  setAccessibleName(QStringLiteral("switch"));
}

QSize SettingsToggle::sizeHint() const {
  if (modern_) return phone_ ? QSize(44, 24) : QSize(38, 22);
  return phone_ ? QSize(42, 20) : QSize(34, 16);
}

// Does not call the callback, so the owner can set the value from inside that callback without
// setting off another report.
void SettingsToggle::setValue(bool value) {
  if (value_ == value) return;
  value_ = value;
  update();
}

// The widget stays enabled; the mouse and key handlers check the flag themselves, and painting
// fades the switch.
void SettingsToggle::setBusy(bool busy) {
  busy_ = busy;
  update();
}

void SettingsToggle::paintEvent(QPaintEvent*) {
  const ColorTokens colors = tokensOf(this).colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (busy_) painter.setOpacity(0.5);
  // Moved in by half a pixel so that a 1 px outline falls on whole pixels and is not smeared
  // across two by antialiasing.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (modern_) {
    // A pill with a round knob: accent when on.
    const qreal radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(value_ ? colors.primary : colors.borderStrong);
    painter.drawRoundedRect(box, radius, radius);
    // The knob leaves 2 px free on each side. In the 38 by 22 switch the box is 37 by 21, so the
    // knob is 17 across and its left edge is at 2.5 when off and at 18.5 when on.
    const qreal knob = box.height() - 4;
    // On and right-to-left cancel each other out: the knob is at the right when exactly one of
    // them holds, so a switch that is on in a right-to-left layout has it at the left.
    const bool atEnd = value_ != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atEnd ? box.right() - 2 - knob : box.left() + 2;
    painter.setBrush(colors.surface);
    painter.drawEllipse(QRectF(x, box.top() + 2, knob, knob));
    return;
  }
  // Classic: two halves in a grey border; on: the leading half green and the trailing dark; off: the
  // leading half dark and the trailing light grey.
  painter.setPen(QPen(colors.borderStrong, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  // Each half is inset by 1 px from the border and they meet in the middle: in the 34 by 16 switch
  // the leading one runs from 1.5 to 17 and the trailing one from 17 to 32.5.
  QRectF leading = box.adjusted(1, 1, -box.width() / 2, -1);
  QRectF trailing = box.adjusted(box.width() / 2, 1, -1, -1);
  // Only the places are swapped; the colours below still belong to the leading and trailing half,
  // so the picture is mirrored.
  if (layoutDirection() == Qt::RightToLeft) std::swap(leading, trailing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(value_ ? colors.success : colors.onSurface);
  painter.drawRect(leading);
  painter.setBrush(value_ ? colors.onSurface : colors.border);
  painter.drawRect(trailing);
}

// Letting go outside the switch cancels the press. The stored value is left as it is, so the
// switch moves only once the owner calls setValue().
void SettingsToggle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || busy_ || !isEnabled()) return;
  if (!rect().contains(event->position().toPoint())) return;
  if (onChange_) onChange_(!value_);
}

// Keys that are not used here, and the two that are while the switch is busy, go to the base
// class, so a parent can still act on them.
void SettingsToggle::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && !busy_) {
    if (onChange_) onChange_(!value_);
    return;
  }
  QWidget::keyPressEvent(event);
}

SettingsChoiceChip::SettingsChoiceChip(const QString& label, bool selected, std::function<void(bool)> onSelected,
                                       QWidget* parent)
    : QPushButton(label, parent), selected_(selected) {
  setObjectName(QStringLiteral("settingsChoiceChip"));
  setProperty("tabChip", SettingsModernScope::isActive(parent) ? QStringLiteral("modern") : QStringLiteral("classic"));
  setSelectedStyle(this, selected);
  setCursor(Qt::PointingHandCursor);
  AppUiZoom::setFontPx(this, 13, selected ? QFont::DemiBold : QFont::Normal);
  // The selection is fixed at construction, so the chip keeps reporting the same negated value
  // until the owner builds a new one.
  connect(this, &QPushButton::clicked, this, [this, onSelected = std::move(onSelected)] {
    if (onSelected) onSelected(!selected_);
  });
}

SettingsNumberStepper::SettingsNumberStepper(int value, std::function<void(int)> onChange, int minimum, int maximum,
                                             int valueWidth, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsNumberStepper"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const bool phone = onPhone(parent);
  const int side = phone ? 36 : 30;
  minus_ = new IconPushButton(LineIcon::minus, &ColorTokens::onSurface, 16, {}, this);
  minus_->setObjectName(QStringLiteral("stepperMinus"));
  plus_ = new IconPushButton(LineIcon::plus, &ColorTokens::onSurface, 16, {}, this);
  plus_->setObjectName(QStringLiteral("stepperPlus"));
  for (QPushButton* button : {minus_, plus_}) {
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
  }
  value_ = dialogLabel(QString::number(value), 14, QFont::DemiBold, "strong", this);
  value_->setObjectName(QStringLiteral("stepperValue"));
  value_->setAlignment(Qt::AlignCenter);
  value_->setFixedSize(valueWidth, side);
  value_->setProperty("tile", QStringLiteral("cell"));
  // A value outside the range can be stepped back towards it: 120 in a range of 1 to 99 is shown
  // as 120 with plus disabled, while minus reports 119.
  minus_->setEnabled(value > minimum);
  plus_->setEnabled(value < maximum);
  // The value is captured as it was at construction. Built with 5, the stepper reports 4 on every
  // press of minus, so the owner has to build it anew with the changed value before the next step.
  // The range is checked again because minus() and plus() hand the buttons out and others could
  // enable them.
  connect(minus_, &QPushButton::clicked, this, [onChange, value, minimum] {
    if (value > minimum && onChange) onChange(value - 1);
  });
  connect(plus_, &QPushButton::clicked, this, [onChange, value, maximum] {
    if (value < maximum && onChange) onChange(value + 1);
  });
  row->addWidget(minus_);
  row->addWidget(value_);
  row->addWidget(plus_);
}

SettingsCheckbox::SettingsCheckbox(bool value, std::function<void(bool)> onChange, const QString& label,
                                   QWidget* parent)
    : QWidget(parent), value_(value), onChange_(std::move(onChange)) {
  setObjectName(QStringLiteral("settingsCheckbox"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* mark = new QLabel(this);
  mark->setObjectName(QStringLiteral("settingsCheckMark"));
  const ColorTokens colors = tokensOf(parent).colors;
  // The mark is drawn once for the given value, so a press changes the picture only after the
  // owner builds the check box again.
  mark->setPixmap(lineIconPixmap(value ? LineIcon::checkCircle : LineIcon::check, value ? colors.primary : colors.borderStrong, 18));
  mark->setFixedSize(20, 20);
  row->addWidget(mark);
  row->addWidget(settingsLabel(label, 13, QFont::Normal, "fieldLabel", this), 1);
}

// The mark and the label are plain labels that leave mouse events to their parent, which is how a
// press on either arrives here, with its position already in this widget's coordinates.
void SettingsCheckbox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChange_) onChange_(!value_);
}

SettingsActionChip::SettingsActionChip(LineIcon icon, const QString& label, bool selected, std::function<void()> onTap,
                                       QWidget* parent)
    : QPushButton(parent) {
  setObjectName(QStringLiteral("settingsActionChip"));
  setProperty("squareChip", true);
  setSelectedStyle(this, selected);
  setFixedSize(72, 56);
  setCursor(Qt::PointingHandCursor);
  const ColorTokens colors = tokensOf(parent).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 6, 4, 4);
  column->setSpacing(2);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(lineIconPixmap(icon, selected ? colors.primary : colors.muted, 20));
  glyph->setAlignment(Qt::AlignCenter);
  // Without this on the icon and the text, they rather than the button would be the widgets under
  // the pointer, and its hover and press handling would depend on what they pass on.
  glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
  QLabel* text = dialogLabel(label, 11, selected ? QFont::DemiBold : QFont::Normal, selected ? "accent" : "muted", this);
  text->setAlignment(Qt::AlignCenter);
  // Cut to 64 px, the tile's 72 less the side margins of 4 each. It is measured on the finished
  // label, so the font weight chosen for the selected state counts.
  text->setText(text->fontMetrics().elidedText(label, Qt::ElideRight, 64));
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(glyph);
  column->addWidget(text);
  connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

SettingsRowsColumnsStepper::SettingsRowsColumnsStepper(int rows, int columns, std::function<void(int)> onRows,
                                                       std::function<void(int)> onColumns, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsRowsColumnsStepper"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* rowsStepper = new SettingsNumberStepper(rows, std::move(onRows), 1, 99, 56, this);
  // Replaces the name that the stepper's own constructor sets, so the two steppers can be told
  // apart by object name.
  rowsStepper->setObjectName(QStringLiteral("rowsStepper"));
  auto* columnsStepper = new SettingsNumberStepper(columns, std::move(onColumns), 1, 99, 56, this);
  columnsStepper->setObjectName(QStringLiteral("columnsStepper"));
  row->addWidget(rowsStepper);
  row->addWidget(dialogLabel(QStringLiteral("/"), 14, QFont::Normal, "muted", this));
  row->addWidget(columnsStepper);
}

SettingsGhostIconButton::SettingsGhostIconButton(LineIcon icon, const QString& tooltip, std::function<void()> onPress,
                                                 QWidget* parent)
    : IconPushButton(icon, &ColorTokens::onSurface, 18, {}, parent) {
  setObjectName(QStringLiteral("settingsGhostIconButton"));
  setProperty("variant", QStringLiteral("ghost"));
  setMinimumSize(32, 32);
  setToolTip(tooltip.toHtmlEscaped());
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [onPress = std::move(onPress)] {
    if (onPress) onPress();
  });
}

SettingsDropdown::SettingsDropdown(std::optional<QString> value, const QList<Item>& items,
                                   std::function<void(QString)> onChange, int width, QWidget* parent)
    : QComboBox(parent) {
  setObjectName(QStringLiteral("settingsDropdown"));
  const bool modern = SettingsModernScope::isActive(parent);
  for (const Item& item : items) {
    if (modern && item.value.isEmpty()) continue;  // the modern list holds only items with a value
    addItem(item.label, item.value);
  }
  // Looks the value up among the items' stored values, not their labels. No value at all gives -1,
  // which ends up as the first item below.
  int index = value ? findData(*value) : -1;
  if (index < 0 && value && !value->isEmpty()) {
    // A value that matches no item shows as its own text.
    addItem(*value, *value);
    // With two items and an unknown value the extra entry lands at index 2, and that becomes the
    // selection.
    index = count() - 1;
  }
  setCurrentIndex(index < 0 ? 0 : index);
  setFixedHeight(static_cast<int>(AppAdaptive::fieldHeight(parent)));
  if (onPhone(parent)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(width);
  }
  // This signal comes only from a choice made by the user, so setting the index in code reports
  // nothing. Choosing the current item again does report.
  connect(this, &QComboBox::activated, this, [this, onChange = std::move(onChange)](int chosen) {
    if (onChange) onChange(itemData(chosen).toString());
  });
}

void SettingsDropdown::showPopup() {
  // Qt has to open the list first: the size and side it picks are the starting point for the
  // adjustments below.
  QComboBox::showPopup();
  if (!SettingsModernScope::isActive(this)) return;
  QWidget* popup = view() ? view()->window() : nullptr;
  // A list without a window of its own would make this the window the box is in, which must not be
  // resized.
  if (!popup || popup == window()) return;
  const int boxWidth = width();
  const int wanted = std::max(view()->sizeHintForColumn(0) + 24, boxWidth);
  // For a box 200 wide the bound is 280: a content width of 350 asks for 374 and gets 280, while
  // 100 asks for 124 and is raised to 200. On phones the 374 would stand.
  const int popupWidth = onPhone(this) ? wanted : std::min(wanted, static_cast<int>(boxWidth * 1.4));
  const int popupHeight = std::min(popup->height(), kModernPopupMaxHeight);
  // The list stays on the side Qt opened it: below the box, or above it where the screen has no room below.
  const QPoint boxTop = mapToGlobal(QPoint(isRightToLeft() ? boxWidth - popupWidth : 0, 0));
  // Compares the middle of the opened list with the middle of the box to find the side Qt chose.
  const bool above = popup->geometry().center().y() < boxTop.y() + height() / 2;
  // Worked out from the reduced height, so a shortened list still touches the box: with the box at
  // y = 500 and 36 tall, a list of 240 starts at 260 above it or at 536 below.
  const int top = above ? boxTop.y() - popupHeight : boxTop.y() + height();
  // In a right-to-left layout the start was shifted by the difference in width, -80 for a box of
  // 200 and a list of 280, so that the right edges line up.
  popup->setGeometry(boxTop.x(), top, popupWidth, popupHeight);
}

SettingsBorderedTextField::SettingsBorderedTextField(const QString& text, std::function<void(QString)> onChange,
                                                     int width, QWidget* parent)
    : QLineEdit(text, parent) {
  setObjectName(QStringLiteral("settingsTextField"));
  setFixedHeight(static_cast<int>(AppAdaptive::fieldHeight(parent)));
  if (onPhone(parent)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(width);
  }
  // Reports every change of the text, including one made by setText(). The initial text is set
  // before this connection exists and is not reported.
  connect(this, &QLineEdit::textChanged, this, [onChange = std::move(onChange)](const QString& now) {
    if (onChange) onChange(now);
  });
}

void settingsInputDecoration(QLineEdit* field, const QString& placeholder) {
  // An empty placeholder leaves the one the field already has.
  if (!placeholder.isEmpty()) field->setPlaceholderText(placeholder);
  // The height is looked up through the field's parent, so the field should already be placed
  // under its page.
  field->setFixedHeight(static_cast<int>(AppAdaptive::fieldHeight(field->parentWidget())));
}

// ---- buttons ---------------------------------------------------------------------------------------

SettingsButton::SettingsButton(Kind kind, const QString& label, std::optional<LineIcon> icon,
                               std::function<void()> onPress, QWidget* parent)
    : IconPushButton(icon.value_or(LineIcon::check),
                     kind == Kind::primary ? &ColorTokens::onPrimary : &ColorTokens::primary, 16, label, parent),
      kind_(kind),
      hasIcon_(icon.has_value()) {
  setProperty("variant", kind == Kind::primary ? QStringLiteral("primary") : QStringLiteral("outlinePrimary"));
  setProperty("settingsButton", true);
  AppUiZoom::setFontPx(this, 13, QFont::DemiBold);
  // The base class is always given an icon, a check mark when the caller has none; this hides that
  // substitute.
  setIconShown(hasIcon_);
  setCursor(Qt::PointingHandCursor);
  const bool phone = onPhone(parent);
  setButtonHeight(kind == Kind::primary ? (phone ? 48 : 40) : (phone ? 44 : 36));
  connect(this, &QPushButton::clicked, this, [this, onPress = std::move(onPress)] {
    if (!busy_ && onPress) onPress();
  });
}

// Ending the busy state enables the button whatever it was before, so an owner that wants it
// disabled has to do that afterwards. A call that changes nothing returns early and leaves the
// enabled state alone.
void SettingsButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  setEnabled(!busy);
  setStyleProperty(this, "busy", busy);
  setIconShown(hasIcon_ && !busy);
  if (busy) {
    // Made on first use and then only hidden and shown. It is a child of the button, and its
    // colour stays the one found at that time.
    if (!spinner_) {
      const ColorTokens colors = tokensOf(this).colors;
      spinner_ = new BusySpinner(14, kind_ == Kind::primary ? colors.onPrimary : colors.primary, 2.0, this);
      spinner_->setObjectName(QStringLiteral("buttonSpinner"));
    }
    spinner_->show();
    // Needed here as well as on resizing, because earlier resizes found no spinner to place.
    placeSpinner();
  } else if (spinner_) {
    spinner_->hide();
  }
}

void SettingsButton::setFullWidth(bool full) {
  setSizePolicy(full ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsButton::setButtonHeight(int height) { setFixedHeight(height); }

void SettingsButton::resizeEvent(QResizeEvent* event) {
  IconPushButton::resizeEvent(event);
  // The spinner is outside any layout, and its centring and its right-to-left position depend on
  // the button's size.
  placeSpinner();
}

// Keeps the spinner 12 px from the leading edge and centred in height: one 14 tall in a button of
// 40 sits at y = 13.
void SettingsButton::placeSpinner() {
  if (!spinner_) return;
  const int x = layoutDirection() == Qt::RightToLeft ? width() - 12 - spinner_->width() : 12;
  spinner_->move(x, (height() - spinner_->height()) / 2);
}

SettingsTextLink::SettingsTextLink(const QString& text, std::function<void()> onTap, QWidget* parent)
    : QPushButton(text, parent) {
  setObjectName(QStringLiteral("settingsTextLink"));
  setProperty("variant", QStringLiteral("link"));
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

SettingsSubTabs::SettingsSubTabs(const QStringList& labels, int selected, std::function<void(int)> onSelect,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("settingsSubTabs"));
  const bool modern = SettingsModernScope::isActive(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 6);
  row->setSpacing(modern ? 6 : 2);
  for (int i = 0; i < labels.size(); ++i) {
    auto* tab = new QPushButton(labels[i], this);
    tab->setObjectName(QStringLiteral("settingsSubTab%1").arg(i));
    tab->setProperty("tabChip", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
    // An index that matches no tab, such as -1, leaves all of them unselected.
    setSelectedStyle(tab, i == selected);
    tab->setCursor(Qt::PointingHandCursor);
    // Classic tabs spread over the full width, while modern ones keep their natural width and are
    // packed at the start by the stretch after the loop.
    if (!modern) tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each tab gets its own copy of the callback; moving it into the first one would leave the
    // others with nothing to call. A press on the selected tab is reported too.
    connect(tab, &QPushButton::clicked, this, [onSelect, i] {
      if (onSelect) onSelect(i);
    });
    row->addWidget(tab);
  }
  if (modern) row->addStretch(1);
}

}  // namespace orvo
