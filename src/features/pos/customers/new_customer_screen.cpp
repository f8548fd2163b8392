/*
 * Shows the new-customer form as a page, sends it and answers the created customer. The inputs
 * hold the texts, while type_ and drafts_ hold the customer type and the discounts; form() gathers
 * them when save() runs, and the rules functions check and trim them before runSave() sends them.
 * refresh() brings the type-dependent rows, the name frame and the footer in line with the state,
 * rebuildDiscounts() redraws the discount cards from drafts_, and fitWidth() switches between the
 * wide and the narrow layout. saving_ blocks a second save, and done_ keeps finished to a single
 * emission.
 */
#include "features/pos/customers/new_customer_screen.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/services/pos_page_stack.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// These codes, and the identity types below, are both what the combo boxes show and what form()
// reads back with currentText(). Rewording or translating an entry would change the value that
// goes into the form.
const QStringList kCountries = {QStringLiteral("SA"), QStringLiteral("AE"), QStringLiteral("EG"), QStringLiteral("US"),
                                QStringLiteral("GB"), QStringLiteral("DE"), QStringLiteral("FR")};
const QStringList kIdentityTypes = {QStringLiteral("National ID"), QStringLiteral("Iqama"), QStringLiteral("Passport No")};

// Widths of the wide layout; in the narrow one the field widths become upper limits. Pairs are
// derived from them: the two type buttons get 360 / 2 = 180 each and together are as wide as one
// field.
constexpr int kLabelWidth = 160;
constexpr int kFieldWidth = 360;
constexpr int kShortFieldWidth = 120;
constexpr int kDiscountWidth = 520;

QString toggleSheet(const ColorTokens& colors) {
  return QStringLiteral(
             "QPushButton { border: 1px solid %1; border-radius: 4px; padding: 6px 14px; background: %2; color: %3; }"
             " QPushButton:checked { background: #1B5E20; color: white; border-color: #1B5E20; }")
      .arg(colors.border.name(), colors.surface.name(), colors.onSurface.name());
}

// The buttons of a pair are not in an exclusive group, so a click on the checked one unchecks it.
// The click handlers therefore always set both again from the state, through refresh() or
// rebuildDiscounts().
QPushButton* toggleButton(const QString& text, const ColorTokens& colors, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(toggleSheet(colors));
  return button;
}

QString dateText(const std::optional<QDate>& date) {
  return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : orvo::tr(QStringLiteral("management.customers_view.discount_date_none"));
}

// The calendar over the page; activating a day answers it, a tap outside answers none.
QCoro::Task<std::optional<QDate>> pickDateOnCalendar(QWidget* over, QDate initial, QDate first, QDate last) {
  return showPosBlurredDialog<QDate>(over, [initial, first, last](PosBlurredDialogShell& dialog) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("newCustomerCalendar"));
    // The range is set before the selected date, because the calendar keeps its selection within
    // the range.
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(initial);
    calendar->setMinimumSize(320, 240);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, [&dialog](QDate date) { dialog.finish(date); });
    // A single click answers as well; activated alone would wait for Enter or a double click.
    QObject::connect(calendar, &QCalendarWidget::clicked, &dialog, [&dialog](QDate date) { dialog.finish(date); });
    return calendar;
  });
}

// Empties a layout including nested ones. Widgets are deleted later, not at once, because a
// rebuild is often started by a click on a button of the card being removed.
void clearBox(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    if (QLayout* inner = item->layout()) clearBox(inner);
    delete item;
  }
}

}  // namespace

QCoro::Task<std::optional<MgmtCustomer>> openNewCustomerPage(const QWidget* context, ProviderContainer& container) {
  PosPageStack* stack = context ? PosPageStack::of(context) : nullptr;
  if (!stack) co_return std::nullopt;
  auto* page = new NewCustomerScreen(container);
  // The page reports its end through the signal, and closing it on the stack is what lets the wait
  // below go on. The optional is passed whole, so the cast after the wait has to name the same
  // optional type.
  QObject::connect(page, &NewCustomerScreen::finished, page,
                   [page](std::optional<MgmtCustomer> customer) { PosPageStack::close(page, customer); });
  auto showing = stack->push(page);
  const std::any result = co_await std::move(showing);
  if (const auto* customer = std::any_cast<std::optional<MgmtCustomer>>(&result)) co_return *customer;
  co_return std::nullopt;
}

