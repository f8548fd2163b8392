#pragma once

// PosMobileCustomerSheet: the customer of a phone sale, as a bottom sheet (0.88 of the height it may
// take). A search field filters the shown list at once and, 350 ms after the last keystroke, asks for
// the branch's matches (an older search answering late never replaces a newer one's list); the chosen
// customer stands on top with a way to remove it; "new customer" opens the new-customer page. It changes
// only the sale's customer.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/mgmt_customer.h"
#include "features/pos/services/pos_next_turn.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace orvo {

class Consumer;
class PosBlurredDialogShell;
class PosMobileSurface;
class PosTileButton;
class ProviderContainer;
class TappableFrame;

class PosMobileCustomerSheet : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSearchDebounceMs = 350;

  PosMobileCustomerSheet(ProviderContainer& container, PosBlurredDialogShell& shell);
  ~PosMobileCustomerSheet() override;

  // Opens the sheet over `context`'s window; completes when it closes.
  static QCoro::Task<> show(const QWidget* context, ProviderContainer& container);

  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }
  TappableFrame* chosenCard() const { return chosen_; }
  PosTileButton* removeButton() const { return remove_; }
  PosTileButton* newCustomerButton() const { return addNew_; }
  // What the list shows: one name per row, or the one centred message.
  QStringList shownNames() const;
  QString message() const;
  // Taps the row of that index.
  void selectRow(int row);

private:
  void render();
  void scheduleSearch();
  void selectCustomer(const MgmtCustomer& customer);
  void clearCustomer();
  // Asks the branch for the customers matching the search text.
  static QCoro::Task<> searchFlow(QPointer<PosMobileCustomerSheet> self);
  static QCoro::Task<> newCustomerFlow(QPointer<PosMobileCustomerSheet> self);

  ProviderContainer& container_;
  PosBlurredDialogShell* shell_;
  Consumer* consumer_;
  QTimer* debounce_;
  QLineEdit* search_ = nullptr;
  TappableFrame* chosen_ = nullptr;
  QLabel* chosenName_ = nullptr;
  QLabel* chosenPhone_ = nullptr;
  PosTileButton* remove_ = nullptr;
  PosTileButton* addNew_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* reload_ = nullptr;  // under a refused or failed load
  QList<MgmtCustomer> shown_;
  PosNextTurn render_{this, [this] { render(); }};
};

// The branch's issued and draft invoices as a tall sheet over a blurred backdrop: the transactions panel
// in its phone layout. Completes when it closes.
QCoro::Task<> showPosMobileTransactionsSheet(const QWidget* context, ProviderContainer& container);

}  // namespace orvo
