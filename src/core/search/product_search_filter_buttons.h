#pragma once

// The row of search mode buttons beside a product search field: wildcard ("*"), name (a short-text
// icon) and code ("#"), in that order. The current mode's button has the accent background with its sign
// in the accent's text colour, the others the surface with a muted sign; the background changes over
// 200 ms. Colours come from the current look.
#include <QWidget>

#include <array>

#include "core/search/product_search_mode.h"

namespace orvo {

class ProductSearchModeButton;

class ProductSearchFilterButtons : public QWidget {
  Q_OBJECT

public:
  // The selling screen sizes the buttons by its layout metrics; the back-office lists use 36 by 36.
  ProductSearchFilterButtons(ProductSearchMode current, int buttonHeight, int buttonWidth, QWidget* parent = nullptr);

  ProductSearchMode currentMode() const { return current_; }
  // Shows `mode` as the current one (the owner of the search state calls this after modeChosen).
  void setCurrentMode(ProductSearchMode mode);

Q_SIGNALS:
  // A button was tapped, also the current mode's.
  void modeChosen(ProductSearchMode mode);

private:
  ProductSearchMode current_;
  std::array<ProductSearchModeButton*, 3> buttons_{};
};

}  // namespace orvo