// Builds the inputs first and sets visibility, enabled state and widths last, through
// rebuildDiscounts(), refresh() and fitWidth(). Those three use the collected rows, labels and
// sized parts, so a new input has to be registered before they run.
NewCustomerScreen::NewCustomerScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), datePicker_(pickDateOnCalendar) {
  setObjectName(QStringLiteral("newCustomerScreen"));
  setAutoFillBackground(true);
  const ColorTokens colors = tokensOf(this).colors;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Title bar.
  auto* titleBar = new QFrame(this);
  titleBar->setObjectName(QStringLiteral("newCustomerTitle"));
  titleBar->setStyleSheet(QStringLiteral("#newCustomerTitle { border-bottom: 1px solid %1; }").arg(colors.border.name()));
  auto* titleRow = new QHBoxLayout(titleBar);
  titleRow->setContentsMargins(16, 8, 8, 8);
  auto* title = new QLabel(orvo::tr(QStringLiteral("pos.customer.new_title")), titleBar);
  QFont light = title->font();
  light.setPixelSize(24);
  light.setWeight(QFont::Light);
  title->setFont(light);
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  auto* close = new QPushButton(titleBar);
  close->setObjectName(QStringLiteral("newCustomerClose"));
  close->setFlat(true);
  close->setIcon(lineIconSet(LineIcon::close, colors.onSurface, 22));
  close->setIconSize(QSize(22, 22));
  // The page can be closed even while a save is running; runSave() then finds the page gone or
  // done_ set and does not report a second time.
  connect(close, &QPushButton::clicked, this, [this] {
    if (done_) return;
    done_ = true;
    Q_EMIT finished(std::nullopt);
  });
  titleRow->addWidget(close);
  outer->addWidget(titleBar);

  // The form.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // A bar that is always there keeps the form's width the same when switching the type shows or
  // hides rows.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* form = new QWidget(scroll);
  scroll_ = scroll;
  auto* rows = new QVBoxLayout(form);
  formRows_ = rows;
  rows->setContentsMargins(24, 16, 24, 16);
  rows->setSpacing(8);
  scroll->setWidget(form);
  outer->addWidget(scroll, 1);

  // Builds one labelled row and records its layout and label, which fitWidth() later turns and
  // resizes. The row is returned so that a group of rows can be hidden as a whole, label included.
  const auto addRow = [this, form, rows](const char* labelKey, QWidget* control) {
    auto* row = new QWidget(form);
    auto* line = new QBoxLayout(QBoxLayout::LeftToRight, row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(orvo::tr(QString::fromLatin1(labelKey)), row);
    line->addWidget(label);
    control->setParent(row);
    line->addWidget(control);
    line->addStretch(1);
    rows->addWidget(row);
    rowLines_ << line;
    rowLabels_ << label;
    return row;
  };

  // Type.
  auto* typeBox = new QWidget;
  auto* typeRow = new QHBoxLayout(typeBox);
  typeRow->setContentsMargins(0, 0, 0, 0);
  typeRow->setSpacing(0);
  consumerChoice_ = toggleButton(orvo::tr(QStringLiteral("pos.customer.type_consumer")), colors, typeBox);
  consumerChoice_->setObjectName(QStringLiteral("newCustomerConsumer"));
  businessChoice_ = toggleButton(orvo::tr(QStringLiteral("pos.customer.type_business")), colors, typeBox);
  businessChoice_->setObjectName(QStringLiteral("newCustomerBusiness"));
  sized_ << SizedPart{consumerChoice_, kFieldWidth / 2} << SizedPart{businessChoice_, kFieldWidth / 2};
  typeRow->addWidget(consumerChoice_);
  typeRow->addWidget(businessChoice_);
  connect(consumerChoice_, &QPushButton::clicked, this, [this] { setCustomerType(QStringLiteral("c")); });
  connect(businessChoice_, &QPushButton::clicked, this, [this] { setCustomerType(QStringLiteral("b")); });
  addRow("pos.customer.type", typeBox);

  // Entry i names the input at fields_[i], and the inputs are reached by the Field values, so this
  // list has to keep the order of Field.
  const char* objectNames[fieldCount] = {"nameEn", "nameAr", "customerNo", "email", "phone", "vatNumber", "crNo",
                                         "unifiedNumber", "shortAddress", "buildingNumber", "streetName",
                                         "secondaryNo", "district", "city", "postalCode", "additionalId"};
  for (int i = 0; i < fieldCount; ++i) {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("newCustomer_") + QString::fromLatin1(objectNames[i]));
    fields_[i] = field;
  }
  // Limits typing to digits and a greatest length, not to a complete number. With a maximum of 15
  // a sixteenth digit is refused, but an empty or a three-digit text passes the validator; whether
  // the form may be saved is decided by newCustomerFormError().
  const auto digits = [this](Field which, int max) {
    fields_[which]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(max)), fields_[which]));
    fields_[which]->setInputMethodHints(Qt::ImhDigitsOnly);
  };
  digits(vatNumber, 15);
  digits(crNo, 10);
  digits(unifiedNumber, 10);
  digits(postalCode, 5);
  // Building number and secondary number get the short width of 120, the other inputs 360.
  for (int i = 0; i < fieldCount; ++i) {
    const bool shortOne = i == buildingNumber || i == secondaryNo;
    sized_ << SizedPart{fields_[i], shortOne ? kShortFieldWidth : kFieldWidth};
  }
  // textEdited comes from the user's typing only, so a text set by code does not count as touching
  // the name. The textChanged connection below covers both, which keeps the red frame in step with
  // the content.
  connect(fields_[nameEn], &QLineEdit::textEdited, this, [this] {
    nameTouched_ = true;
    refresh();
  });
  connect(fields_[nameEn], &QLineEdit::textChanged, this, [this] { refresh(); });

  addRow("pos.customer.name_en", fields_[nameEn]);
  addRow("pos.customer.name_ar", fields_[nameAr]);
  addRow("pos.customer.customer_no", fields_[customerNo]);
  addRow("pos.customer.email", fields_[email]);
  addRow("pos.customer.phone", fields_[phone]);
  country_ = new QComboBox;
  country_->setObjectName(QStringLiteral("newCustomerCountry"));
  country_->addItems(kCountries);
  sized_ << SizedPart{country_, kShortFieldWidth};
  addRow("pos.customer.country", country_);

  // Collected so that refresh() can show these rows for a business and hide them for a consumer.
  // The identity rows below are the opposite group; name, contact and country rows belong to
  // neither and stay visible.
  businessRows_ << addRow("pos.customer.tax_number", fields_[vatNumber]) << addRow("pos.customer.cr_no", fields_[crNo])
                << addRow("pos.customer.unified_number", fields_[unifiedNumber])
                << addRow("pos.customer.short_address", fields_[shortAddress])
                << addRow("pos.customer.building_number", fields_[buildingNumber])
                << addRow("pos.customer.street_name", fields_[streetName])
                << addRow("pos.customer.secondary_no", fields_[secondaryNo])
                << addRow("pos.customer.district", fields_[district]) << addRow("pos.customer.city", fields_[city])
                << addRow("pos.customer.postal_code", fields_[postalCode]);
  idType_ = new QComboBox;
  idType_->setObjectName(QStringLiteral("newCustomerIdType"));
  idType_->addItems(kIdentityTypes);
  sized_ << SizedPart{idType_, kFieldWidth / 2};
  consumerRows_ << addRow("pos.customer.additional_id_type", idType_)
                << addRow("pos.customer.additional_id", fields_[additionalId]);

  // Discounts.
  auto* discountSection = new QWidget(form);
  sized_ << SizedPart{discountSection, kDiscountWidth};
  auto* section = new QVBoxLayout(discountSection);
  section->setContentsMargins(0, 12, 0, 0);
  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(orvo::tr(QStringLiteral("management.customers_view.discounts")), discountSection);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  header->addWidget(heading);
  header->addStretch(1);
  addDiscount_ = new QPushButton(lineIconSet(LineIcon::plus, colors.primary, 16),
                                 orvo::tr(QStringLiteral("management.customers_view.add_discount")), discountSection);
  addDiscount_->setObjectName(QStringLiteral("newCustomerAddDiscount"));
  addDiscount_->setFlat(true);
  connect(addDiscount_, &QPushButton::clicked, this, &NewCustomerScreen::addDiscount);
  header->addWidget(addDiscount_);
  section->addLayout(header);
  auto* hint = new QLabel(orvo::tr(QStringLiteral("management.customers_view.discounts_hint")), discountSection);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
  section->addWidget(hint);
  discounts_ = new QWidget(discountSection);
  discountsLayout_ = new QVBoxLayout(discounts_);
  discountsLayout_->setContentsMargins(0, 0, 0, 0);
  section->addWidget(discounts_);
  rows->addWidget(discountSection);
  rows->addStretch(1);

  // Cancel ends the page in the same way as the close button, guarded by the same done_.
  footer_ = new PosCustomerDialogFooter([this] { save(); },
                                        [this] {
                                          if (done_) return;
                                          done_ = true;
                                          Q_EMIT finished(std::nullopt);
                                        },
                                        this);
  outer->addWidget(footer_);
  rebuildDiscounts();
  refresh();
  // Gives the labels and inputs their widths before the first resize event arrives.
  fitWidth(width());
}

void NewCustomerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitWidth(width());
}

void NewCustomerScreen::fitWidth(int available) {
  // Wide: a label column beside fields of set widths. Narrow (a phone): each label above its field, the
  // fields as wide as the form and never wider than on a wide page.
  const bool compact = available < kCompactBelow;
  // Nothing is done while the layout kind stays the same, so dragging the window edge costs
  // little. laidOut_ lets the very first call through even when compact_ already has the right
  // value.
  if (compact == compact_ && laidOut_) return;
  compact_ = compact;
  laidOut_ = true;
  formRows_->setContentsMargins(compact ? 12 : 24, compact ? 10 : 16, compact ? 12 : 24, compact ? 10 : 16);
  for (QBoxLayout* line : std::as_const(rowLines_)) {
    line->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    line->setSpacing(compact ? 4 : 6);
  }
  for (QLabel* label : std::as_const(rowLabels_)) {
    if (compact) {
      // setFixedWidth() sets the minimum and the maximum, so coming back from the wide layout both
      // have to be released, or the label would stay 160 wide.
      label->setMinimumWidth(0);
      label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
      label->setFixedWidth(kLabelWidth);
    }
  }
  for (const SizedPart& part : std::as_const(sized_)) {
    if (compact) {
      // A 360 wide input goes from fixed at 360 to anything up to 360, so it can shrink with a
      // narrow form but does not grow past its wide size.
      part.widget->setMinimumWidth(0);
      part.widget->setMaximumWidth(part.width);
    } else {
      part.widget->setFixedWidth(part.width);
    }
  }
}

