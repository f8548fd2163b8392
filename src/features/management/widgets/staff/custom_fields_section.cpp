/*
 * Lists invoice custom fields in a table and creates, edits or disables them, one editor panel at
 * a time. The provider watch copies each delivered list into fields_, gives an open editor the
 * newer copy of its field and redraws; toolbar and commands then look the selection up by
 * selectedId_. The panel changes type_, submitted_ or saving_ first and then calls refresh(),
 * which brings the widgets in line. A save runs as a coroutine against the notifier and reports
 * through signals that the section turns into selecting and closing.
 */
#include "features/management/widgets/staff/custom_fields_section.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/action_outcome.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

const QString kFieldsSection = QStringLiteral("custom_fields");
const QString kFieldsNone = QStringLiteral("—");

// The keys must match the names fieldCell() tests: a key it does not know gives an empty text,
// which the table shows as a dash.
const StaffColumnDef kFieldColumns[] = {
    {"name", 180, false}, {"name_ar", 160, false}, {"type", 100, true}, {"options", 220, false}, {"status", 100, true},
};

QString fieldsViewText(const char* key) { return orvo::tr(QStringLiteral("management.custom_fields_view.") + QLatin1String(key)); }

// Type and status come back as translated labels, so their text, and any order built on it,
// follows the interface language.
QString fieldCell(const CustomField& f, const QString& column) {
  if (column == u"name") return f.name;
  if (column == u"name_ar") return f.nameAr;
  if (column == u"type") return fieldsViewText(f.type == CustomFieldType::select ? "type_select" : "type_text");
  if (column == u"options") return f.options.join(QStringLiteral(", "));
  if (column == u"status") return fieldsViewText(f.active ? "status_active" : "status_disabled");
  return QString();
}

// Holds its own copy of the list, so row indexes stay valid while the section rebuilds fields_;
// redraw() supplies a new source instead of changing this one.
class FieldRows final : public ManagementTableSource {
public:
  explicit FieldRows(QList<CustomField> fields) : fields_(std::move(fields)) {}
  int rowCount() const override { return static_cast<int>(fields_.size()); }
  // The decimal id is the row's identity: the section parses it back with toLongLong() and builds
  // the selected key the same way.
  QString rowKey(int row) const override { return QString::number(fields_[row].id); }
  QString cellText(int row, const QString& columnId) const override {
    const QString text = fieldCell(fields_[row], columnId);
    return text.isEmpty() ? kFieldsNone : text;
  }
  // Returns the bare text without the dash. Under TableSortKey an empty text is an emptyCell and
  // goes before numbers and words, while "—" would be a textCell placed among the words.
  QString sortText(int row, const QString& columnId) const override { return fieldCell(fields_[row], columnId); }
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override {
    ManagementCellEmphasis emphasis;
    emphasis.bold = columnId == u"name";
    emphasis.muted = columnId == u"status" && !fields_[row].active;
    return emphasis;
  }

private:
  QList<CustomField> fields_;
};

// A checkable button flips itself when clicked, even if it was the chosen one; refresh() then sets
// both chips from type_, so exactly one stays checked.
QPushButton* fieldTypeChip(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setFixedHeight(40);
  button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #DCDCDC;background:white;color:#333333}"
                                       "QPushButton:checked{background:#00A1E4;color:white;border-color:#00A1E4}"));
  return button;
}

}  // namespace

// With `whole` holding "S, M", the text "Red, Blue" and "S, M" on two lines gives three options:
// the first line splits into "Red" and "Blue", the second matches and stays "S, M".
QStringList parseCustomFieldOptions(const QString& text, const QStringList& whole) {
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmedLine = line.trimmed();
    if (!trimmedLine.isEmpty() && whole.contains(trimmedLine)) {
      out << trimmedLine;
      continue;
    }
    for (const QString& part : line.split(QLatin1Char(','))) {
      const QString trimmed = part.trimmed();
      if (!trimmed.isEmpty()) out << trimmed;
    }
  }
  return out;
}

// ---- editor ---------------------------------------------------------------------------------------

