/*
 * Builds the payment step as a scrolling sheet and turns the cashier's choices into one
 * MobileCheckoutRequest. The cart, the selected customer and the payment methods live in
 * providers. The sheet's controls write to the cart and customer providers, and the watches then
 * ask render() to redraw from fresh reads. Only the picked payment key and a few flags are kept in
 * the widget. confirmPayment() either goes straight to finishWith() or first runs splitFlow(),
 * which ends there too. The split and customer flows are coroutines that hold a QPointer and test
 * it again after each wait, because the sheet may be gone by then.
 */
#include "features/pos/phone/pos_mobile_checkout_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/mappers/pos_customer_mapper.h"
#include "core/repositories/catalog_names.h"
#include "core/utils/money.h"
#include "core/utils/phone_numbers.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/pos/fuel/gas_station_customer_phone_section.h"
#include "features/pos/phone/pos_mobile_customer_sheet.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/phone/pos_mobile_sheet.h"
#include "features/pos/phone/pos_mobile_sheet_parts.h"
#include "features/pos/phone/pos_mobile_theme.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/services/gas_station_quantity.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_line_amounts.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/async/spawn.h"
#include "platform/ui/look_icon.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

// A small grey label over a section.
QLabel* sectionLabel(const QString& key, QWidget* parent) {
  QLabel* label = mobileSheetLabel(orvo::tr(key), parent, QStringLiteral("muted"));
  // font() returns a const reference, so the size and weight are changed on a copy and the copy is
  // set back on the label.
  QFont small = label->font();
  small.setPixelSize(12);
  small.setWeight(QFont::DemiBold);
  label->setFont(small);
  return label;
}

// Copies the provider's QList into the std::vector that confirmPayment() hands to
// resolveSplitPaymentPair().
std::vector<PosPaymentMethod> sheetMethodsVector(const QList<PosPaymentMethod>& methods) {
  return std::vector<PosPaymentMethod>(methods.begin(), methods.end());
}

}  // namespace

