/*
 * Builds the back-office side editor: a header, optional tabs, a body and a footer stacked by the
 * scaffold, plus the labels, field decoration and switch used in its forms. Clicks travel upwards
 * as signals, from button to header or footer and on to the scaffold's own signals, while busy and
 * can-save travel down into the footer, which derives its buttons from those two flags. The look
 * is not stored: widgets ask ManagementModernScope for it when they are shown, refreshed, measured
 * or painted. Because the answer depends on the widget passed in, a widget should sit in its
 * parent before it is measured or decorated.
 */
#include "features/management/widgets/shared/management_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

// Keeps the alpha byte of a 0xAARRGGBB value, which QColor's own constructor from a QRgb would
// ignore; 0xFF333333 gives an opaque dark grey.
QColor editorArgb(quint32 value) { return QColor::fromRgba(value); }

// Sizes are pixels, not points, so text fits the fixed pixel geometry used below. The weight is on
// Qt 6's scale, where 400 is normal and 600 is demi-bold, so the plain cast is valid.
QFont pixelFont(int size, int weight) {
  QFont font;
  font.setPixelSize(size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

// ---- header ---------------------------------------------------------------------------------------

ManagementEditorHeader::ManagementEditorHeader(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("managementEditorHeader"));
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("editorTitle"));
  // A title may hold text typed by a user or taken from a record; plain format shows characters
  // such as < literally instead of reading them as markup.
  title_->setTextFormat(Qt::PlainText);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("editorClose"));
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setProperty("variant", QStringLiteral("icon"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 6, 8, 7);
  row->addWidget(title_, 1);
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &ManagementEditorHeader::closeRequested);
  applyLook();
}

void ManagementEditorHeader::setTitle(const QString& title) { title_->setText(title); }

// Runs in the constructor and again on each show, because the look and the inherited font depend
// on the parents the header has at that moment.
void ManagementEditorHeader::applyLook() {
  const bool modern = ManagementModernScope::isActive(this);
  // In the program's families (the Arabic face among them), which the root view sets but the font a child
  // inherits does not carry: without them an Arabic title falls back to a Latin face that spaces its
  // letters apart.
  QFont titleFont = font();
  // The walk starts at the header itself and stops at the nearest widget whose font names its
  // families explicitly. If none does, the title keeps the families of the header's own font.
  for (const QWidget* up = this; up; up = up->parentWidget()) {
    if (up->font().resolveMask() & QFont::FamiliesResolved) {
      titleFont.setFamilies(up->font().families());
      break;
    }
  }
  titleFont.setPixelSize(modern ? 15 : 18);
  titleFont.setWeight(static_cast<QFont::Weight>(modern ? 600 : 300));
  title_->setFont(titleFont);
  const QColor colour = ManagementTableStyle::of(this).text;
  // The title's own palette is copied and one role changed, so its other colours stay as they
  // were. The close icon below is drawn in the same colour.
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, colour);
  title_->setPalette(palette);
  close_->setIcon(lineIconSet(modern ? LineIcon::close : LineIcon::arrowForward, colour, 18));
  close_->setMinimumSize(32, 32);
  if (!modern) setMinimumHeight(40);
}

void ManagementEditorHeader::showEvent(QShowEvent*) { applyLook(); }

void ManagementEditorHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The dividing line takes the last pixel row: at a height of 40 that is row 39, hence height() -
  // 1.
  painter.fillRect(QRect(0, height() - 1, width(), 1), ManagementTableStyle::of(this).border);
}

// ---- footer ---------------------------------------------------------------------------------------

