/*
 * Lays out one button per entry of kProductSearchModes and shows exactly one mode as current. A
 * tap only emits modeChosen; current_ and the buttons change when the owner answers with
 * setCurrentMode.
 */
#include "core/search/product_search_filter_buttons.h"

#include <QHBoxLayout>

#include "core/search/product_search_mode_button.h"

namespace orvo {

ProductSearchFilterButtons::ProductSearchFilterButtons(ProductSearchMode current, int buttonHeight, int buttonWidth,
                                                       QWidget* parent)
    : QWidget(parent), current_(current) {
  setObjectName(QStringLiteral("productSearchFilterButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (std::size_t i = 0; i < kProductSearchModes.size(); ++i) {
    const ProductSearchMode mode = kProductSearchModes[i];
    auto* button = new ProductSearchModeButton(mode, buttonHeight, buttonWidth, this);
    button->setCurrent(mode == current);
    connect(button, &QAbstractButton::clicked, this, [this, mode] { Q_EMIT modeChosen(mode); });
    row->addWidget(button);
    // Filled in the order of kProductSearchModes. setCurrentMode later calls through each slot
    // without a null check, so buttons_ must have as many slots as there are modes.
    buttons_[i] = button;
  }
}

void ProductSearchFilterButtons::setCurrentMode(ProductSearchMode mode) {
  current_ = mode;
  for (ProductSearchModeButton* button : buttons_) button->setCurrent(button->mode() == mode);
}

}  // namespace orvo
