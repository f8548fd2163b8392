#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/models/cart_line.h"
#include "core/models/mgmt_customer.h"
#include "core/models/pos_table.h"
#include "core/models/pos_waiter.h"
#include "core/utils/json.h"

namespace orvo {

// An attempt to sell an order whose answer never came, carried with the order when it came back into an
// order tab: the attempt's idempotency key and the invoice lines it sent. Sold again with the same lines,
// the order goes under the same key, so that a back end that kept the key answers the invoice it stored.
struct PosEarlierSaleAttempt {
  QString key;
  Json items = Json::array();
  // The bodies sent under the key whose answer never came: what the back end may keep under it.
  QList<Json> bodiesSent;
  // The sale may already be stored (as these invoices, when any were seen): the first pay press of the
  // order asks the cashier once more, naming them, before anything is sent.
  bool askFirst = false;
  QStringList mayBeStoredAs;

  bool operator==(const PosEarlierSaleAttempt&) const = default;
};

// A parked open order: everything the cart and the sale's order context hold, kept aside while another
// order tab is live.
struct PosOrderTabSnapshot {
  QList<CartLine> lines;  // in cart order
  qint64 lineCounter = 0;  // the cart's counter for new line ids
  std::optional<QString> selectedLineId;
  std::optional<double> cartDiscountPercent;
  std::optional<double> cartDiscountAmount;  // money off the whole cart
  bool printInvoice = true;
  bool printKitchen = false;
  bool openCashDrawer = true;
  // The key under which the quantities already sent to the kitchen are kept while the order has no
  // draft invoice yet.
  QString kitchenKey = QStringLiteral("cart-kot-0");
  std::optional<QString> orderTypeId;
  std::optional<PosTable> table;
  std::optional<QString> draftInvoiceId;  // the draft invoice the order continues
  std::optional<MgmtCustomer> customer;
  std::optional<PosWaiter> waiter;
  QMap<qint64, QString> customFieldValues;  // custom-field id to the value entered
  std::optional<PosEarlierSaleAttempt> earlierAttempt;

  // A copy that shares nothing that could change with this one: new lines, a new table with new
  // invoice objects, a new custom-field map.
  PosOrderTabSnapshot copy() const;

  // The sum of the lines' totals (each after its line discount); unrounded.
  double linesSubtotal() const;
  // The cart percent of the subtotal when above 0, else the cart amount when above 0 (not limited to
  // the subtotal), else 0.
  double cartDiscountValue() const;
  // The subtotal less the cart discount, never below 0.
  double total() const;
  // The tab holds an order: a line, a table, a customer, a waiter, a non-blank custom-field value or a
  // non-blank draft invoice id. The order type, the discounts, the print and drawer switches and the
  // kitchen key alone never count.
  bool hasActiveOrder() const;

  bool operator==(const PosOrderTabSnapshot&) const = default;
};

// A new line equal to the given one in every field.
CartLine cloneCartLine(const CartLine& line);

}  // namespace orvo
