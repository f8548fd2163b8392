#pragma once

// The waiter pickers: the cashier picks the waiter who serves the sale, clears that choice, or adds a new
// waiter to the branch without leaving the selling screen. The classic picker is a panel of adjustable
// width sliding in from the left edge; the modern one opens in the side panel. The picker itself writes
// the choice into the sale's selected waiter; it answers the waiter picked or added, none otherwise. On
// screen the role is called by the branch's own title for it.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/pos_waiter.h"
#include "platform/reactive/async_value.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class BusySpinner;
class Consumer;
class PosBlurredDialogShell;
class ProviderContainer;
class ReadingLabel;
class TablesIconButton;

QCoro::Task<std::optional<PosWaiter>> showPosWaiterPickerDialog(const QWidget* context, ProviderContainer& container,
                                                                std::optional<PosWaiter> currentWaiter);
QCoro::Task<std::optional<PosWaiter>> showPosModernWaiterDialog(const QWidget* context, ProviderContainer& container,
                                                                std::optional<PosWaiter> currentWaiter);

// The content of both pickers.
class PosWaiterPickerPanel : public QWidget {
  Q_OBJECT

public:
  PosWaiterPickerPanel(ProviderContainer& container, std::optional<PosWaiter> currentWaiter, bool modern,
                       PosBlurredDialogShell& shell, QWidget* parent = nullptr);

  bool isRefreshing() const { return refreshing_; }
  bool isFormOpen() const { return formOpen_; }
  bool isSaving() const { return saving_; }
  std::optional<QString> formError() const { return error_; }

  void refresh();
  void openAddForm();
  void closeAddForm();
  void saveWaiter();

private:
  static QCoro::Task<> runRefresh(QPointer<PosWaiterPickerPanel> self, ProviderContainer* container);
  static QCoro::Task<> runSave(QPointer<PosWaiterPickerPanel> self, ProviderContainer* container, QString name,
                               QString nameAr, QString code);
  QString role(const char* key) const;
  void buildForm();
  void rebuild();
  void rebuildList();
  void choose(const std::optional<PosWaiter>& waiter);

  ProviderContainer& container_;
  std::optional<PosWaiter> current_;
  bool modern_;
  QPointer<PosBlurredDialogShell> shell_;
  Consumer* consumer_;
  AsyncValue<QList<PosWaiter>> waiters_;
  std::optional<QString> waiterTitle_;
  bool refreshing_ = false;
  bool formOpen_ = false;
  bool saving_ = false;
  std::optional<QString> error_;

  QLabel* title_;
  TablesIconButton* refresh_;
  QPushButton* clear_;
  QPushButton* add_;
  QWidget* form_ = nullptr;
  QLabel* formTitle_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* nameArLabel_ = nullptr;
  QLabel* codeLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* nameAr_ = nullptr;
  QLineEdit* code_ = nullptr;
  ReadingLabel* formErrorLabel_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  BusySpinner* saveSpinner_ = nullptr;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

}  // namespace orvo
