#pragma once

// ManagementProductsView: the "products" section. Products of the chosen group beside the group tree,
// searched three ways, edited in the side product editor; groups created, renamed, disabled and deleted
// from the toolbar. The page is the same in both looks; the shared parts draw the look.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/mgmt_product.h"
#include "core/models/new_product_draft.h"
#include "core/search/product_search_mode.h"
#include "features/management/widgets/products/new_group_panel.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/products/product_group_tree.h"
#include "features/management/widgets/products/product_table_source.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ManagementTable;
class ManagementToolbarRow;
class MgmtProductGroupsNotifier;
class NewProductPanel;
class ProductGroupSplit;
class ProductSearchFilterButtons;
class ProductSearchIndex;
class ProviderContainer;
class ToolbarConnectionDot;

class ManagementProductsView : public QWidget {
  Q_OBJECT

public:
  ManagementProductsView(ProviderContainer& container, bool openNewProduct, QWidget* parent = nullptr);

  // The products listed now (group and search applied), in table order before sorting.
  QList<MgmtProduct> listedProducts() const;
  // The same, as positions in the page's whole product list.
  std::vector<int> listedRows() const;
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
  // A row drag from its handle in reorder mode: the dragged row, the pointer's y over the rows as it
  // moves, the drop (which moves the product unless it stays in place). Refused while an order saves.
  bool beginRowDrag(int row);
  void dragRowTo(int viewportY);
  bool endRowDrag(bool drop);
  int rowDropIndexAt(int viewportY) const;

  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ToolbarConnectionDot* connectionDot() const { return dot_; }
  ManagementTable* table() const { return table_; }
  ProductGroupTree* tree() const { return tree_; }
  NewProductPanel* productPanel() const { return productPanel_; }
  NewGroupPanel* groupPanel() const { return groupPanel_; }
  // The page's name check of the group editor: reserved, then taken (the edited group aside).
  QCoro::Task<std::optional<QString>> validateGroupName(QString name);
  const QHash<QString, QString>& kotPrinterLabels() const { return kotLabels_; }
  QLabel* countLabel() const { return count_; }
  QWidget* filterBar() const { return filter_; }
  QLineEdit* searchField() const { return search_; }
  ProductSearchFilterButtons* searchModes() const { return modes_; }
  QLabel* messageBar() const { return messageBar_; }
  bool isSaving() const { return saving_; }

Q_SIGNALS:
  void productSaved(qint64 code);
  void groupsChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void applyReorderColumns();
  QCoro::Task<> saveProduct(NewProductDraft draft);
  // Saves a new order of the listed products (`productOrder`) or of the groups, the sorting tool busy
  // meanwhile; then a toast. A refused product order gives the list its stored order back.
  static QCoro::Task<> runOrderSave(QPointer<ManagementProductsView> self, std::function<QCoro::Task<>()> save,
                                    bool productOrder);
  // Runs a change of the groups, one change or save at a time; a failure shows in the message bar. True
  // when the change went through and the page is still shown.
  static QCoro::Task<bool> changeGroups(QPointer<ManagementProductsView> self,
                                        std::function<QCoro::Task<>(MgmtProductGroupsNotifier&)> change);
  // `notice`: what to say after the save when the name was saved other than typed (or empty).
  static QCoro::Task<> runGroupSave(QPointer<ManagementProductsView> self, std::optional<QString> previous,
                                    NewGroupDraft draft, QString notice);
  static QCoro::Task<std::optional<QString>> checkGroupName(QPointer<ManagementProductsView> self, QString name);
  static QCoro::Task<> runOpenEditGroup(QPointer<ManagementProductsView> self, QString name);
  static QCoro::Task<> runGroupActive(QPointer<ManagementProductsView> self, QString name, bool active);
  static QCoro::Task<> runGroupDelete(QPointer<ManagementProductsView> self, QString name);
  void rebuildTools();
  void rebuildBody();
  void layOutFilterBar();
  // The table's row and header heights and header label size for the page's width.
  void sizeTable();
  // The editor panel that is open beside the list (group or product), or none.
  QWidget* openEditorPanel() const;
  void refreshRows();
  void refreshTree();
  void showMessage(const QString& text);
  bool childGroupSelected() const;
  bool isUngrouped(const MgmtProduct& product) const;
  void showGroupPanel(const std::optional<QString>& editing, const std::optional<QString>& kotPrinterId);

  ProviderContainer* container_;
  Consumer* consumer_;
  QVBoxLayout* root_;
  ManagementToolbarRow* toolbar_ = nullptr;
  ToolbarConnectionDot* dot_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QWidget* status_ = nullptr;
  QWidget* main_ = nullptr;
  ProductGroupSplit* outer_ = nullptr;
  ProductGroupSplit* groupSplit_ = nullptr;
  ProductGroupTree* tree_ = nullptr;
  ManagementTable* table_ = nullptr;
  QWidget* filter_ = nullptr;
  QBoxLayout* filterLayout_ = nullptr;
  ProductSearchFilterButtons* modes_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* messageBar_ = nullptr;
  QPointer<NewProductPanel> productPanel_;
  QPointer<NewGroupPanel> groupPanel_;
  QWidget* sideHost_ = nullptr;

  QHash<QString, QString> kotLabels_;
  QList<MgmtProduct> products_;
  mutable std::shared_ptr<const ProductSearchIndex> searchIndex_;  // of products_, made when the list arrives
  mutable PendingProductSearchIndex pendingSearchIndex_;            // searchIndex_ while a worker makes it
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
  QWidget* rowDropMarker_ = nullptr;
  int rowDragFrom_ = -1;
  int rowDropAt_ = -1;
};

}  // namespace orvo
