/*
 * Rules of the phone sheets without any widget: they turn payment methods into choices, a chosen
 * key into a sale request, typed text into a discount or a customer filter, and a list of invoices
 * into the one to print again. The keys that posMobilePaymentOptions puts into its options come
 * back as the argument of posMobileRequestFor, which singles out only the keep-open key and takes
 * any other as a method key. Nothing is kept between calls; only labels and money texts depend on
 * something besides the arguments, the current translation.
 */
#include "features/pos/phone/pos_mobile_rules.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "core/utils/invoice_readers.h"
#include "core/utils/money.h"
#include "core/utils/split_payment.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

const QColor kCashGreen(0x2E, 0x9E, 0x55);
const QColor kOptionBlue(0x1E, 0x6F, 0xD9);

std::vector<PosPaymentMethod> ruleMethodsVector(const QList<PosPaymentMethod>& methods) {
  return std::vector<PosPaymentMethod>(methods.begin(), methods.end());
}

}  // namespace

PosMobilePaymentOption PosMobilePaymentOption::fromMethod(const PosPaymentMethod& method) {
  PosMobilePaymentOption option;
  option.key = method.methodKey;
  option.label = method.label;
  option.icon = paymentMethodLineIcon(method);
  // The method's own text colour wins. The key decides only when parseHexColor yields nothing:
  // green for "cash", blue for any other key.
  option.accent = parseHexColor(method.textColor)
                      .value_or(method.methodKey == QLatin1String("cash") ? kCashGreen : kOptionBlue);
  option.background = parseHexColor(method.backgroundColor);
  return option;
}

QList<PosMobilePaymentOption> posMobilePaymentOptions(const QList<PosPaymentMethod>& methods) {
  QList<PosMobilePaymentOption> options;
  if (methods.isEmpty()) {
    options.append({QStringLiteral("cash"), orvo::tr(QStringLiteral("pos.cart.cash")), LineIcon::banknote, kCashGreen,
                    std::nullopt});
  }
  for (const PosPaymentMethod& method : methods) options.append(PosMobilePaymentOption::fromMethod(method));
  options.append({PosMobilePaymentOption::kOpenKey, orvo::tr(QStringLiteral("pos.cart.open")), LineIcon::folderOpen,
                  kOptionBlue, std::nullopt});
  options.append({PosMobilePaymentOption::kSplitKey, orvo::tr(QStringLiteral("pos.cart.split")), LineIcon::split,
                  kOptionBlue, std::nullopt});
  return options;
}

MobileCheckoutRequest posMobileRequestFor(const QString& key, const QList<PosPaymentMethod>& methods, double total) {
  MobileCheckoutRequest request;
  if (key == PosMobilePaymentOption::kOpenKey) {
    request.paymentMethod = pickDefaultOpenPaymentMethod(ruleMethodsVector(methods)).value_or(QStringLiteral("cash"));
    request.paymentStatus = QStringLiteral("open");
    return request;
  }
  request.paymentMethod = key;
  // For other keys cashPaid stays without a value instead of becoming 0, and paymentStatus keeps
  // its default "close".
  if (isCashLikePaymentMethod(key)) request.cashPaid = total;
  return request;
}

int posMobileItemCount(const QList<CartLine>& lines) {
  // Summed as a real number: a quantity typed past what an int holds counts as the most it holds instead of
  // overflowing.
  double count = 0;
  // The 1e-9 absorbs floating-point noise before rounding up: 2.0000000001 counts as 2, while 1.25
  // counts as 2 and 0.5 as 1.
  for (const CartLine& line : lines) count += std::ceil(line.quantity - 1e-9);
  // Written as a negated comparison so that NaN also ends here, since converting NaN to an int is
  // undefined.
  if (!(count > 0)) return 0;
  constexpr int kMost = std::numeric_limits<int>::max();
  return count >= kMost ? kMost : static_cast<int>(count);
}

QString posMobileDiscountText(const QString& typed) {
  // Each part of the pattern is optional, so it matches at the start of any text, if need be with
  // nothing: "12.5.7" keeps "12.5" and ".5" stays as typed.
  static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}"));
  const QRegularExpressionMatch match = pattern.match(typed);
  return match.hasMatch() ? match.captured(0) : QString();
}

std::optional<InvoiceRecord> posNewestIssuedInvoice(const QList<InvoiceRecord>& invoices) {
  if (invoices.isEmpty()) return std::nullopt;
  std::optional<InvoiceRecord> newest;
  std::optional<QDateTime> newestTime;
  for (const InvoiceRecord& invoice : invoices) {
    const std::optional<QDateTime> time = resolveInvoiceDateTime(invoice.raw);
    if (!time) continue;
    if (!newestTime || *time > *newestTime) {
      newest = invoice;
      newestTime = time;
    }
  }
  return newest ? newest : std::optional<InvoiceRecord>(invoices.first());
}

QList<MgmtCustomer> posMobileFilterCustomers(const QList<MgmtCustomer>& customers, const QString& text) {
  const QString needle = text.trimmed().toLower();
  if (needle.isEmpty()) return customers;
  QList<MgmtCustomer> found;
  for (const MgmtCustomer& customer : customers) {
    // The fields are joined by single spaces into one text, so a search can also run across two
    // neighbours: the name "Sara" with the English name "Omar" is found by "sara omar".
    const QString haystack = QStringList{customer.name,  customer.nameEn, customer.nameAr,   customer.code,
                                         customer.phone, customer.email,  customer.taxNumber}
                                 .join(QLatin1Char(' '))
                                 .toLower();
    if (haystack.contains(needle)) found.append(customer);
  }
  return found;
}

bool posMobileIsChosenCustomer(const std::optional<MgmtCustomer>& selected, const MgmtCustomer& row) {
  if (!selected) return false;
  // Once the sale's customer has an id, names no longer count, so two customers who share a name
  // are not both marked as chosen.
  if (!selected->id.isEmpty()) return selected->id == row.id;
  return selected->name == row.name;
}

QString posMobileMoney(double amount) {
  return orvo::tr(QStringLiteral("pos.mobile.money"), {{QStringLiteral("amount"), formatMoney(amount)}});
}

}  // namespace orvo
