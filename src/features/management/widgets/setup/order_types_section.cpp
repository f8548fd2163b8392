/*
 * Lists the order types in a table and edits them in a side panel. The section view watches
 * mgmtOrderTypesProvider, turns each list into a fresh row source and rebuilds its toolbar from
 * the selection and the busy flags. The panel collects its fields into a SaveInput, and runSave()
 * sends that to the back end before it stores the table mode, the unpaid bill choice and the
 * primary type on this device. Those device choices are kept per company and branch, so they are
 * skipped when none is selected. The panel reports back through its created, saved and closed
 * signals, which move the selection or close the editor.
 */
#include "features/management/widgets/setup/order_types_section.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/database/catalog_scope.h"
#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/models/order_type_payload.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_order_types_repository.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_order_types_provider.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/action_outcome.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

const QString kOrderTypeTick = QStringLiteral("✓");
const QString kOrderTypeDash = QStringLiteral("—");

// The key is appended to one fixed prefix, so "saved" looks up management.order_types_view.saved.
QString orderTypesText(const char* key) {
  return orvo::tr(QStringLiteral("management.order_types_view.") + QString::fromLatin1(key));
}

struct OrderTypeColumnDef {
  const char* id;
  double width;
  bool centred;
};

// The order here is the order of the columns on screen. Each id must also be handled in
// orderTypeCellValue(), which returns an empty text for an id it does not know.
const OrderTypeColumnDef kOrderTypeColumns[] = {
    {"name", 200, false},          {"code", 150, false},          {"requires_table", 110, true},
    {"requires_customer", 120, true}, {"requires_delivery", 120, true}, {"sort_order", 80, true},
    {"status", 90, true},
};

// A snapshot of the list for the table. It owns its rows, so a change of the section's list shows
// up only after a new source is set.
class OrderTypeRowsSource final : public ManagementTableSource {
public:
  explicit OrderTypeRowsSource(QList<OrderType> types) : types_(std::move(types)) {}
  // Qt counts with qsizetype while the table asks for an int, hence the cast.
  int rowCount() const override { return static_cast<int>(types_.size()); }
  // The key is the record's id exactly as stored, which is what select() receives and
  // findSelected() compares with.
  QString rowKey(int row) const override { return types_[row].id; }
  QString cellText(int row, const QString& columnId) const override {
    return orderTypeCellValue(types_[row], columnId);
  }
  ManagementCellEmphasis cellEmphasis(int, const QString& columnId) const override {
    return {.bold = columnId == u"name", .muted = columnId == u"status"};
  }

private:
  QList<OrderType> types_;
};