ManagementEditorFooter::ManagementEditorFooter(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("managementEditorFooter"));
  save_ = new QPushButton(commonLabel(QStringLiteral("save")), this);
  save_->setObjectName(QStringLiteral("editorSave"));
  cancel_ = new QPushButton(commonLabel(QStringLiteral("cancel")), this);
  cancel_->setObjectName(QStringLiteral("editorCancel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 9, 14, 9);
  row->setSpacing(8);
  // The stretch takes the spare width and pushes both buttons to the end edge. The layout mirrors
  // itself in a right-to-left interface, so no separate case is needed.
  row->addStretch(1);
  row->addWidget(save_);
  row->addWidget(cancel_);
  // The flags are checked here as well as through the enabled state, because the classic Save
  // stays enabled while busy and its clicks still arrive.
  connect(save_, &QPushButton::clicked, this, [this] {
    if (canSave_ && !busy_) Q_EMIT saveRequested();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (!busy_) Q_EMIT cancelRequested();
  });
  refresh();
}

void ManagementEditorFooter::setCanSave(bool canSave) {
  canSave_ = canSave;
  refresh();
}

void ManagementEditorFooter::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void ManagementEditorFooter::showEvent(QShowEvent*) { refresh(); }

// Derives the whole state of both buttons from canSave_ and busy_, so it can be called at any time
// and in any order of changes. The setters and showEvent all end here; a new flag that affects the
// buttons belongs here too.
void ManagementEditorFooter::refresh() {
  const bool modern = ManagementModernScope::isActive(this);
  save_->setProperty("variant", modern ? QStringLiteral("primary") : QString());
  // With can-save and busy both set, the modern Save is disabled and the classic one stays
  // enabled. With both unset, Save is disabled in either look.
  const bool saveEnabled = canSave_ && !busy_;
  // The classic Save keeps its enabled colour while busy but ignores presses (see the clicked guard).
  save_->setEnabled(modern ? saveEnabled : (canSave_ || busy_));
  cancel_->setEnabled(!busy_);
  // The colours read isEnabled(), so this must come after the setEnabled calls above; earlier, the
  // icons would be drawn for the previous state.
  const QColor saveColour = modern ? QColor(Qt::white)
                                   : (save_->isEnabled() ? editorArgb(0xFF333333) : editorArgb(0xFFB5B5B5));
  const QColor cancelColour = cancel_->isEnabled() ? editorArgb(0xFF333333) : editorArgb(0xFFB5B5B5);
  // The spinner takes the place of the check icon. It is created at the first busy refresh as a
  // child of Save, which owns it, and is afterwards hidden and shown again rather than rebuilt.
  if (busy_) {
    save_->setIcon(QIcon());
    if (!saveSpinner_) {
      saveSpinner_ = new BusySpinner(14, saveColour, 2.0, save_);
      saveSpinner_->setObjectName(QStringLiteral("editorSaveSpinner"));
    }
    // Centred vertically for the button's present height, since the layout may have resized it
    // after the spinner was made: a height of 34 gives y = 10.
    saveSpinner_->move(8, (save_->height() - 14) / 2);
    saveSpinner_->show();
  } else {
    if (saveSpinner_) saveSpinner_->hide();
    save_->setIcon(lineIconSet(LineIcon::check, saveColour, 16));
  }
  cancel_->setIcon(lineIconSet(LineIcon::close, cancelColour, 16));
  // Changing a dynamic property does not make Qt match style sheet selectors again. Unpolishing
  // and polishing the button makes the new "variant" take effect.
  save_->style()->unpolish(save_);
  save_->style()->polish(save_);
}

void ManagementEditorFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.fillRect(QRect(0, 0, width(), 1), ManagementTableStyle::of(this).border);
}

// ---- tabs -----------------------------------------------------------------------------------------

ManagementEditorTabs::ManagementEditorTabs(QStringList labels, int selected, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected) {
  setObjectName(QStringLiteral("managementEditorTabs"));
  setCursor(Qt::PointingHandCursor);
}

// Repaints without emitting changed, so an owner can call it from its changed handler without a
// loop. The index is not checked: one outside the labels simply leaves no tab highlighted.
void ManagementEditorTabs::setSelectedIndex(int index) {
  selected_ = index;
  update();
}

