#pragma once

#include <QAbstractButton>

#include "core/search/product_search_mode.h"

class QVariantAnimation;

namespace orvo {

// One button of ProductSearchFilterButtons: a box with a thin line on its right edge and the mode's sign
// in the middle, painted from the current look's colours.
class ProductSearchModeButton : public QAbstractButton {
public:
  ProductSearchModeButton(ProductSearchMode mode, int height, int width, QWidget* parent = nullptr);

  ProductSearchMode mode() const { return mode_; }
  bool isCurrent() const { return current_; }
  // Moves the background towards the accent (current) or the surface over 200 ms.
  void setCurrent(bool current);

  QSize sizeHint() const override { return size_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  ProductSearchMode mode_;
  QSize size_;
  bool current_ = false;
  qreal accent_ = 0;  // 0: surface, 1: accent
  QVariantAnimation* animation_;
};

}  // namespace orvo
