/*
 * Draws the order and payment section and runs its two controls that act outside the draft: the
 * default service type and the payment-method reload. The section creates those two and the
 * waiter's title field once, and render() moves them into each new page body while the remaining
 * rows are built again from draft(). Edits go through change(), and draftChanged() then passes the
 * draft to the drop-down and decides whether a redraw is needed by comparing it with shown_, the
 * draft last drawn or accepted. The drop-down and the reload row also watch providers, so they
 * update themselves without a redraw of the section.
 */
#include "features/settings/views/order_payment_settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/localization/labels.h"
#include "core/providers/global_providers.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_order_types_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/session_ui/flow_layout.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// The time limit given to withTimeout for one payment-method reload.
constexpr std::chrono::seconds kPaymentReloadLimit{20};

// A code compared the way stored service types are written: trimmed, lower case, "-" as "_".
QString comparableCode(const QString& code) { return code.trimmed().toLower().replace(u'-', u'_'); }

// The company and branch of the session, in that order, or nothing when either is missing or
// empty. The primary order type is stored per such pair, so without one the callers neither read
// nor write it.
std::optional<std::pair<QString, QString>> selectedTenant(ProviderContainer& container) {
  const std::shared_ptr<SessionStorage> session = container.read(sessionStorageProvider);
  const std::optional<QString> companyId = session->companyId();
  const std::optional<QString> branchId = session->branchId();
  if (!companyId || !branchId || companyId->isEmpty() || branchId->isEmpty()) return std::nullopt;
  return std::make_pair(*companyId, *branchId);
}

}  // namespace

// ---- the default service type ----------------------------------------------------------------------

DefaultServiceTypeDropdown::DefaultServiceTypeDropdown(ProviderContainer& container, AppSettings draft,
                                                       SettingsSectionView::ChangeCallback onChange, QWidget* parent)
    : QWidget(parent),
      container_(container),
      draft_(std::move(draft)),
      onChange_(std::move(onChange)),
      consumer_(this, container) {
  setObjectName(QStringLiteral("defaultServiceType"));
  auto* line = new QHBoxLayout(this);
  // The refresh is queued, so it starts from the event loop after the constructor has finished.
  // Because this widget is the call's context object, Qt drops the call if the widget is destroyed
  // first.
  line->setContentsMargins(0, 0, 0, 0);
  // The back office's list is asked for again each time the control is made.
  QMetaObject::invokeMethod(this, [this] {
    spawn(container_, [&] { return container_.notifier(mgmtOrderTypesProvider).refresh(); },
          "settings order types refresh");
  }, Qt::QueuedConnection);
  // The latest list is kept in types_ so that setDraft() can redraw from it without waiting for
  // the provider to report again.
  consumer_.watch(mgmtOrderTypesProvider, [this](const AsyncValue<QList<OrderType>>& types) {
    types_ = types;
    render();
  });
}

// The drop-down is rebuilt only when the stored service type differs. Other edits, such as a new
// waiter's title, still replace draft_: pick() copies that record and hands the whole of it back,
// so an old copy would undo those edits.
void DefaultServiceTypeDropdown::setDraft(const AppSettings& draft) {
  if (draft.defaultServiceType == draft_.defaultServiceType) {
    draft_ = draft;
    return;
  }
  draft_ = draft;
  render();
}

QList<OrderType> DefaultServiceTypeDropdown::activeTypes(const QList<OrderType>& types) {
  QList<OrderType> active;
  for (const OrderType& type : types) {
    if (type.isActive) active.append(type);
  }
  return active;
}

// Tries the sources in order and returns the first match. A stored " Dine-In " is trimmed,
// compared with the ids as "Dine-In", and then with the codes as "dine_in", which matches a type
// coded "DINE_IN". The ids of the whole list are tried before any code, so an id match later in
// the list beats a code match earlier in it. A stored value that matches nothing falls through to
// the primary types instead of leaving the choice empty.
QString DefaultServiceTypeDropdown::resolveSelectedId(const QList<OrderType>& active, const QString& stored,
                                                      std::optional<qint64> primaryId) {
  if (active.isEmpty()) return {};
  const QString wanted = stored.trimmed();
  if (!wanted.isEmpty()) {
    for (const OrderType& type : active) {
      if (type.id == wanted) return type.id;
    }
    const QString code = comparableCode(wanted);
    for (const OrderType& type : active) {
      if (comparableCode(type.code) == code) return type.id;
    }
  }
  if (primaryId) {
    for (const OrderType& type : active) {
      // The ids are text while the device keeps its primary type as a number, so "12" is compared
      // as 12. An id that is not a number counts as 0; pick() stores only numbers above 0.
      bool readable = false;
      const qint64 id = type.id.toLongLong(&readable);
      if ((readable ? id : 0) == *primaryId) return type.id;
    }
  }
  for (const OrderType& type : active) {
    if (type.isPrimary) return type.id;
  }
  // The list cannot be empty here, as that case returned at the top.
  return active.front().id;
}