NewCustomerScreen::~NewCustomerScreen() = default;

// Any value other than "b" is taken as a consumer, so type_ is always one of the two letters. The
// texts of the rows being hidden are kept and reappear when the type is switched back.
void NewCustomerScreen::setCustomerType(const QString& type) {
  type_ = type == QLatin1String("b") ? QStringLiteral("b") : QStringLiteral("c");
  refresh();
}

// True once the name has been edited or a save was tried, and only while it is empty or just
// spaces; a freshly opened form is not red.
bool NewCustomerScreen::nameFramedRed() const { return nameTouched_ && fields_[nameEn]->text().trimmed().isEmpty(); }

// Derives the look of the form from type_, saving_ and the name, and can be called at any time
// after construction. The discount cards are not covered: they take saving_ when they are built,
// so a change of saving_ needs rebuildDiscounts() as well.
void NewCustomerScreen::refresh() {
  const bool business = type_ == QLatin1String("b");
  consumerChoice_->setChecked(!business);
  businessChoice_->setChecked(business);
  for (QWidget* row : std::as_const(businessRows_)) row->setVisible(business);
  for (QWidget* row : std::as_const(consumerRows_)) row->setVisible(!business);
  const ColorTokens colors = tokensOf(this).colors;
  fields_[nameEn]->setProperty("invalid", nameFramedRed());
  // The empty sheet takes the red frame off again and returns the input to its normal look.
  fields_[nameEn]->setStyleSheet(
      nameFramedRed() ? QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 4px; }").arg(colors.error.name())
                      : QString());
  footer_->setOkEnabled(!saving_);
  footer_->setBusy(saving_);
  addDiscount_->setEnabled(!saving_);
}

