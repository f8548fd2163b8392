#pragma once

// PosModernScreen: the selling screen in the modern look. On the light grey page: the top bar across the
// full width, then the catalogue card and the cart card side by side, the cashier dragging the handle
// between them to give the cart more or less room (380 at start, kept within the bounds of
// posModernSplitBounds; a width outside them after the window shrinks is corrected after the frame). The
// width lives in posModernCartWidthProvider, so a screen built again for another language opens with the
// width the cashier left.
// Below 900 pixels of width the margins, gaps and handle are smaller; below 980 the top bar shows icons
// only. In a right-to-left screen the catalogue stands on the right.
//
// The screen holds no sale state. Its checkout runs and the flows around the sale are the selling actions
// it shares with the classic screen, in the modern style: the run stays busy until the result and the SMS
// offer are over, the discount keypad's clear also resets the customer discount, and results show in the
// modern toast stack.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/models/cart_line.h"
#include "core/models/product.h"
#include "features/pos/services/pos_next_turn.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

class Consumer;
class PosColumnResizeHandle;
class PosModernCartPanel;
class PosModernCatalogue;
class PosModernTopBar;
class PosSellingActions;
class ProviderContainer;

// The cart pane's width, for as long as the program runs (never stored).
class PosModernCartWidthNotifier : public Notifier<double> {
public:
  double build(Ref& ref) override;
};
extern const NotifierProvider<PosModernCartWidthNotifier> posModernCartWidthProvider;

class PosModernScreen : public QWidget {
  Q_OBJECT

public:
  explicit PosModernScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosModernScreen() override;

  PosModernTopBar* topBar() const { return topBar_; }
  PosModernCatalogue* catalogue() const { return catalogue_; }
  PosModernCartPanel* cartPanel() const { return cart_; }
  PosColumnResizeHandle* splitHandle() const { return handle_; }
  PosSellingActions* actions() const { return actions_; }
  // The width the cart pane is kept at (what the cashier dragged it to, corrected to the bounds).
  double cartWidth() const { return cartWidth_; }
  bool barcodeScanBusy() const;

  // The cashier's actions, as the screen's parts start them (tests call them too).
  void tapProduct(const Product& product);
  void customiseProduct(const Product& product);
  void openMenu();
  QCoro::Task<> voidOrder();
  // Asks for the search field's focus after `delayMs` (scanner mode only).
  void requestBarcodeFocus(int delayMs = 0);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void scheduleRefresh();
  void refreshAll();
  void refreshTopBar();
  void refreshCart();
  void placePanes();
  // Brings a remembered cart width outside the bounds of the window's width back inside them.
  void correctCartWidth();
  void onChip(const QString& id);

  ProviderContainer& container_;
  Consumer* consumer_;
  PosSellingActions* actions_;
  PosModernTopBar* topBar_;
  QWidget* split_;
  PosModernCatalogue* catalogue_;
  PosColumnResizeHandle* handle_;
  PosModernCartPanel* cart_;
  double cartWidth_;
  PosNextTurn refresh_{this, [this] { refreshAll(); }};
  PosNextTurn cartWidthCorrection_{this, [this] { correctCartWidth(); }};
  bool watchingWaiters_ = false;
};

}  // namespace orvo