// The widgets are built first, then the watches are set, and render() comes last. render() uses
// linesLayout_, chips_, total_ and confirm_ without a null check, so they must exist by then. The
// members that belong to one mode (discount_, customerRow_, phoneSection_) stay null in the other
// and are tested before use.
PosMobileCheckoutSheet::PosMobileCheckoutSheet(ProviderContainer& container, PosBlurredDialogShell& shell, bool busy,
                                               ConfirmAction confirm, bool gasStationMode)
    : container_(container), shell_(&shell), busy_(busy), confirmAction_(std::move(confirm)),
      gasStationMode_(gasStationMode), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posMobileCheckoutSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 0, 12, 12);
  column->setSpacing(8);

  // Header: cancel at the start, the title centred.
  auto* header = new QGridLayout;
  auto* cancel = new PosTileButton(this);
  cancel->setObjectName(QStringLiteral("posMobileCheckoutCancel"));
  cancel->setLabel(orvo::tr(QStringLiteral("common.cancel")));
  cancel->setTone(PosTone::flat);
  cancel->setFixedHeight(36);
  QLabel* title =
      mobileSheetLabel(orvo::tr(QStringLiteral("pos.mobile.checkout_title")), this, QStringLiteral("title"));
  title->setAlignment(Qt::AlignCenter);
  // The title takes all three columns of row 0 and the button shares its first cell, so the title
  // is centred on the full width and not on what the button leaves over.
  header->addWidget(title, 0, 0, 1, 3);
  header->addWidget(cancel, 0, 0, Qt::AlignLeading);
  header->setColumnStretch(1, 1);
  // The title spans the whole row: the button lies above it, so a tap on it reaches the button.
  cancel->raise();
  column->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("posMobileCheckoutScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(8);

  list->addWidget(sectionLabel(QStringLiteral("pos.mobile.order_details"), body));
  linesBox_ = new PosMobileSurface(body);
  linesBox_->setObjectName(QStringLiteral("posMobileCheckoutLines"));
  linesLayout_ = new QVBoxLayout(linesBox_);
  linesLayout_->setContentsMargins(10, 4, 10, 4);
  linesLayout_->setSpacing(0);
  list->addWidget(linesBox_);

  // Without this block discount_ stays null in fuel mode, which is why render() and
  // applyDiscount() test it before use.
  if (!gasStationMode_) {
    list->addWidget(sectionLabel(QStringLiteral("pos.mobile.manual_discount"), body));
    auto* discountRow = new QHBoxLayout;
    discount_ = new QLineEdit(body);
    discount_->setObjectName(QStringLiteral("posMobileDiscount"));
    discount_->setPlaceholderText(orvo::tr(QStringLiteral("pos.mobile.discount_amount")));
    discount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    discountRow->addWidget(discount_, 1);
    discountNow_ = mobileSheetLabel(QString(), body, QStringLiteral("muted"));
    discountNow_->setObjectName(QStringLiteral("posMobileDiscountNow"));
    discountRow->addWidget(discountNow_);
    list->addLayout(discountRow);
    // Runs for typing and for setText() alike. Text that the filter changes is written back, which
    // calls this handler again from inside setText(); only that inner call, where the text equals
    // its filtered form, goes on to the cart. This relies on posMobileDiscountText() leaving its
    // own result unchanged.
    connect(discount_, &QLineEdit::textChanged, this, [this](const QString& text) {
      const QString kept = posMobileDiscountText(text);
      if (kept != text) {
        discount_->setText(kept);  // comes back here with the kept text
        return;
      }
      // render() is prefilling the field here. Going on would mark it as touched and send the
      // cart's own amount back to it.
      if (writingDiscount_) return;
      discountTouched_ = true;
      applyDiscount();
    });
  }

  list->addWidget(sectionLabel(QStringLiteral("pos.mobile.payment_methods"), body));
  chips_ = new QWidget(body);
  chips_->setObjectName(QStringLiteral("posMobilePaymentChips"));
  // The layout installs itself on chips_ and is not kept in a member; render() reaches it again
  // through chips_->layout().
  new PosFlowLayout(chips_, 6);
  list->addWidget(chips_);

  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(
      mobileSheetLabel(orvo::tr(QStringLiteral("pos.mobile.total_label")), body, QStringLiteral("strong")), 1);
  total_ = mobileSheetLabel(QString(), body, QStringLiteral("title"));
  total_->setObjectName(QStringLiteral("posMobileCheckoutTotal"));
  totalRow->addWidget(total_);
  list->addLayout(totalRow);

  if (!gasStationMode_) {
    list->addWidget(sectionLabel(QStringLiteral("pos.mobile.link_customer"), body));
    customerRow_ = new TappableFrame(body);
    customerRow_->setObjectName(QStringLiteral("posMobileLinkCustomer"));
    customerRow_->setFrameShape(QFrame::StyledPanel);
    customerRow_->setMinimumHeight(52);
    auto* row = new QHBoxLayout(customerRow_);
    row->setContentsMargins(10, 6, 6, 6);
    customerIcon_ = new QLabel(customerRow_);
    row->addWidget(customerIcon_);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    customerName_ = mobileSheetLabel(QString(), customerRow_);
    customerName_->setObjectName(QStringLiteral("posMobileLinkCustomerName"));
    customerPhone_ = mobileSheetLabel(QString(), customerRow_, QStringLiteral("muted"));
    names->addWidget(customerName_);
    names->addWidget(customerPhone_);
    row->addLayout(names, 1);
    customerClear_ = removeCustomerButton(QStringLiteral("posMobileLinkCustomerClear"), customerRow_);
    row->addWidget(customerClear_);
    // Points to the row's far end in either reading direction.
    customerChevron_ = new LookIcon(LineIcon::chevronRight, &ColorTokens::muted, 18, customerRow_);
    customerChevron_->setObjectName(QStringLiteral("posMobileLinkCustomerChevron"));
    customerChevron_->setMirroredInRightToLeft(true);
    row->addWidget(customerChevron_);
    list->addWidget(customerRow_);
    // customerFlow() takes the QPointer by value, so the coroutine frame has its own copy after
    // the tap handler has returned, and it can tell when the sheet was deleted during the wait.
    const QPointer<PosMobileCheckoutSheet> self(this);
    connect(customerRow_, &TappableFrame::tapped, this, [self] { spawn(self.data(), [&] { return customerFlow(self); },
                                                                       "phone.linkCustomer"); });
    // Unlinks the customer without opening the customer sheet; the watch on
    // selectedPosCustomerProvider then brings the row back to its empty look.
    connect(customerClear_, &PosTileButton::tapped, this, [this] { container_.notifier(selectedPosCustomerProvider).clear(); });
  } else {
    // The customer's phone of a fuel sale: a typed number makes a guest the sale's customer; the field starts
    // with the phone of a customer already on the sale.
    const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider);
    const QString startPhone = customer && !customer->phone.isEmpty() ? saLocalPhoneDisplay(customer->phone) : QString();
    const QPointer<PosMobileCheckoutSheet> self(this);
    // Takes the place of the link-customer row. Typed numbers go to syncGuestFromPhone(), and the
    // full-customer button starts the same customerFlow() that the row starts in normal mode. Both
    // callbacks test the QPointer before they touch the sheet.
    phoneSection_ = new GasStationCustomerPhoneSection(
        container_, startPhone,
        [self](const QString& apiPhone) {
          if (self) self->syncGuestFromPhone(apiPhone);
        },
        [self] {
          if (self) spawn(self.data(), [&] { return customerFlow(self); }, "fuel.fullCustomer");
        },
        body);
    list->addWidget(phoneSection_);
  }
  list->addStretch(1);
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget(), which turns autoFillBackground on for the widget it is given; set
  // earlier, it would be undone and the body would paint over the sheet's own surface.
  body->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  confirm_ = new PosTileButton(this);
  confirm_->setObjectName(QStringLiteral("posMobileConfirmPayment"));
  confirm_->setTone(PosTone::success);
  confirm_->setBold(true);
  confirm_->setCornerRadius(PosMobileTheme::kBorderRadius);
  confirm_->setFixedHeight(52);
  column->addWidget(confirm_);

  // Closes without a request: confirmAction_ is used in finishWith() alone, so a cancelled sheet
  // completes no sale.
  connect(cancel, &PosTileButton::tapped, this, [this] { shell_->dismiss(); });
  connect(confirm_, &PosTileButton::tapped, this, &PosMobileCheckoutSheet::confirmPayment);

  // The new value is ignored on purpose. render() reads the providers itself, so one callback
  // serves all three watches.
  const auto later = [this](const auto&) { render_.request(); };
  consumer_->watch(cartProvider, later);
  consumer_->watch(posPaymentMethodsListProvider, later);
  consumer_->watch(selectedPosCustomerProvider, later);
  render();
}

