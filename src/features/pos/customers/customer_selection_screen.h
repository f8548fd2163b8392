#pragma once

// The customer picker of the classic selling screen, a full-screen page: five search fields over the
// branch's customers on the start side, the chosen customer's details on the end side, and an OK /
// Cancel footer. OK makes the chosen customer the sale's; "remove" takes the sale's customer off; a new
// customer can be created on the spot and becomes the sale's at once.
//
// The name field also asks the back end, 350 ms after its last change (on the process clock); the other
// four fields filter the list that is shown only.
//
//   auto choosing = openCustomerSelectionPage(view->widget(), container);
//   const std::optional<MgmtCustomer> chosen = co_await std::move(choosing);
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "platform/reactive/async_value.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class ClockTimer;
class Consumer;
class PosCustomerDialogFooter;
class ProviderContainer;

inline constexpr std::chrono::milliseconds kCustomerNameSearchDelay{350};

// Pushes the selection on the page stack of `context`'s window; completes when it closes, with the
// customer it made the sale's (none when closed, cancelled or after a removal, and when the window has
// no page stack).
QCoro::Task<std::optional<MgmtCustomer>> openCustomerSelectionPage(const QWidget* context, ProviderContainer& container);

class CustomerSelectionScreen : public QWidget {
  Q_OBJECT

public:
  explicit CustomerSelectionScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~CustomerSelectionScreen() override;

  // The search fields: name, tax number, e-mail, phone, loyalty card.
  QLineEdit* searchField(int index) const { return fields_[index]; }
  QList<MgmtCustomer> listedCustomers() const { return listed_; }
  std::optional<MgmtCustomer> chosenCustomer() const { return chosen_; }
  // Chooses the listed row (as a tap does).
  void chooseRow(int row);
  PosCustomerDialogFooter* footer() const { return footer_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* addButton() const { return add_; }
  bool searchPending() const { return searchTimer_ != nullptr; }

Q_SIGNALS:
  // The page is done; `customer` is what it made the sale's customer (none otherwise).
  void finished(std::optional<MgmtCustomer> customer);

private:
  void onNameChanged();
  void rebuildList();
  void rebuildDetails();
  void confirm();
  void clearCustomer();
  void finish(std::optional<MgmtCustomer> customer);
  static QCoro::Task<> addNewCustomer(QPointer<CustomerSelectionScreen> self);

  ProviderContainer& container_;
  Consumer* consumer_;
  AsyncValue<QList<MgmtCustomer>> customers_;
  std::optional<MgmtCustomer> chosen_;
  QList<MgmtCustomer> listed_;
  std::unique_ptr<ClockTimer> searchTimer_;
  bool done_ = false;

  QLineEdit* fields_[5] = {};
  QWidget* searchHalf_ = nullptr;
  QLabel* bodyMessage_ = nullptr;
  QPushButton* reload_ = nullptr;  // under a refusal or failure: loads the list again
  QWidget* split_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QWidget* details_ = nullptr;
  QVBoxLayout* detailsLayout_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  PosCustomerDialogFooter* footer_ = nullptr;
};

}  // namespace orvo