// The classic 34 is a 32-pixel tab plus the 2-pixel accent line. The modern 44 leaves a 27-pixel
// chip, with 8 pixels above it and 9 below, the last of which is the border line.
QSize ManagementEditorTabs::sizeHint() const {
  return QSize(200, ManagementModernScope::isActive(this) ? 44 : 34);
}

// Painting and hit testing both go through this method, so what is drawn and what reacts cannot
// drift apart. An index outside the labels gives a null rectangle, which also keeps an empty list
// from reaching the division by count.
QRect ManagementEditorTabs::tabRect(int index) const {
  if (index < 0 || index >= labels_.size()) return {};
  QRect r;
  if (ManagementModernScope::isActive(this)) {
    // Widths are measured at weight 600 for selected and unselected chips alike, so chips do not
    // shift when the selection changes. Text widths of 40 and 60 give chips at x = 12, 64 wide,
    // and at x = 82, 84 wide.
    const QFontMetrics metrics(pixelFont(12, 600));
    int x = 12;
    for (int i = 0; i <= index; ++i) {
      const int w = metrics.horizontalAdvance(labels_[i]) + 24;
      if (i == index) r = QRect(x, 8, w, height() - 17);
      x += w + 6;
    }
  } else {
    const int count = static_cast<int>(labels_.size());
    // Both edges come from the same formula, so neighbouring tabs share an edge and the rounding
    // leaves no gap: 200 pixels over three tabs gives edges 0, 66, 133 and 200.
    const int x0 = width() * index / count;
    const int x1 = width() * (index + 1) / count;
    r = QRect(x0, 0, x1 - x0, 32);
  }
  // Mirrors the left-to-right result. QRect::right() is the last pixel inside, hence the extra 1:
  // in a width of 200, a chip at 12 that is 64 wide moves to 124 and ends 12 pixels from the right
  // edge.
  if (isRightToLeft()) r.moveLeft(width() - r.right() - 1);
  return r;
}

void ManagementEditorTabs::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool modern = ManagementModernScope::isActive(this);
  if (modern) {
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), editorArgb(0xFFE2E8F0));
    for (int i = 0; i < labels_.size(); ++i) {
      // A 1-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
      // pixels and keeps it inside the chip.
      const QRectF chip = QRectF(tabRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
      const bool on = i == selected_;
      QColor border = on ? editorArgb(0xFF3B82F6) : editorArgb(0xFFE2E8F0);
      if (on) border.setAlphaF(0.45);
      painter.setPen(QPen(border, 1));
      painter.setBrush(on ? editorArgb(0xFFEFF6FF) : QColor(Qt::white));
      painter.drawRoundedRect(chip, 10, 10);
      painter.setFont(pixelFont(12, on ? 600 : 500));
      painter.setPen(on ? editorArgb(0xFF1D4ED8) : editorArgb(0xFF64748B));
      painter.drawText(chip, Qt::AlignCenter, labels_[i]);
    }
    return;
  }
  const QColor accent = editorArgb(0xFF00A1E4);
  painter.fillRect(rect(), Qt::white);
  for (int i = 0; i < labels_.size(); ++i) {
    const QRect tab = tabRect(i);
    const bool on = i == selected_;
    painter.fillRect(tab, on ? accent : QColor(Qt::white));
    painter.setFont(pixelFont(11, 400));
    painter.setPen(on ? QColor(Qt::white) : editorArgb(0xFF333333));
    // The text is shortened to the tab width less 8, matching the 4 pixels taken off at either
    // side of the drawing area.
    painter.drawText(tab.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(labels_[i], Qt::ElideRight, tab.width() - 8));
    if (on) {
      // A small triangle under the tab, pointing down into the line.
      QPolygonF arrow;
      const qreal cx = tab.center().x() + 0.5;
      arrow << QPointF(cx - 6, tab.bottom() + 1) << QPointF(cx + 6, tab.bottom() + 1) << QPointF(cx, tab.bottom() + 7);
      painter.setPen(Qt::NoPen);
      painter.setBrush(accent);
      painter.drawPolygon(arrow);
    }
  }
  // Fills rows 32 and 33, directly below the tabs. It is drawn after them and spans the full
  // width, whatever is selected.
  painter.fillRect(QRect(0, 32, width(), 2), accent);
}

