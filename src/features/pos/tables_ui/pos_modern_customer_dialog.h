#pragma once

// The customer panel of the modern selling screen: the cashier searches the branch's customers, picks the
// sale's customer, removes it, or goes to the back office to add a new one. The panel writes the choice
// into the sale's selected customer itself and answers the customer picked (none otherwise). Typing filters
// the list at once and asks the back end 350 ms after the last keystroke.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "platform/reactive/async_value.h"

class QLineEdit;
class QVBoxLayout;

namespace orvo {

class ClockTimer;
class Consumer;
class PosBlurredDialogShell;
class ProviderContainer;

inline constexpr std::chrono::milliseconds kCustomerSearchDebounce{350};

// The customers whose name, English name, Arabic name, code, phone, e-mail, tax number and loyalty card,
// joined by blanks and lower-cased, contain the query trimmed and lower-cased; all of them for a blank
// query. In the list's order.
QList<MgmtCustomer> filterCustomers(const QList<MgmtCustomer>& customers, const QString& query);
// Whether `row` is the sale's customer: the same id when the sale's customer has one, else the same name.
bool isSaleCustomer(const std::optional<MgmtCustomer>& saleCustomer, const MgmtCustomer& row);

// Opens the panel (440 wide, 320 to 560) over `context`'s window.
QCoro::Task<std::optional<MgmtCustomer>> showPosModernCustomerDialog(const QWidget* context,
                                                                    ProviderContainer& container);

class PosModernCustomerPanel : public QWidget {
  Q_OBJECT

public:
  // What the panel closes with: the customer picked, or a request to add a new customer.
  struct Answer {
    std::optional<MgmtCustomer> customer;
    bool addNew = false;
  };

  PosModernCustomerPanel(ProviderContainer& container, PosBlurredDialogShell& shell, QWidget* parent = nullptr);
  ~PosModernCustomerPanel() override;

  QLineEdit* searchField() const { return search_; }
  QList<MgmtCustomer> shownCustomers() const;

private:
  void onSearch(const QString& text);
  void rebuild();
  void finish(Answer answer);

  ProviderContainer& container_;
  QPointer<PosBlurredDialogShell> shell_;
  std::optional<MgmtCustomer> saleCustomer_;
  AsyncValue<QList<MgmtCustomer>> customers_;
  Consumer* consumer_;
  QLineEdit* search_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  std::unique_ptr<ClockTimer> searchTimer_;
};

}  // namespace orvo
