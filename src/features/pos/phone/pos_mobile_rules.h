#pragma once

// The rules of the phone layout that hold without a widget: what the checkout sheet hands its caller, the
// payment choices it offers, how many items the checkout bar counts, what the discount field keeps of a
// typed text, which invoice "print last" prints and which customers the customer sheet lists.
#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "core/models/cart_line.h"
#include "core/models/invoice_record.h"
#include "core/models/mgmt_customer.h"
#include "core/models/pos_payment_method.h"
#include "core/utils/json.h"
#include "platform/ui/line_icons.h"

namespace orvo {

// What the checkout sheet answers: the sale its caller completes.
struct MobileCheckoutRequest {
  QString paymentMethod;
  QString paymentStatus = QStringLiteral("close");  // "close" or "open"
  std::optional<double> cashPaid;
  std::optional<QList<Json>> payments;  // split rows, each with "payment_method" and "amount"

  bool operator==(const MobileCheckoutRequest&) const = default;
};

// One choice of the checkout sheet's payment row.
struct PosMobilePaymentOption {
  static inline const QString kOpenKey = QStringLiteral("__open__");
  static inline const QString kSplitKey = QStringLiteral("__split__");

  QString key;
  QString label;  // translated for the built-in options; a method's own label as it stands
  LineIcon icon = LineIcon::banknote;
  QColor accent;
  std::optional<QColor> background;

  static PosMobilePaymentOption fromMethod(const PosPaymentMethod& method);
};

// The branch's methods in order ("cash" alone when there are none), then keep-open and split.
QList<PosMobilePaymentOption> posMobilePaymentOptions(const QList<PosPaymentMethod>& methods);

// The sale of a plain method or of keep-open (the split goes through its dialog first): a cash-like
// method is sent as paid in full (`total`); keep-open sends the branch's first method key, else "cash".
MobileCheckoutRequest posMobileRequestFor(const QString& key, const QList<PosPaymentMethod>& methods, double total);

// The items the checkout bar and the cart sheet count: each line's quantity rounded up to a whole number.
int posMobileItemCount(const QList<CartLine>& lines);

// An amount in riyals as the phone's sheets show it: "SAR 12.50" in English, "12.50 ر.س" in Arabic, so that
// a checkout never shows both.
QString posMobileMoney(double amount);

// What the discount field keeps of a typed text: its leading digits, one decimal point and at most two
// decimals ("12.345" keeps "12.34"; "a12" keeps nothing).
QString posMobileDiscountText(const QString& typed);

// The invoice "print last" prints: the newest by its creation time among `invoices` (the first of equal
// times); an invoice without a time counts only when no invoice has one. None for an empty list.
std::optional<InvoiceRecord> posNewestIssuedInvoice(const QList<InvoiceRecord>& invoices);

// The customers whose name, English name, Arabic name, code, phone, e-mail or tax number holds the
// trimmed text (any case), in list order; all for a blank text.
QList<MgmtCustomer> posMobileFilterCustomers(const QList<MgmtCustomer>& customers, const QString& text);

// Whether a listed customer is the sale's: the same non-empty id, or for a guest (empty id) the same name.
bool posMobileIsChosenCustomer(const std::optional<MgmtCustomer>& selected, const MgmtCustomer& row);

}  // namespace orvo