// The builder lambda copies the container's pointer, the busy flag and the action, so it does not
// depend on references to this function's arguments. The container itself is not copied and must
// outlive the sheet.
QCoro::Task<> PosMobileCheckoutSheet::show(const QWidget* context, ProviderContainer& container, bool busy,
                                           ConfirmAction confirm, bool gasStationMode) {
  ProviderContainer* c = &container;
  auto showing = showPosMobileSheet<bool>(context, gasStationMode ? 0.72 : 0.92,
                                          [c, busy, confirm, gasStationMode](PosBlurredDialogShell& shell) -> QWidget* {
                                            return new PosMobileCheckoutSheet(*c, shell, busy, confirm, gasStationMode);
                                          },
                                          PosMobileSheetDrag{0.5, gasStationMode ? 0.88 : 0.95});
  co_await std::move(showing);
}

QLineEdit* PosMobileCheckoutSheet::phoneField() const { return phoneSection_ ? phoneSection_->phoneField() : nullptr; }

// Finds a chip by the object name that render() gives it, or returns nullptr for an unknown key.
// render() replaces the chips when their signature changes, so look the chip up again after a
// change and don't keep the pointer.
PosTileButton* PosMobileCheckoutSheet::optionChip(const QString& key) const {
  return chips_->findChild<PosTileButton*>(QStringLiteral("posMobilePay_") + key);
}