void NewCustomerScreen::addDiscount() {
  if (saving_) return;
  drafts_.append(NewCustomerDiscountDraft{});
  rebuildDiscounts();
}

// Later drafts move up by one: after removing index 1 of three, the former index 2 becomes index
// 1. The cards hold their index, so they have to be rebuilt at once. An index out of range is
// ignored.
void NewCustomerScreen::removeDiscount(int index) {
  if (saving_ || index < 0 || index >= drafts_.size()) return;
  drafts_.removeAt(index);
  rebuildDiscounts();
}

// Stores the raw text and does not rebuild, since that would replace the input while the user
// types in it. The text becomes a number only when the form is checked and sent. The uses are
// handled in the same way.
void NewCustomerScreen::setDiscountAmount(int index, const QString& text) {
  if (index >= 0 && index < drafts_.size()) drafts_[index].amount = text;
}

void NewCustomerScreen::setDiscountUses(int index, const QString& text) {
  if (index >= 0 && index < drafts_.size()) drafts_[index].uses = text;
}

// Rebuilds even when the kind is unchanged, which restores the check mark of a button that was
// clicked while already checked. Amount and uses survive the rebuild because they are kept in the
// draft.
void NewCustomerScreen::setDiscountFixed(int index, bool fixed) {
  if (saving_ || index < 0 || index >= drafts_.size()) return;
  drafts_[index].fixed = fixed;
  rebuildDiscounts();
}

// `which` is 0 for the start date and anything else for the expiry date, here and in the methods
// below. The index is checked now because runDatePick() reads the draft without a check of its
// own.
void NewCustomerScreen::pickDiscountDate(int index, int which) {
  if (saving_ || index < 0 || index >= drafts_.size()) return;
  spawn(this, [&] { return runDatePick(QPointer(this), index, which); }, "customers.pickDate");
}

QCoro::Task<> NewCustomerScreen::runDatePick(QPointer<NewCustomerScreen> self, int index, int which) {
  const QDate today = QDate::currentDate();
  const std::optional<QDate> held = which == 0 ? self->drafts_[index].startsAt : self->drafts_[index].expiresAt;
  // The calendar opens on the date already held, or on today. Its range depends on the current
  // year: in 2030 it runs from 1 January 2029 to 1 January 2040.
  auto picking = self->datePicker_(self, held.value_or(today), QDate(today.year() - 1, 1, 1), QDate(today.year() + 10, 1, 1));
  // While the calendar is open the page can go away and the list of drafts can get shorter, so
  // both are checked again before the index is used.
  const std::optional<QDate> picked = co_await std::move(picking);
  // A dismissed picker keeps the date as it was.
  if (!self || !picked || index >= self->drafts_.size()) co_return;
  (which == 0 ? self->drafts_[index].startsAt : self->drafts_[index].expiresAt) = *picked;
  self->rebuildDiscounts();
}

void NewCustomerScreen::clearDiscountDate(int index, int which) {
  if (saving_ || index < 0 || index >= drafts_.size()) return;
  (which == 0 ? drafts_[index].startsAt : drafts_[index].expiresAt).reset();
  rebuildDiscounts();
}

