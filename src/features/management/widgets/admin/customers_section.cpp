/*
 * Shows the customers in a searchable table and edits one of them, with its discounts, in a panel
 * inside the section's frame. The view watches customersProvider and copies a loaded list into
 * customers_; from it come the table's rows and the list the search filter reads, both in one row
 * order, because the filter is given a bare row number. The editor keeps discounts as text drafts,
 * checks them on Save and hands the form to the customers notifier in a coroutine that may outlive
 * the panel. Its saved signal closes the editor and selects the customer by id. Toolbar and
 * discount cards are built anew when their state changes, so that state lives in members, not in
 * those widgets.
 */
#include "features/management/widgets/admin/customers_section.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "core/layout/app_adaptive.h"
#include "core/providers/app_providers.h"
#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/models/customer_form_values.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/providers/customers_providers.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {
namespace {

// Stands in for an empty text cell. The muted look comes from customerCellIsNone, not from
// comparing with this text, so a customer whose address really reads "(none)" is not muted.
const QString kCustomerNone = QStringLiteral("(none)");
// Both the mark of a set flag and the test for bold: cellEmphasis compares the cell's text with
// it, so a flag column has to return this very string.
const QString kCustomerTick = QStringLiteral("✓");

struct CustomerColumnDef {
  // Plain ASCII, read with fromLatin1. The same id picks the label, names the table column and
  // comes back in cellText, so it must match the ids in customerCellValue.
  const char* id;
  double width;
  bool centred;
  bool check;
};

// The order here is the order on screen. A new column also needs a branch in customerCellValue, or
// its cells stay blank; a new text column goes into both customerTextField and
// isCustomerTextColumn.
const CustomerColumnDef kCustomerColumns[] = {
    {"code", 56, false, false},      {"name", 140, false, false},   {"taxNumber", 100, false, false},
    {"address", 100, false, false},  {"country", 100, false, false}, {"phone", 100, false, false},
    {"email", 120, false, false},    {"active", 56, true, true},     {"customer", 72, true, true},
    {"taxExempt", 80, true, true},
};

// An unknown id gives the same empty text as an empty field, so callers ask isCustomerTextColumn
// first to tell the two apart.
QString customerTextField(const MgmtCustomer& c, const QString& id) {
  if (id == u"code") return c.code;
  if (id == u"taxNumber") return c.taxNumber;
  if (id == u"address") return c.address;
  if (id == u"country") return c.country;
  if (id == u"phone") return c.phone;
  if (id == u"email") return c.email;
  return QString();
}

// Must list the same ids as customerTextField: an id found only here would show "(none)" on every
// row, one found only there would stay blank. The name and the flags are left out, so they never
// turn into "(none)".
bool isCustomerTextColumn(const QString& id) {
  return id == u"code" || id == u"taxNumber" || id == u"address" || id == u"country" || id == u"phone" ||
         id == u"email";
}

// The rows of the table: one customer a row, keyed by id.
class CustomerRowsSource final : public ManagementTableSource {
public:
  // The source owns its list, so the view can replace customers_ while the rows on screen stay as
  // they were until a new source is set.
  explicit CustomerRowsSource(QList<MgmtCustomer> customers) : customers_(std::move(customers)) {}
  int rowCount() const override { return static_cast<int>(customers_.size()); }
  // The id rather than the row number, so that a selection held by key still means the same
  // customer after a reload has moved the rows.
  QString rowKey(int row) const override { return customers_[row].id; }
  QString cellText(int row, const QString& columnId) const override {
    return customerCellValue(customers_[row], columnId);
  }
  // Muted and bold exclude each other here: muted needs an empty text column, which shows
  // "(none)", while bold needs the tick.
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override {
    ManagementCellEmphasis emphasis;
    emphasis.muted = customerCellIsNone(customers_[row], columnId);
    emphasis.bold = cellText(row, columnId) == kCustomerTick;
    return emphasis;
  }

private:
  QList<MgmtCustomer> customers_;
};

// Reads a decimal written with "," or "."; none when it is not a number.
std::optional<double> readCustomerAmount(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Empty: no uses (valid); otherwise a whole number of at least 0.
bool readCustomerUses(const QString& text, std::optional<qint64>* uses) {
  const QString t = text.trimmed();
  // Nothing is written to *uses here, so the caller has to pass an optional that is still empty
  // for "no uses" to come out.
  if (t.isEmpty()) return true;
  bool ok = false;
  const qint64 value = t.toLongLong(&ok);
  // "3.5", "abc" and a number too large for qint64 fail through ok, "-1" through the sign check;
  // "0" passes.
  if (!ok || value < 0) return false;
  *uses = value;
  return true;
}

QString customerDateText(const std::optional<QDate>& date) {
  return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : orvo::tr(QStringLiteral("management.customers_view.discount_date_none"));
}

// The buttons are checkable but share no button group, so a click toggles just the one clicked,
// even turning off the chosen one. The click handler must therefore set both states again:
// refresh() does it for the customer type, rebuildDiscounts() for a discount.
QPushButton* customerChoiceButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #DCDCDC;padding:6px 10px;background:white;color:#333333}"
                                       "QPushButton:checked{background:#00A1E4;color:white;border-color:#00A1E4}"));
  return button;
}

}  // namespace

// The name is shown as it is, even when empty, a flag that is off gives a blank cell, and "(none)"
// appears for empty text columns alone. An id that is not handled gives a blank cell too.
QString customerCellValue(const MgmtCustomer& customer, const QString& columnId) {
  if (columnId == u"name") return customer.name;
  if (columnId == u"active") return customer.active ? kCustomerTick : QString();
  if (columnId == u"customer") return customer.isCustomer ? kCustomerTick : QString();
  if (columnId == u"taxExempt") return customer.taxExempt ? kCustomerTick : QString();
  if (!isCustomerTextColumn(columnId)) return QString();
  const QString text = customerTextField(customer, columnId);
  return text.isEmpty() ? kCustomerNone : text;
}