// The picked key counts only while its option is still offered. If the methods reload without it,
// the first option's key is returned instead; chosen_ itself is kept, so the pick counts again
// once the option returns. The list needs at least one option, as first() has nothing to return
// from an empty one.
QString PosMobileCheckoutSheet::chosenKey() const {
  const QList<PosMobilePaymentOption> options = posMobilePaymentOptions(container_.read(posPaymentMethodsListProvider));
  if (chosen_) {
    for (const PosMobilePaymentOption& option : options) {
      if (option.key == *chosen_) return *chosen_;
    }
  }
  return options.first().key;
}

void PosMobileCheckoutSheet::chooseOption(const QString& key) {
  chosen_ = key;
  // An empty signature never matches the one render() builds, so the chips are rebuilt even when
  // the tapped chip was already the chosen one. The tapped chip is still sending its signal at
  // this point; render() removes it with deleteLater(), so it lives until the handler has
  // returned.
  chipSignature_.clear();
  render();
}

// Redraws everything that depends on the providers. The order lines are rebuilt each time, the
// chips only when their signature changed, and the remaining widgets are updated in place. It can
// run at any moment after construction and must not overwrite what the cashier typed in the
// discount field.
void PosMobileCheckoutSheet::render() {
  const CartState cart = container_.read(cartProvider);
  const ColorTokens colors = tokensOf(this).colors;

  // The order's lines.
  while (QLayoutItem* item = linesLayout_->takeAt(0)) {
    // takeAt() only detaches the item: the caller has to delete it, and the widget stays a child
    // of linesBox_, still on screen, until it is deleted itself.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (int i = 0; i < cart.lines.size(); ++i) {
    const CartLine& line = cart.lines.at(i);
    // Rules stand between lines and not above the first, so three lines get two rules.
    if (i > 0) linesLayout_->addWidget(dialogRule(Qt::Horizontal, linesBox_));
    auto* row = new QWidget(linesBox_);
    row->setObjectName(QStringLiteral("posMobileOrderLine"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 6, 0, 6);
    // The product's name in the screen's language, as the grids show it.
    const QString shownName = productDisplayName(line.product, TranslationLoader::instance().language());
    QLabel* name = mobileSheetLabel(shownName + QStringLiteral(" ×") + formatCartQuantity(line.quantity), row);
    name->setWordWrap(true);
    rowLayout->addWidget(name, 1);
    // The cast comes before the division so that the cents survive: 1250 becomes 12.5, where
    // whole-number division would give 12.
    rowLayout->addWidget(mobileSheetLabel(posMobileMoney(static_cast<double>(posLineAmountCents(line)) / 100), row, QStringLiteral("strong")));
    linesLayout_->addWidget(row);
  }

  // The discount now in force; a fixed discount already on the cart shows in an untouched field.
  if (discount_) {
    discountNow_->setText(posMobileMoney(cart.cartDiscountValue()));
    // Prefills only an empty field that the cashier has not changed. Without the touched flag, a
    // redraw could put an amount back into a field that was emptied on purpose.
    if (discount_->text().isEmpty() && cart.cartDiscountAmount && *cart.cartDiscountAmount > 0 && !discountTouched_) {
      // setText() emits textChanged before it returns, so the flag has to be up around the call
      // for the handler to see it.
      writingDiscount_ = true;
      discount_->setText(formatMoney(*cart.cartDiscountAmount));
      writingDiscount_ = false;
    }
  }

  // Payment chips.
  const QList<PosMobilePaymentOption> options = posMobilePaymentOptions(container_.read(posPaymentMethodsListProvider));
  const QString chosen = chosenKey();
  // Describes what the chips show: the chosen key, then the key and label of each option. With
  // options a (label A) and b (label B) and a chosen, it is "a|aA|bB"; picking b makes it
  // "b|aA|bB". A redraw caused by the cart alone gives the same text, so the chips stay in place
  // while the cashier types a discount.
  QString signature = chosen;
  for (const PosMobilePaymentOption& option : options) signature += QLatin1Char('|') + option.key + option.label;
  if (signature != chipSignature_) {
    chipSignature_ = signature;
    QLayout* flow = chips_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    for (const PosMobilePaymentOption& option : options) {
      auto* chip = new PosTileButton(chips_);
      chip->setObjectName(QStringLiteral("posMobilePay_") + option.key);
      chip->setIcon(option.icon);
      chip->setIconPx(16);
      chip->setLabel(option.label);
      chip->setArrangement(PosTileButton::Arrangement::row);
      chip->setPadding(10, 6, 6);
      chip->setCornerRadius(PosMobileTheme::kBorderRadius);
      chip->setFixedHeight(38);
      const bool selected = option.key == chosen;
      chip->setBold(selected);
      if (selected) {
        // The chosen chip takes its option's own accent, on the option's background or, where it
        // has none, on the theme's primarySubtle.
        chip->setCustomColors(option.background.value_or(colors.primarySubtle), option.accent, option.accent);
        chip->setTone(PosTone::custom);
      } else {
        chip->setTone(PosTone::plain);
      }
      chip->setProperty("chosen", selected);
      flow->addWidget(chip);
      // The lambda needs its own copy: option refers into a list that ends with this call of
      // render(), long before a tap arrives.
      const QString key = option.key;
      connect(chip, &PosTileButton::tapped, this, [this, key] { chooseOption(key); });
    }
  }

  // confirmPayment() computes the amount from the same three cart values, so the total, the
  // button's label and the amount used for the request follow one calculation.
  const double due = cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent);
  total_->setText(posMobileMoney(due));
  confirm_->setLabel(orvo::tr(QStringLiteral("pos.mobile.confirm_payment"), {{QStringLiteral("total"), posMobileMoney(due)}}));
  // busy_ is set by the constructor and not changed afterwards, so a sheet opened as busy keeps
  // its confirm button disabled until it closes.
  confirm_->setBusy(busy_);
  confirm_->setEnabled(!busy_);

  if (customerRow_) {
    const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider);
    customerRow_->setProperty("linked", customer.has_value());
    if (customer) {
      customerIcon_->setPixmap(lineIconPixmap(LineIcon::person, colors.primary, 20));
      customerName_->setText(customer->name);
      customerName_->setProperty("role", QString());
      customerPhone_->setText(customer->phone);
      customerPhone_->setVisible(!customer->phone.isEmpty());
      customerClear_->show();
      customerChevron_->hide();
    } else {
      customerIcon_->setPixmap(lineIconPixmap(LineIcon::personPlus, colors.muted, 20));
      customerName_->setText(orvo::tr(QStringLiteral("pos.mobile.tap_to_link_customer")));
      customerName_->setProperty("role", QStringLiteral("muted"));
      customerPhone_->hide();
      customerClear_->hide();
      customerChevron_->show();
    }
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes. Unpolishing and polishing makes the style apply the new "role", so the name
    // switches between normal and muted.
    customerName_->style()->unpolish(customerName_);
    customerName_->style()->polish(customerName_);
  }
}