NewCustomFieldPanel::NewCustomFieldPanel(ProviderContainer& container, std::optional<CustomField> field, QWidget* parent)
    : QWidget(parent), container_(container), field_(std::move(field)) {
  // Reads field_ because the parameter `field` has already been moved from in the initializer
  // list.
  setObjectName(field_ ? QStringLiteral("edit-field-") + QString::number(field_->id) : QStringLiteral("new-field"));
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new ManagementEditorFieldLabel(fieldsViewText("name"), true));
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("fieldName"));
  applyManagementEditorDecoration(name_);
  layout->addWidget(name_);
  layout->addSpacing(6);
  layout->addWidget(new ManagementEditorFieldLabel(fieldsViewText("name_ar"), false));
  nameAr_ = new QLineEdit(form);
  nameAr_->setObjectName(QStringLiteral("fieldNameAr"));
  applyManagementEditorDecoration(nameAr_);
  layout->addWidget(nameAr_);
  layout->addSpacing(6);
  layout->addWidget(new ManagementEditorFieldLabel(fieldsViewText("type"), false));
  auto* types = new QHBoxLayout;
  textType_ = fieldTypeChip(fieldsViewText("type_text"), form);
  textType_->setObjectName(QStringLiteral("fieldTypeText"));
  selectType_ = fieldTypeChip(fieldsViewText("type_select"), form);
  selectType_->setObjectName(QStringLiteral("fieldTypeSelect"));
  types->addWidget(textType_, 1);
  types->addWidget(selectType_, 1);
  layout->addLayout(types);
  layout->addSpacing(6);
  // Label and text box share one container, so refresh() hides or shows both with a single call.
  optionsRow_ = new QWidget(form);
  auto* optionsLayout = new QVBoxLayout(optionsRow_);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  optionsLayout->addWidget(new ManagementEditorFieldLabel(fieldsViewText("options"), true));
  options_ = new QPlainTextEdit(optionsRow_);
  options_->setObjectName(QStringLiteral("fieldOptions"));
  options_->setPlaceholderText(fieldsViewText("options_hint"));
  options_->setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid #DCDCDC;color:#333333;font-size:12px}"
                                         "QPlainTextEdit:focus{border-color:#00A1E4}"));
  // Room for five lines of text plus 14 pixels: a line spacing of 16 gives 5 * 16 + 14 = 94.
  // Longer lists scroll.
  options_->setFixedHeight(5 * options_->fontMetrics().lineSpacing() + 14);
  optionsLayout->addWidget(options_);
  layout->addWidget(optionsRow_);
  active_ = new ManagementSplitToggle(fieldsViewText("active"), true, form);
  active_->setObjectName(QStringLiteral("fieldActive"));
  layout->addWidget(active_);
  layout->addStretch(1);

  // Filled before the signals are connected, so loading a stored field does not set submitted_.
  // Options go in one a line, which lets parsedOptions() recognise a stored option that contains
  // commas.
  if (field_) {
    name_->setText(field_->name);
    nameAr_->setText(field_->nameAr);
    options_->setPlainText(field_->options.join(QLatin1Char('\n')));
    type_ = field_->type;
    active_->setValue(field_->active);
  }
  scaffold_ = new ManagementEditorScaffold(fieldsViewText(field_ ? "edit_title" : "new_title"), form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewCustomFieldPanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewCustomFieldPanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewCustomFieldPanel::closed);
  // textEdited comes only from the user's typing, not from setText(), so a blank name is not
  // marked until the user has edited it or tried to save.
  connect(name_, &QLineEdit::textEdited, this, [this] {
    submitted_ = true;
    refresh();
  });
  connect(name_, &QLineEdit::textChanged, this, &NewCustomFieldPanel::refresh);
  connect(textType_, &QPushButton::clicked, this, [this] { setType(CustomFieldType::text); });
  connect(selectType_, &QPushButton::clicked, this, [this] { setType(CustomFieldType::select); });
  // Puts the toggle back if it is flipped during a save, which already took its own copy of the
  // value.
  connect(active_, &ManagementSplitToggle::toggled, this, [this](bool value) {
    if (saving_) active_->setValue(!value);
  });
  refresh();
}

QPushButton* NewCustomFieldPanel::typeButton(CustomFieldType type) const {
  return type == CustomFieldType::select ? selectType_ : textType_;
}

// refresh() runs even when the change is refused, because the clicked chip has already flipped its
// own checked state and must be set back.
void NewCustomFieldPanel::setType(CustomFieldType type) {
  if (!saving_) type_ = type;
  refresh();
}

// Looks at the name only. A select field without options can still be submitted, and save() then
// answers with a message.
bool NewCustomFieldPanel::canSave() const { return !saving_ && !name_->text().trimmed().isEmpty(); }

