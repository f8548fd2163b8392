/*
 * Builds the labels, buttons, title bars and cards of the session dialogs, mostly by giving
 * widgets object names and the role and variant properties the style sheet matches. Both busy
 * buttons keep a busy and an allowed flag and work out their enabled state from the two in
 * refresh(), so callers may set them in either order. The scroll area and the two special labels
 * replace the size hints that layouts read, and those labels draw for themselves the text that
 * would not fit. The step helpers start a dialog's work and turn its failure into text.
 */
#include "features/pos/session_ui/session_ui_parts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/layout/app_ui_zoom.h"
#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "core/utils/money.h"
#include "core/widgets/modern_busy_label.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/reading_direction.h"

namespace orvo::session_ui {

namespace {

QLabel* setUpLabel(QLabel* label, const QString& text, const QString& role, qreal px, QFont::Weight weight,
                   const QString& objectName) {
  label->setTextFormat(Qt::PlainText);  // names and notes from outside show as they are, never as markup
  label->setText(text);
  // At the start of the reading direction of the screen, whatever the direction of the text itself (a
  // Latin name in the Arabic interface starts on the right too).
  alignToReadingStart(label, label->isRightToLeft());
  if (!role.isEmpty()) label->setProperty("role", role);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  AppUiZoom::setFontPx(label, px, weight);
  return label;
}

}  // namespace

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& role, qreal px, QFont::Weight weight,
                  const QString& objectName) {
  return setUpLabel(new QLabel(parent), text, role, px, weight, objectName);
}

// Shares its set-up with makeLabel; the class alone differs, and with it the painting and the
// smallest width.
QLabel* makeFitLabel(QWidget* parent, const QString& text, const QString& role, qreal px, QFont::Weight weight,
                     const QString& objectName) {
  return setUpLabel(new FitLabel(parent), text, role, px, weight, objectName);
}

QLabel* makeFieldLabel(QWidget* parent, const QString& text) {
  return makeLabel(parent, text, QStringLiteral("fieldLabel"), 13, QFont::DemiBold);
}

void setUpDialogCard(QFrame* card, const QWidget* context, bool modern, int maxWidth, int maxHeight) {
  card->setAttribute(Qt::WA_StyledBackground);
  card->setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
  if (modern) wearLook(card, Look::Modern);
  const int windowWidth = static_cast<int>(AppAdaptive::windowWidth(context));
  // With a maxWidth of 560, a window 500 wide gives a minimum of 452, and one 280 wide gives 260
  // rather than 232. A window width of 0 or less counts as unknown, and maxWidth itself becomes
  // the minimum.
  card->setMinimumWidth(std::max(260, windowWidth > 0 ? std::min(maxWidth, windowWidth - 48) : maxWidth));
  card->setMaximumSize(maxWidth, maxHeight);
}

QString stepFailureText(std::exception_ptr error) {
  // Rethrowing lets the handlers sort the error by type. They are tried from top to bottom, so the
  // specific type stays ahead of the general one. `error` must hold an exception, as
  // rethrow_exception does not accept a null pointer.
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return ApiJson::messageFor(e);
  } catch (...) {
  }
  // Reached when what was thrown is not a std::exception.
  return ApiJson::defaultFailureMessage();
}

SharedTask<void> startStepToItsEnd(const std::function<QCoro::Task<void>()>& step) {
  // unowned: nothing of the dialog's owns it; it ends when the step does, or when the owners of what the step
  // awaits go (the providers' container).
  return SharedTask<void>(startOwned(Lifetime::unowned(), [&] { return step(); }));
}

QFrame* makeDivider(QWidget* parent, bool vertical) {
  auto* line = new QFrame(parent);
  line->setProperty("role", QStringLiteral("rule"));
  // Only the thickness is fixed; the length is left to the layout that holds the line.
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}

