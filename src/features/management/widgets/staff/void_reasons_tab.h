#pragma once

// The void reasons tab of the company section: a field and an add button over the list of the device's
// void reasons (newest first), a tap selects one. voidReasonTools gives the tab's toolbar. A failed write
// shows a red toast and the list the device holds.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/models/void_reason.h"
#include "features/management/widgets/shared/management_toolbar.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QLabel;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ProviderContainer;

// Reload, save, delete (enabled with a selection) and help.
QList<LocalizedToolDef> voidReasonTools(bool canDelete, std::function<void()> onDelete, std::function<void()> onReload,
                                        std::function<void()> onSave);

// One reason's row: its name and creation time ("dd-MM-yyyy HH:mm:ss").
class VoidReasonRow : public QWidget {
  Q_OBJECT

public:
  VoidReasonRow(VoidReason reason, bool selected, bool phone, QWidget* parent = nullptr);
  const VoidReason& reason() const { return reason_; }
  bool isSelected() const { return selected_; }

Q_SIGNALS:
  void tapped(const QString& id);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  VoidReason reason_;
  bool selected_;
  bool phone_;
};

class VoidReasonsTab : public QWidget {
  Q_OBJECT

public:
  VoidReasonsTab(ProviderContainer& container, QString selectedId, QWidget* parent = nullptr);

  void setSelectedId(const QString& id);
  QLineEdit* input() const { return input_; }
  QPushButton* addButton() const { return add_; }
  QList<VoidReasonRow*> rows() const;
  QString stateText() const;
  void addReason();

Q_SIGNALS:
  void selectRequested(const QString& id);

private:
  void showState();

  ProviderContainer& container_;
  Consumer* consumer_;
  QString selectedId_;
  QLineEdit* input_;
  QPushButton* add_;
  QStackedWidget* box_;
  QLabel* stateLabel_;
  QWidget* listHolder_;
  QVBoxLayout* listLayout_;
  QList<VoidReason> reasons_;
  bool hasList_ = false;
  bool first_ = true;
};

}  // namespace orvo
