#pragma once

// Continuing an order saved earlier as a draft: a table's running order (chosen on the table picker) or a
// parked draft (opened from the draft list) is loaded back into the live order with its lines, order type,
// table, customer, custom-field values and waiter, and the order carries the draft's id so that the next
// save updates the draft and the next sale issues it.
//
// Lines keep the prices and discounts the draft was saved with, not today's catalogue prices. Loading
// leaves the kitchen memory alone: it holds only what a kitchen printer took, so lines this terminal never
// sent still go to the kitchen at the order's next ticket or sale. When the live order holds lines of its
// own, they are kept: the live order moves to an order tab of its own and the draft opens in a new tab
// (with every tab in use, the draft is not loaded and the answer says why). Nothing changes before the
// draft and its lines have been read.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/cart_line.h"
#include "core/models/pos_table.h"
#include "core/models/pos_waiter.h"
#include "core/utils/json.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "platform/reactive/provider.h"

namespace orvo {

struct PosOrderLoaderOptions {
  // The longest wait for the branch's waiter list before the waiter the invoice names is kept as read.
  std::chrono::milliseconds waiterListLimit{std::chrono::seconds(8)};
};

class PosOrderLoader {
public:
  using Options = PosOrderLoaderOptions;

  // A ref of a provider that lives as long as the container (posOrderLoaderProvider's own).
  explicit PosOrderLoader(Ref ref, Options options = {});

  // Loads the table's draft and selects the table: "Loaded N item(s) from draft.".
  QCoro::Task<PosCheckoutResult> loadTableDraft(PosTable table);
  // Loads any draft; one that names a table still on the board is loaded as that table's order. A draft
  // of no table leaves the order without a table.
  QCoro::Task<PosCheckoutResult> loadDraftInvoice(QString draftId);

  // The invoice's rows as cart lines ("draft-line-" + position, 1-based, counting skipped rows too).
  QCoro::Task<QList<CartLine>> linesFromInvoice(Json invoice);

  static qint64 waiterIdFromInvoice(const Json& invoice);
  static PosWaiter waiterFromInvoiceBody(const Json& invoice, qint64 waiterId);

  // "Loaded " + count + " item(s) from draft."
  static QString loadedMessage(int lineCount);
  // The answer when the live order has lines of its own and every order tab is in use.
  static QString noFreeTabMessage();

private:
  QCoro::Task<std::optional<QString>> findDraftIdForTable(PosTable table);
  Json withRememberedWaiter(const QString& draftId, const Json& invoice);
  // Keeps the live order's own lines in their own tab before a load replaces them; false when every tab
  // is in use.
  bool keepLiveOrder(const QString& draftId, const QList<CartLine>& loaded);
  void applyOrderTypeFromInvoice(const Json& invoice);
  void applyCustomerFromInvoice(const Json& invoice);
  void applyCustomFieldsFromInvoice(const Json& invoice);
  QCoro::Task<> applyWaiterFromInvoiceAsync(Json invoice, std::optional<Json> fallbackInvoice);
  // A draft loaded for the first time on this till: its loaded lines count as already sent to the kitchen.
  void countLoadedLinesAsSent(const QString& draftId, const QList<CartLine>& lines);
  void rememberDraftWaiter(const QString& draftId);

  Ref ref_;
  Options options_;
};

namespace providers {
std::shared_ptr<PosOrderLoader> buildPosOrderLoader(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<PosOrderLoader>> posOrderLoaderProvider;

}  // namespace orvo
