#pragma once

// ManagementAddonsView: the "addons" section. Add-on groups in a tree and a table, the options of the
// chosen group, a search over both, and the side editor of a group (or of one of its options). The page
// owns no data: every change goes through the add-on groups notifier.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/addon_group.h"
#include "core/models/addon_group_draft.h"
#include "core/search/product_search_mode.h"
#include "features/management/widgets/products/catalogue_input.h"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class ProductGroupTree;

class Consumer;
class ManagementTable;
class ManagementToolbarRow;
class ProductSearchFilterButtons;
class ProviderContainer;
class ToolbarConnectionDot;

inline const QString kAddonRootNode = QStringLiteral("Addon Groups");

// The editor of a group, or (option mode) of one option of it, which saves the whole group: what the editor
// does not change (ids, English names, the other options) goes back as stored. A group starts with one
// option row and keeps at least one; rows without a name are left out of the draft. Names lose their
// control characters (cleanCatalogueName) and are cut to their stored length, which the page's save then says,
// and prices above kMaxCatalogueAmount are refused with a message.
class NewAddonGroupPanel : public QWidget {
  Q_OBJECT

public:
  // `group` none: a new group (or, in option mode, a group that is gone: nothing can be saved).
  NewAddonGroupPanel(std::optional<AddonGroup> group, bool optionMode, std::optional<int> optionIndex,
                     QWidget* parent = nullptr);
  AddonGroupDraft buildDraft() const;
  // What a save of the names as typed now will have to say (cut or cleaned), or an empty text.
  QString nameNotice() const;
  bool canSave() const;
  void setSaving(bool saving);
  void showError(const QString& text);
  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* optionNameEdit() const { return optionName_; }
  QLineEdit* optionNameEnEdit() const { return optionNameEn_; }
  QLineEdit* optionPriceEdit() const { return optionPrice_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* priceErrorLabel() const { return priceError_; }
  // The option rows of the group editor: name, English name and price fields; a new row's price is "0".
  void addOptionRow(const QString& name = {}, const QString& price = {}, std::optional<qint64> id = std::nullopt,
                    const QString& nameEn = {});
  int optionRowCount() const { return static_cast<int>(rowList_.size()); }
  QLineEdit* optionRowName(int index) const { return rowList_.value(index).name; }
  QLineEdit* optionRowNameEn(int index) const { return rowList_.value(index).nameEn; }
  QLineEdit* optionRowPrice(int index) const { return rowList_.value(index).price; }
  // Rows show their remove button only while there are two or more.
  int removeButtonsShown() const;
  void removeOptionRow(int index);
  bool optionMode() const { return optionMode_; }
  bool hasGroup() const { return group_.has_value(); }
  std::optional<qint64> groupId() const { return group_ ? std::optional<qint64>(group_->id) : std::nullopt; }
  void requestSave();

Q_SIGNALS:
  void saveRequested();
  void closeRequested();

public:
  // Whether the option rows stand on three lines each (a narrow editor).
  bool optionRowsStacked() const { return stackedRows_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  QLineEdit* nameField(const QString& text, const QString& objectName);
  // The first problem of an entered price, if any.
  std::optional<CatalogueAmountProblem> priceProblem() const;
  struct Row {
    std::optional<qint64> id;
    QLineEdit* name = nullptr;
    QLineEdit* nameEn = nullptr;
    QLineEdit* price = nullptr;
    QPushButton* remove = nullptr;
    QGridLayout* grid = nullptr;
  };
  // One line per option where both names keep a readable width; in a narrower editor each option stands
  // on three lines (its name, its English name, its price) and the column labels give way to the fields'
  // own hints, so no name field is squeezed.
  void arrangeOptionRows();
  static void placeRow(const Row& row, bool stacked);
  std::optional<AddonGroup> group_;
  bool optionMode_;
  std::optional<int> optionIndex_;
  QWidget* scaffold_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* optionName_ = nullptr;
  QLineEdit* optionNameEn_ = nullptr;
  QLineEdit* optionPrice_ = nullptr;
  bool multiple_ = false;
  bool required_ = false;
  bool active_ = true;
  QVBoxLayout* rows_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QWidget* heads_ = nullptr;
  bool stackedRows_ = false;
  QList<Row> rowList_;
  QLabel* error_ = nullptr;
  QLabel* priceError_ = nullptr;
  bool saving_ = false;
};

class ManagementAddonsView : public QWidget {
  Q_OBJECT

public:
  ManagementAddonsView(ProviderContainer& container, QWidget* parent = nullptr);

  void selectNode(const QString& node);
  void setQuery(const QString& query);
  void setSearchMode(ProductSearchMode mode);
  void selectOption(int index);
  void openNewGroup();
  void openEditGroup();
  void openNewOption();
  void openEditOption();
  void closePanels();
  void deleteSelectedGroup();
  void saveFromPanel();

  QString selectedNode() const { return selectedNode_; }
  std::optional<qint64> selectedGroupId() const { return selectedGroupId_; }
  NewAddonGroupPanel* panel() const { return panel_; }
  ManagementTable* table() const { return table_; }
  QLabel* messageBar() const { return messageBar_; }
  QLabel* countLabel() const { return count_; }
  int itemCount() const { return itemCount_; }
  QLabel* emptyLabel() const { return empty_; }
  QLineEdit* searchField() const { return search_; }
  ProductSearchFilterButtons* searchModes() const { return modes_; }
  ToolbarConnectionDot* connectionDot() const { return dot_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  QWidget* browser() const { return browser_; }
  bool isSaving() const { return saving_; }
  const QList<AddonGroup>& groups() const { return groups_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  static QCoro::Task<> runSave(QPointer<ManagementAddonsView> self, AddonGroupDraft draft, std::optional<qint64> id,
                               std::optional<QString> exclusion, bool needsOption, QString notice);
  bool isPhone() const;
  void applyWidth();
  void showCount(int count);
  static QCoro::Task<> runDelete(QPointer<ManagementAddonsView> self, qint64 id);
  void rebuild();
  void rebuildTools();
  void refreshRows();
  void openPanel(std::optional<qint64> groupId, bool optionMode, std::optional<int> optionIndex);
  std::optional<AddonGroup> groupById(std::optional<qint64> id) const;
  bool childSelected() const { return selectedNode_ != kAddonRootNode; }
  void showMessage(const QString& text);

  ProviderContainer* container_;
  Consumer* consumer_;
  ManagementToolbarRow* toolbar_;
  ToolbarConnectionDot* dot_;
  ProductGroupTree* tree_;
  QWidget* filter_;
  QBoxLayout* filterLayout_;
  ProductSearchFilterButtons* modes_;
  QLineEdit* search_;
  QLabel* count_;
  QLabel* empty_;
  int itemCount_ = 0;
  ManagementTable* table_;
  QLabel* status_;
  QWidget* browser_;
  QWidget* sideHost_;
  QVBoxLayout* sideLayout_;
  QLabel* messageBar_;
  QPointer<NewAddonGroupPanel> panel_;
  QList<AddonGroup> groups_;
  bool ready_ = false;
  QString selectedNode_ = kAddonRootNode;
  std::optional<qint64> selectedGroupId_;
  std::optional<int> selectedOption_;
  QString query_;
  ProductSearchMode mode_ = ProductSearchMode::wildcard;
  bool saving_ = false;
};

}  // namespace orvo