// Uses the same two helpers as customerCellValue, so a cell is muted exactly when its text was
// replaced by "(none)".
bool customerCellIsNone(const MgmtCustomer& customer, const QString& columnId) {
  return isCustomerTextColumn(columnId) && customerTextField(customer, columnId).isEmpty();
}

QList<ManagementTableColumn> customerTableColumns() {
  QList<ManagementTableColumn> columns;
  for (const CustomerColumnDef& def : kCustomerColumns) {
    columns << ManagementTableColumn{.id = QString::fromLatin1(def.id),
                                     .label = tableColumnLabel(QStringLiteral("customers"), QString::fromLatin1(def.id)),
                                     .width = def.width,
                                     .centred = def.centred};
  }
  return columns;
}

std::shared_ptr<ManagementTableSource> makeCustomerRows(QList<MgmtCustomer> customers) {
  return std::make_shared<CustomerRowsSource>(std::move(customers));
}

// Returns an empty function for a blank needle, which stands for no filter at all. Otherwise the
// filter shares ownership of the list, so it can be called after the view has moved on to another
// one. The row numbers it receives must belong to a source built from the same list.
std::function<bool(int)> customerSearchFilter(std::shared_ptr<const QList<MgmtCustomer>> customers, QString field,
                                              QString needle) {
  needle = needle.trimmed();
  if (needle.isEmpty()) return {};
  return [list = std::move(customers), needle, field](int row) {
    const MgmtCustomer& c = (*list)[row];
    // The field names are the item texts of the search box, not translated labels; "Name" and any
    // unknown text fall through to the name. All branches are strings inside the customer, so the
    // reference binds to one of them and no text is copied per row.
    const QString& value = field == u"Code"         ? c.code
                           : field == u"Tax number" ? c.taxNumber
                           : field == u"Email"      ? c.email
                                                    : c.name;
    return value.contains(needle, Qt::CaseInsensitive);
  };
}

// Turns a stored discount into the texts the card edits. The texts are kept as typed until Save,
// so a half-written amount can stay in a draft.
CustomerDiscountDraft CustomerDiscountDraft::from(const CustomerDiscount& discount) {
  CustomerDiscountDraft draft;
  // 10.0 is written "10" and 12.5 as "12.5". Whole amounts go through an integer because the 'g'
  // format would switch to an exponent for large ones: 1e15 would read "1e+15". Fifteen digits
  // keep 0.1 as "0.1" without its binary tail.
  draft.amount = discount.amount == std::floor(discount.amount) ? QString::number(static_cast<qint64>(discount.amount))
                                                                 : QString::number(discount.amount, 'g', 15);
  draft.uses = discount.uses ? QString::number(*discount.uses) : QString();
  draft.fixed = discount.isFixed;
  // Just the day is held. A start at 14:30 leaves the draft through toDiscount as 00:00 of that
  // day.
  if (discount.startsAt) draft.starts = discount.startsAt->date();
  if (discount.expiresAt) draft.expires = discount.expiresAt->date();
  draft.code = discount.code;
  return draft;
}

// Gives none for an amount or a number of uses that validate() would refuse: a percentage of 100
// passes, 100.5 does not, while a fixed 150 does. The order of the two dates is not looked at
// here; validate() alone checks it.
std::optional<CustomerDiscount> CustomerDiscountDraft::toDiscount() const {
  const std::optional<double> value = readCustomerAmount(amount);
  if (!value || *value <= 0 || (!fixed && *value > 100)) return std::nullopt;
  CustomerDiscount discount;
  if (!readCustomerUses(uses, &discount.uses)) return std::nullopt;
  discount.amount = *value;
  discount.isFixed = fixed;
  discount.code = code;
  // Both dates become local midnight at the start of the chosen day, so from() reads the same day
  // back.
  if (starts) discount.startsAt = QDateTime(*starts, QTime(0, 0));
  if (expires) discount.expiresAt = QDateTime(*expires, QTime(0, 0));
  return discount;
}

// ---- editor ---------------------------------------------------------------------------------------