void PosMobileCheckoutSheet::applyDiscount() {
  if (!discount_) return;
  bool ok = false;
  double value = discount_->text().trimmed().toDouble(&ok);
  if (!ok) value = 0;
  container_.notifier(cartProvider).applyCartDiscount(false, value);
}

// Text with digits replaces whichever customer is selected with a guest built from it. Text
// without digits clears only a customer that has no registered id, so emptying the field does not
// unlink a registered one.
void PosMobileCheckoutSheet::syncGuestFromPhone(const QString& text) {
  auto& selected = container_.notifier(selectedPosCustomerProvider);
  if (hasPhoneDigits(text)) {
    selected.setState(PosCustomerMapper::guestFromPhone(text));
    return;
  }
  const std::optional<MgmtCustomer> customer = container_.read(selectedPosCustomerProvider);
  if (customer && !PosCustomerMapper::hasRegisteredId(customer)) selected.clear();
}

void PosMobileCheckoutSheet::confirmPayment() {
  // A tap that arrives after the shell has finished is dropped, so it cannot send a second request
  // for the same sale.
  if (busy_ || shell_->isFinished()) return;
  // The field reaches the cart only once the cashier changed it: it shows fixed amounts only, and a
  // percent discount set elsewhere would otherwise vanish unseen.
  if (discountTouched_) applyDiscount();
  const QList<PosPaymentMethod> methods = container_.read(posPaymentMethodsListProvider);
  // Read after applyDiscount(), so the amount due already contains the discount typed in the
  // field.
  const CartState cart = container_.read(cartProvider);
  const double due = cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent);
  const QString key = chosenKey();
  if (key == PosMobilePaymentOption::kSplitKey) {
    // Without a usable pair of methods the cashier gets a notice and the sheet stays open, so
    // another chip can be picked.
    const std::optional<SplitPaymentPair> pair = resolveSplitPaymentPair(sheetMethodsVector(methods));
    if (!pair) {
      showPosNotification(this, orvo::tr(QStringLiteral("pos.checkout.split_unavailable")));
      return;
    }
    // The pair and the amount are locals of this method; splitFlow() takes them by value and keeps
    // its own copies while its dialog is open.
    spawn(this, [&] { return splitFlow(QPointer<PosMobileCheckoutSheet>(this), *pair, due); }, "phone.split");
    return;
  }
  finishWith(posMobileRequestFor(key, methods, due));
}

