#pragma once

// PosSearchBar: the row across the top of the classic product area. From the start edge: the order tabs
// in a panel the cashier can widen by dragging, the search-mode buttons, the search field, a status
// icon (scanner or magnifier) and the catalogue refresh button.
//
// With the scanner switch of the settings off, every keystroke filters the catalogue. With it on, the
// field keeps the focus so that a scanner that types a code and Enter adds the product at once: the
// field is emptied at Enter and the code joins the scan queue, which looks codes up one at a time in the
// order they were scanned, so a code scanned while another is still being looked up waits its turn
// instead of being lost. The field is never emptied when a lookup ends: characters the scanner typed
// meanwhile belong to the next code.
//
// PosSearchProductsHint: the note shown in place of products while the settings hide them until a
// search is typed.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "core/search/product_search_mode.h"

class QLabel;
class QHBoxLayout;

namespace orvo {

class BusySpinner;
class PosBarcodeScanQueue;
class PosBarcodeSearchFocusController;
class PosColumnResizeHandle;
class PosOrderTabsBar;
class PosTileButton;
class ProductSearchFilterButtons;
class ProviderContainer;

class PosSearchBar : public QWidget {
  Q_OBJECT

public:
  // The bar owns the tabs bar. The container must outlive the bar.
  PosSearchBar(ProviderContainer& container, PosOrderTabsBar* tabsBar, QWidget* parent = nullptr);
  ~PosSearchBar() override;

  QLineEdit* field() const { return field_; }
  PosOrderTabsBar* tabsBar() const { return tabsBar_; }
  PosColumnResizeHandle* resizeHandle() const { return handle_; }
  PosBarcodeScanQueue* scanQueue() const { return scanQueue_; }
  PosBarcodeSearchFocusController* focusKeeper() const { return focusKeeper_; }

  void setSearchMode(ProductSearchMode mode);
  void setSyncing(bool syncing);
  // The number of open tabs; a growing count widens the panel after the frame.
  void setTabCount(int count);
  // Puts the text in the field without reporting it (the screen's own search text after a rebuild).
  void setText(const QString& text);

  double tabsPanelWidth() const { return tabsPanelWidth_; }
  // The width the panel is shown at: the panel width kept to the bar's bounds.
  double shownTabsPanelWidth() const;

  // Follows the layout metrics of the selling screen it lies in.
  void applyMetrics();
  // Follows the settings as they changed: the scanner switch chooses the field's hint, the status icon and
  // whether the field keeps the focus.
  void followSettings() { updatePlaceholder(); }
  // Asks the focus keeper for the focus after `delayMs` (scanner mode only).
  void requestScannerFocus(int delayMs);

Q_SIGNALS:
  void searchModeChanged(ProductSearchMode mode);
  void searchTextChanged(const QString& text);
  void refreshRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  bool scannerMode() const;
  void submitScan();
  void updatePlaceholder();
  void layoutTabsPanel();
  void growToPreferredWidth(bool measuring);
  void saveTabsPanelWidth();
  void rebuildModeButtons();

  ProviderContainer& container_;
  PosOrderTabsBar* tabsBar_;
  QWidget* tabsPanel_;
  PosColumnResizeHandle* handle_;
  QHBoxLayout* row_;
  ProductSearchFilterButtons* modeButtons_ = nullptr;
  QLineEdit* field_;
  QLabel* statusIcon_;
  PosTileButton* refresh_;
  BusySpinner* refreshSpinner_;
  PosBarcodeSearchFocusController* focusKeeper_;
  PosBarcodeScanQueue* scanQueue_;

  ProductSearchMode mode_ = ProductSearchMode::wildcard;
  bool syncing_ = false;
  double tabsPanelWidth_;
  bool dragging_ = false;
  int lastTabCount_ = 1;
  bool growScheduled_ = false;
  bool lastScannerMode_ = false;
};

class PosSearchProductsHint : public QWidget {
  Q_OBJECT

public:
  explicit PosSearchProductsHint(bool modern = false, QWidget* parent = nullptr);
};

}  // namespace orvo