NewCustomerPanel::NewCustomerPanel(ProviderContainer& container, std::optional<MgmtCustomer> customer, QWidget* parent)
    : QWidget(parent), container_(container), customer_(std::move(customer)) {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  layout->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("pos.customer.type")), false));
  auto* typeRow = new QHBoxLayout;
  consumerChoice_ = customerChoiceButton(orvo::tr(QStringLiteral("pos.customer.type_consumer")), form);
  businessChoice_ = customerChoiceButton(orvo::tr(QStringLiteral("pos.customer.type_business")), form);
  consumerChoice_->setObjectName(QStringLiteral("typeConsumer"));
  businessChoice_->setObjectName(QStringLiteral("typeBusiness"));
  typeRow->addWidget(consumerChoice_);
  typeRow->addWidget(businessChoice_);
  layout->addLayout(typeRow);
  connect(consumerChoice_, &QPushButton::clicked, this, [this] { setCustomerType(QStringLiteral("c")); });
  connect(businessChoice_, &QPushButton::clicked, this, [this] { setCustomerType(QStringLiteral("b")); });

  QLineEdit* nameEn = addField(layout, QStringLiteral("nameEn"), QStringLiteral("name_en"), true, true);
  // textEdited fires for typing and not for setText, so filling in a stored customer does not
  // switch the error marks on. From the first edit on, an emptied name is marked at once.
  connect(nameEn, &QLineEdit::textEdited, this, [this] {
    showErrors_ = true;
    refresh();
  });
  addField(layout, QStringLiteral("nameAr"), QStringLiteral("name_ar"), true, true);
  addField(layout, QStringLiteral("customerNo"), QStringLiteral("customer_no"), true, true);
  addField(layout, QStringLiteral("email"), QStringLiteral("email"), true, true);
  addField(layout, QStringLiteral("phone"), QStringLiteral("phone"), true, true);

  layout->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("pos.customer.country")), false));
  country_ = new QComboBox(form);
  country_->setObjectName(QStringLiteral("country"));
  country_->addItems({"SA", "AE", "EG", "US", "GB", "DE", "FR"});
  layout->addWidget(country_);
  // The item texts are the codes themselves. activated fires for a choice by the user, so setting
  // the index from code leaves countryCode_ alone.
  connect(country_, &QComboBox::activated, this, [this](int index) { countryCode_ = country_->itemText(index); });

  // The two flags say whether a business and a consumer see the field; then come the digit limit
  // and a fixed width, 0 meaning none. The limits 15, 10 and 5 agree with the lengths validate()
  // asks for, so change them together.
  addField(layout, QStringLiteral("taxNumber"), QStringLiteral("tax_number"), true, false, 15);
  addField(layout, QStringLiteral("crNo"), QStringLiteral("cr_no"), true, false, 10);
  addField(layout, QStringLiteral("unifiedNumber"), QStringLiteral("unified_number"), true, false, 10);
  addField(layout, QStringLiteral("shortAddress"), QStringLiteral("short_address"), true, false);
  addField(layout, QStringLiteral("buildingNumber"), QStringLiteral("building_number"), true, false, 0, 120);
  addField(layout, QStringLiteral("streetName"), QStringLiteral("street_name"), true, false);
  addField(layout, QStringLiteral("secondaryNo"), QStringLiteral("secondary_no"), true, false, 0, 120);
  addField(layout, QStringLiteral("district"), QStringLiteral("district"), true, false);
  addField(layout, QStringLiteral("city"), QStringLiteral("city"), true, false);
  addField(layout, QStringLiteral("postalCode"), QStringLiteral("postal_code"), true, false, 5, 120);

  auto* idTypeLabel = new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("pos.customer.additional_id_type")), false);
  layout->addWidget(idTypeLabel);
  idType_ = new QComboBox(form);
  idType_->addItems({"National ID", "Iqama", "Passport No"});
  layout->addWidget(idType_);
  // This pair is not made by addField, so it has to join the consumer rows by hand; otherwise
  // refresh() would leave it on show for a business.
  consumerRows_ << idTypeLabel << idType_;
  addField(layout, QStringLiteral("additionalId"), QStringLiteral("additional_id"), false, true);

  // Discounts.
  auto* discountsHead = new QHBoxLayout;
  discountsHead->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("management.customers_view.discounts")), false));
  auto* add = new QPushButton(orvo::tr(QStringLiteral("management.customers_view.add_discount")), form);
  add->setObjectName(QStringLiteral("addDiscount"));
  add->setFlat(true);
  add->setIcon(lineIconSet(LineIcon::plus, tokensOf(form).colors.primary, 16));
  add->setIconSize(QSize(16, 16));
  discountsHead->addStretch(1);
  discountsHead->addWidget(add);
  layout->addLayout(discountsHead);
  auto* hint = new QLabel(orvo::tr(QStringLiteral("management.customers_view.discounts_hint")), form);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color:#777777"));
  layout->addWidget(hint);
  // The cards get a container of their own, so rebuildDiscounts() can empty its whole layout
  // without touching the rest of the form.
  discountsBox_ = new QWidget(form);
  discountsLayout_ = new QVBoxLayout(discountsBox_);
  discountsLayout_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(discountsBox_);
  layout->addStretch(1);
  connect(add, &QPushButton::clicked, this, &NewCustomerPanel::addDiscount);

  if (customer_) {
    const MgmtCustomer& c = *customer_;
    // Anything but "b", an empty type included, is edited as a consumer.
    type_ = c.customerType == u"b" ? QStringLiteral("b") : QStringLiteral("c");
    // Without an English name the general name takes its place; left empty, it would keep Save off
    // until one is typed.
    fields_[QStringLiteral("nameEn")]->setText(c.nameEn.isEmpty() ? c.name : c.nameEn);
    fields_[QStringLiteral("nameAr")]->setText(c.nameAr);
    fields_[QStringLiteral("customerNo")]->setText(c.code);
    fields_[QStringLiteral("email")]->setText(c.email);
    fields_[QStringLiteral("phone")]->setText(c.phone);
    countryCode_ = c.country.trimmed().isEmpty() ? QStringLiteral("SA") : c.country.trimmed();
    // Stored texts are taken as they are (the digit limits apply to typing).
    const auto setRaw = [this](const char* name, const QString& text) {
      QLineEdit* f = fields_[QString::fromLatin1(name)];
      const int max = f->maxLength();
      const QValidator* validator = f->validator();
      // The validator is a child of the field, so taking it off does not delete it and the same
      // one can be put back below.
      f->setValidator(nullptr);
      // QLineEdit cuts its text to the maximum length, so the limit is lifted first and then set
      // to the larger of the old limit and the stored length. A stored tax number of 17 characters
      // under a limit of 15 stays whole, and the field then takes up to 17.
      f->setMaxLength(32767);
      f->setText(text);
      f->setMaxLength(std::max(max, static_cast<int>(text.size())));
      f->setValidator(validator);
    };
    setRaw("taxNumber", c.taxNumber);
    setRaw("crNo", c.crNo);
    setRaw("unifiedNumber", c.unifiedNumber);
    fields_[QStringLiteral("shortAddress")]->setText(c.shortAddress);
    fields_[QStringLiteral("buildingNumber")]->setText(c.buildingNumber);
    fields_[QStringLiteral("streetName")]->setText(c.streetName);
    fields_[QStringLiteral("secondaryNo")]->setText(c.additionalStreet);
    fields_[QStringLiteral("district")]->setText(c.district);
    fields_[QStringLiteral("city")]->setText(c.city);
    setRaw("postalCode", c.postalCode);
    const QStringList idTypes{"National ID", "Iqama", "Passport No"};
    if (idTypes.contains(c.additionalIdType.trimmed())) idType_->setCurrentText(c.additionalIdType.trimmed());
    fields_[QStringLiteral("additionalId")]->setText(c.additionalId);
    // Only collected here; the cards are built by the rebuildDiscounts() call at the end of the
    // constructor.
    for (const CustomerDiscount& d : c.discounts) drafts_ << CustomerDiscountDraft::from(d);
  }
  // A stored code outside the list makes the box show its first entry, but countryCode_ keeps the
  // stored one. save() sends countryCode_, not the box's text, so such a country survives an edit
  // unless the user picks another.
  const int countryIndex = country_->findText(countryCode_);
  country_->setCurrentIndex(countryIndex >= 0 ? countryIndex : 0);

  // Made after the fields are filled: setText fires textChanged and with it refresh(), which
  // returns as long as there is no scaffold. The refresh() at the end then sets rows, marks and
  // the Save button in one go.
  scaffold_ = new ManagementEditorScaffold(
      orvo::tr(customer_ ? QStringLiteral("management.customers_view.edit_customer")
                   : QStringLiteral("management.customers_view.new_customer")),
      form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewCustomerPanel::save);
  // Close and cancel both just pass on as closed. The panel does not remove itself; whoever opened
  // it listens and closes the frame's editor.
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewCustomerPanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewCustomerPanel::closed);
  rebuildDiscounts();
  refresh();
}