// Reads the company and branch chosen in the session. A missing id and an empty one are treated
// alike, and without both there is no scope, since the device choices could not be filed under
// one.
std::optional<CatalogScope> selectedOrderTypeScope(ProviderContainer& container) {
  const std::shared_ptr<SessionStorage> session = container.read(sessionStorageProvider);
  const std::optional<QString> companyId = session->companyId();
  const std::optional<QString> branchId = session->branchId();
  if (!companyId || !branchId || companyId->isEmpty() || branchId->isEmpty()) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

// The id as the device's primary choice reads it: an integer, 0 when it is not one.
qint64 orderTypeNumericId(const QString& id) {
  bool ok = false;
  // Spaces around the number are dropped, so " 12 " gives 12; "ab" or a number too large for 64
  // bits clears ok and gives 0.
  const qint64 value = id.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

// Stores the two per-device choices of one order type. Without a scope or with a blank id it
// finishes quietly, so callers need not check first. The container comes as a pointer and the rest
// by value, because the coroutine may outlive the panel that started it.
QCoro::Task<> persistOrderTypeChoices(ProviderContainer* container, std::optional<CatalogScope> scope, QString id,
                                      bool optional, bool showUnpaid) {
  id = id.trimmed();
  if (!scope || id.isEmpty()) co_return;
  const std::shared_ptr<PosOrderTypesRepository> repository = container->read(posOrderTypesRepositoryProvider);
  // The writes run one after the other; if the first throws, the second is not tried and the
  // exception reaches the caller.
  co_await repository->setTableSelectionOptional(*scope, id, optional);
  co_await repository->setShowUnpaidBill(*scope, id, showUnpaid);
}

// There is one primary id per company and branch, so making a type primary replaces the earlier
// choice.
void applyPrimaryOrderType(ProviderContainer* container, const std::optional<CatalogScope>& scope,
                           const OrderType& saved, bool primary) {
  if (!scope) return;
  const std::shared_ptr<PrimaryOrderTypeStorage> storage = container->read(primaryOrderTypeStorageProvider);
  const qint64 id = orderTypeNumericId(saved.id);
  if (primary) {
    storage->setPrimaryId(scope->companyId, scope->branchId, id);
    return;
  }
  const std::optional<qint64> current = storage->getPrimaryId(scope->companyId, scope->branchId);
  // Switching primary off clears the stored id just when it belongs to this type. With 5 stored,
  // saving type 7 with the switch off leaves 5 alone, while saving type 5 that way clears it.
  if (current && *current == id) storage->setPrimaryId(scope->companyId, scope->branchId, std::nullopt);
}

}  // namespace

// Turns one field into its shown text: flags become a tick or a dash, and the status is a
// translated word. An unknown column id gives an empty string.
QString orderTypeCellValue(const OrderType& orderType, const QString& columnId) {
  if (columnId == u"name") return orderType.name;
  if (columnId == u"code") return orderType.code;
  if (columnId == u"requires_table") return orderType.requiresTable ? kOrderTypeTick : kOrderTypeDash;
  if (columnId == u"requires_customer") return orderType.requiresCustomer ? kOrderTypeTick : kOrderTypeDash;
  if (columnId == u"requires_delivery") return orderType.requiresDeliveryAddress ? kOrderTypeTick : kOrderTypeDash;
  if (columnId == u"sort_order") return QString::number(orderType.sortOrder);
  if (columnId == u"status") return orderTypesText(orderType.isActive ? "status_active" : "status_disabled");
  return {};
}

// Labels are looked up on each call, so the columns carry the texts of the language in use at that
// moment.
QList<ManagementTableColumn> orderTypeTableColumns() {
  QList<ManagementTableColumn> columns;
  for (const OrderTypeColumnDef& def : kOrderTypeColumns) {
    const QString id = QString::fromLatin1(def.id);
    columns << ManagementTableColumn{.id = id,
                                     .label = tableColumnLabel(QStringLiteral("order_types"), id),
                                     .width = def.width,
                                     .centred = def.centred};
  }
  return columns;
}

std::shared_ptr<ManagementTableSource> makeOrderTypeRows(QList<OrderType> orderTypes) {
  return std::make_shared<OrderTypeRowsSource>(std::move(orderTypes));
}

namespace {

// One of the two table modes, framed, the chosen one in the accent on a pale ground; the whole frame
// takes the tap, not only its mark and label.
class OrderTypeModeOption final : public QRadioButton {
public:
  OrderTypeModeOption(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    setContentsMargins(10, 8, 10, 8);
    setMinimumHeight(36);
  }

protected:
  // A radio button normally reacts on its mark and label; testing the whole rectangle makes the
  // frame's padding clickable too.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void paintEvent(QPaintEvent* event) override {
    {
      // This painter lives in its own block so that it is finished before the second one opens
      // below; Qt allows one active painter per widget at a time.
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      // Moving the edges in by half a pixel centres the one-pixel outline on whole pixels. A
      // widget 200 wide gets a box from 0.5 to 199.5, and the line is not cut at the border.
      const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      if (isChecked()) {
        const ManagementTableStyle& style = ManagementTableStyle::of(this);
        QColor ground = style.accent;
        // The ground is the accent itself at 8 percent opacity, so it follows the style's accent
        // colour.
        ground.setAlphaF(0.08);
        const qreal radius = style.modern ? 10 : 0;
        painter.setPen(QPen(style.accent, 1));
        painter.setBrush(ground);
        painter.drawRoundedRect(box, radius, radius);
      } else {
        paintManagementEditorBox(painter, box, this);
      }
    }
    // The mark and label inside the frame.
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the mark and label over the full option rectangle, so it is narrowed by 10
    // on both sides to keep them off the frame.
    option.rect = rect().adjusted(10, 0, -10, 0);
    QPainter painter(this);
    style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
    Q_UNUSED(event);
  }
};

}  // namespace