DialogHeader makeModernHeader(LineIcon icon, LookIcon::Role iconRole, const QString& title,
                              std::function<void()> onClose, bool iconTile) {
  // Created without a parent, so the bar is the caller's to place; the widgets inside it go when
  // it goes.
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("sessionDialogHeader"));
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(20, 16, 12, 14);
  row->setSpacing(10);
  auto* mark = new LookIcon(icon, iconRole, iconTile ? 18 : 20, bar);
  if (iconTile) {
    mark->setProperty("iconTile", QStringLiteral("primary"));
    mark->setFixedSize(32, 32);
  }
  row->addWidget(mark);
  auto* heading = makeLabel(bar, title, QStringLiteral("title"), 17, QFont::DemiBold, QStringLiteral("sessionDialogTitle"));
  heading->setWordWrap(true);
  // The stretch gives the title the spare width, which pushes the close button to the far end.
  row->addWidget(heading, 1);
  auto* close = new QToolButton(bar);
  close->setObjectName(QStringLiteral("sessionDialogClose"));
  close->setProperty("variant", QStringLiteral("icon"));
  close->setToolTip(orvo::tr(QStringLiteral("common.close")));
  close->setIcon(lineIconSet(LineIcon::close, lookTokens(Look::Modern).colors.muted, 18));
  close->setIconSize(QSize(18, 18));
  // Without a handler the button stays visible but disabled. The connection is skipped too, since
  // calling an empty std::function throws.
  close->setEnabled(static_cast<bool>(onClose));
  if (onClose) QObject::connect(close, &QToolButton::clicked, bar, [onClose] { onClose(); });
  row->addWidget(close);
  column->addLayout(row);
  // Added to the outer column, which has no margins, so the line runs the full width while the row
  // above keeps its padding.
  column->addWidget(makeDivider(bar));
  return {bar, close};
}

DialogHeader makeClassicHeader(LineIcon icon, const QString& title, std::function<void()> onClose) {
  QWidget* bar = SessionDialogScaffold::header(icon, std::move(onClose), title);
  // The scaffold returns just the bar, so the close control is looked up as the first button
  // inside it; `close` is null if there is none.
  return {bar, bar->findChild<QAbstractButton*>()};
}

QPushButton* makeButton(QWidget* parent, const QString& text, const QString& variant, const QString& objectName) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  if (!variant.isEmpty()) button->setProperty("variant", variant);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QToolButton* makeIconButton(QWidget* parent, LineIcon icon, LookIcon::Role role, const QString& tooltip,
                            const QString& objectName, int size) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setProperty("variant", QStringLiteral("icon"));
  if (!tooltip.isEmpty()) button->setToolTip(tooltip);
  // `role` is a pointer to a member of the colour tokens, so it picks the colour straight out of
  // the parent's look.
  button->setIcon(lineIconSet(icon, tokensOf(parent).colors.*role, size));
  button->setIconSize(QSize(size, size));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

SpinnerButton::SpinnerButton(const QString& text, const QString& variant, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent), label_(text) {
  setObjectName(objectName);
  if (!variant.isEmpty()) setProperty("variant", variant);
  setCursor(Qt::PointingHandCursor);
  // On a filled button the spinner takes the colour meant for content on a status surface; on
  // outlined and link buttons it is muted.
  const bool filled = variant == QLatin1String("primary") || variant == QLatin1String("success") ||
                      variant == QLatin1String("danger");
  const ColorTokens colours = tokensOf(parent).colors;
  spinner_ = BusySpinner::centredIn(this, 16, filled ? colours.onStatus : colours.muted);
  spinner_->hide();
}

void SpinnerButton::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  setStyleProperty(this, "busy", busy);
  refresh();
}

void SpinnerButton::setAllowed(bool enabled) {
  allowed_ = enabled;
  refresh();
}

// While busy the new text is just stored; it appears when the button becomes idle again.
void SpinnerButton::setLabel(const QString& text) {
  label_ = text;
  refresh();
}

