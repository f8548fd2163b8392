#pragma once

// The frame every administration section is shown in: its toolbar on top, an optional note, and the list
// area below, which shows loading (a spinner), an error or the empty text (grey, 13, centred), or the
// section's content (its table). While the section's editor is open the content and the editor stand side
// by side in a ProductGroupSplit (list from W − clamp(0.48 W, 360, 520) − 6, list at least 280, editor at
// least 220, list at most 72 % of the width past the handle); on a phone the editor replaces the list
// area and the toolbar, unless the section keeps its list there (setSplitOnPhone): then the split stacks
// the list in a band over the editor and the toolbar stays.
//
//   auto* frame = new ManagementSectionFrame(this);
//   frame->setToolbar(new ManagementToolbarRow(tools, 76, 88));
//   frame->showLoading();                       // then showContent(table) / showError(text) / showEmpty(text)
//   frame->openEditor(new ManagementEditorScaffold(...));   // a new editor replaces the open one
//   frame->closeEditor();
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/management/widgets/products/product_group_split.h"

class QLabel;
class QVBoxLayout;

namespace orvo {

class ManagementToolbarRow;

class ManagementSectionFrame : public QWidget {
  Q_OBJECT

public:
  static double editorListWidth(double width);

  explicit ManagementSectionFrame(QWidget* parent = nullptr);

  void setToolbar(ManagementToolbarRow* toolbar);
  void setNote(QWidget* note);

  void showLoading();
  void showError(const QString& message);
  void showEmpty(const QString& text);
  // The frame takes the content; the same content may be shown again.
  void showContent(QWidget* content);
  // Holds `content`, hidden, until showContent shows it: a list that is never shown (the section stayed empty
  // or failed) still goes with the frame.
  void keep(QWidget* content);

  void openEditor(QWidget* editor);
  void closeEditor();
  // A section whose split keeps its own widths (a fixed start width and its own bounds) instead of the
  // list width above, which follows the frame's width.
  void setSplitOptions(ProductGroupSplit::Options options) { splitOptions_ = std::move(options); }
  // A section whose list and toolbar stay on a phone while its editor is open.
  void setSplitOnPhone(bool on) { splitOnPhone_ = on; }
  bool isEditorOpen() const { return !editor_.isNull(); }
  QWidget* editor() const { return editor_; }
  ProductGroupSplit* split() const { return split_; }
  QString stateText() const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void arrange();
  void clearArea();

  QVBoxLayout* layout_;
  QWidget* area_;
  QVBoxLayout* areaLayout_;
  QPointer<ManagementToolbarRow> toolbar_;
  QPointer<QWidget> note_;
  QPointer<QWidget> state_;    // spinner or text
  QPointer<QLabel> stateLabel_;
  QPointer<QWidget> content_;
  QPointer<QWidget> editor_;
  QPointer<ProductGroupSplit> split_;
  std::optional<ProductGroupSplit::Options> splitOptions_;
  bool splitOnPhone_ = false;
};

}  // namespace orvo