// Makes a label and its line edit, files the field under its name for later lookup and notes for
// which customer type the pair is shown. The name is also the key that validate() and save() read
// by.
QLineEdit* NewCustomerPanel::addField(QVBoxLayout* layout, const QString& name, const QString& labelKey, bool business,
                                      bool consumer, int digits, int width) {
  auto* label = new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("pos.customer.") + labelKey), false);
  auto* field = new QLineEdit;
  field->setObjectName(name);
  applyManagementEditorDecoration(field);
  if (digits > 0) {
    // The star lets the field be emptied again. [0-9] matches ASCII digits alone, so digits of
    // other scripts cannot be typed.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(digits);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
  }
  if (width > 0) field->setFixedWidth(width);
  layout->addWidget(label);
  layout->addWidget(field);
  fields_[name] = field;
  // A pair for both types joins neither list, so refresh() never changes its visibility. Label and
  // field go in together, or a label would stay behind without its field.
  if (business && !consumer) businessRows_ << label << field;
  if (consumer && !business) consumerRows_ << label << field;
  // The English name has its own handler, which also switches the error marks on, so it is left
  // out here.
  if (name != u"nameEn") connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
  return field;
}

// value() gives null for an unknown name and, unlike the index operator, adds no entry for it.
QLineEdit* NewCustomerPanel::field(const QString& name) const { return fields_.value(name); }

void NewCustomerPanel::setCustomerType(const QString& type) {
  if (saving_) return;
  // Only the type changes. What was typed in the rows that now get hidden stays in their fields
  // and is back when the type is switched again.
  type_ = type;
  refresh();
}

void NewCustomerPanel::addDiscount() {
  if (saving_) return;
  drafts_ << CustomerDiscountDraft{};
  rebuildDiscounts();
}