void SpinnerButton::refresh() {
  // The width stays that of the label, so the button does not shrink under the spinner.
  if (busy_) setMinimumWidth(std::max(minimumWidth(), sizeHint().width()));
  // The text is cleared after the width above was measured, because the hint has to include the
  // label. Later calls while busy measure an empty button, and the max with the current minimum
  // keeps the earlier width.
  setText(busy_ ? QString() : label_);
  spinner_->setVisible(busy_);
  setEnabled(!busy_ && allowed_);
}

BusyLabelButton::BusyLabelButton(LineIcon icon, const QString& text, const QString& variant, const QString& objectName,
                                 QWidget* parent)
    : QPushButton(parent) {
  setObjectName(objectName);
  if (!variant.isEmpty()) setProperty("variant", variant);
  setCursor(Qt::PointingHandCursor);
  const bool filled = variant == QLatin1String("primary") || variant == QLatin1String("success") ||
                      variant == QLatin1String("danger");
  const ColorTokens colours = tokensOf(parent).colors;
  const QColor ink = filled ? colours.onStatus : colours.onSurface;
  text_ = new QLabel;
  text_->setTextFormat(Qt::PlainText);
  text_->setText(text);
  text_->setObjectName(objectName + QStringLiteral("Label"));
  // The words are in a widget of their own, so they need their own role to be readable on a filled
  // button.
  text_->setProperty("role", filled ? QStringLiteral("onStatus") : QString());
  auto* mark = new QLabel;
  mark->setPixmap(lineIconPixmap(icon, ink, 16));
  content_ = new ModernBusyLabel(text_, mark, false, ink, 16, this);
  auto* fill = new QHBoxLayout(this);
  fill->setContentsMargins(14, 6, 14, 6);
  fill->addWidget(content_);
  // As wide as its icon and label (the content's stretches must not make the button grow).
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // 16 is the icon and 28 the two side margins of 14. A label 80 wide gives 80 + 16 + 10 + 28 + 4
  // = 138.
  setFixedSize(text_->sizeHint().width() + 16 + 10 + 28 + 4, 36);
}

void BusyLabelButton::setBusy(bool busy) {
  busy_ = busy;
  setStyleProperty(this, "busy", busy);
  refresh();
}

void BusyLabelButton::setAllowed(bool enabled) {
  allowed_ = enabled;
  refresh();
}

// Read from the inner label, because the button's own text() stays empty.
QString BusyLabelButton::label() const { return text_->text(); }

void BusyLabelButton::refresh() {
  content_->setBusy(busy_);
  setEnabled(!busy_ && allowed_);
}

FitScrollArea::FitScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  // setWidget takes ownership of `content` and turns its background filling on, so the flag has to
  // be cleared after this call, not before.
  setWidget(content);
  setWidgetResizable(true);
  // The dialog's own surface shows through.
  content->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  content->installEventFilter(this);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The content gets a LayoutRequest when something inside it changes size; updateGeometry makes
  // the layout around this area ask for its hints again.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  // The event still goes to the base class, which watches the same widget to keep its scroll bars
  // and the widget's size right.
  return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const {
  const QWidget* content = widget();
  if (!content) return QScrollArea::sizeHint();
  // The base class caps its hint at a size derived from the font, which would make tall content
  // scroll even with room to spare.
  return content->sizeHint();
}

QSize FitScrollArea::minimumSizeHint() const {
  const QWidget* content = widget();
  if (!content) return QScrollArea::minimumSizeHint();
  // Content 400 high may be squeezed to 120 before it scrolls, while content 80 high asks for just
  // 80. The content's minimum width is passed on because there is no horizontal bar to reach what
  // is cut off.
  return {content->minimumSizeHint().width(), std::min(120, content->sizeHint().height())};
}