QStringList NewCustomFieldPanel::parsedOptions() const {
  return parseCustomFieldOptions(options_->toPlainText(), field_ ? field_->options : QStringList());
}

void NewCustomFieldPanel::refresh() {
  // scaffold_ is created after the form's widgets, so once it is set the pointers used below are
  // set too.
  if (!scaffold_) return;
  textType_->setChecked(type_ == CustomFieldType::text);
  selectType_->setChecked(type_ == CustomFieldType::select);
  optionsRow_->setVisible(type_ == CustomFieldType::select);
  applyManagementEditorDecoration(name_, QString(), submitted_ && name_->text().trimmed().isEmpty());
  // The type chips and the active toggle stay enabled during a save; setType() and the toggled
  // handler refuse the change instead.
  for (QWidget* w : std::initializer_list<QWidget*>{name_, nameAr_, options_}) w->setEnabled(!saving_);
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
}

// Only field_ changes, not the widgets. The next save compares the toggle with this copy: if the
// list now has the field disabled and the toggle is on, save() calls enable first.
void NewCustomFieldPanel::followNewerCopy(const CustomField& field) {
  if (!field_ || field_->id != field.id) return;
  field_ = field;
}

// Called as soon as a create succeeds. If the disable after it fails, the panel stays open and the
// next save edits this field instead of creating a second one.
void NewCustomFieldPanel::becomeEditorOf(const CustomField& field) {
  field_ = field;
  setObjectName(QStringLiteral("edit-field-") + QString::number(field.id));
  scaffold_->header()->setTitle(fieldsViewText("edit_title"));
}