// Replaces the control with the one that fits the state of types_: a spinner, an error text, a
// note that there are no active types, or the drop-down. It reads only members, so it can be run
// again at any time after the layout is set.
void DefaultServiceTypeDropdown::render() {
  // deleteLater() waits for the event loop, so an old control whose callback is still running is
  // not freed under it. It is hidden at once because it would otherwise stay visible until then.
  if (body_) {
    body_->hide();
    body_->deleteLater();
    body_ = nullptr;
  }
  auto* line = static_cast<QHBoxLayout*>(layout());
  const ColorTokens colors = tokensOf(this).colors;
  // The spinner is for a load with nothing to show yet. During a refresh that still has an earlier
  // list, both this test and the next fail and the list stays usable. Once loading has ended with
  // an error, the error text is shown even if an older value is kept.
  if (!types_.hasValue() && types_.isLoading()) {
    auto* spinner = new BusySpinner(24, colors.primary, 2.5, this);
    spinner->setObjectName(QStringLiteral("serviceTypeLoading"));
    body_ = spinner;
  } else if (types_.hasError() && !types_.isLoading()) {
    QLabel* failure = settingsLabel(ApiJson::messageFor(types_.error()), 12, QFont::Normal, "muted", this);
    // A QLabel guesses the format by default, so a message containing tags would be drawn as rich
    // text; here it is shown letter for letter.
    failure->setTextFormat(Qt::PlainText);
    failure->setObjectName(QStringLiteral("serviceTypeError"));
    body_ = failure;
  } else {
    const QList<OrderType> active = activeTypes(types_.valueOrNull().value_or(QList<OrderType>()));
    if (active.isEmpty()) {
      QLabel* none = settingsLabel(orvo::tr(QStringLiteral("settings.order_payment.no_order_types_hint")), 12,
                                   QFont::Normal, "muted", this);
      none->setObjectName(QStringLiteral("serviceTypeNone"));
      body_ = none;
    } else {
      // Stays empty when no company and branch are selected, and resolveSelectedId() then skips
      // the device's primary type.
      std::optional<qint64> primary;
      if (const auto tenant = selectedTenant(container_)) {
        primary = container_.read(primaryOrderTypeStorageProvider)->getPrimaryId(tenant->first, tenant->second);
      }
      QList<SettingsDropdown::Item> items;
      for (const OrderType& type : active) items.append({type.id, type.name});
      auto* box = new SettingsDropdown(resolveSelectedId(active, draft_.defaultServiceType, primary), items,
                                       [this](const QString& id) {
                                         // An empty id is no choice, so it changes neither the
                                         // draft nor the primary type.
                                         if (!id.isEmpty()) pick(id);
                                       },
                                       200, this);
      box->setObjectName(QStringLiteral("serviceTypeDropdown"));
      body_ = box;
    }
  }
  line->addWidget(body_);
  line->addStretch(0);
  // A child created after its parent became visible starts hidden, so it has to be shown.
  body_->show();
}

// Puts the choice in the draft first, then applies it to the device and the current sale. draft_
// is updated before onChange_ is called, so if the section hands the new draft back through
// setDraft(), the type already matches and the drop-down in use is not rebuilt.
void DefaultServiceTypeDropdown::pick(const QString& id) {
  draft_ = draft_.copyWith({.defaultServiceType = id});
  if (onChange_) onChange_(draft_);
  const auto tenant = selectedTenant(container_);
  bool readable = false;
  const qint64 number = id.toLongLong(&readable);
  // The device storage takes a number above 0. With a company and branch selected, "12" goes on as
  // 12, while "abc" or "0" ends here: the draft has the choice, but the primary type and the sale
  // keep theirs.
  if (!tenant || !readable || number <= 0) return;
  // The device's primary type, then the sale's: both at once, whatever the settings page does next.
  try {
    // Storing comes first: if it throws, the error is shown and the sale's type is left as it was.
    // The draft keeps the picked type in that case.
    container_.read(primaryOrderTypeStorageProvider)->setPrimaryId(tenant->first, tenant->second, number);
  } catch (...) {
    showApiErrorNotification(this, std::current_exception());
    return;
  }
  container_.notifier(posOrderTypesProvider).selectOrderType(id);
}

