/*
 * Builds the content of the fuel payment sheet and turns a press on the confirm button into a
 * FuelCheckoutRequest. buildSheet reads the cart while it builds, so the fuel line must be in the
 * cart before the sheet is opened. The customer travels separately through
 * selectedPosCustomerProvider: the phone block reports a typed number to
 * syncFuelGuestCustomerFromPhone, and the full customer button opens the selection page and then
 * copies the outcome back into the field. The sheet closes through finish on its shell, with an
 * empty std::any for cancel and the request for confirm.
 */
#include "features/pos/fuel/pos_fuel_checkout_sheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/mappers/pos_customer_mapper.h"
#include "core/models/pos_payment_method.h"
#include "core/repositories/catalog_names.h"
#include "core/utils/money.h"
#include "core/utils/phone_numbers.h"
#include "core/utils/split_payment.h"
#include "features/pos/customers/customer_selection_screen.h"
#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "features/pos/fuel/gas_station_customer_phone_section.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/services/gas_station_quantity.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// Shares one list with the real method keys, so it has to differ from the keys the back end uses.
const QString kOpenKey = QStringLiteral("__open__");

// One chip of the payment row: key becomes the request's payment method, unless it is kOpenKey.
struct FuelPayOption {
  QString key;
  QString label;
};

// With methods "card" and "cash" the result is card, cash, open; with no methods at all it is
// cash, open. The order matters because the sheet starts with index 0 checked.
QList<FuelPayOption> fuelPayOptions(const QList<PosPaymentMethod>& methods) {
  QList<FuelPayOption> options;
  if (methods.isEmpty()) options.append({QStringLiteral("cash"), orvo::tr(QStringLiteral("pos.gas_station.cash"))});
  for (const PosPaymentMethod& method : methods) {
    // Without a key the request could not name the method, so it gets no chip.
    if (!method.methodKey.isEmpty()) options.append({method.methodKey, method.label});
  }
  options.append({kOpenKey, orvo::tr(QStringLiteral("pos.cart.open"))});
  return options;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(tokensOf(parent).colors.muted.name()));
  return label;
}