// Each successful path ends here. The action and the request are copied into the timer's lambda,
// and qApp is its context, so the call still happens if the sheet is deleted first; with the sheet
// as context it would be dropped. The zero delay lets the current event finish before the caller's
// work starts. An empty action is skipped.
void PosMobileCheckoutSheet::finishWith(const MobileCheckoutRequest& request) {
  const ConfirmAction confirm = confirmAction_;
  shell_->finish(true);
  if (confirm) QTimer::singleShot(0, qApp, [confirm, request] { confirm(request); });
}

QCoro::Task<> PosMobileCheckoutSheet::splitFlow(QPointer<PosMobileCheckoutSheet> self, SplitPaymentPair pair, double total) {
  if (!self || self->splitOpen_) co_return;
  // Set before the first wait, so further taps on confirm return at the check above and do not
  // open a second split dialog.
  self->splitOpen_ = true;
  ProviderContainer* c = &self->container_;
  auto asking = c->read(posCheckoutDialogsProvider)->splitPayment(posViewContextOf(self), pair, total, false);
  const std::optional<SplitPaymentResult> split = co_await std::move(asking);
  // The sheet may have been deleted while the dialog was open, so self is tested before any member
  // is touched, the flag included.
  if (!self) co_return;
  self->splitOpen_ = false;
  // A cancelled split leaves the sheet open.
  if (!split || self->shell_->isFinished()) co_return;
  MobileCheckoutRequest request;
  request.paymentMethod = split->paymentMethod;
  request.cashPaid = split->tenderedCash;
  // payments is filled only when the dialog returned its rows as a JSON array; otherwise it keeps
  // its default and the request carries just the method and the cash.
  if (split->splitRows && split->splitRows->is_array()) {
    QList<Json> rows;
    for (const Json& row : *split->splitRows) rows.append(row);
    request.payments = rows;
  }
  self->finishWith(request);
}

// Serves both modes. In normal mode phoneSection_ is null and the flow ends after the wait, since
// the customer row follows the provider through its watch; only the fuel phone field has to be
// updated by hand.
QCoro::Task<> PosMobileCheckoutSheet::customerFlow(QPointer<PosMobileCheckoutSheet> self) {
  if (!self) co_return;
  auto showing = PosMobileCustomerSheet::show(self, self->container_);
  co_await std::move(showing);
  if (!self || !self->phoneSection_) co_return;
  // Fuel mode: the phone field follows the customer picked there.
  const std::optional<MgmtCustomer> customer = self->container_.read(selectedPosCustomerProvider);
  // A phone on the customer is shown in its local form. Without one, a customer that has no
  // registered id empties the field, while a registered customer leaves the field as it was.
  if (customer && !customer->phone.isEmpty()) {
    self->phoneSection_->setPhoneText(saLocalPhoneDisplay(customer->phone));
  } else if (!PosCustomerMapper::hasRegisteredId(customer)) {
    self->phoneSection_->setPhoneText(QString());
  }
}

}  // namespace orvo
