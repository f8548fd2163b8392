#pragma once

// NewGroupPanel: the side editor of the products page in which a product group is created or renamed and
// given the kitchen printer its kitchen tickets go to. On Save it asks the page's name check and, when the
// name passes, hands a NewGroupDraft (name and kitchen printer) to the page's save without waiting; the
// page stores it and closes the panel. The parent group and colour are shown and chosen but not stored.
//
// The kitchen printer choice shows only while the "kitchen_ticket" print job is on: the default entry
// (every kitchen printer) and each saved kitchen printer. A stored printer that is no longer saved shows as
// the default entry and is kept unless another entry is chosen.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orvo {

class Consumer;
class ManagementEditorScaffold;
class ProviderContainer;

struct NewGroupDraft {
  QString name;
  std::optional<QString> kotPrinterId;  // none: the default routing
  bool operator==(const NewGroupDraft&) const = default;
};

class NewGroupPanel : public QWidget {
  Q_OBJECT

public:
  using SaveHandler = std::function<void(NewGroupDraft)>;
  using NameCheck = std::function<QCoro::Task<std::optional<QString>>(QString)>;

  NewGroupPanel(ProviderContainer& container, QStringList parentGroups, QString defaultParent, SaveHandler onSave,
                NameCheck validateName, std::optional<QString> editingName, std::optional<QString> kotPrinterId,
                QWidget* parent = nullptr);

  NewGroupDraft buildDraft() const;
  bool canSave() const;
  bool isChecking() const { return checking_; }
  // What Save does (also a test's way in): a second press while the name check runs is ignored.
  void handleSave();
  void selectTab(int index);
  // Rebuilds the kitchen printer choice from the saved printers and the print job switch.
  void refreshKotPrinters();

  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* nameEdit() const { return name_; }
  // What a save of the name as typed now will have to say (cut or cleaned), or an empty text.
  QString nameNotice() const;
  QLabel* nameError() const { return error_; }
  QComboBox* parentBox() const { return parent_; }
  QComboBox* colorBox() const { return color_; }
  // The kitchen printer drop-down (entries: "" then each saved kitchen printer id) and its empty-list text.
  QComboBox* kotPrinterBox() const { return kotBox_; }
  QLabel* kotPrinterNone() const { return kotNone_; }
  QWidget* kotPrinterSection() const { return kotSection_; }
  std::optional<QString> chosenKotPrinterId() const { return kotPrinterId_; }

Q_SIGNALS:
  void closeRequested();

private:
  static QCoro::Task<> runSave(QPointer<NewGroupPanel> self, NameCheck check, QString name);
  void onNameChanged();

  ProviderContainer* container_;
  Consumer* consumer_;
  SaveHandler onSave_;
  NameCheck validateName_;
  std::optional<QString> editingName_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* error_ = nullptr;
  QComboBox* parent_ = nullptr;
  QComboBox* color_ = nullptr;
  QWidget* kotSection_ = nullptr;
  QComboBox* kotBox_ = nullptr;
  QLabel* kotNone_ = nullptr;
  std::optional<QString> kotPrinterId_;
  bool kitchenJobOn_ = false;
  bool checking_ = false;
};

}  // namespace orvo
