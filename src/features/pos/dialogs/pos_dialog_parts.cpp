/*
 * Supplies the pieces that dialogs are put together from: labels, cards, rules, icon buttons, a
 * scrolling body and an input filter. Labels, cards and buttons carry dynamic properties such as
 * role, variant and selected, which style sheet rules can match. Icons are pixmaps instead, so
 * IconPushButton draws them again from the current colour tokens whenever its look, parent or
 * state changes.
 */
#include "features/pos/dialogs/pos_dialog_parts.h"

#include <QEvent>

#include <algorithm>
#include <QFrame>
#include <QLineEdit>

#include "core/layout/app_ui_zoom.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

QLabel* dialogLabel(const QString& text, qreal px, QFont::Weight weight, const char* role, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // names and messages from outside show as they are, never as markup
  label->setText(text);
  AppUiZoom::setFontPx(label, px, weight);
  // A null role leaves the property unset.
  if (role) label->setProperty("role", QString::fromLatin1(role));
  return label;
}

// The card is returned without a parent, so the caller has to hand it to one.
QFrame* dialogCard(const QString& name, Look look, bool shadow) {
  auto* card = new QFrame;
  card->setObjectName(name);
  card->setProperty("dialogCard", look == Look::Modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  // Must come before the shadow, whose colour is read from the tokens of the card itself.
  wearLook(card, look);
  if (shadow) addSoftShadow(card, 24, 8, tokensOf(card).colors.shadow);
  return card;
}

QFrame* dialogRule(Qt::Orientation orientation, QWidget* parent) {
  auto* rule = new QFrame(parent);
  rule->setProperty("role", QStringLiteral("rule"));
  if (orientation == Qt::Horizontal) {
    rule->setFixedHeight(1);
  } else {
    rule->setFixedWidth(1);
  }
  return rule;
}

void setSelectedStyle(QWidget* widget, bool selected) {
  setStyleProperty(widget, "selected", selected ? QStringLiteral("true") : QStringLiteral("false"));
}

// Keeps a widget from changing size when it is selected, for instance when the selected style has
// bolder text. It measures both states and takes the larger value of each dimension: 80 x 32
// selected and 76 x 34 unselected give a minimum of 80 x 34. The earlier selected value is put
// back before the minimum is set.
void holdSizeAcrossSelection(QWidget* widget) {
  const QVariant was = widget->property("selected");
  widget->setMinimumSize(0, 0);
  QSize largest;
  for (bool selected : {true, false}) {
    setSelectedStyle(widget, selected);
    largest = largest.expandedTo(widget->sizeHint());
  }
  setStyleProperty(widget, "selected", was);
  widget->setMinimumSize(largest);
}

IconPushButton::IconPushButton(LineIcon icon, Role role, int iconSize, const QString& text, QWidget* parent)
    : QPushButton(text, parent), icon_(icon), role_(role), size_(iconSize) {
  setIconSize(QSize(iconSize, iconSize));
  connect(&LookChanges::instance(), &LookChanges::changed, this, &IconPushButton::render);
  render();
}

void IconPushButton::setLineIcon(LineIcon icon) {
  icon_ = icon;
  render();
}

void IconPushButton::setIconRole(Role role) {
  if (role_ == role) return;
  role_ = role;
  render();
}

void IconPushButton::setDisabledRole(Role role) {
  disabledRole_ = role;
  render();
}

bool IconPushButton::event(QEvent* event) {
  // The base class goes first, so render() sees the button after the event has taken effect.
  const bool handled = QPushButton::event(event);
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::EnabledChange:
      render();
      break;
    default:
      break;
  }
  return handled;
}

void IconPushButton::setIconShown(bool shown) {
  shown_ = shown;
  render();
}

void IconPushButton::render() {
  if (!shown_) {
    setIcon(QIcon());
    return;
  }
  // Roles are pointers to members of ColorTokens, looked up on each draw; a new look therefore
  // brings new colours while the stored roles stay the same.
  const ColorTokens colors = tokensOf(this).colors;
  QIcon set;
  set.addPixmap(lineIconPixmap(icon_, colors.*role_, size_), QIcon::Normal);
  set.addPixmap(lineIconPixmap(icon_, colors.*disabledRole_, size_), QIcon::Disabled);
  setIcon(set);
}

IconPushButton* dialogCloseButton(const QString& name, int iconSize, int side, QWidget* parent) {
  auto* close = new IconPushButton(LineIcon::close, &ColorTokens::muted, iconSize, {}, parent);
  close->setObjectName(name);
  close->setProperty("variant", QStringLiteral("ghost"));
  close->setToolTip(orvo::tr(QStringLiteral("common.close")));
  close->setFixedSize(side, side);
  return close;
}

PosDialogScroll::PosDialogScroll(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QFrame(this);
  body_->setObjectName(QStringLiteral("dialogBody"));
  body_->setProperty("dialogBody", QStringLiteral("true"));
  setWidget(body_);
  body_->installEventFilter(this);
}

bool PosDialogScroll::eventFilter(QObject* watched, QEvent* event) {
  // A row shown or hidden in the body asks the dialog to take its new height.
  if (watched == body_ && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

// Passes on the body's own height for that width, since a scroll area would not otherwise report
// how tall its wrapped text gets.
int PosDialogScroll::heightForWidth(int width) const {
  return body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
}

QSize PosDialogScroll::sizeHint() const {
  const QSize content = body_->sizeHint();
  // The height is taken at the wider of the body's hint and the present width: a body hinting 300
  // in an area 500 wide is measured at 500, where wrapped text needs fewer lines.
  return {content.width(), heightForWidth(std::max(content.width(), width()))};
}

// The width cannot go below the body's, as there is no horizontal scroll bar; the height may
// shrink to 48 and the rest scrolls.
QSize PosDialogScroll::minimumSizeHint() const { return {body_->minimumSizeHint().width(), 48}; }

PatternValidator::PatternValidator(const QString& pattern, QObject* parent)
    : QValidator(parent), pattern_(QRegularExpression::anchoredPattern(pattern)) {}

// There is no Intermediate state, so a line edit refuses each keystroke that breaks the pattern.
// The pattern must accept every partial entry: \d{3} would block the first digit, while \d{0,3}
// lets a number be typed and cleared.
QValidator::State PatternValidator::validate(QString& input, int&) const {
  return pattern_.match(input).hasMatch() ? Acceptable : Invalid;
}

// Without a context the result is an invalid size (-1 by -1), which callers must expect. An
// overlay host, where there is one, takes precedence over the window.
QSize dialogArea(const QWidget* context) {
  if (!context) return {};
  if (const OverlayHost* host = OverlayHost::of(context)) return host->size();
  return context->window()->size();
}

void admitOnly(QLineEdit* field, const char* pattern) {
  // The field is the validator's parent and deletes it, as setValidator() does not take ownership.
  field->setValidator(new PatternValidator(QString::fromLatin1(pattern), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

}  // namespace orvo