// ---- editor ---------------------------------------------------------------------------------------

struct NewOrderTypePanel::SaveInput {
  // Everything a save needs, copied when it starts. runSave() works from this alone, so it does
  // not read the form again and can finish without the panel.
  OrderTypePayload payload;
  bool optional = false;
  bool showUnpaid = true;
  bool active = true;
  bool primary = false;
  // The record as it was when saving began; empty means a new one is to be created. Its isActive
  // decides whether an enable or disable call is needed.
  std::optional<OrderType> given;
  // Taken at the start as well, so the choices are filed under the branch that was selected when
  // the user pressed save.
  std::optional<CatalogScope> scope;
};

// Builds the form, fills it from the given order type or from the defaults, and connects the
// signals after filling. scaffold_ is created near the end, and refresh() does nothing until it
// exists. For an existing type the device's stored choices are loaded afterwards and may replace
// what is shown first.
NewOrderTypePanel::NewOrderTypePanel(ProviderContainer& container, std::optional<OrderType> orderType, QWidget* parent)
    : QWidget(parent), container_(container), orderType_(std::move(orderType)) {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Adds a label and its field to the form in call order, so the calls below set the order on
  // screen.
  const auto textField = [&](const char* name, const char* labelKey) {
    layout->addWidget(new ManagementEditorFieldLabel(orderTypesText(labelKey), false));
    auto* field = new QLineEdit(form);
    field->setObjectName(QString::fromLatin1(name));
    applyManagementEditorDecoration(field);
    layout->addWidget(field);
    return field;
  };
  name_ = textField("orderTypeName", "name");
  code_ = textField("orderTypeCode", "code");
  sortOrder_ = textField("orderTypeSortOrder", "sort_order");
  sortOrder_->setFixedWidth(120);
  // Accepts digits or nothing at all; a minus sign cannot be typed, and an emptied field is
  // handled in save().
  sortOrder_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sortOrder_));
  sortOrder_->setInputMethodHints(Qt::ImhDigitsOnly);
  layout->addSpacing(6);

  // Creates a switch and registers it in toggles_ under its id, the key by which refresh() and
  // save() find it again.
  const auto addToggle = [&](const char* id, const char* labelKey, bool value) {
    auto* toggle = new ManagementSplitToggle(orderTypesText(labelKey), value, form);
    toggle->setObjectName(QStringLiteral("toggle_") + QString::fromLatin1(id));
    toggles_.insert(QString::fromLatin1(id), toggle);
    layout->addWidget(toggle);
    connect(toggle, &ManagementSplitToggle::toggled, this, [this, toggle](bool value) {
      // Taps are ignored while saving: the switch goes back.
      if (saving_) {
        toggle->setValue(!value);
        return;
      }
      // Remembers that the user has set this switch, so loadLocalPrefs() does not overwrite it
      // when its answer comes late.
      if (toggle == toggles_.value(QStringLiteral("show_unpaid_bill"))) unpaidBillTouched_ = true;
      refresh();
    });
    return toggle;
  };
  // A default record stands in for a new type. Where its value would not be the wanted start, the
  // calls below test orderType_ first: active and show_unpaid_bill start on, the others off.
  const OrderType initial = orderType_.value_or(OrderType{});
  addToggle("requires_table", "show_table", orderType_ && initial.requiresTable);

  // Whether a required table may be skipped: two framed options side by side.
  modeBox_ = new QWidget(form);
  modeBox_->setObjectName(QStringLiteral("orderTypeTableMode"));
  auto* modeRow = new QHBoxLayout(modeBox_);
  modeRow->setContentsMargins(0, 0, 0, 0);
  required_ = new OrderTypeModeOption(orderTypesText("table_required"), modeBox_);
  optional_ = new OrderTypeModeOption(orderTypesText("table_optional"), modeBox_);
  required_->setObjectName(QStringLiteral("tableRequiredOption"));
  optional_->setObjectName(QStringLiteral("tableOptionalOption"));
  for (QRadioButton* option : {required_, optional_}) {
    option->setProperty("variant", QStringLiteral("modeOption"));
    modeRow->addWidget(option, 1);
  }
  layout->addWidget(modeBox_);
  // clicked is sent for a user's click and not for setChecked(), so the calls in refresh() do not
  // come back here as a choice.
  connect(required_, &QRadioButton::clicked, this, [this] { setTableOptional(false); });
  connect(optional_, &QRadioButton::clicked, this, [this] { setTableOptional(true); });

  addToggle("show_unpaid_bill", "show_unpaid_bill", orderType_ ? initial.showUnpaidBill : true);
  addToggle("requires_customer", "requires_customer", orderType_ && initial.requiresCustomer);
  addToggle("requires_delivery", "requires_delivery", orderType_ && initial.requiresDeliveryAddress);
  addToggle("active", "active", orderType_ ? initial.isActive : true);
  bool primary = false;
  const std::optional<CatalogScope> scope = selectedOrderTypeScope(container_);
  if (orderType_ && scope) {
    const std::optional<qint64> stored =
        container_.read(primaryOrderTypeStorageProvider)->getPrimaryId(scope->companyId, scope->branchId);
    // The store keeps a number while the record has a text id, so the id is converted before
    // comparing: a stored 12 matches the id "12".
    primary = stored && *stored == orderTypeNumericId(orderType_->id);
  }
  addToggle("primary", "primary", primary);
  layout->addStretch(1);

  if (orderType_) {
    name_->setText(orderType_->name);
    code_->setText(orderType_->code);
    sortOrder_->setText(QString::number(orderType_->sortOrder));
    tableOptional_ = orderType_->tableSelectionOptional;
    // An existing type keeps its code when the name is edited; for a new one the code follows the
    // name until someone types in the code field.
    codeByHand_ = true;
  } else {
    sortOrder_->setText(QStringLiteral("1"));
  }
  // textEdited is sent for typing and not for setText(). That lets onNameChanged() fill the code
  // field without the handler below taking it for a code entered by hand.
  connect(name_, &QLineEdit::textEdited, this, &NewOrderTypePanel::onNameChanged);
  connect(code_, &QLineEdit::textEdited, this, [this] { codeByHand_ = true; });
  connect(sortOrder_, &QLineEdit::textChanged, this, [this] { refresh(); });

  scaffold_ = new ManagementEditorScaffold(orderTypesText(orderType_ ? "edit_title" : "new_title"), form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewOrderTypePanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewOrderTypePanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewOrderTypePanel::closed);
  refresh();
  if (orderType_) spawn(container_, [&] { return loadLocalPrefs(QPointer<NewOrderTypePanel>(this), &container_, orderType_->id); },
                        "order type choices");
}

void NewOrderTypePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();  // the fields take the look of the place the editor is shown in
}

// Gives null for an id under which no switch was registered.
ManagementSplitToggle* NewOrderTypePanel::toggle(const QString& id) const { return toggles_.value(id); }

// Replaces the stored record but leaves the fields alone, so unsaved typing survives a list
// refresh. The next save then compares the active state with the fresh record. A record with
// another id is ignored, as is a call on a panel for a new type.
void NewOrderTypePanel::updateOrderType(const OrderType& fresh) {
  if (orderType_ && orderType_->id == fresh.id) orderType_ = fresh;
}

bool NewOrderTypePanel::canSave() const { return !saving_ && !name_->text().trimmed().isEmpty(); }

// The error waits until the name has been edited or a save was tried, so a freshly opened empty
// form does not start out marked as wrong.
bool NewOrderTypePanel::nameShowsError() const { return nameTouched_ && name_->text().trimmed().isEmpty(); }

// While the code has not been typed by hand, it is derived again from the whole name on each edit.
void NewOrderTypePanel::onNameChanged(const QString& text) {
  nameTouched_ = true;
  if (!codeByHand_) code_->setText(slugifyOrderTypeCode(text));
  refresh();
}

// refresh() runs even when the choice is refused during a save, because the click has already
// checked the button and must be undone on screen.
void NewOrderTypePanel::setTableOptional(bool optional) {
  if (!saving_) {
    tableOptional_ = optional;
    tableModeTouched_ = true;
  }
  refresh();
}