// Builds one card per draft from scratch. The handlers in a card hold the draft's index, so a
// change in the number of drafts has to come through here: after the first of three is removed,
// drafts 1 and 2 become 0 and 1, and only new cards carry the right indexes.
void NewCustomerPanel::rebuildDiscounts() {
  while (QLayoutItem* item = discountsLayout_->takeAt(0)) {
    // Often called from a click on a button inside one of these cards, so the widgets go later;
    // deleting them now would destroy the button in the middle of its own signal. Deleting the
    // layout item frees the item, not its widget.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (drafts_.isEmpty()) {
    auto* empty = new QLabel(orvo::tr(QStringLiteral("management.customers_view.discounts_empty")));
    empty->setStyleSheet(QStringLiteral("color:#777777"));
    discountsLayout_->addWidget(empty);
    return;
  }
  for (int i = 0; i < drafts_.size(); ++i) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("discount_%1").arg(i));
    // The rule is bound to the card's object name; without the selector the border would also be
    // drawn around the labels and fields inside.
    card->setStyleSheet(QStringLiteral("#discount_%1{border:1px solid #DCDCDC}").arg(i));
    auto* v = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(orvo::tr(QStringLiteral("management.customers_view.discount_n"), {{"n", i + 1}})));
    head->addStretch(1);
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("×"));
    remove->setToolTip(commonLabel(QStringLiteral("cancel")));
    remove->setEnabled(!saving_);
    head->addWidget(remove);
    v->addLayout(head);
    connect(remove, &QToolButton::clicked, this, [this, i] {
      if (saving_ || i >= drafts_.size()) return;
      drafts_.removeAt(i);
      rebuildDiscounts();
    });
    v->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("management.customers_view.discount_type")), false));
    auto* typeRow = new QHBoxLayout;
    auto* percent = customerChoiceButton(orvo::tr(QStringLiteral("management.customers_view.discount_percent")), card);
    auto* fixed = customerChoiceButton(orvo::tr(QStringLiteral("management.customers_view.discount_fixed")), card);
    percent->setChecked(!drafts_[i].fixed);
    fixed->setChecked(drafts_[i].fixed);
    typeRow->addWidget(percent);
    typeRow->addWidget(fixed);
    v->addLayout(typeRow);
    // The rebuild sets both buttons again and swaps the label between percentage and amount. The
    // typed amount lives in the draft, so it survives the switch.
    connect(percent, &QPushButton::clicked, this, [this, i] { drafts_[i].fixed = false; rebuildDiscounts(); });
    connect(fixed, &QPushButton::clicked, this, [this, i] { drafts_[i].fixed = true; rebuildDiscounts(); });
    v->addWidget(new ManagementEditorFieldLabel(
        orvo::tr(drafts_[i].fixed ? QStringLiteral("management.customers_view.discount_amount_label")
                            : QStringLiteral("management.customers_view.discount_percent_label")),
        false));
    auto* amount = new QLineEdit(drafts_[i].amount);
    amount->setObjectName(QStringLiteral("amount"));
    applyManagementEditorDecoration(amount);
    v->addWidget(amount);
    // Goes straight into the draft without a rebuild, which would replace the field, and lose the
    // cursor, at every keystroke.
    connect(amount, &QLineEdit::textEdited, this, [this, i](const QString& t) { drafts_[i].amount = t; });
    v->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("management.customers_view.discount_uses")), false));
    auto* uses = new QLineEdit(drafts_[i].uses);
    uses->setObjectName(QStringLiteral("uses"));
    applyManagementEditorDecoration(uses);
    v->addWidget(uses);
    connect(uses, &QLineEdit::textEdited, this, [this, i](const QString& t) { drafts_[i].uses = t; });
    auto* dates = new QHBoxLayout;
    // First pass the start date, second pass the expiry.
    for (int which = 0; which < 2; ++which) {
      auto* box = new QVBoxLayout;
      box->addWidget(new ManagementEditorFieldLabel(
          orvo::tr(which == 0 ? QStringLiteral("management.customers_view.discount_starts")
                        : QStringLiteral("management.customers_view.discount_expires")),
          false));
      auto* row = new QHBoxLayout;
      // Used just while the card is being built. The handlers below capture the index and look the
      // date up again, since a reference into drafts_ would dangle once the list grows or shrinks.
      std::optional<QDate>& date = which == 0 ? drafts_[i].starts : drafts_[i].expires;
      auto* pick = new QPushButton(customerDateText(date));
      row->addWidget(pick, 1);
      auto* clear = new QToolButton;
      // One button with two uses: with a date set it clears it, without one it opens the calendar
      // like the button beside it.
      clear->setText(date ? QStringLiteral("×") : QStringLiteral("📅"));
      row->addWidget(clear);
      box->addLayout(row);
      dates->addLayout(box);
      const auto choose = [this, i, which] {
        if (saving_) return;
        // On the heap: a section that goes while the calendar is open (the session ended) takes it along.
        QPointer<QDialog> dialog = new QDialog(this);
        auto* calendar = new QCalendarWidget(dialog);
        const QDate today = QDate::currentDate();
        // From 1 January of last year to 1 January ten years ahead.
        calendar->setMinimumDate(QDate(today.year() - 1, 1, 1));
        calendar->setMaximumDate(QDate(today.year() + 10, 1, 1));
        const std::optional<QDate> held = which == 0 ? drafts_[i].starts : drafts_[i].expires;
        calendar->setSelectedDate(held.value_or(today));
        auto* l = new QVBoxLayout(dialog);
        l->addWidget(calendar);
        // activated comes with a double click or Enter. A single click only moves the selection,
        // so closing the dialog after it counts as dismissed.
        connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
        // exec() runs an event loop of its own, so anything may have happened by the time it
        // returns. The dialog is a child of the panel: if it is gone the panel may be too, and no
        // member can be touched. That test must therefore come before the index is compared with
        // the drafts.
        const int answer = dialog->exec();
        if (!dialog) return;  // the section went with it
        // Read before the dialog is deleted, because the calendar goes with it.
        const QDate picked = calendar->selectedDate();
        delete dialog;
        if (answer != QDialog::Accepted || i >= drafts_.size()) return;  // dismissed: the date stays
        (which == 0 ? drafts_[i].starts : drafts_[i].expires) = picked;
        rebuildDiscounts();
      };
      connect(pick, &QPushButton::clicked, this, choose);
      connect(clear, &QToolButton::clicked, this, [this, i, which, choose] {
        std::optional<QDate>& d = which == 0 ? drafts_[i].starts : drafts_[i].expires;
        if (!d) return choose();
        d.reset();
        rebuildDiscounts();
      });
    }
    v->addLayout(dates);
    // Locks everything inside the card for the length of a save; the rebuild after the save
    // unlocks it.
    card->setEnabled(!saving_);
    discountsLayout_->addWidget(card);
  }
}

// Brings the form's widgets in line with type_, showErrors_ and saving_, and may be called any
// number of times. It does not reach the discount cards, so a change of saving_ also needs
// rebuildDiscounts().
void NewCustomerPanel::refresh() {
  if (!scaffold_) return;  // still being built
  const bool business = type_ == u"b";
  consumerChoice_->setChecked(!business);
  businessChoice_->setChecked(business);
  for (QWidget* w : businessRows_) w->setVisible(business);
  for (QWidget* w : consumerRows_) w->setVisible(!business);
  QLineEdit* nameEn = fields_[QStringLiteral("nameEn")];
  applyManagementEditorDecoration(nameEn, QString(), showErrors_ && nameEn->text().trimmed().isEmpty());
  for (QLineEdit* f : std::as_const(fields_)) f->setEnabled(!saving_);
  country_->setEnabled(!saving_);
  idType_->setEnabled(!saving_);
  consumerChoice_->setEnabled(!saving_);
  businessChoice_->setEnabled(!saving_);
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
}

// Looks at the name alone. Other mistakes leave the button on, so that pressing Save can tell the
// user which one it is.
bool NewCustomerPanel::canSave() const {
  return !saving_ && !fields_[QStringLiteral("nameEn")]->text().trimmed().isEmpty();
}