// Throws the cards away and builds them anew from drafts_, so what has to survive must be in the
// draft. It is called when a draft is added, removed, changes kind or date, and when saving_
// changes, but not for typed text.
void NewCustomerScreen::rebuildDiscounts() {
  clearBox(discountsLayout_);
  const ColorTokens colors = tokensOf(this).colors;
  if (drafts_.isEmpty()) {
    auto* empty = new QLabel(orvo::tr(QStringLiteral("management.customers_view.discounts_empty")), discounts_);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    discountsLayout_->addWidget(empty);
    return;
  }
  for (int i = 0; i < drafts_.size(); ++i) {
    // This reference is for use within the loop only. The handlers below capture the index
    // instead, because drafts_ can move its elements when it grows or shrinks.
    const NewCustomerDiscountDraft& draft = drafts_[i];
    auto* card = new QFrame(discounts_);
    card->setObjectName(QStringLiteral("newCustomerDiscountCard"));
    card->setStyleSheet(QStringLiteral("#newCustomerDiscountCard { border: 1px solid %1; border-radius: 6px; }").arg(colors.border.name()));
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    // Numbered from 1 for the user: the draft at index 0 is shown as discount 1.
    head->addWidget(new QLabel(
        orvo::tr(QStringLiteral("management.customers_view.discount_n"), {{QStringLiteral("n"), QString::number(i + 1)}}), card));
    head->addStretch(1);
    auto* remove = new QToolButton(card);
    remove->setIcon(lineIconSet(LineIcon::close, colors.onSurface, 16));
    remove->setEnabled(!saving_);
    connect(remove, &QToolButton::clicked, this, [this, i] { removeDiscount(i); });
    head->addWidget(remove);
    column->addLayout(head);

    auto* kind = new QHBoxLayout;
    kind->setSpacing(0);
    auto* percent = toggleButton(orvo::tr(QStringLiteral("management.customers_view.discount_percent")), colors, card);
    auto* fixed = toggleButton(orvo::tr(QStringLiteral("management.customers_view.discount_fixed")), colors, card);
    percent->setChecked(!draft.fixed);
    fixed->setChecked(draft.fixed);
    percent->setEnabled(!saving_);
    fixed->setEnabled(!saving_);
    connect(percent, &QPushButton::clicked, this, [this, i] { setDiscountFixed(i, false); });
    connect(fixed, &QPushButton::clicked, this, [this, i] { setDiscountFixed(i, true); });
    kind->addWidget(percent, 1);
    kind->addWidget(fixed, 1);
    column->addLayout(kind);

    // The stored text is given to the constructor, before the signal is connected, so filling the
    // input does not call setDiscountAmount().
    auto* amount = new QLineEdit(draft.amount, card);
    amount->setObjectName(QStringLiteral("newCustomerDiscountAmount"));
    connect(amount, &QLineEdit::textChanged, this, [this, i](const QString& text) { setDiscountAmount(i, text); });
    auto* uses = new QLineEdit(draft.uses, card);
    uses->setObjectName(QStringLiteral("newCustomerDiscountUses"));
    connect(uses, &QLineEdit::textChanged, this, [this, i](const QString& text) { setDiscountUses(i, text); });
    column->addWidget(amount);
    column->addWidget(uses);

    auto* dates = new QHBoxLayout;
    for (int which = 0; which < 2; ++which) {
      const std::optional<QDate>& date = which == 0 ? draft.startsAt : draft.expiresAt;
      auto* box = new QVBoxLayout;
      box->addWidget(new QLabel(orvo::tr(which == 0 ? QStringLiteral("management.customers_view.discount_starts")
                                                    : QStringLiteral("management.customers_view.discount_expires")),
                                card));
      auto* line = new QHBoxLayout;
      auto* pick = new QPushButton(dateText(date), card);
      pick->setObjectName(which == 0 ? QStringLiteral("newCustomerDiscountStarts") : QStringLiteral("newCustomerDiscountExpires"));
      pick->setEnabled(!saving_);
      connect(pick, &QPushButton::clicked, this, [this, i, which] { pickDiscountDate(i, which); });
      auto* icon = new QToolButton(card);
      icon->setIcon(lineIconSet(date ? LineIcon::close : LineIcon::calendar, colors.muted, 16));
      icon->setEnabled(!saving_);
      // The small button clears a date that is set and opens the calendar otherwise. `set` is
      // fixed when the card is built, which holds because each change of a date rebuilds the
      // cards.
      connect(icon, &QToolButton::clicked, this, [this, i, which, set = date.has_value()] {
        if (set) {
          clearDiscountDate(i, which);
        } else {
          pickDiscountDate(i, which);
        }
      });
      line->addWidget(pick, 1);
      line->addWidget(icon);
      box->addLayout(line);
      dates->addLayout(box, 1);
    }
    column->addLayout(dates);
    discountsLayout_->addWidget(card);
  }
}