// Brings the widgets in line with tableOptional_, saving_ and the field texts. It can be called at
// any time and as often as needed, since it derives everything from those and changes none of
// them.
void NewOrderTypePanel::refresh() {
  if (!scaffold_) return;  // still being built
  required_->setChecked(!tableOptional_);
  optional_->setChecked(tableOptional_);
  // The choice between required and optional makes sense only when a table is asked for, so it is
  // hidden otherwise; tableOptional_ keeps its value meanwhile.
  modeBox_->setVisible(toggles_[QStringLiteral("requires_table")]->value());
  modeBox_->setEnabled(!saving_);
  for (QLineEdit* field : {name_, code_, sortOrder_}) field->setEnabled(!saving_);
  applyManagementEditorDecoration(name_, QString(), nameShowsError());
  applyManagementEditorDecoration(code_);
  applyManagementEditorDecoration(sortOrder_);
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
}

// Reads this device's choices for an existing type. The id is a copy and the container a pointer,
// so the reads do not touch the panel, which may be gone by the time they return.
QCoro::Task<> NewOrderTypePanel::loadLocalPrefs(QPointer<NewOrderTypePanel> self, ProviderContainer* container,
                                                QString id) {
  const std::optional<CatalogScope> scope = selectedOrderTypeScope(*container);
  if (!scope) co_return;
  bool optional = false;
  bool showUnpaid = true;
  // The values are kept in locals until both reads succeed; if the second fails, the first is not
  // applied on its own.
  try {
    const std::shared_ptr<PosOrderTypesRepository> repository = container->read(posOrderTypesRepositoryProvider);
    optional = co_await repository->isTableSelectionOptional(*scope, id);
    showUnpaid = co_await repository->isShowUnpaidBill(*scope, id);
  } catch (...) {
    co_return;  // the form keeps what it shows
  }
  if (!self) co_return;
  // A choice the user has made meanwhile stays.
  if (!self->tableModeTouched_) self->tableOptional_ = optional;
  // Each choice has its own touched flag, so a change to one still lets the stored value of the
  // other come in.
  if (!self->unpaidBillTouched_) self->toggles_[QStringLiteral("show_unpaid_bill")]->setValue(showUnpaid);
  self->refresh();
}

// Turns a panel for a new type into one for the type just created. If a later step of the same
// save fails, pressing save again edits this record instead of creating a second one.
void NewOrderTypePanel::adoptCreated(const OrderType& created) {
  orderType_ = created;
  codeByHand_ = true;
  scaffold_->header()->setTitle(orderTypesText("edit_title"));
  // this-> is needed because the parameter has the same name as the signal and hides it.
  Q_EMIT this->created(created.id.trimmed());
}

// Checks the name, copies the form into a SaveInput and starts runSave(). A call during a running
// save returns at once.
void NewOrderTypePanel::save() {
  if (saving_) return;
  // Counts the name as touched so that an empty one is marked in the form along with the
  // notification.
  nameTouched_ = true;
  refresh();
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    showPosErrorNotification(this, orderTypesText("name_required"));
    return;
  }
  SaveInput input;
  const QString typedCode = code_->text().trimmed();
  input.payload.name = name;
  // An empty code falls back to the name, and both go through the same slug function, so a code
  // typed by hand is normalised too.
  input.payload.code = slugifyOrderTypeCode(typedCode.isEmpty() ? name : typedCode);
  input.payload.requiresTable = toggles_[QStringLiteral("requires_table")]->value();
  input.payload.requiresCustomer = toggles_[QStringLiteral("requires_customer")]->value();
  input.payload.requiresDeliveryAddress = toggles_[QStringLiteral("requires_delivery")]->value();
  bool ok = false;
  const qint64 sortOrder = sortOrder_->text().trimmed().toLongLong(&ok);
  // An empty field or a number too large for 64 bits does not convert and is sent as 1.
  input.payload.sortOrder = ok ? sortOrder : 1;
  // A table can be optional only if the type asks for one. With that switch off, false is stored
  // even when the optional mode had been chosen before.
  input.optional = input.payload.requiresTable && tableOptional_;
  input.showUnpaid = toggles_[QStringLiteral("show_unpaid_bill")]->value();
  input.active = toggles_[QStringLiteral("active")]->value();
  input.primary = toggles_[QStringLiteral("primary")]->value();
  input.given = orderType_;
  input.scope = selectedOrderTypeScope(container_);
  // Set before the coroutine starts, so the fields are locked and further saves are refused from
  // here until runSave() clears it.
  saving_ = true;
  refresh();
  spawn(container_, [&] { return runSave(QPointer<NewOrderTypePanel>(this), &container_, std::move(input)); },
        "order type save");
}