// Returns the translated message of the first rule broken, or none when the form may be sent.
std::optional<QString> NewCustomerPanel::validate() const {
  const auto text = [this](const char* name) { return fields_[QString::fromLatin1(name)]->text().trimmed(); };
  const auto fail = [](const char* key) { return std::optional<QString>(orvo::tr(QString::fromLatin1(key))); };
  if (text("nameEn").isEmpty()) return fail("pos.customer.name_en_required");
  if (type_ == u"b") {
    // The length test also catches an empty number. For a business all five address parts are
    // checked for presence before the postal code's length, so a missing code is reported as an
    // incomplete address, not as a wrong code.
    if (text("taxNumber").size() != 15) return fail("pos.customer.vat_required");
    for (const char* part : {"buildingNumber", "streetName", "district", "city", "postalCode"}) {
      if (text(part).isEmpty()) return fail("pos.customer.business_address_required");
    }
    if (text("postalCode").size() != 5) return fail("pos.customer.zip_invalid");
  }
  // Optional for both customer types: empty passes, anything else must be exactly 10 characters.
  if (!text("crNo").isEmpty() && text("crNo").size() != 10) return fail("pos.customer.cr_invalid");
  if (!text("unifiedNumber").isEmpty() && text("unifiedNumber").size() != 10) return fail("pos.customer.un_invalid");
  for (const CustomerDiscountDraft& d : drafts_) {
    if (d.amount.trimmed().isEmpty()) return fail("management.customers_view.discount_amount_required");
    const std::optional<double> value = readCustomerAmount(d.amount);
    // "0", "-5" and "abc" all end here, under one message; an empty amount has its own above. The
    // percentage limit comes after it and lets exactly 100 through.
    if (!value || *value <= 0) return fail("management.customers_view.discount_amount_invalid");
    if (!d.fixed && *value > 100) return fail("management.customers_view.discount_percent_max");
    std::optional<qint64> uses;
    if (!readCustomerUses(d.uses, &uses)) return fail("management.customers_view.discount_uses_invalid");
    // Compared only when both dates are set; starting and expiring on the same day is allowed.
    if (d.starts && d.expires && *d.expires < *d.starts) return fail("management.customers_view.discount_dates_invalid");
  }
  return std::nullopt;
}

