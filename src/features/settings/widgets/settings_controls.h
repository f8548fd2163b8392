#pragma once

// The controls every settings section is built of: titled sections, form rows, switches, chips, steppers,
// drop-downs, fields, buttons, links, hint icons and sub tabs. They keep no state of their own: each shows
// the value it is given and reports the user's change through its callback, and the section (or the
// settings screen's draft) holds the value. Each draws the classic or the modern look, by whether a
// SettingsModernScope lies above it when it is built, and lays itself out for phone widths (below 768).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/pos/dialogs/pos_dialog_parts.h"
#include "platform/ui/line_icons.h"

class QVBoxLayout;

namespace orvo {

class BusySpinner;

// The marker the settings screen sets on its modern frame.
class SettingsModernScope {
public:
  static void mark(QWidget* frame, bool modern);
  static bool isActive(const QWidget* widget);
};

// A section: a gap, the title (semi-bold) with a hint icon when the hint is not blank and a link when one
// is given, then the children one below the other.
class SettingsSection : public QWidget {
  Q_OBJECT
public:
  SettingsSection(const QString& title, const QString& hint = {}, QWidget* parent = nullptr);
  void addWidget(QWidget* child);
  void setLink(const QString& label, std::function<void()> onTap);
  QLabel* title() const { return title_; }

private:
  QVBoxLayout* body_;
  QLabel* title_;
  QWidget* titleRow_;
};

// A small information icon whose tooltip holds the message: shown below the icon after 250 ms of hovering,
// and for 6 seconds after a long press.
class SettingsHintIcon : public QLabel {
  Q_OBJECT
public:
  explicit SettingsHintIcon(const QString& message, QWidget* parent = nullptr);

protected:
  bool event(QEvent* event) override;

private:
  void showHint(int forMs);

  QString message_;
  QTimer* hover_;
  QTimer* press_;
};

// The label, the control and a hint slot. Wide: one row (label column of `labelWidth`); phones: a toggle
// stays on the label's row, any other control drops below it.
class SettingsFormRow : public QWidget {
  Q_OBJECT
public:
  SettingsFormRow(const QString& label, QWidget* control, const QString& hint = {}, QWidget* parent = nullptr,
                  int labelWidth = 220);
};

class SettingsToggle;
// A sub-option under another: indented, a thin guide rule, the label and the switch lined up with the
// switches of the form rows above.
class SettingsIndentedFormRow : public QWidget {
  Q_OBJECT
public:
  SettingsIndentedFormRow(const QString& label, SettingsToggle* toggle, QWidget* parent = nullptr, int labelWidth = 220,
                          int indent = 24);
};

// An on/off switch. A press reports the negated value; the switch shows what its owner gives it.
class SettingsToggle : public QWidget {
  Q_OBJECT
public:
  SettingsToggle(bool value, std::function<void(bool)> onChange, QWidget* parent = nullptr);
  bool value() const { return value_; }
  void setValue(bool value);
  QSize sizeHint() const override;
  // Half opacity and no input while the owner is busy.
  void setBusy(bool busy);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool value_;
  bool busy_ = false;
  bool modern_;
  bool phone_;
  std::function<void(bool)> onChange_;
};

// A chip that reports the negated selection when pressed.
class SettingsChoiceChip : public QPushButton {
  Q_OBJECT
public:
  SettingsChoiceChip(const QString& label, bool selected, std::function<void(bool)> onSelected,
                     QWidget* parent = nullptr);
  bool isSelectedChip() const { return selected_; }

private:
  bool selected_;
};

// Minus, the value, plus; a step button is enabled only while the step stays within the range. The value
// is shown as given, never clamped.
class SettingsNumberStepper : public QWidget {
  Q_OBJECT
public:
  SettingsNumberStepper(int value, std::function<void(int)> onChange, int minimum, int maximum, int valueWidth = 48,
                        QWidget* parent = nullptr);
  QPushButton* minus() const { return minus_; }
  QPushButton* plus() const { return plus_; }
  QLabel* valueLabel() const { return value_; }

private:
  QPushButton* minus_;
  QPushButton* plus_;
  QLabel* value_;
};

// A check box and its label; a press on either reports the negated value.
class SettingsCheckbox : public QWidget {
  Q_OBJECT
public:
  SettingsCheckbox(bool value, std::function<void(bool)> onChange, const QString& label, QWidget* parent = nullptr);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool value_;
  std::function<void(bool)> onChange_;
};

// A 72 by 56 tile with an icon above its one-line label; tinted when selected.
class SettingsActionChip : public QPushButton {
  Q_OBJECT
public:
  SettingsActionChip(LineIcon icon, const QString& label, bool selected, std::function<void()> onTap,
                     QWidget* parent = nullptr);
};

// Rows and columns, each 1..99, with "/" between them.
class SettingsRowsColumnsStepper : public QWidget {
  Q_OBJECT
public:
  SettingsRowsColumnsStepper(int rows, int columns, std::function<void(int)> onRows, std::function<void(int)> onColumns,
                             QWidget* parent = nullptr);
};

// A borderless icon button with a tooltip (at least 32 by 32).
class SettingsGhostIconButton : public IconPushButton {
  Q_OBJECT
public:
  SettingsGhostIconButton(LineIcon icon, const QString& tooltip, std::function<void()> onPress, QWidget* parent = nullptr);
};

// A drop-down of texts, each with its label; reports the chosen value.
class SettingsDropdown : public QComboBox {
  Q_OBJECT
public:
  struct Item {
    QString value;
    QString label;
  };
  SettingsDropdown(std::optional<QString> value, const QList<Item>& items, std::function<void(QString)> onChange,
                   int width, QWidget* parent = nullptr);

  // In the modern look the list opens below the box, at least as wide as the box and at most 1.4 times as
  // wide (no bound on phones), at most 240 px tall.
  void showPopup() override;
  static constexpr int kModernPopupMaxHeight = 240;
};

// A field as tall as an input field and `width` wide (full width on phones).
class SettingsBorderedTextField : public QLineEdit {
  Q_OBJECT
public:
  SettingsBorderedTextField(const QString& text, std::function<void(QString)> onChange, int width,
                            QWidget* parent = nullptr);
};

// The settings look of a plain text field (host and port of a printer, margins).
void settingsInputDecoration(QLineEdit* field, const QString& placeholder = {});

// The filled and the outlined button of the settings: an icon (a spinner in its place while busy, when the
// button ignores presses), the label, full width when asked.
class SettingsButton : public IconPushButton {
  Q_OBJECT
public:
  enum class Kind { primary, outline };
  SettingsButton(Kind kind, const QString& label, std::optional<LineIcon> icon, std::function<void()> onPress,
                 QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setFullWidth(bool full);
  void setButtonHeight(int height);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeSpinner();

  Kind kind_;
  bool busy_ = false;
  bool hasIcon_;
  BusySpinner* spinner_ = nullptr;
};

// Underlined accent text that runs its callback.
class SettingsTextLink : public QPushButton {
  Q_OBJECT
public:
  SettingsTextLink(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);
};

// A row of tabs under which a section is split; the selected one tinted (modern) or filled (classic).
class SettingsSubTabs : public QWidget {
  Q_OBJECT
public:
  SettingsSubTabs(const QStringList& labels, int selected, std::function<void(int)> onSelect, QWidget* parent = nullptr);
};

// A bold-titled label of the settings, in `px` logical pixels.
QLabel* settingsLabel(const QString& text, qreal px = 13, QFont::Weight weight = QFont::Normal,
                      const char* role = nullptr, QWidget* parent = nullptr);

}  // namespace orvo