// Reports the tab under the release but leaves selected_ alone: the owner decides whether to
// switch and then calls setSelectedIndex. A tap on the tab already selected is reported too, and
// one in the gap between chips does nothing.
void ManagementEditorTabs::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < labels_.size(); ++i) {
    if (tabRect(i).contains(event->position().toPoint())) {
      Q_EMIT changed(i);
      return;
    }
  }
}

// ---- scaffold -------------------------------------------------------------------------------------

ManagementEditorScaffold::ManagementEditorScaffold(const QString& title, QWidget* body, QWidget* parent, Body kind)
    : QWidget(parent) {
  setObjectName(QStringLiteral("managementEditor"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  header_ = new ManagementEditorHeader(title, this);
  layout_->addWidget(header_);
  // A centred body gets a plain widget around it and no scroll area, so scrollArea() returns null
  // for this kind and callers must check it.
  if (kind == Body::centred) {
    bodyArea_ = new QWidget(this);
    auto* centre = new QVBoxLayout(bodyArea_);
    centre->addWidget(body, 0, Qt::AlignCenter);
  } else {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("editorBodyScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the padded page grow to the width of the viewport; without it the form would keep its
    // own preferred size.
    scroll_->setWidgetResizable(true);
    // A form wider than a narrow panel scrolls sideways rather than running past the panel's edge.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Has no parent yet; the scroll area takes ownership in setWidget. Its layout is filled before
    // that call, so the scroll area receives a page that already has its contents.
    auto* padded = new QWidget;
    padded->setObjectName(QStringLiteral("editorBody"));
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->addWidget(body);
    // Takes the spare height, so a short form stays at the top instead of being spread over the
    // panel.
    inner->addStretch(1);
    scroll_->setWidget(padded);
    bodyArea_ = scroll_;
  }
  // The body is the one element with a stretch factor, so it receives the height left over by the
  // header, tabs and footer.
  layout_->addWidget(bodyArea_, 1);
  footer_ = new ManagementEditorFooter(this);
  layout_->addWidget(footer_);
  // Signals are passed straight on to the scaffold's signals. Nothing is closed or saved here;
  // that is up to whoever is connected.
  connect(header_, &ManagementEditorHeader::closeRequested, this, &ManagementEditorScaffold::closeRequested);
  connect(footer_, &ManagementEditorFooter::saveRequested, this, &ManagementEditorScaffold::saveRequested);
  connect(footer_, &ManagementEditorFooter::cancelRequested, this, &ManagementEditorScaffold::cancelRequested);
}

// Replaces the tabs, or removes them when given null. The old ones go through deleteLater, so this
// may be called from their own changed signal without deleting the sender while it is still
// emitting.
void ManagementEditorScaffold::setTabs(ManagementEditorTabs* tabs) {
  if (tabs_) tabs_->deleteLater();
  tabs_ = tabs;
  if (tabs_) {
    // The parent comes first, because sizeHint() asks for the look from the widget's place in the
    // tree. The height is then fixed at 44 or 34 according to the look at this moment.
    tabs_->setParent(this);
    tabs_->setFixedHeight(tabs_->sizeHint().height());
    // Position 1 lies between the header at 0 and the body.
    layout_->insertWidget(1, tabs_);
  }
}

void ManagementEditorScaffold::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (ManagementModernScope::isActive(this)) painter.fillRect(bodyArea_->geometry(), editorArgb(0xFFF8FAFC));
}

// ---- field label, decoration, toggle --------------------------------------------------------------

ManagementEditorFieldLabel::ManagementEditorFieldLabel(const QString& text, bool required, QWidget* parent)
    : QLabel(required ? text + QStringLiteral(" *") : text, parent) {
  setTextFormat(Qt::PlainText);
  setObjectName(QStringLiteral("editorFieldLabel"));
}

// The look is chosen on show rather than in the constructor, since a label is often created before
// its form is placed in the editor.
void ManagementEditorFieldLabel::showEvent(QShowEvent* event) {
  const bool modern = ManagementModernScope::isActive(this);
  setFont(modern ? pixelFont(12, 500) : pixelFont(11, 400));
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, modern ? editorArgb(0xFF0F172A) : editorArgb(0xFF777777));
  setPalette(palette);
  QLabel::showEvent(event);
}

// Takes the look and error state as they are at the call, so call it again when either changes;
// each call replaces the field's whole style sheet. Single arg() calls fill the lowest-numbered
// marker still left, so those after the first must keep the order of %4 to %10.
void applyManagementEditorDecoration(QLineEdit* field, const QString& hint, bool showError,
                                     const QMargins& contentPadding) {
  const bool modern = ManagementModernScope::isActive(field);
  const QString normal = showError ? (modern ? QStringLiteral("#EF4444") : QStringLiteral("#E53935"))
                                   : (modern ? QStringLiteral("#E2E8F0") : QStringLiteral("#DCDCDC"));
  // With an error the focused border keeps the error colour, so entering the field does not hide
  // that it is wrong.
  const QString focused = showError ? normal : (modern ? QStringLiteral("#3B82F6") : QStringLiteral("#00A1E4"));
  // A negative left margin, as in the default argument, selects the look's own padding; the other
  // sides are not tested. The style sheet lists top, right, bottom, left and halves the vertical
  // values in whole numbers, so the modern default becomes 5, 12, 5 and 12 pixels.
  const QMargins padding = contentPadding.left() >= 0 ? contentPadding
                                                      : (modern ? QMargins(12, 11, 12, 11) : QMargins(8, 11, 8, 11));
  field->setPlaceholderText(hint);
  field->setProperty("showError", showError);
  // The field's whole decoration in one rule set, so no part of the look's own field rule mixes in.
  field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                                      " padding: %5px %6px %7px %8px; font-size: %9px; }"
                                      " QLineEdit:focus { border-color: %10; }")
                           .arg(modern ? QStringLiteral("white") : QStringLiteral("transparent"),
                                modern ? QStringLiteral("#0F172A") : QStringLiteral("#333333"), normal)
                           .arg(modern ? 10 : 4)
                           .arg(padding.top() / 2)
                           .arg(padding.right())
                           .arg(padding.bottom() / 2)
                           .arg(padding.left())
                           .arg(modern ? 13 : 12)
                           .arg(focused));
  // The rule set above does not cover the hint text, so its colour is set through the palette.
  QPalette palette = field->palette();
  palette.setColor(QPalette::PlaceholderText, modern ? editorArgb(0xFF64748B) : editorArgb(0xFFB5B5B5));
  field->setPalette(palette);
}

