#pragma once

// The custom fields section of the back office: the branch's invoice custom fields, active and disabled,
// in a table beside the side editor NewCustomFieldPanel; disabling the selected field after a question.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/models/custom_field.h"
#include "features/management/widgets/staff/staff_section_base.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

class ManagementEditorScaffold;
class ManagementSplitToggle;

// The options typed one a line: each line split at commas, parts trimmed, empty parts dropped, order and
// duplicates kept. A line that is exactly one of `whole` (the field's stored options) stays one option,
// commas included, so a field saved unchanged keeps its options.
QStringList parseCustomFieldOptions(const QString& text, const QStringList& whole = {});

class NewCustomFieldPanel : public QWidget {
  Q_OBJECT

public:
  NewCustomFieldPanel(ProviderContainer& container, std::optional<CustomField> field, QWidget* parent = nullptr);

  bool isEdit() const { return field_.has_value(); }
  const std::optional<CustomField>& field() const { return field_; }
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* nameArField() const { return nameAr_; }
  QPlainTextEdit* optionsField() const { return options_; }
  QPushButton* typeButton(CustomFieldType type) const;
  ManagementSplitToggle* activeToggle() const { return active_; }
  CustomFieldType type() const { return type_; }
  void setType(CustomFieldType type);
  bool canSave() const;
  bool isSaving() const { return saving_; }
  QStringList parsedOptions() const;
  void save();
  // The list's newer copy of the edited field: later saves act on it; what was typed stays.
  void followNewerCopy(const CustomField& field);

Q_SIGNALS:
  void saved(qint64 fieldId);
  // A new field was created (its editor then edits it, whatever follows).
  void created(qint64 fieldId);
  void closed();

private:
  void refresh();
  void becomeEditorOf(const CustomField& field);

  ProviderContainer& container_;
  std::optional<CustomField> field_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* name_;
  QLineEdit* nameAr_;
  QPlainTextEdit* options_;
  QWidget* optionsRow_;
  QPushButton* textType_;
  QPushButton* selectType_;
  ManagementSplitToggle* active_;
  CustomFieldType type_ = CustomFieldType::text;
  bool submitted_ = false;
  bool saving_ = false;
};

class ManagementCustomFieldsView : public StaffSectionBase {
  Q_OBJECT

public:
  explicit ManagementCustomFieldsView(ProviderContainer& container, QWidget* parent = nullptr);

  const QList<CustomField>& fields() const { return fields_; }
  std::optional<qint64> selectedId() const { return selectedId_; }
  NewCustomFieldPanel* fieldEditor() const { return editor_; }

  void select(qint64 fieldId);
  void openNew() override;
  void openEdit() override;
  void refreshList() override;
  void disableSelected();

protected:
  void rebuildToolbar() override;
  void redraw() override;

private:
  void openEditorFor(std::optional<CustomField> field);
  std::optional<CustomField> selectedField() const;

  QList<CustomField> fields_;
  std::optional<qint64> selectedId_;
  QPointer<NewCustomFieldPanel> editor_;
};

}  // namespace orvo