// ---- the payment-method reload ---------------------------------------------------------------------

OrderPaymentMethodsSyncRow::OrderPaymentMethodsSyncRow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(this, container) {
  setObjectName(QStringLiteral("paymentMethodsSyncRow"));
  auto* flow = new FlowLayout(this, 0, 10, 6);
  button_ = new SettingsButton(SettingsButton::Kind::primary,
                               orvo::tr(QStringLiteral("settings.order_payment.load_payment_methods")), LineIcon::refresh,
                               [this] { load(); }, this);
  button_->setObjectName(QStringLiteral("loadPaymentMethods"));
  button_->setProperty("variant", QStringLiteral("success"));
  flow->addWidget(button_);
  names_ = settingsLabel(QString(), 12, QFont::Normal, "muted", this);
  names_->setObjectName(QStringLiteral("paymentMethodNames"));
  // Method labels are data, so they are shown letter for letter and not read as rich text.
  names_->setTextFormat(Qt::PlainText);
  names_->setWordWrap(false);
  flow->addWidget(names_);
  // The names follow the provider, so runLoad() does not have to touch the label. Two methods read
  // as "Cash, Card"; with none the label is hidden and leaves only the button.
  consumer_.watch(posPaymentMethodsListProvider, [this](const QList<PosPaymentMethod>& methods) {
    QStringList captions;
    for (const PosPaymentMethod& method : methods) captions << method.label;
    names_->setText(captions.join(QStringLiteral(", ")));
    names_->setVisible(!methods.isEmpty());
  });
}

// The flag is set before the coroutine starts, so another click during a reload returns at once.
// runLoad() clears it at its end, on success and on failure alike, which makes the button usable
// again.
void OrderPaymentMethodsSyncRow::load() {
  if (loading_) return;
  loading_ = true;
  button_->setBusy(true);
  spawn(this, [&] { return runLoad(); }, "settings payment methods reload");
}

QCoro::Task<> OrderPaymentMethodsSyncRow::runLoad() {
  // The row can be destroyed while the reload is awaited, and its members must not be touched
  // after that. The QPointer turns null in that case, and the container's address is taken
  // beforehand so that it does not have to be read through the row.
  QPointer<OrderPaymentMethodsSyncRow> self(this);
  ProviderContainer* container = &container_;
  bool failed = false;
  try {
    auto reloading = withTimeout(container->notifier(posPaymentMethodsProvider).reloadFromApi(), kPaymentReloadLimit,
                                 QStringLiteral("payment methods"));
    co_await std::move(reloading);
  } catch (...) {
    // An error of the call and one raised by the time limit end up here alike. The failure is only
    // noted, so that the check for a destroyed row comes before any message is shown.
    failed = true;
  }
  if (!self) co_return;
  // A reload that did not reach the back end fails even when the methods kept on this device are shown.
  if (failed || container->read(posPaymentMethodsListProvider).isEmpty()) {
    showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.order_payment.load_payment_methods_failed")));
  } else {
    showPosSuccessNotification(this, orvo::tr(QStringLiteral("settings.order_payment.load_payment_methods_success")));
  }
  loading_ = false;
  button_->setBusy(false);
}

// ---- the section -----------------------------------------------------------------------------------

OrderPaymentSettingsView::OrderPaymentSettingsView(ProviderContainer& container, AppSettings draft,
                                                   ChangeCallback onChange, QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent), page_(this) {
  setObjectName(QStringLiteral("orderPaymentSettingsView"));
  // this->draft() is needed because the constructor's parameter hides the method and has already
  // been moved from. The three kept controls must exist before render() below, which gives them a
  // new parent without testing for null.
  waiterTitle_ = new SettingsBorderedTextField(
      this->draft().waiterTitle, [this](const QString& text) { change(this->draft().copyWith({.waiterTitle = text})); },
      220, this);
  waiterTitle_->setObjectName(QStringLiteral("waiterTitleField"));
  serviceType_ = new DefaultServiceTypeDropdown(container, this->draft(), [this](AppSettings next) { change(next); }, this);
  paymentMethods_ = new OrderPaymentMethodsSyncRow(container, this);
  render();
}