QFont managementEditorFieldFont(const QWidget* context) {
  return ManagementModernScope::isActive(context) ? pixelFont(13, 400) : pixelFont(12, 400);
}

QColor managementEditorFieldColor(const QWidget* context) {
  return ManagementModernScope::isActive(context) ? editorArgb(0xFF0F172A) : editorArgb(0xFF333333);
}

void paintManagementEditorBox(QPainter& painter, const QRectF& box, const QWidget* context) {
  const bool modern = ManagementModernScope::isActive(context);
  // Saved and restored so the caller's pen, brush and render hints are unchanged after the box.
  // Smoothing is on just for the rounded modern corners; the classic straight lines stay sharp.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, modern);
  painter.setPen(QPen(modern ? editorArgb(0xFFE2E8F0) : editorArgb(0xFFDCDCDC), 1));
  painter.setBrush(Qt::white);
  const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
  if (modern) {
    painter.drawRoundedRect(inner, 10, 10);
  } else {
    painter.drawRect(inner);
  }
  painter.restore();
}

ManagementSplitToggle::ManagementSplitToggle(const QString& label, bool value, QWidget* parent)
    : QWidget(parent), label_(label), value_(value) {
  setObjectName(QStringLiteral("managementSplitToggle"));
  setCursor(Qt::PointingHandCursor);
  // Its height is its own: a form short of room scrolls rather than squeezing the switch.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(label);
}

