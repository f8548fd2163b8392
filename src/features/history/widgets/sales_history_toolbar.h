#pragma once

// The sales history's bar above its tables: a filter line (document number field, period button, refresh
// button, the switch that shows every user's invoices), then a row of document tools that have no action
// yet. The filter controls share one frame (white, a thin border; radius 10 modern, 2 classic) and are
// used by the cashier view's own bar too.
//
//   [Invoice ID] [________ 🔍] [📅 05-03-2024 - 05-03-2024] [⟳ Refresh]  👤 [on|off] Show all users
//   [Customer][Print][Save PDF][Receipt][Send e-mail][Refund][Delete]
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/ui/line_icons.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace orvo {

class BusySpinner;
class ManagementToolbarRow;
class SettingsToggle;

class SalesHistoryFilterControls {
public:
  SalesHistoryFilterControls() = delete;
  // The frame's style sheet rule for a widget named `objectName`.
  static QString borderDecoration(const QWidget* context, const QString& objectName);
};

// The document number box: a borderless one-line field with a search mark at its end.
class SalesHistoryFilterTextField : public QWidget {
  Q_OBJECT

public:
  SalesHistoryFilterTextField(std::function<void(const QString&)> onChanged, std::function<void(const QString&)> onSubmit,
                              QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }

private:
  QLineEdit* field_;
};

// A framed button: an icon and a text at its start, at least `minimumWidth` wide; taps count only while
// enabled.
class SalesHistoryFilterButton : public QWidget {
  Q_OBJECT

public:
  SalesHistoryFilterButton(LineIcon icon, const QString& text, int minimumWidth, std::function<void()> onTap,
                           QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;
  // A small spinner in place of the icon.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QLabel* icon_;
  QLabel* text_;
  BusySpinner* spinner_;
  std::function<void()> onTap_;
  bool busy_ = false;
  LineIcon iconKind_;
};

struct SalesHistoryToolbarActions {
  std::function<void(bool)> onShowAllUsersChanged;
  std::function<void()> onRefresh;
  std::function<void()> onPickPeriod;
  std::function<void(const QString&)> onDocumentNumberChanged;
};

class SalesHistoryToolbar : public QWidget {
  Q_OBJECT

public:
  SalesHistoryToolbar(SalesHistoryToolbarActions actions, QWidget* parent = nullptr);

  void setState(const QString& periodLabel, bool showAllUsers, bool loading);
  // The print tool is shown only while the receipt print job is on.
  void setPrintEnabled(bool enabled);

  QLineEdit* documentNumberField() const { return number_->field(); }
  SalesHistoryFilterButton* periodButton() const { return period_; }
  SalesHistoryFilterButton* refreshButton() const { return refresh_; }
  SettingsToggle* showAllUsersToggle() const { return toggle_; }
  ManagementToolbarRow* actionsBar() const { return actions_; }

private:
  SalesHistoryToolbarActions callbacks_;
  SalesHistoryFilterTextField* number_;
  SalesHistoryFilterButton* period_;
  SalesHistoryFilterButton* refresh_;
  SettingsToggle* toggle_;
  ManagementToolbarRow* actions_;
  bool printEnabled_ = true;
};

// A line that scrolls sideways when too narrow: a white band with a bottom border, fieldHeight + 20 high.
QScrollArea* salesHistoryFilterBand(QWidget* content, QWidget* parent);

}  // namespace orvo
