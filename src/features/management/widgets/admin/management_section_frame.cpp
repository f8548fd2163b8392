/*
 * Arranges a toolbar, a note, a list area and an editor in one vertical frame. The list area holds
 * either a state widget (spinner or text) or the section's content, and the state wins while there
 * is one. The public calls store the new widget, schedule the replaced one for deletion, and
 * mostly end in arrange, which rebuilds the area from the stored pointers. The content survives
 * loading and error states, hidden, so showContent can bring the same widget back.
 */
#include "features/management/widgets/admin/management_section_frame.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_adaptive.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

// At width 1000 the editor gets 480 and the list 514; at 600 the editor is held at 360, leaving
// 234; at 1200 it is held at 520, leaving 674. The 6 is taken off besides the editor.
double ManagementSectionFrame::editorListWidth(double width) {
  return width - std::clamp(0.48 * width, 360.0, 520.0) - 6;
}

ManagementSectionFrame::ManagementSectionFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("managementSectionFrame"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  area_ = new QWidget(this);
  area_->setObjectName(QStringLiteral("sectionListArea"));
  areaLayout_ = new QVBoxLayout(area_);
  areaLayout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(area_, 1);
}

// Takes a newly made toolbar, or null to remove the current one. Index 0 keeps it above a note
// that was set earlier.
void ManagementSectionFrame::setToolbar(ManagementToolbarRow* toolbar) {
  if (toolbar_) toolbar_->deleteLater();
  toolbar_ = toolbar;
  if (toolbar_) layout_->insertWidget(0, toolbar_);
  arrange();
}

void ManagementSectionFrame::setNote(QWidget* note) {
  if (note_) note_->deleteLater();
  note_ = note;
  if (note_) layout_->insertWidget(toolbar_ ? 1 : 0, note_);
}

// deleteLater leaves the old widget alive for now, so the pointers are cleared by hand; otherwise
// arrange would pick the outgoing state as the list.
void ManagementSectionFrame::clearArea() {
  if (state_) state_->deleteLater();
  state_ = nullptr;
  stateLabel_ = nullptr;
}

void ManagementSectionFrame::showLoading() {
  clearArea();
  if (content_) content_->hide();
  auto* holder = new QWidget(area_);
  auto* centre = new QVBoxLayout(holder);
  centre->addWidget(new BusySpinner(28, QColor::fromRgba(0xFF00A1E4), 3.0, holder), 0, Qt::AlignCenter);
  state_ = holder;
  arrange();
}

void ManagementSectionFrame::showError(const QString& message) {
  showEmpty(message);
  if (stateLabel_) stateLabel_->setObjectName(QStringLiteral("sectionError"));
}

void ManagementSectionFrame::showEmpty(const QString& text) {
  clearArea();
  if (content_) content_->hide();
  auto* label = new QLabel(text, area_);
  label->setObjectName(QStringLiteral("sectionEmpty"));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(13);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFF777777));
  label->setPalette(palette);
  state_ = label;
  stateLabel_ = label;
  arrange();
}

void ManagementSectionFrame::showContent(QWidget* content) {
  clearArea();
  if (content_ && content_ != content) content_->deleteLater();
  content_ = content;
  arrange();
}

// Only parents the widget to the area; content_ stays unset, so arrange does not lay it out yet. A
// widget that already has a parent is left alone.
void ManagementSectionFrame::keep(QWidget* content) {
  if (!content || content->parent()) return;
  content->hide();
  content->setParent(area_);
}

QString ManagementSectionFrame::stateText() const { return stateLabel_ ? stateLabel_->text() : QString(); }

void ManagementSectionFrame::openEditor(QWidget* editor) {
  if (editor_ && editor_ != editor) editor_->deleteLater();
  editor_ = editor;
  arrange();
}

void ManagementSectionFrame::closeEditor() {
  if (editor_) editor_->deleteLater();
  editor_ = nullptr;
  arrange();
}

// Rebuilds the area in one of three forms: split, editor alone, or list alone. Removing layout
// items does not delete their widgets.
void ManagementSectionFrame::arrange() {
  const bool replaces = AppAdaptive::isMobile(this) && !splitOnPhone_;  // the editor takes the list's place
  QWidget* list = state_ ? state_.data() : content_.data();
  // Take the panes out of an earlier split before it goes.
  if (split_) {
    if (content_) content_->setParent(area_);
    if (state_) state_->setParent(area_);
    if (editor_) editor_->setParent(area_);
    split_->deleteLater();
    split_ = nullptr;
  }
  while (QLayoutItem* item = areaLayout_->takeAt(0)) delete item;
  if (toolbar_) toolbar_->setVisible(!(replaces && editor_));
  if (editor_ && !replaces && list) {
    ProductGroupSplit::Options options;
    options.initialLeftWidth = editorListWidth(area_->width());
    options.minLeftWidth = 280;
    options.minRightWidth = 220;
    options.maxLeftFraction = 0.72;
    // A section's own options replace the whole set, including the start width computed above.
    if (splitOptions_) options = *splitOptions_;
    split_ = new ProductGroupSplit(list, editor_, options, area_);
    list->show();
    editor_->show();
    areaLayout_->addWidget(split_);
    split_->show();
    return;
  }
  if (editor_ && replaces) {
    if (list) list->hide();
    areaLayout_->addWidget(editor_);
    editor_->show();
    return;
  }
  if (list) {
    // setParent hides a widget, hence the show after it.
    list->setParent(area_);
    areaLayout_->addWidget(list);
    list->show();
  }
}

void ManagementSectionFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without own options, the list width follows the frame.
  if (split_ && !splitOptions_) split_->setInitialLeftWidth(editorListWidth(area_->width()));
  const bool replaces = AppAdaptive::isMobile(this) && !splitOnPhone_;
  const bool splitShown = !split_.isNull();
  // Equal flags mean the wrong form is up: a split where the editor should replace the list, or no
  // split where there is room for one. Other resizes keep the widgets as they are.
  if (editor_ && replaces == splitShown) arrange();
}

void ManagementSectionFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
}

}  // namespace orvo
