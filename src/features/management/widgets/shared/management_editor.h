#pragma once

// The side editor of the back office (a record is created or changed in it) and the small controls its
// forms share. Every element takes the modern or classic look from ManagementModernScope; busy and
// can-save come from the page, which decides what Save, Cancel and Close do.
//
//   auto* editor = new ManagementEditorScaffold(tr("..."), form, panel);
//   editor->setCanSave(valid);
//   connect(editor, &ManagementEditorScaffold::saveRequested, page, &Page::save);
//   connect(editor, &ManagementEditorScaffold::closeRequested, page, &Page::closeEditor);   // X or arrow
//   connect(editor, &ManagementEditorScaffold::cancelRequested, page, &Page::closeEditor);
#include <QLabel>
#include <QMargins>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPainter;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class ModernBusyLabel;

// Title and a close button (modern: an X; classic: a forward arrow), a line below.
class ManagementEditorHeader : public QWidget {
  Q_OBJECT

public:
  explicit ManagementEditorHeader(const QString& title, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QToolButton* closeButton() const { return close_; }

Q_SIGNALS:
  void closeRequested();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void applyLook();
  QLabel* title_;
  QToolButton* close_;
};

// Save and Cancel at the end edge. Save reacts only with can-save set and not busy; Cancel whenever not
// busy. While busy Save shows a spinner.
class ManagementEditorFooter : public QWidget {
  Q_OBJECT

public:
  explicit ManagementEditorFooter(QWidget* parent = nullptr);
  void setCanSave(bool canSave);
  void setBusy(bool busy);
  bool canSave() const { return canSave_; }
  bool busy() const { return busy_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
  void saveRequested();
  void cancelRequested();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void refresh();
  QPushButton* save_;
  QPushButton* cancel_;
  QWidget* saveSpinner_ = nullptr;
  bool canSave_ = true;
  bool busy_ = false;
};

// Tabs of an editor: modern chips in a scrolling row, classic equal tabs over an accent line.
class ManagementEditorTabs : public QWidget {
  Q_OBJECT

public:
  ManagementEditorTabs(QStringList labels, int selected, QWidget* parent = nullptr);
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  const QStringList& labels() const { return labels_; }
  // The tab's area, for taps (and tests).
  QRect tabRect(int index) const;
  QSize sizeHint() const override;

Q_SIGNALS:
  void changed(int index);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QStringList labels_;
  int selected_;
};

// The whole panel: header, optional tabs, the body (scrolling inside 14/12 padding unless it is a bare
// centred element such as a spinner), footer.
class ManagementEditorScaffold : public QWidget {
  Q_OBJECT

public:
  enum class Body { scrolling, centred };

  ManagementEditorScaffold(const QString& title, QWidget* body, QWidget* parent = nullptr, Body kind = Body::scrolling);

  void setTabs(ManagementEditorTabs* tabs);
  void setCanSave(bool canSave) { footer_->setCanSave(canSave); }
  void setBusy(bool busy) { footer_->setBusy(busy); }
  ManagementEditorHeader* header() const { return header_; }
  ManagementEditorFooter* footer() const { return footer_; }
  ManagementEditorTabs* tabs() const { return tabs_; }
  QScrollArea* scrollArea() const { return scroll_; }

Q_SIGNALS:
  void closeRequested();
  void saveRequested();
  void cancelRequested();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QVBoxLayout* layout_;
  ManagementEditorHeader* header_;
  ManagementEditorTabs* tabs_ = nullptr;
  QWidget* bodyArea_;
  QScrollArea* scroll_ = nullptr;
  ManagementEditorFooter* footer_;
};

// A field's label; " *" follows when the field is required.
class ManagementEditorFieldLabel : public QLabel {
  Q_OBJECT

public:
  ManagementEditorFieldLabel(const QString& text, bool required, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
};

// The decoration of an editor text field (border colours, radius, padding, hint colour), in the look of
// the field's place; `showError` draws every line red.
void applyManagementEditorDecoration(QLineEdit* field, const QString& hint = QString(), bool showError = false,
                                     const QMargins& contentPadding = QMargins(-1, -1, -1, -1));

// The text of editor inputs: 0xFF0F172A at 13 (modern) or 0xFF333333 at 12 (classic).
QFont managementEditorFieldFont(const QWidget* context);
QColor managementEditorFieldColor(const QWidget* context);
// The box of boxed editor inputs such as drop-downs: white with a 1-pixel border, 0xFFE2E8F0 with
// radius 10 (modern) or 0xFFDCDCDC with square corners (classic).
void paintManagementEditorBox(QPainter& painter, const QRectF& box, const QWidget* context);

// An on/off control with its label: modern, the label then a switch; classic, a two-part switch then the
// label. A tap anywhere flips the value and reports the new one.
class ManagementSplitToggle : public QWidget {
  Q_OBJECT

public:
  ManagementSplitToggle(const QString& label, bool value, QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool value);
  QSize sizeHint() const override;

Q_SIGNALS:
  void toggled(bool value);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString label_;
  bool value_;
};

// The margins of a back-office content area: 16 left, right and bottom and 8 on top, scaled with the
// window (floors 10 and 6).
QMargins managementContentPadding(const QWidget* context);

}  // namespace orvo
