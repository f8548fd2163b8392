#pragma once

// PosCatalogEmptyState: what the product area shows when the branch has no products at all: a product
// symbol, a title and an explanation, and, for a user who may open the back office, a link into product
// management with the new-product editor open.
#include <QWidget>

class QLabel;

namespace orvo {

class PosTileButton;

class PosCatalogEmptyState : public QWidget {
  Q_OBJECT

public:
  explicit PosCatalogEmptyState(QWidget* parent = nullptr);

  // The link shows only for a user who may open the back office.
  void setCanOpenManagement(bool allowed);
  PosTileButton* addProductLink() const { return link_; }

Q_SIGNALS:
  void openManagementProducts();

private:
  PosTileButton* link_;
};

}  // namespace orvo
