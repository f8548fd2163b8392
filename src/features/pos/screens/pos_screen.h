#pragma once

// PosScreen: the selling screen, shown once the workspace is ready; the one entry of every selling
// layout. It reads the layout saved in the settings record (parsed) and shows that layout's screen: the
// filling-station screen for the filling-station layout, the modern screen for the modern layout, the
// phone screen for the "mobile" layout (when the program supplies it), the classic one otherwise. The
// window's width never picks the layout. A change of layout swaps the screen; the sale lives in the
// selling state and stays.
//
// Whatever the layout, while it is shown it keeps the cart's after-checkout switches following the print
// settings (the drawer and kitchen switches follow their jobs; a receipt job switched off switches the
// receipt off), reloads the payment methods when the stored layout changes, polls the table board while
// the order type shows tables, and pauses that poll while the program is in the background. A cashier
// session the back end could not be asked about is asked again every 15 seconds until it answers; then the
// order types are loaded again when the start could not load them. After its first frame it loads the
// issued-invoice list.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "features/pos/modern/pos_modern_screen.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "core/settings/models/pos_screen_layout.h"

namespace orvo {

class Consumer;
class ProviderContainer;

class PosScreen : public QWidget {
  Q_OBJECT

public:
  explicit PosScreen(ProviderContainer& container, QWidget* parent = nullptr);
  ~PosScreen() override;

  // The layout the settings record names (parsePosScreenLayout).
  PosScreenLayout screenLayout() const { return layout_; }
  PosClassicScreen* classicScreen() const { return classic_; }
  PosModernScreen* modernScreen() const { return modern_; }
  // The phone screen while the stored layout is "mobile" and the program supplies it.
  QWidget* mobileScreen() const { return mobile_; }
  // The filling-station screen while the stored layout is "gas_station" and the program supplies it.
  QWidget* gasStationScreen() const { return gasStation_; }

private:
  void followLayout();
  void startAfterFirstFrame();

  ProviderContainer& container_;
  Consumer* consumer_;
  PosScreenLayout layout_ = PosScreenLayout::visual;
  QPointer<PosClassicScreen> classic_;
  QPointer<PosModernScreen> modern_;
  QPointer<QWidget> mobile_;
  QPointer<QWidget> gasStation_;
  bool followingTables_ = false;
  QTimer* sessionRetry_ = nullptr;
};

}  // namespace orvo