// Copies the inputs as typed, untrimmed and including the rows hidden for the chosen type. Leaving
// out what does not belong to the type is the task of newCustomerValuesToSend(), so this result is
// for checking and not for sending directly.
NewCustomerForm NewCustomerScreen::form() const {
  NewCustomerForm form;
  CustomerFormValues& v = form.values;
  v.customerType = type_;
  v.country = country_->currentText();
  v.nameEn = fields_[nameEn]->text();
  v.nameAr = fields_[nameAr]->text();
  v.customerNo = fields_[customerNo]->text();
  v.email = fields_[email]->text();
  v.phone = fields_[phone]->text();
  v.vatNumber = fields_[vatNumber]->text();
  v.crNumber = fields_[crNo]->text();
  v.unifiedNumber = fields_[unifiedNumber]->text();
  v.shortAddress = fields_[shortAddress]->text();
  v.buildingNumber = fields_[buildingNumber]->text();
  v.street = fields_[streetName]->text();
  v.secondaryNumber = fields_[secondaryNo]->text();
  v.district = fields_[district]->text();
  v.city = fields_[city]->text();
  v.zipCode = fields_[postalCode]->text();
  v.additionalIdType = idType_->currentText();
  v.additionalId = fields_[additionalId]->text();
  form.discounts = drafts_;
  return form;
}

// Checks the form, then locks it and starts the request. A broken rule ends the call with a
// message before saving_ is set, so the form stays editable and nothing is sent.
void NewCustomerScreen::save() {
  if (saving_ || done_) return;
  // Trying to save counts as touching the name, so an empty one is framed red even if the user
  // never typed in it.
  nameTouched_ = true;
  refresh();
  const NewCustomerForm current = form();
  if (const std::optional<QString> key = newCustomerFormError(current)) {
    showPosErrorNotification(this, orvo::tr(*key));
    return;
  }
  // Set before the request starts, so a second press of OK returns at the top of save(). refresh()
  // then locks the footer and the add button, and rebuildDiscounts() the buttons on the cards.
  saving_ = true;
  refresh();
  rebuildDiscounts();
  // The values and discounts are made from the snapshot in `current` and passed by value, so the
  // request does not depend on the inputs or on drafts_ afterwards.
  spawn(this, [&] { return runSave(QPointer(this), newCustomerValuesToSend(current), newCustomerDiscounts(current)); },
        "customers.create");
}

// Sends the customer and brings the page to its end state. Either it finishes with the created
// customer, or the form is unlocked with the typed content intact so the user can try again.
QCoro::Task<> NewCustomerScreen::runSave(QPointer<NewCustomerScreen> self, CustomerFormValues values,
                                         QList<CustomerDiscount> discounts) {
  CustomersNotifier& notifier = self->container_.notifier(customersProvider);
  std::optional<MgmtCustomer> created;
  QString failure;
  // Inside the handlers only the failure text is noted. Showing it waits until after the check of
  // self, because the page may no longer exist when the request fails.
  try {
    auto creating = notifier.createFromForm(std::move(values), std::move(discounts));
    created = co_await std::move(creating);
  } catch (const ApiException& error) {
    failure = error.message();
  } catch (...) {
    failure = ApiJson::messageFor(std::current_exception());
  }
  // If the page is gone, nothing is left to update, and the outcome of the request is not reported
  // to anyone here.
  if (!self) co_return;
  self->saving_ = false;
  // done_ is already set when the user closed the page during the request; the created customer is
  // then not emitted a second time as a result.
  if (created && !self->done_) {
    self->done_ = true;
    Q_EMIT self->finished(created);
    // Returns straight after the signal, since its receiver closes the page and self may no longer
    // be valid.
    co_return;
  }
  if (!failure.isEmpty()) showPosErrorNotification(self, failure);
  // Both calls are needed to unlock the form after saving_ was cleared: this one for the footer
  // and the add button, the next for the discount cards.
  self->refresh();
  self->rebuildDiscounts();
}

}  // namespace orvo