// At least one line is kept, because lines() stops at index maxLines_ - 1, and a limit of 0 would
// make that -1, which is never reached.
ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  QLabel::setText(text);
  setToolTip(plainToolTip(text));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// QLabel::setText is not virtual, so a call through a QLabel pointer bypasses this one and leaves
// the old tooltip in place.
void ClampedLabel::setText(const QString& text) {
  QLabel::setText(text);
  setToolTip(plainToolTip(text));
  updateGeometry();
  update();
}

QStringList ClampedLabel::lines(int width) const {
  QStringList out;
  if (width <= 0) return out;
  const QString content = text();
  QTextLayout layout(content, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the line's start and length are read, since it decides how
    // many characters the line takes.
    line.setLineWidth(width);
    // With maxLines_ at 2, the first pass stores a normal line and the second takes everything
    // from its start to the end of the text. simplified() folds line breaks into spaces, as the
    // rest is drawn on one line, and elidedText leaves it whole if it fits.
    if (out.size() == maxLines_ - 1) {
      const QString rest = content.mid(line.textStart());
      out << fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, width);
      break;
    }
    out << content.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

int ClampedLabel::heightForWidth(int width) const {
  // A width of 0 yields no lines but still counts as one, so the label keeps a height.
  const int count = std::max<int>(1, static_cast<int>(lines(width).size()));
  return count * fontMetrics().lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
  const int natural = fontMetrics().horizontalAdvance(text());
  // Text 100 wide asks for 100; text 600 wide asks for 240 and the height of the lines it breaks
  // into at that width.
  return {std::min(natural, 240), heightForWidth(std::min(natural, 240))};
}

QSize ClampedLabel::minimumSizeHint() const { return {24, fontMetrics().lineSpacing()}; }

void ClampedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setLayoutDirection(layoutDirection());
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(font());
  const int spacing = fontMetrics().lineSpacing();
  int y = 0;
  // Only the horizontal part of the label's alignment is used; the lines are stacked from the top
  // whatever the vertical part says.
  const Qt::Alignment align = (alignment() & Qt::AlignHorizontal_Mask) ? (alignment() & Qt::AlignHorizontal_Mask)
                                                                       : Qt::AlignLeading;
  // Broken again for the current width at each paint, so the lines follow a resize with no stored
  // state.
  for (const QString& line : lines(width())) {
    painter.drawText(QRect(0, y, width(), spacing), int(align | Qt::AlignVCenter), line);
    y += spacing;
  }
}

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {}

QSize FitLabel::minimumSizeHint() const {
  // QLabel would ask for the full width of its text; three average characters let a layout squeeze
  // the label and leave the rest to paintEvent.
  return {fontMetrics().averageCharWidth() * 3, QLabel::minimumSizeHint().height()};
}

void FitLabel::paintEvent(QPaintEvent* event) {
  const QRect area = contentsRect();
  const int natural = fontMetrics().horizontalAdvance(text());
  // Text that fits is left to QLabel. Past this point the text is wider than a positive width, so
  // the division is sound and the scale is below 1.
  if (natural <= area.width() || area.width() <= 0 || area.height() <= 0) {
    QLabel::paintEvent(event);
    return;
  }
  // Scaled down about the label's centre line: the text fills the width, centred on the height.
  const qreal scale = static_cast<qreal>(area.width()) / natural;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Moved before scaling, so the offset counts in the label's own pixels.
  painter.translate(area.topLeft());
  painter.scale(scale, scale);
  // The rectangle is in unscaled units. A label 90 by 30 with text 120 wide has a scale of 0.75,
  // so it is 120 by 40, which lands on 90 by 30 again.
  const QRect scaled(0, 0, natural, static_cast<int>(std::ceil(area.height() / scale)));
  style()->drawItemText(&painter, scaled, Qt::AlignCenter, palette(), isEnabled(), text(), foregroundRole());
}

QString money(double amount) { return formatSar(amount); }

}  // namespace orvo::session_ui
