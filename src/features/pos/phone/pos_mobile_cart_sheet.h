#pragma once

// PosMobileCartSheet: the cart of the phone layout as a bottom sheet (0.82 of the height it may take).
// It lists the cart lines with their quantities and totals, following the cart live: plus and minus
// change a line's quantity (minus on 1 removes it), a tap on a line edits it through the add-on sheet,
// "clear" empties the sale at once, and the proceed button closes the sheet and goes on to payment.
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "core/models/cart_line.h"
#include "features/pos/services/pos_next_turn.h"

class QLabel;
class QVBoxLayout;

namespace orvo {

class Consumer;
class PosBlurredDialogShell;
class PosCustomerDiscountBar;
class PosTileButton;
class ProviderContainer;

class PosMobileCartSheet : public QWidget {
  Q_OBJECT

public:
  struct Actions {
    std::function<void()> checkout;                  // called after the sheet has closed itself
    std::function<void(const CartLine&)> editLine;   // the add-on sheet over a line, then its update
  };

  // `busy` is the screen's checkout flag as it was at opening.
  PosMobileCartSheet(ProviderContainer& container, PosBlurredDialogShell& shell, bool busy, Actions actions);

  // Opens the sheet over `context`'s window; completes when it closes.
  static QCoro::Task<> show(const QWidget* context, ProviderContainer& container, bool busy, Actions actions);

  PosTileButton* proceedButton() const { return proceed_; }
  PosTileButton* clearButton() const { return clear_; }
  // The plus and minus of a line, and its quantity text.
  PosTileButton* plusOf(const QString& lineId) const;
  PosTileButton* minusOf(const QString& lineId) const;
  QString quantityTextOf(const QString& lineId) const;
  QWidget* lineTile(const QString& lineId) const;

private:
  void render();

  ProviderContainer& container_;
  PosBlurredDialogShell* shell_;
  bool busy_;
  Actions actions_;
  Consumer* consumer_;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QLabel* emptyText_ = nullptr;
  PosCustomerDiscountBar* discountBar_ = nullptr;
  QLabel* total_ = nullptr;
  PosTileButton* clear_ = nullptr;
  PosTileButton* proceed_ = nullptr;
  PosNextTurn render_{this, [this] { render(); }};
};

}  // namespace orvo