// The handlers keep container as a plain pointer, so it must outlive the sheet. busy is looked at
// once, during building, and does not follow later changes.
QWidget* buildSheet(PosBlurredDialogShell& sheet, ProviderContainer* container, bool busy) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("fuelCheckoutSheet"));
  content->setAutoFillBackground(true);
  const ColorTokens colors = tokensOf(content).colors;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 10, 16, 16);
  column->setSpacing(8);
  // Becomes null when the shell is destroyed, which the click handlers test before closing it.
  QPointer<PosBlurredDialogShell> shell(&sheet);

  auto* head = new QHBoxLayout;
  auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), content);
  cancel->setObjectName(QStringLiteral("fuelCheckoutCancel"));
  cancel->setFlat(true);
  QObject::connect(cancel, &QPushButton::clicked, content, [shell] {
    if (shell) shell->finish(std::any());
  });
  head->addWidget(cancel);
  auto* title = new QLabel(orvo::tr(QStringLiteral("pos.gas_station.checkout_title")), content);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  title->setFont(bold);
  title->setAlignment(Qt::AlignCenter);
  head->addWidget(title, 1);
  // A gap as wide as the cancel button on the opposite side keeps the title in the middle.
  head->addSpacing(cancel->sizeHint().width());
  column->addLayout(head);

  // One snapshot feeds the rows, the total, the button text and the cash amount, so they agree
  // even if the cart changes while the sheet is open.
  const CartState cart = container->read(cartProvider);
  column->addWidget(sectionLabel(orvo::tr(QStringLiteral("pos.gas_station.order_details")), content));
  for (const CartLine& line : cart.lines) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(productDisplayName(line.product, TranslationLoader::instance().language()) + QStringLiteral(" ×") +
                                formatGasStationDecimal(line.quantity),
                            content);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name, 1);
    row->addWidget(new QLabel(formatSar(line.lineTotal()), content));
    column->addLayout(row);
  }

  column->addWidget(sectionLabel(orvo::tr(QStringLiteral("pos.gas_station.payment_method")), content));
  const QList<FuelPayOption> options = fuelPayOptions(container->read(posPaymentMethodsListProvider));
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  auto* group = new QButtonGroup(content);
  group->setExclusive(true);
  for (int i = 0; i < options.size(); ++i) {
    auto* chip = new QPushButton(options[i].label, content);
    chip->setObjectName(QStringLiteral("fuelPayOption_") + options[i].key);
    chip->setCheckable(true);
    // An exclusive group does not let a click uncheck its checked chip, so a choice stays in place
    // from here on.
    chip->setChecked(i == 0);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 2px; padding: 6px 12px; "
                                       "background: %2; } QPushButton:checked { border: 2px solid %3; color: %3; "
                                       "background: %4; font-weight: 600; }")
                            .arg(colors.border.name(), colors.surface.name(), colors.primary.name(),
                                 colors.primarySubtle.name()));
    // The group id is the index into options; the confirm handler finds the key through it.
    group->addButton(chip, i);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  column->addLayout(chips);

  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(new QLabel(orvo::tr(QStringLiteral("pos.gas_station.total")), content), 1);
  auto* total = new QLabel(formatSar(cart.total()), content);
  total->setObjectName(QStringLiteral("fuelCheckoutTotal"));
  total->setFont(bold);
  totalRow->addWidget(total);
  column->addLayout(totalRow);

  // The phone block; the field starts with the phone of a customer already on the sale.
  const std::optional<MgmtCustomer> current = container->read(selectedPosCustomerProvider);
  const QString startPhone = current && !current->phone.isEmpty() ? saLocalPhoneDisplay(current->phone) : QString();
  // A typed number changes the sale's customer at once, not on confirm. No full customer callback
  // is passed, because the handler connected below needs the section itself.
  auto* section = new GasStationCustomerPhoneSection(
      *container, startPhone, [container](const QString& apiPhone) { syncFuelGuestCustomerFromPhone(*container, apiPhone); },
      nullptr, content);
  QPointer<GasStationCustomerPhoneSection> sectionRef(section);
  QObject::connect(section->fullCustomerButton(), &QPushButton::clicked, section, [container, sectionRef] {
    if (!sectionRef) return;
    // The pointers go in as parameters, which are copied into the coroutine frame. Captures would
    // live in the temporary lambda and be gone after the first suspension.
    spawn(
        [](ProviderContainer* container, QPointer<GasStationCustomerPhoneSection> section) -> QCoro::Task<> {
          // Pages lie under the dialogs: the sheet steps aside while the selection is open.
          QPointer<PosBlurredDialogShell> sheet(PosBlurredDialogShell::of(section));
          if (sheet) sheet->hide();
          auto choosing = openCustomerSelectionPage(section, *container);
          co_await std::move(choosing);
          // The sheet or the section may have been destroyed during the wait, so both are tested
          // again.
          if (sheet) sheet->show();
          if (!section) co_return;
          const std::optional<MgmtCustomer> chosen = container->read(selectedPosCustomerProvider);
          // setPhoneText does not report the change. A report would reach
          // syncFuelGuestCustomerFromPhone and replace the registered customer just chosen with a
          // guest. A registered customer without a phone leaves the text as it is.
          if (chosen && !chosen->phone.isEmpty()) {
            section->setPhoneText(saLocalPhoneDisplay(chosen->phone));
          } else if (!PosCustomerMapper::hasRegisteredId(chosen)) {
            section->setPhoneText(QString());
          }
        }(container, sectionRef),
        "fuel.fullCustomer");
  });
  column->addWidget(section);

  auto* confirm = new QPushButton(
      orvo::tr(QStringLiteral("pos.gas_station.confirm_payment"), {{QStringLiteral("total"), formatSar(cart.total())}}), content);
  confirm->setObjectName(QStringLiteral("fuelCheckoutConfirm"));
  confirm->setFixedHeight(52);
  confirm->setCursor(Qt::PointingHandCursor);
  confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 2px; "
                                        "font-weight: 700; } QPushButton:disabled { background: %2; }")
                             .arg(colors.success.name(), colors.borderStrong.name()));
  confirm->setEnabled(!busy);
  if (busy) {
    confirm->setText(QString());
    BusySpinner::centredIn(confirm, 18, Qt::white);
  }
  const double dueTotal = cart.total();
  QObject::connect(confirm, &QPushButton::clicked, content, [shell, group, options, dueTotal, container] {
    if (!shell) return;
    // checkedId is -1 when no chip is checked; the max turns that into the first option.
    const int chosen = std::max(0, group->checkedId());
    const QString key = options.value(chosen).key;
    FuelCheckoutRequest request;
    if (key == kOpenKey) {
      std::vector<PosPaymentMethod> methods;
      for (const PosPaymentMethod& m : container->read(posPaymentMethodsListProvider)) methods.push_back(m);
      // An open invoice still names a payment method: the picked default, or cash when there is
      // none.
      request.paymentMethod = pickDefaultOpenPaymentMethod(methods).value_or(QStringLiteral("cash"));
      request.paymentStatus = QStringLiteral("open");
    } else {
      request.paymentMethod = key;
      // The cash taken equals the total, so 50.00 due is sent as 50.00 paid. For other methods
      // cashPaid stays unset.
      if (isCashLikePaymentMethod(key)) request.cashPaid = dueTotal;
    }
    shell->finish(request);
  });
  column->addWidget(confirm);
  return content;
}

}  // namespace

void syncFuelGuestCustomerFromPhone(ProviderContainer& container, const QString& apiPhone) {
  auto& selected = container.notifier(selectedPosCustomerProvider);
  // A number with a digit replaces whoever is selected, a registered customer included.
  if (hasPhoneDigits(apiPhone)) {
    selected.setState(PosCustomerMapper::guestFromPhone(apiPhone));
    return;
  }
  if (!PosCustomerMapper::hasRegisteredId(container.read(selectedPosCustomerProvider))) selected.clear();
}

// Not a coroutine itself, it hands on the task of showPosBottomSheet. The builder therefore
// captures by value, since the parameters are gone once this returns.
QCoro::Task<std::optional<FuelCheckoutRequest>> showPosFuelCheckoutSheet(const QWidget* context, ProviderContainer& container,
                                                                         bool busy) {
  ProviderContainer* c = &container;
  return showPosBottomSheet<FuelCheckoutRequest>(
      context, [c, busy](PosBlurredDialogShell& sheet) { return buildSheet(sheet, c, busy); });
}

}  // namespace orvo