void NewCustomFieldPanel::save() {
  if (saving_) return;
  submitted_ = true;
  refresh();
  if (name_->text().trimmed().isEmpty()) {
    showPosErrorNotification(this, fieldsViewText("name_required"));
    return;
  }
  const QStringList options = parsedOptions();
  if (type_ == CustomFieldType::select && options.isEmpty()) {
    showPosErrorNotification(this, fieldsViewText("options_required"));
    return;
  }
  CustomFieldPayload payload;
  payload.name = name_->text().trimmed();
  payload.nameAr = nameAr_->text().trimmed();
  payload.type = type_;
  // A text field sends no options even if the hidden box still holds lines; they stay there in
  // case the type is switched back.
  payload.options = type_ == CustomFieldType::select ? options : QStringList();
  // Set before the coroutine starts, so a second save() returns at its first check.
  saving_ = true;
  refresh();
  // Captures nothing and takes everything by value: parameters are copied into the coroutine
  // frame, while captures would live in the lambda object, which ends with save(). The QPointer
  // shows after each wait whether the panel still exists.
  const auto saveField = [](QPointer<NewCustomFieldPanel> self, MgmtCustomFieldsNotifier* notifier,
                                  std::optional<CustomField> editing, CustomFieldPayload payload,
                                  bool active) -> QCoro::Task<> {
    std::exception_ptr failure;
    CustomField saved;
    try {
      if (!editing) {
        saved = co_await notifier->create(payload);
        if (self && saved.id > 0) {
          self->becomeEditorOf(saved);
          Q_EMIT self->created(saved.id);
        }
        // The active state is not among the payload values set above, so it needs its own call. It
        // does not depend on `self`: a field created as inactive is disabled even if the panel has
        // gone.
        if (!active && saved.id > 0) co_await notifier->disable(saved.id);
      } else {
        // `editing` is the copy taken at the start, so list updates during the save do not change
        // which calls are made. Enabling comes before the edit and disabling after it; a throw
        // skips the remaining steps.
        if (active && !editing->active) co_await notifier->enable(editing->id);
        saved = co_await notifier->edit(editing->id, payload);
        if (!active && editing->active) co_await notifier->disable(saved.id > 0 ? saved.id : editing->id);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    self->saving_ = false;
    self->refresh();
    if (!showActionOutcome(self, failure, fieldsViewText("saved"))) co_return;
    // An edit of field 7 that returns id 0 still reports 7. A create that returns 0 reports 0, and
    // the section then closes the editor without selecting anything.
    const qint64 id = saved.id >= 1 ? saved.id : editing ? editing->id : 0;
    Q_EMIT self->saved(id);
  };
  spawn(container_, [&] {
    return saveField(QPointer<NewCustomFieldPanel>(this), &container_.notifier(mgmtCustomFieldsProvider), field_,
                     payload, active_->value());
  }, "custom field save");
}

// ---- section --------------------------------------------------------------------------------------

ManagementCustomFieldsView::ManagementCustomFieldsView(ProviderContainer& container, QWidget* parent)
    : StaffSectionBase(container, QStringLiteral("managementCustomFieldsView"), parent) {
  setProperty("sectionId", kFieldsSection);
  // The table keeps a narrow start pane beside the editor: 142 wide at first, 100 to 35 % of the width.
  frame_->setSplitOptions(ProductGroupSplit::Options{});
  setUpTable(kFieldsSection, QStringLiteral("customFieldsTable"), kFieldColumns);
  connectRows([this](const QString& key) { select(key.toLongLong()); });
  consumer_->watch(mgmtCustomFieldsProvider, [this](const AsyncValue<QList<CustomField>>& state) {
    takeListState(state);
    // A state without a value leaves fields_ as it was, so the last known rows stay while redraw()
    // shows the new state.
    if (const auto list = state.valueOrNull()) {
      fields_.clear();
      for (const CustomField& f : *list) {
        // Ids below 1 count as no id, as in the save, so such entries never become rows that could
        // be selected or edited.
        if (f.id > 0) fields_ << f;
      }
      if (editor_ && editor_->field()) {
        for (const CustomField& f : fields_) {
          if (f.id == editor_->field()->id) editor_->followNewerCopy(f);
        }
      }
    }
    redraw();
  });
}

// Searches the current list on each call, so a selected field that has left the list gives
// nothing, while selectedId_ is kept and matches again if it returns.
std::optional<CustomField> ManagementCustomFieldsView::selectedField() const {
  if (!selectedId_) return std::nullopt;
  for (const CustomField& f : fields_) {
    if (f.id == *selectedId_) return f;
  }
  return std::nullopt;
}

void ManagementCustomFieldsView::redraw() {
  table_->setSource(std::make_shared<FieldRows>(fields_));
  table_->setSelectedKey(selectedId_ ? QString::number(*selectedId_) : QString());
  showListState(fields_.isEmpty(), fieldsViewText("empty"));
  scheduleToolbar();
}

void ManagementCustomFieldsView::rebuildToolbar() {
  toolbar_->setTools(listTools(kFieldsSection, selectedField().has_value(), [this] { disableSelected(); }));
}

// The id need not be in fields_ yet: a field just created may be selected before the list brings
// it, and redraw() then applies the key again.
void ManagementCustomFieldsView::select(qint64 fieldId) {
  selectedId_ = fieldId;
  table_->setSelectedKey(QString::number(fieldId));
  scheduleToolbar();
}

void ManagementCustomFieldsView::openEditorFor(std::optional<CustomField> field) {
  auto* panel = new NewCustomFieldPanel(container_, std::move(field));
  editor_ = panel;
  connect(panel, &NewCustomFieldPanel::closed, this, &ManagementCustomFieldsView::closeEditor);
  // Only selects and leaves the editor open, because a disable call may still follow the create;
  // `saved` is what closes it.
  connect(panel, &NewCustomFieldPanel::created, this, [this](qint64 id) { select(id); });
  connect(panel, &NewCustomFieldPanel::saved, this, [this](qint64 id) {
    closeEditor();
    if (id > 0) select(id);
  });
  openEditor(panel);
}

void ManagementCustomFieldsView::openNew() { openEditorFor(std::nullopt); }

void ManagementCustomFieldsView::openEdit() {
  if (const std::optional<CustomField> selected = selectedField()) openEditorFor(selected);
}

void ManagementCustomFieldsView::refreshList() {
  reloadList([this] { return container_.notifier(mgmtCustomFieldsProvider).refresh(); }, "custom fields reload");
}

void ManagementCustomFieldsView::disableSelected() {
  const std::optional<CustomField> selected = selectedField();
  if (!selected || changing_) return;
  if (!ask(fieldsViewText("disable_title"),
           orvo::tr(QStringLiteral("management.custom_fields_view.disable_confirm"), {{QStringLiteral("name"), selected->name}}),
           fieldsViewText("disable"))) {
    return;
  }
  // The id is copied into the closure because `selected` ends with this function. It belongs to
  // the field named in the question, whatever is selected by then.
  changeRow([this, id = selected->id] { return container_.notifier(mgmtCustomFieldsProvider).disable(id); },
            [] { return fieldsViewText("disabled"); }, "custom field disable");
}

}  // namespace orvo