// Sets the value without emitting toggled, so a page can load a record into the switch without
// this looking like a user's change.
void ManagementSplitToggle::setValue(bool value) {
  value_ = value;
  update();
}

QSize ManagementSplitToggle::sizeHint() const { return QSize(220, 32); }

void ManagementSplitToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool rtl = isRightToLeft();
  if (ManagementModernScope::isActive(this)) {
    // The switch sits at the end edge: in a widget of 220 by 32 it starts at x = 180, y = 5, and
    // moves to x = 0 when the interface runs right to left.
    const QRectF track(rtl ? 0 : width() - 40, (height() - 22) / 2.0, 40, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(value_ ? editorArgb(0xFF3B82F6) : editorArgb(0xFFCBD5E1));
    painter.drawRoundedRect(track, 11, 11);
    painter.setBrush(Qt::white);
    // QRectF::right() is the true edge, unlike QRect's. For a track from 180 to 220 the 18-pixel
    // knob starts at 200 when on and 182 when off, with a 2-pixel margin both ways. On is at the
    // right in either text direction.
    const qreal knobX = value_ ? track.right() - 20 : track.left() + 2;
    painter.drawEllipse(QRectF(knobX, track.top() + 2, 18, 18));
    painter.setFont(pixelFont(13, 500));
    painter.setPen(editorArgb(0xFF334155));
    // The label gives up 52 pixels: the 40 of the track and a gap of 12.
    const QRect text = rtl ? QRect(52, 0, width() - 52, height()) : QRect(0, 0, width() - 52, height());
    // The side is already picked for the text direction; AlignAbsolute stops Qt from swapping left
    // and right a second time.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
    return;
  }
  const QRectF box(rtl ? width() - 34 : 0, (height() - 16) / 2.0, 34, 16);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(box, editorArgb(0xFF9A9A9A));
  // Inside the 1-pixel frame the left part runs from 1 to 17.5 and the right from 18.5 to 33,
  // counted from the box's edge. The grey fill shows through between them as the divider.
  const QRectF inner = box.adjusted(1, 1, -1, -1);
  const QRectF left(inner.left(), inner.top(), 16.5, 14);
  const QRectF right(left.right() + 1, inner.top(), inner.right() - left.right() - 1, 14);
  painter.fillRect(left, value_ ? editorArgb(0xFF2FA84F) : editorArgb(0xFF3A3A3A));
  painter.fillRect(right, value_ ? editorArgb(0xFF3A3A3A) : editorArgb(0xFFC6C6C6));
  painter.setFont(pixelFont(12, 400));
  painter.setPen(editorArgb(0xFF333333));
  // Leaves 42 pixels for the 34-pixel switch and a gap of 8.
  const QRect text = rtl ? QRect(0, 0, width() - 42, height()) : QRect(42, 0, width() - 42, height());
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
}

// A press dragged off the control and released outside changes nothing. The value is stored before
// the signal goes out, so a slot calling value() already sees the new one.
void ManagementSplitToggle::mouseReleaseEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  value_ = !value_;
  update();
  Q_EMIT toggled(value_);
}

QMargins managementContentPadding(const QWidget* context) {
  auto px = [context](qreal length, qreal minimum) {
    return static_cast<int>(std::lround(AppAdaptive::scale(context, length, minimum)));
  };
  // QMargins takes left, top, right, bottom, so the second value is the smaller top margin.
  // Results are rounded to the nearest pixel rather than cut off.
  return QMargins(px(16, 10), px(8, 6), px(16, 10), px(16, 10));
}

}  // namespace orvo
