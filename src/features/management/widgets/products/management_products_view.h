#pragma once

// ManagementProductsView: the "products" section. Products of the chosen group beside the group tree,
// searched three ways, edited in the side product editor; groups created, renamed, disabled and deleted
// from the toolbar. The page is the same in both looks; the shared parts draw the look.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/mgmt_product.h"
#include "core/models/new_product_draft.h"
#include "core/search/product_search_mode.h"
#include "features/management/widgets/products/new_product_panel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedLayout;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ManagementTable;
class ManagementToolbarRow;
class NewProductPanel;
class ProductGroupSplit;
class ProductSearchFilterButtons;
class ProviderContainer;

// The group list at the start of the page: "Products", every group (disabled ones muted), then the
// ungrouped bucket. Emits the chosen value.
class ProductGroupTree : public QWidget {
  Q_OBJECT

public:
  explicit ProductGroupTree(QWidget* parent = nullptr);
  void setGroups(const QStringList& groups, const QSet<QString>& disabled, const QString& selected);
  QListWidget* list() const { return list_; }
  QStringList values() const;

Q_SIGNALS:
  void selected(const QString& value);

private:
  QListWidget* list_;
};

class ManagementProductsView : public QWidget {
  Q_OBJECT

public:
  ManagementProductsView(ProviderContainer& container, bool openNewProduct, QWidget* parent = nullptr);

  // The products listed now (group and search applied), in table order before sorting.
  QList<MgmtProduct> listedProducts() const;
  QString selectedGroup() const { return selectedGroup_; }
  void selectGroup(const QString& group);
  void setSearchText(const QString& text);
  void selectProduct(qint64 code);
  void openNewProduct();
  void openEditProduct();
  void closeEditor();
  void openNewGroup();
  void openEditGroup();
  void toggleGroupActive();
  void deleteSelectedGroup();  // asks first
  // Reorder mode: online only (a toast says so otherwise); the edit tools rest while it is on.
  void toggleReorderMode();
  bool reorderMode() const { return reorderMode_; }
  // What a row drop does in reorder mode: moves the listed product and saves the listed order. Refused
  // (false) outside reorder mode, for indexes out of range, and while an order is being saved.
  bool moveListedProduct(int oldIndex, int newIndex);
  bool isSavingOrder() const { return savingOrder_; }
  // The same for the group tree's drop (the tree shows the provider's order).
  bool moveGroup(int oldIndex, int newIndex);

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementTable* table() const { return table_; }
  ProductGroupTree* tree() const { return tree_; }
  NewProductPanel* productPanel() const { return productPanel_; }
  QWidget* groupPanel() const { return groupPanel_; }
  QLabel* countLabel() const { return count_; }
  QLabel* messageBar() const { return messageBar_; }
  bool isSaving() const { return saving_; }

Q_SIGNALS:
  void productSaved(qint64 code);
  void groupsChanged();

private:
  QCoro::Task<> saveProduct(NewProductDraft draft);
  static QCoro::Task<> runReorder(QPointer<ManagementProductsView> self, QList<MgmtProduct> products);
  static QCoro::Task<> runGroupReorder(QPointer<ManagementProductsView> self, QStringList names);
  static QCoro::Task<> runGroupSave(QPointer<ManagementProductsView> self, std::optional<QString> previous, QString name);
  static QCoro::Task<> runGroupActive(QPointer<ManagementProductsView> self, QString name, bool active);
  static QCoro::Task<> runGroupDelete(QPointer<ManagementProductsView> self, QString name);
  void rebuildTools();
  void rebuildBody();
  void refreshRows();
  void showMessage(const QString& text);
  bool childGroupSelected() const;
  bool isUngrouped(const MgmtProduct& product) const;
  QWidget* buildGroupPanel(const std::optional<QString>& editing);

  ProviderContainer* container_;
  Consumer* consumer_;
  QVBoxLayout* root_;
  ManagementToolbarRow* toolbar_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QWidget* status_ = nullptr;
  QWidget* main_ = nullptr;
  ProductGroupSplit* outer_ = nullptr;
  ProductGroupTree* tree_ = nullptr;
  ManagementTable* table_ = nullptr;
  ProductSearchFilterButtons* modes_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* messageBar_ = nullptr;
  QPointer<NewProductPanel> productPanel_;
  QPointer<QWidget> groupPanel_;
  QWidget* sideHost_ = nullptr;

  QList<MgmtProduct> products_;
  QStringList groups_;
  bool productsReady_ = false;
  bool groupsReady_ = false;
  QString loadError_;
  QString selectedGroup_ = QStringLiteral("Products");
  QString searchText_;
  ProductSearchMode searchMode_ = ProductSearchMode::wildcard;
  std::optional<qint64> selectedCode_;
  std::optional<qint64> editedCode_;
  bool productEditorOpen_ = false;
  bool groupEditorOpen_ = false;
  std::optional<QString> editedGroup_;
  bool saving_ = false;
  bool online_ = true;
  bool reorderMode_ = false;
  bool savingOrder_ = false;
  std::optional<QList<qint64>> pendingOrder_;
};

}  // namespace orvo