// Chooses between accepting the new draft silently and redrawing the section. The drop-down gets
// the draft first, ahead of the early return, since its own copy must also follow edits that cause
// no redraw.
void OrderPaymentSettingsView::draftChanged() {
  serviceType_->setDraft(draft());
  // Typing the waiter's title changes only the title: the field keeps its text and cursor.
  AppSettings typed = shown_;
  // Puts the new title into the draft last shown; if the result equals the new draft, nothing but
  // the title can have changed. Typing "Waiters" over "Waiter" passes this test and only moves
  // shown_ forward, while switching the sounds makes the records differ and leads to render().
  typed.waiterTitle = draft().waiterTitle;
  if (typed == draft() && waiterTitle_->text() == draft().waiterTitle) {
    shown_ = draft();
    return;
  }
  // A title replaced from outside (not by typing) shows in the field.
  if (draft().waiterTitle != shown_.waiterTitle && draft().waiterTitle != waiterTitle_->text()) {
    // setText() would otherwise report the text as an edit and call change() again from inside
    // this update. The condition above also spares a field that already holds the title, whose
    // cursor setText() would move.
    const QSignalBlocker quiet(waiterTitle_);
    waiterTitle_->setText(draft().waiterTitle);
  }
  render();
}

// Rebuilds the body around the three kept controls. They must be moved to this widget before
// newBody() is called, because a Qt parent deletes its children and they would be lost with the
// old body.
void OrderPaymentSettingsView::render() {
  shown_ = draft();
  // The kept controls leave the old body before it goes.
  for (QWidget* kept : std::initializer_list<QWidget*>{waiterTitle_, serviceType_, paymentMethods_}) {
    kept->hide();
    kept->setParent(this);
  }
  QWidget* body = page_.newBody();
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  const AppSettings& s = draft();
  // setParent() leaves a widget hidden even if it was visible before, so show() has to follow it.
  // The widget is returned so that the call can stand as an argument of the form row that takes
  // it.
  auto place = [](QWidget* kept, QWidget* parent) {
    kept->setParent(parent);
    kept->show();
    return kept;
  };

  auto* basic = new SettingsSection(settingsText("settings.order_payment.basic_operations"), {}, body);
  basic->setLink(settingsText("settings.general.learn_more"), {});
  addSwitchRow(basic, "settings.order_payment.use_floor_plans", &AppSettings::useFloorPlans);
  auto* soundsRow = new QWidget(basic);
  auto* soundsLine = new QHBoxLayout(soundsRow);
  soundsLine->setContentsMargins(0, 0, 0, 0);
  soundsLine->setSpacing(16);
  // Built by hand instead of with addSwitchRow, because the switch shares its line with a link;
  // switchSetter supplies the callback that writes the field.
  soundsLine->addWidget(
      settingsSwitch(QStringLiteral("sounds"), s.sounds, switchSetter(&AppSettings::sounds), soundsRow));
  soundsLine->addWidget(new SettingsTextLink(settingsText("settings.order_payment.show_sound_options"), {}, soundsRow));
  soundsLine->addStretch(1);
  basic->addWidget(new SettingsFormRow(settingsText("settings.order_payment.sounds"), soundsRow, {}, basic));
  column->addWidget(basic);

  auto* items = new SettingsSection(settingsText("settings.order_payment.items"), {}, body);
  addDropdownRow(items, "settings.order_payment.default_search", s.defaultSearch,
                 {{QStringLiteral("name"), settingsText("settings.order_payment.search_name")},
                  {QStringLiteral("code"), settingsText("settings.order_payment.search_code")}},
                 [this](const QString& v) { return draft().copyWith({.defaultSearch = v}); });
  addDropdownRow(items, "settings.order_payment.default_discount_type", s.defaultDiscountType,
                 {{QStringLiteral("percentage"), settingsText("settings.order_payment.discount_percentage")},
                  {QStringLiteral("amount"), settingsText("settings.order_payment.discount_amount")}},
                 [this](const QString& v) { return draft().copyWith({.defaultDiscountType = v}); });
  addSwitchRow(items, "settings.order_payment.separate_row_each_item", &AppSettings::separateRowForEachItem);
  addSwitchRow(items, "settings.order_payment.prevent_below_cost", &AppSettings::preventSaleBelowCost);
  addSwitchRow(items, "settings.order_payment.prevent_negative_inventory", &AppSettings::preventNegativeInventory);
  addDropdownRow(items, "settings.order_payment.price_list", s.priceList,
                 {{QStringLiteral("none"), settingsText("common.none")}},
                 [this](const QString& v) { return draft().copyWith({.priceList = v}); });
  column->addWidget(items);

  auto* users = new SettingsSection(settingsText("settings.order_payment.users"), {}, body);
  addSwitchRow(users, "settings.order_payment.single_user", &AppSettings::singleUser);
  column->addWidget(users);

  auto* payment = new SettingsSection(settingsText("settings.order_payment.payment"), {}, body);
  addSwitchRow(payment, "settings.order_payment.display_receipt_dialog", &AppSettings::displayReceiptPrintDialog);
  // This is the same field as the invoice message switch in the general section's checkout group,
  // so the two switches show and change one value.
  addSwitchRow(payment, "settings.order_payment.prompt_invoice_sms", &AppSettings::promptInvoiceSmsAfterSale,
               settingsText("settings.order_payment.prompt_invoice_sms_hint"));
  auto* dueRow = new QWidget(payment);
  auto* dueLine = new QHBoxLayout(dueRow);
  dueLine->setContentsMargins(0, 0, 0, 0);
  dueLine->setSpacing(8);
  // Takes 0 to 365 days, so a sale can also fall due on its own day.
  auto* due = new SettingsNumberStepper(
      s.defaultDueDateDays, [this](int days) { change(draft().copyWith({.defaultDueDateDays = days})); }, 0, 365, 56,
      dueRow);
  due->setObjectName(QStringLiteral("default_due_date"));
  dueLine->addWidget(due);
  dueLine->addWidget(settingsLabel(settingsText("settings.order_payment.days"), 13, QFont::Normal, "fieldLabel", dueRow));
  dueLine->addStretch(1);
  payment->addWidget(new SettingsFormRow(settingsText("settings.order_payment.default_due_date"), dueRow, {}, payment));
  addSwitchRow(payment, "settings.order_payment.merge_items_receipt", &AppSettings::mergeItemsOnReceipt);
  addSwitchRow(payment, "settings.order_payment.single_item_discount", &AppSettings::singleItemDiscountAllowed);
  addSwitchRow(payment, "settings.order_payment.shortcut_keys_payment", &AppSettings::shortcutKeysPaymentConfirmation);
  // The reload row is moved here with its state, so a redraw during a reload neither stops it nor
  // clears its busy button.
  payment->addWidget(new SettingsFormRow(settingsText("settings.order_payment.load_payment_methods"),
                                         place(paymentMethods_, payment), {}, payment));
  column->addWidget(payment);

  auto* voids = new SettingsSection(settingsText("settings.order_payment.void_items"), {}, body);
  addSwitchRow(voids, "settings.order_payment.require_reason_void", &AppSettings::requireReasonOnVoid);
  addSwitchRow(voids, "settings.order_payment.track_unconfirmed_void", &AppSettings::trackUnconfirmedVoidedItems);
  column->addWidget(voids);

  auto* orderName = new SettingsSection(settingsText("settings.order_payment.order_name"), {}, body);
  addSwitchRow(orderName, "settings.order_payment.enable_custom_order_name", &AppSettings::enableCustomOrderName);
  addSwitchRow(orderName, "settings.order_payment.order_name_required", &AppSettings::orderNameRequired);
  addSwitchRow(orderName, "settings.order_payment.request_order_name", &AppSettings::requestOrderNameAutomatically);
  column->addWidget(orderName);

  auto* service = new SettingsSection(settingsText("settings.order_payment.service_type"), {}, body);
  addSwitchRow(service, "settings.order_payment.enable_service_type", &AppSettings::enableServiceTypeSelection);
  addSwitchRow(service, "settings.order_payment.request_service_type", &AppSettings::requestServiceTypeAutomatically);
  // The drop-down keeps its loaded list across the move; a newly created one would ask the back
  // office for the list again at each redraw.
  service->addWidget(new SettingsFormRow(settingsText("settings.order_payment.default_service_type"),
                                         place(serviceType_, service), {}, service));
  service->addWidget(new SettingsTextLink(settingsText("settings.order_payment.show_advanced"), {}, service));
  addSwitchRow(service, "settings.order_payment.print_large_order_number",
               &AppSettings::printLargeOrderNumberOnReceipt);
  column->addWidget(service);

  auto* staff = new SettingsSection(settingsText("settings.order_payment.staff_role"), {}, body);
  // The typed title is not passed to the hint, so the hint does not go out of date while typing,
  // when draftChanged() skips the redraw.
  staff->addWidget(new SettingsFormRow(
      settingsText("settings.order_payment.waiter_title"), place(waiterTitle_, staff),
      orvo::tr(QStringLiteral("settings.order_payment.waiter_title_hint"), waiterRoleArgs(QString())), staff));
  column->addWidget(staff);
}

}  // namespace orvo