// The back end first; this device's choices only once it has accepted the order type.
QCoro::Task<> NewOrderTypePanel::runSave(QPointer<NewOrderTypePanel> self, ProviderContainer* container,
                                         SaveInput input) {
  MgmtOrderTypesNotifier& notifier = container->notifier(mgmtOrderTypesProvider);
  std::exception_ptr failure;
  OrderType saved;
  try {
    if (!input.given) {
      saved = co_await notifier.create(input.payload);
      // A blank id or "0" is not taken as a usable record id, so the panel then stays a form for a
      // new type.
      if (self && !saved.id.trimmed().isEmpty() && saved.id.trimmed() != u"0") self->adoptCreated(saved);
      co_await persistOrderTypeChoices(container, input.scope, saved.id, input.optional, input.showUnpaid);
      // The payload set up in save() is given no active state, so a type meant to be inactive is
      // created first and disabled in a second call.
      if (!input.active && !saved.id.trimmed().isEmpty()) co_await notifier.disable(saved.id.trimmed());
    } else {
      const QString existingId = input.given->id.trimmed();
      // Enabling comes before the edit and disabling after it. Neither is called when the active
      // state is unchanged.
      if (input.active && !input.given->isActive) co_await notifier.enable(existingId);
      saved = co_await notifier.edit(existingId, input.payload);
      co_await persistOrderTypeChoices(container, input.scope, existingId, input.optional, input.showUnpaid);
      const QString savedId = saved.id.trimmed();
      // The back end may answer with another id than the one sent. The choices are then stored
      // under both, so a lookup by either finds them.
      if (!savedId.isEmpty() && savedId != existingId) {
        co_await persistOrderTypeChoices(container, input.scope, savedId, input.optional, input.showUnpaid);
      }
      if (!input.active && input.given->isActive) co_await notifier.disable(savedId.isEmpty() ? existingId : savedId);
      // An answer without an id would leave the steps below nothing to work with, so the known id
      // is put in.
      if (saved.id.trimmed().isEmpty()) saved.id = existingId;
    }
    // Runs after the back end calls have succeeded, because an exception above jumps past it; a
    // rejected save leaves the primary type as it was.
    applyPrimaryOrderType(container, input.scope, saved, input.primary);
    co_await notifier.refresh();
    // The management list is refreshed first, then the list the point of sale uses, so both show
    // the saved type.
    co_await container->notifier(posOrderTypesProvider).syncFromApi(true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // The form is unlocked after success and failure alike, with the typed values still in it.
  self->saving_ = false;
  self->refresh();
  // The saved signal, on which the section closes the editor, depends on showActionOutcome()
  // returning true; otherwise the panel stays open.
  if (showActionOutcome(self, failure, orderTypesText("saved"))) Q_EMIT self->saved(saved.id.trimmed());
}

// ---- section ------------------------------------------------------------------------------------

ManagementOrderTypesView::ManagementOrderTypesView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementOrderTypesView"));
  setProperty("sectionId", QStringLiteral("order_types"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new ManagementSectionFrame(this);
  layout->addWidget(frame_);
  toolbar_ = new ManagementToolbarRow({}, 76, 80);
  frame_->setToolbar(toolbar_);
  table_ = new ManagementTable;
  frame_->keep(table_);
  table_->setObjectName(QStringLiteral("orderTypesTable"));
  table_->setColumns(orderTypeTableColumns());
  table_->setMinimumColumnWidth(48);
  connect(table_, &ManagementTable::rowClicked, this, &ManagementOrderTypesView::select);
  // The row is selected first because openEdit() takes its record from the selection.
  connect(table_, &ManagementTable::rowDoubleClicked, this, [this](const QString& id) {
    select(id);
    openEdit();
  });
  frame_->showLoading();

  consumer_ = new Consumer(this, container_);
  consumer_->watch(mgmtOrderTypesProvider, [this](const AsyncValue<QList<OrderType>>& state) {
    if (state.hasValue()) {
      loaded_ = true;
      list_ = *state.valueOrNull();
      table_->setSource(makeOrderTypeRows(list_));
      // An open editor gets the fresh copy of its record, so its next save compares with the
      // current state. A panel for a new type has no record and is passed over.
      if (editor_ && editor_->orderType()) {
        for (const OrderType& type : std::as_const(list_)) {
          if (type.id == editor_->orderType()->id) editor_->updateOrderType(type);
        }
      }
    } else {
      loaded_ = false;
      list_.clear();
    }
    // An error is shown once loading has ended. While a retry runs, the section shows the list if
    // there is a value, and the loading state if not.
    if (state.hasError() && !state.isLoading()) {
      frame_->showError(ApiJson::messageFor(state.error()));
    } else if (!state.hasValue()) {
      frame_->showLoading();
    } else {
      redraw();
    }
    // Edit and delete depend on whether the selected row is still in the list, so the toolbar is
    // rebuilt after each change.
    rebuildToolbar();
  });
}

void ManagementOrderTypesView::redraw() {
  if (list_.isEmpty()) {
    frame_->showEmpty(orderTypesText("empty"));
    return;
  }
  table_->setSelectedKey(selectedId_);
  frame_->showContent(table_);
}

// Looks the record up in the current list each time instead of keeping a copy. If the selected
// type has left the list, the result is empty even though selectedId_ still holds its id.
std::optional<OrderType> ManagementOrderTypesView::findSelected() const {
  if (selectedId_.isEmpty()) return std::nullopt;
  for (const OrderType& type : list_) {
    if (type.id == selectedId_) return type;
  }
  return std::nullopt;
}

void ManagementOrderTypesView::rebuildToolbar() {
  // A tool's action runs inside its button: the row is rebuilt once the action has returned.
  if (toolbarRebuild_.deferWhileRunning()) return;
  const bool chosen = findSelected().has_value();
  const auto tool = [this](const char* id, LineIcon icon, bool enabled, bool busy, std::function<void()> action) {
    // Each action is wrapped by toolbarRebuild_, the same object that is asked above whether an
    // action is running.
    return LocalizedToolDef{.id = QString::fromLatin1(id), .icon = icon,
                            .label = toolbarLabel(QStringLiteral("order_types"), QString::fromLatin1(id)),
                            .enabled = enabled, .busy = busy,
                            .onPressed = toolbarRebuild_.wrap(std::move(action))};
  };
  toolbar_->setTools({
      tool("refresh", LineIcon::refresh, true, refreshing_, [this] { reload(); }),
      tool("new", LineIcon::plus, true, false, [this] { openNew(); }),
      tool("edit", LineIcon::pencil, chosen, false, [this] { openEdit(); }),
      tool("delete", LineIcon::trash, chosen, disabling_, [this] { disableSelected(); }),
      tool("help", LineIcon::helpCircle, true, false, nullptr),
  });
}

void ManagementOrderTypesView::select(const QString& id) {
  selectedId_ = id;
  table_->setSelectedKey(id);
  rebuildToolbar();
}

void ManagementOrderTypesView::openNew() { openEditor(std::nullopt); }

void ManagementOrderTypesView::openEdit() {
  if (std::optional<OrderType> chosen = findSelected()) openEditor(std::move(chosen));
}

// Opens a panel for the given type, or for a new one when it is empty, and connects its signals
// before the frame shows it.
void ManagementOrderTypesView::openEditor(std::optional<OrderType> orderType) {
  auto* panel = new NewOrderTypePanel(container_, orderType);
  panel->setObjectName(QStringLiteral("order-type-panel-") + (orderType ? orderType->id : QStringLiteral("new")));
  editor_ = panel;
  connect(panel, &NewOrderTypePanel::closed, this, &ManagementOrderTypesView::closeEditor);
  // Sent in the middle of a save, so the panel stays open and is renamed after its new id.
  // Capturing the panel is sound because it is itself the sender.
  connect(panel, &NewOrderTypePanel::created, this, [this, panel](const QString& id) {
    // The editor goes on with the record that now exists; the list shows it selected.
    panel->setObjectName(QStringLiteral("order-type-panel-") + id);
    select(id);
  });
  connect(panel, &NewOrderTypePanel::saved, this, [this](const QString& id) {
    closeEditor();
    // The id may be blank if the back end gave none; the earlier selection is then left as it is.
    if (!id.trimmed().isEmpty()) select(id.trimmed());
  });
  frame_->openEditor(panel);
}

void ManagementOrderTypesView::closeEditor() { frame_->closeEditor(); }

// The flag is set before the toolbar is rebuilt, so the refresh tool shows busy, and a second
// press meanwhile returns at once.
void ManagementOrderTypesView::reload() {
  if (refreshing_) return;
  refreshing_ = true;
  rebuildToolbar();
  spawn(container_, [&] { return runReload(QPointer<ManagementOrderTypesView>(this), &container_); }, "order types reload");
}

QCoro::Task<> ManagementOrderTypesView::runReload(QPointer<ManagementOrderTypesView> self, ProviderContainer* container) {
  co_await container->notifier(mgmtOrderTypesProvider).refresh();
  if (!self) co_return;
  self->refreshing_ = false;
  self->rebuildToolbar();
}

// Asks before disabling the selected type. The dialog is opened without blocking, so the work
// hangs on its accepted signal and this function returns straight away.
void ManagementOrderTypesView::disableSelected() {
  const std::optional<OrderType> chosen = findSelected();
  if (!chosen || disabling_) return;
  if (disableDialog_) disableDialog_->close();
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("disableOrderTypeDialog"));
  // The dialog deletes itself when closed, so it is not kept for the next use.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(orderTypesText("disable_title"));
  auto* l = new QVBoxLayout(dialog);
  auto* title = new QLabel(orderTypesText("disable_title"), dialog);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  l->addWidget(title);
  auto* text = new QLabel(orvo::tr(QStringLiteral("management.order_types_view.disable_confirm"),
                                   {{QStringLiteral("name"), chosen->name}}),
                          dialog);
  // The name is part of this text; as plain text, a name such as "<b>Bar</b>" shows as it was
  // typed instead of being read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  l->addWidget(text);
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(commonLabel(QStringLiteral("cancel")), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("cancel"));
  buttons->addButton(orderTypesText("disable"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("confirm"));
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  // The id is fixed when the dialog opens, so a change of selection meanwhile does not change
  // which type is disabled.
  const QString id = chosen->id;
  connect(dialog, &QDialog::accepted, this, [this, id] {
    // Checked again here, since time has passed between opening the dialog and confirming it.
    if (disabling_) return;
    disabling_ = true;
    rebuildToolbar();
    spawn(container_, [&] { return runDisable(QPointer<ManagementOrderTypesView>(this), &container_, id); },
          "order type disable");
  });
  disableDialog_ = dialog;
  dialog->open();
}

QCoro::Task<> ManagementOrderTypesView::runDisable(QPointer<ManagementOrderTypesView> self, ProviderContainer* container,
                                                   QString id) {
  std::exception_ptr failure;
  try {
    co_await container->notifier(mgmtOrderTypesProvider).disable(id);
  } catch (...) {
    // The exception is kept instead of handled here, so success and failure share the ending: the
    // flag is cleared, the toolbar rebuilt and the outcome shown.
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->disabling_ = false;
  self->rebuildToolbar();
  showActionOutcome(self, failure, orderTypesText("disabled"));
}

}  // namespace orvo