// Checks, locks the form, gathers the values and starts the write, then returns before the write
// is done. The outcome is handled at the end of the coroutine.
void NewCustomerPanel::save() {
  if (saving_) return;
  // Set before the check, so that a refused form also marks its empty name.
  showErrors_ = true;
  refresh();
  if (const std::optional<QString> message = validate()) {
    showPosErrorNotification(this, *message);
    return;
  }
  // From here until the answer comes, the guard at the top stops a second save, and the two calls
  // below lock first the fields, then the discount cards.
  saving_ = true;
  refresh();
  rebuildDiscounts();
  const auto text = [this](const char* name) { return fields_[QString::fromLatin1(name)]->text().trimmed(); };
  const bool business = type_ == u"b";
  CustomerFormValues values;
  values.customerType = type_;
  values.nameEn = text("nameEn");
  values.nameAr = text("nameAr");
  values.customerNo = text("customerNo");
  values.email = text("email");
  values.phone = text("phone");
  values.country = countryCode_;
  values.vatNumber = text("taxNumber");
  values.crNumber = text("crNo");
  values.unifiedNumber = text("unifiedNumber");
  values.shortAddress = text("shortAddress");
  values.buildingNumber = text("buildingNumber");
  values.street = text("streetName");
  values.secondaryNumber = text("secondaryNo");
  values.district = text("district");
  values.city = text("city");
  values.zipCode = text("postalCode");
  // The hidden fields may still hold text from before a switch to business, so a business sends
  // both as empty.
  values.additionalIdType = business ? QString() : idType_->currentText();
  values.additionalId = business ? QString() : text("additionalId");
  QList<CustomerDiscount> discounts;
  for (const CustomerDiscountDraft& d : drafts_) {
    // validate() has just applied the same limits to the amount and uses, so no draft is dropped
    // at this point.
    if (std::optional<CustomerDiscount> discount = d.toDiscount()) discounts << *discount;
  }
  QPointer<NewCustomerPanel> self(this);
  CustomersNotifier& notifier = container_.notifier(customersProvider);
  // An id means update, none means create. It is copied because customer_ goes with the panel.
  const std::optional<QString> editedId = customer_ ? std::optional<QString>(customer_->id) : std::nullopt;
  // Captures nothing and takes its arguments by value: the coroutine's frame then owns them, while
  // captures would live in this lambda, which is gone once save() returns.
  const auto saveCustomer = [](QPointer<NewCustomerPanel> self, CustomersNotifier* notifier,
                               std::optional<QString> editedId, CustomerFormValues values,
                               QList<CustomerDiscount> discounts) -> QCoro::Task<> {
    // The error is kept and dealt with after the check for the panel, so that one check covers
    // success and failure alike.
    std::exception_ptr failure;
    MgmtCustomer saved;
    try {
      if (editedId) {
        saved = co_await notifier->updateFromForm(*editedId, values, discounts);
      } else {
        saved = co_await notifier->createFromForm(values, discounts);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // The panel may have been closed during the wait. The write has run its course by then; there
    // is just nobody left to tell.
    if (!self) co_return;
    // Unlocked on both outcomes before the result is reported. After a failure the typed values
    // are still there, so the user can press Save again.
    self->saving_ = false;
    self->refresh();
    self->rebuildDiscounts();
    if (failure) {
      showApiErrorNotification(self, failure);
      co_return;
    }
    // Comes last because the view closes the editor in answer to it; nothing of the panel is used
    // afterwards. The id is read from the local customer that the notifier returned.
    Q_EMIT self->saved(saved.id);
  };
  // The save belongs to the customers list, which outlives this panel: once sent it runs to its end.
  spawn(container_, [&] { return saveCustomer(self, &notifier, editedId, values, discounts); }, "customer save");
}

// ---- section ------------------------------------------------------------------------------------

ManagementCustomersView::ManagementCustomersView(ProviderContainer& container, bool openNewCustomer, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementCustomersView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new ManagementSectionFrame(this);
  layout->addWidget(frame_);
  toolbar_ = new ManagementToolbarRow({}, 76, 72);
  frame_->setToolbar(toolbar_);

  // The frame keeps one content: the list (search bar and table) or the load error with its reload button.
  content_ = new QStackedWidget;
  frame_->keep(content_);
  auto* list = new QWidget;
  // Added first and so at index 0, which applySearch() uses to return from the error page to the
  // list.
  content_->addWidget(list);
  errorBox_ = new QWidget;
  content_->addWidget(errorBox_);
  auto* errorLayout = new QVBoxLayout(errorBox_);
  errorLayout->setContentsMargins(24, 24, 24, 24);
  errorLayout->addStretch(1);
  errorText_ = new QLabel(errorBox_);
  errorText_->setObjectName(QStringLiteral("customersError"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorText_->setStyleSheet(QStringLiteral("color:#777777;font-size:13px"));
  errorLayout->addWidget(errorText_);
  auto* retry = new QPushButton(orvo::tr(QStringLiteral("management.toolbar.customers.refresh")), errorBox_);
  retry->setObjectName(QStringLiteral("customersRetry"));
  connect(retry, &QPushButton::clicked, this, &ManagementCustomersView::refreshList);
  errorLayout->addSpacing(12);
  errorLayout->addWidget(retry, 0, Qt::AlignCenter);
  errorLayout->addStretch(1);
  auto* contentLayout = new QVBoxLayout(list);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  auto* bar = new QWidget(list);
  bar->setObjectName(QStringLiteral("customersSearchBar"));
  bar->setStyleSheet(QStringLiteral("background:white;border-bottom:1px solid #DCDCDC"));
  searchBar_ = bar;
  searchBarLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, bar);
  searchBarLayout_->setContentsMargins(0, 0, 0, 0);
  searchBarLayout_->setSpacing(0);
  searchField_ = new QComboBox(bar);
  searchField_->setObjectName(QStringLiteral("customersSearchField"));
  // These texts are also the keys customerSearchFilter() compares with, so a rewording has to be
  // made there as well; otherwise the search silently falls back to the name.
  searchField_->addItems({"Name", "Code", "Tax number", "Email"});
  searchInput_ = new QLineEdit(bar);
  searchInput_->setObjectName(QStringLiteral("customersSearch"));
  searchInput_->setPlaceholderText(QStringLiteral("Search customers & suppliers"));
  searchInput_->setFrame(false);
  searchBarLayout_->addWidget(searchField_);
  searchBarLayout_->addWidget(searchInput_, 1);
  layOutSearchBar();
  contentLayout->addWidget(bar);
  table_ = new ManagementTable(list);
  table_->setObjectName(QStringLiteral("customersTable"));
  table_->setColumns(customerTableColumns());
  table_->setFillColumn(QStringLiteral("name"));
  table_->setMinimumColumnWidth(36);
  table_->setShortenLabels(true);
  contentLayout->addWidget(table_, 1);
  connect(table_, &ManagementTable::rowClicked, this, &ManagementCustomersView::select);
  connect(searchField_, &QComboBox::activated, this, &ManagementCustomersView::applySearch);
  connect(searchInput_, &QLineEdit::textChanged, this, &ManagementCustomersView::applySearch);

  offlineNote_ = new QLabel(orvo::tr(QStringLiteral("management.customers_view.offline_hint")));
  offlineNote_->setObjectName(QStringLiteral("customersOfflineNote"));
  offlineNote_->setWordWrap(true);
  offlineNote_->setStyleSheet(QStringLiteral("background:#FFF8E1;color:#777777;font-size:11px;padding:6px 12px"));
  offlineNote_->setVisible(false);
  frame_->setNote(offlineNote_);

  // Set up after the widgets, because the callbacks below reach the frame, the table, the error
  // text and the note.
  consumer_ = new Consumer(this, container_);
  // No value yet counts as online; the list stays usable offline.
  consumer_->watch(isOnlineProvider, [this](const AsyncValue<bool>& online) {
    offline_ = online.valueOrNull() == std::optional<bool>(false);
    updateOfflineNote();
  });
  // The order of the cases matters. A first load shows the loading state, a finished failure its
  // message, and an empty list with a recorded failure counts as a failure too. A reload that
  // still has old rows takes them over but shows the loading state. redraw() follows in each case,
  // since the toolbar depends on loaded_.
  consumer_->watch(customersProvider, [this](const AsyncValue<QList<MgmtCustomer>>& state) {
    if (state.isLoading() && !state.hasValue()) {
      loaded_ = false;
      frame_->showLoading();
    } else if (state.hasError() && !state.isLoading()) {
      showLoadFailure(state.error());
    } else if (state.hasValue() && !state.isLoading() && state.value().isEmpty() &&
               container_.notifier(customersProvider).loadFailure()) {
      // An empty list that stands in for a refused or failed load says why, not "No customers found".
      showLoadFailure(container_.notifier(customersProvider).loadFailure());
    } else if (state.hasValue()) {
      // False while a reload runs, which turns Edit off and keeps searches from drawing until the
      // new list is in.
      loaded_ = !state.isLoading();
      customers_ = *state.valueOrNull();
      // Marks the rows for rebuilding. redraw() does that work only when loaded_ is true, so a
      // reload in progress costs no new table source.
      sourceStale_ = true;
      if (state.isLoading()) frame_->showLoading();
    }
    redraw();
  });
  if (openNewCustomer) {
    afterFirstFrame(this, [self = QPointer<ManagementCustomersView>(this)] {
      if (self) self->openNew();
    });
  }
}

void ManagementCustomersView::showLoadFailure(const std::exception_ptr& failure) {
  // With this off, the redraw() that follows stops after the toolbar and does not draw the table
  // over the error.
  loaded_ = false;
  errorText_->setText(ApiJson::messageFor(failure));
  content_->setCurrentWidget(errorBox_);
  frame_->showContent(content_);
}

void ManagementCustomersView::redraw() {
  // Before the early return, because Edit has to go off during loading and after a failure as
  // well.
  rebuildToolbar();
  if (!loaded_) return;
  if (sourceStale_) {
    sourceStale_ = false;
    // The filter's list and the table's rows are made from the same customers_ in one step, so row
    // n means the same customer in both. A new list is allocated instead of changing the old one,
    // which an earlier filter may still hold; applySearch() then sets a filter on the new list.
    shownList_ = std::make_shared<const QList<MgmtCustomer>>(customers_);
    table_->setSource(makeCustomerRows(customers_));
  }
  applySearch();
}

// Every keystroke and field choice filters at once: the rows stay in the table, which shows those whose
// chosen field contains the trimmed text, ignoring case (the name for any field but code, tax number and
// e-mail).
void ManagementCustomersView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutSearchBar();
}

// Runs at construction and at every resize, so each branch has to undo what the other one set.
void ManagementCustomersView::layOutSearchBar() {
  if (AppAdaptive::isMobile(this)) {
    // The field choice over the full width (the bar's line under it), then the text input.
    searchBarLayout_->setDirection(QBoxLayout::TopToBottom);
    // Lifts the fixed width of the wide layout, which had set both the minimum and the maximum;
    // the same goes for the bar's height below.
    searchField_->setMinimumWidth(0);
    searchField_->setMaximumWidth(QWIDGETSIZE_MAX);
    searchBar_->setMinimumHeight(0);
    searchBar_->setMaximumHeight(QWIDGETSIZE_MAX);
  } else {
    searchBarLayout_->setDirection(QBoxLayout::LeftToRight);
    searchField_->setFixedWidth(qRound(AppAdaptive::scale(this, 120, 100)));
    searchBar_->setFixedHeight(36);
  }
}

void ManagementCustomersView::applySearch() {
  // Typing during a load or after a failure must not replace the loading state or the error with
  // the table; redraw() calls this again once the list is there.
  if (!loaded_) return;
  const QString needle = searchInput_->text().trimmed();
  table_->setRowFilter(customerSearchFilter(shownList_, searchField_->currentText(), needle));
  // No match with an empty needle means that there are no customers at all, so it gets a different
  // text from a search without hits.
  if (table_->matchingRowCount() == 0) {
    frame_->showEmpty(orvo::tr(needle.isEmpty() ? QStringLiteral("management.customers_view.empty")
                                                : QStringLiteral("management.customers_view.no_results")));
    return;
  }
  // selectedId_ outlives searches and reloads, so the selection is given to the table again after
  // its filter or source has changed.
  table_->setSelectedKey(selectedId_);
  content_->setCurrentIndex(0);
  frame_->showContent(content_);
}

void ManagementCustomersView::rebuildToolbar() {
  // A tool's action runs inside its button: the row is rebuilt once the action has returned.
  if (toolbarRebuild_.deferWhileRunning()) return;
  // The id can outlast its customer when a reload drops it. Edit then stays on, but openEdit()
  // finds no match and does nothing.
  const bool canEdit = loaded_ && !selectedId_.isEmpty();
  // Every tool is made through this helper so that its action is wrapped; the wrapping is what
  // lets the check above notice that an action is still running.
  const auto tool = [this](const char* id, LineIcon icon, bool enabled, std::function<void()> action) {
    return LocalizedToolDef{.id = QString::fromLatin1(id), .icon = icon,
                            .label = toolbarLabel(QStringLiteral("customers"), QString::fromLatin1(id)),
                            .enabled = enabled,
                            .onPressed = toolbarRebuild_.wrap(std::move(action))};
  };
  toolbar_->setTools({
      tool("refresh", LineIcon::refresh, true, [this] { refreshList(); }),
      tool("add", LineIcon::plus, true, [this] { openNew(); }),
      tool("edit", LineIcon::pencil, canEdit, canEdit ? std::function<void()>([this] { openEdit(); }) : nullptr),
      tool("delete", LineIcon::trash, false, nullptr),
      tool("import", LineIcon::arrowDown, true, nullptr),
      tool("export", LineIcon::arrowUp, true, nullptr),
      tool("help", LineIcon::helpCircle, true, nullptr),
  });
}

// Also called with the id of a customer just saved. Since the id is stored, applySearch() can
// select the row later if the list with it arrives after this call.
void ManagementCustomersView::select(const QString& customerId) {
  selectedId_ = customerId;
  table_->setSelectedKey(customerId);
  rebuildToolbar();
}

void ManagementCustomersView::openNew() {
  auto* panel = new NewCustomerPanel(container_, std::nullopt);
  panel->setObjectName(QStringLiteral("new-customer"));
  showEditor(panel);
}

// The panel gets its own copy of the customer, so a reload during editing does not change the
// form.
void ManagementCustomersView::openEdit() {
  if (selectedId_.isEmpty()) return;
  for (const MgmtCustomer& c : std::as_const(customers_)) {
    if (c.id != selectedId_) continue;
    // An id of blanks passes the first check but cannot name a customer to update, so no editor
    // opens for it.
    if (c.id.trimmed().isEmpty()) return;
    auto* panel = new NewCustomerPanel(container_, c);
    panel->setObjectName(QStringLiteral("edit-customer-") + c.id);
    showEditor(panel);
    return;
  }
}

// A saved customer is selected once its editor has closed.
void ManagementCustomersView::showEditor(NewCustomerPanel* panel) {
  editor_ = panel;
  connect(panel, &NewCustomerPanel::closed, this, &ManagementCustomersView::closeEditor);
  connect(panel, &NewCustomerPanel::saved, this, [this](const QString& id) {
    closeEditor();
    select(id);
  });
  // The signals are connected before the panel is opened. The note is updated after it, because it
  // asks the frame whether an editor is open.
  frame_->openEditor(panel);
  updateOfflineNote();
}

void ManagementCustomersView::closeEditor() {
  frame_->closeEditor();
  updateOfflineNote();
}

// Asks whether the note would show if this view did, so the answer does not depend on the view's
// own window being on screen.
bool ManagementCustomersView::showsOfflineNote() const { return offlineNote_->isVisibleTo(this); }

// Depends on two things, the connection and the open editor, so it has to be called after either
// changes.
void ManagementCustomersView::updateOfflineNote() { offlineNote_->setVisible(offline_ && !frame_->isEditorOpen()); }

void ManagementCustomersView::refreshList() {
  // Only starts the reload. The rows or the failure arrive through the watch on customersProvider,
  // so nothing is drawn here.
  spawn(container_, [&] { return container_.notifier(customersProvider).refresh(); }, "customers reload");
}

}  // namespace orvo
