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

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvo {

class ProductGroupTree;

class Consumer;
class ManagementTable;
class ManagementToolbarRow;
class ProviderContainer;

inline const QString kAddonRootNode = QStringLiteral("Addon Groups");

// The editor of a group, or (option mode) of one option of it, which saves the whole group.
class NewAddonGroupPanel : public QWidget {
  Q_OBJECT

public:
  // `group` none: a new group (or, in option mode, a group that is gone: nothing can be saved).
  NewAddonGroupPanel(std::optional<AddonGroup> group, bool optionMode, std::optional<int> optionIndex,
                     QWidget* parent = nullptr);
  AddonGroupDraft buildDraft() const;
  bool canSave() const;
  void setSaving(bool saving);
  void showError(const QString& text);
  QLineEdit* nameEdit() const { return name_; }
  QLineEdit* optionNameEdit() const { return optionName_; }
  QLineEdit* optionPriceEdit() const { return optionPrice_; }
  QLabel* errorLabel() const { return error_; }
  // The option rows of the group editor: name and price fields.
  void addOptionRow(const QString& name = {}, const QString& price = {}, std::optional<qint64> id = std::nullopt);
  bool optionMode() const { return optionMode_; }
  bool hasGroup() const { return group_.has_value(); }
  std::optional<qint64> groupId() const { return group_ ? std::optional<qint64>(group_->id) : std::nullopt; }
  void requestSave();

Q_SIGNALS:
  void saveRequested();
  void closeRequested();

private:
  void refresh();
  struct Row {
    std::optional<qint64> id;
    QLineEdit* name;
    QLineEdit* price;
  };
  std::optional<AddonGroup> group_;
  bool optionMode_;
  std::optional<int> optionIndex_;
  QWidget* scaffold_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* nameEn_ = nullptr;
  QLineEdit* optionName_ = nullptr;
  QLineEdit* optionPrice_ = nullptr;
  bool multiple_ = false;
  bool required_ = false;
  bool active_ = true;
  QVBoxLayout* rows_ = nullptr;
  QList<Row> rowList_;
  QLabel* error_ = nullptr;
  bool saving_ = false;
};

class ManagementAddonsView : public QWidget {
  Q_OBJECT

public:
  ManagementAddonsView(ProviderContainer& container, QWidget* parent = nullptr);

  void selectNode(const QString& node);
  void setQuery(const QString& query);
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
  bool isSaving() const { return saving_; }
  const QList<AddonGroup>& groups() const { return groups_; }

private:
  static QCoro::Task<> runSave(QPointer<ManagementAddonsView> self, AddonGroupDraft draft, std::optional<qint64> id,
                               std::optional<QString> exclusion);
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
  ProductGroupTree* tree_;
  QLineEdit* search_;
  QLabel* count_;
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
