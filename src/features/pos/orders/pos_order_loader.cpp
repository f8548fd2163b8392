/*
 * Turns a saved draft invoice back into the order being sold at this till. Loading starts either
 * from a table or from a draft id, and a draft whose table is found ends up on the table path.
 * Either way the invoice is fetched and its rows become cart lines before any order state is
 * replaced, so an unreadable draft leaves the live order as it was. A live order that would be
 * lost is first kept in its own tab, then cart, order type, table session, customer, custom fields
 * and waiter are filled from the same record. Last come this till's own memories of the draft: its
 * waiter and its kitchen quantities.
 */
#include "features/pos/orders/pos_order_loader.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "core/device/device_store_providers.h"
#include "core/device/draft_waiter_store.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/models/api_exception.h"
#include "core/models/invoice_row_food_options.h"
#include "core/providers/invoices_api_provider.h"
#include "platform/l10n/translation_loader.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/invoice_draft_release.h"
#include "core/services/invoices_api.h"
#include "core/services/pos_tags_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/invoice_waiter.h"
#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "core/utils/table_invoice_body.h"
#include "core/utils/vat_pricing.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "platform/async/clock.h"
#include "platform/async/with_timeout.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcDraftLoad, "orvo.drafts")

QString failureText(const std::exception& error) {
  // An API failure brings its own display text; other exceptions are worded by the general JSON
  // helper.
  if (const auto* api = dynamic_cast<const ApiException*>(&error)) return api->displayMessage();
  return ApiJson::messageFor(error);
}

// Zero and negative numbers count as absent, so a record with "tag_id" 0 is handled as a draft of
// no table.
std::optional<qint64> positiveInteger(const Json& value) {
  const std::optional<qint64> number = integerOf(value);
  if (number && *number > 0) return number;
  return std::nullopt;
}

// The table value a draft is loaded as: the table's own fields, occupied, continuing this draft.
PosTable tableForDraft(const PosTable& table, const QString& draftId, const Json& invoice) {
  // Built field by field, so whatever else the given table carries is left at its default. The
  // status is set to occupied whatever the board said, and the invoice is the record just read,
  // not the one the table came with.
  PosTable value;
  value.id = table.id;
  value.name = table.name;
  value.rawStatus = table.rawStatus;
  value.since = table.since;
  value.status = PosTableStatus::occupied;
  value.draftInvoiceId = draftId;
  value.currentInvoice = invoice;
  return value;
}

}  // namespace

PosOrderLoader::PosOrderLoader(Ref ref, Options options) : ref_(std::move(ref)), options_(options) {}

// Counts lines, not units: one line with quantity 3 is reported as 1 item.
QString PosOrderLoader::loadedMessage(int lineCount) {
  return QStringLiteral("Loaded ") + QString::number(lineCount) + QStringLiteral(" item(s) from draft.");
}

QString PosOrderLoader::noFreeTabMessage() {
  return orvo::tr(QStringLiteral("pos.tabs.no_free_tab_for_draft"));
}

// Loads the draft a table holds. Checks and reads that can fail come first; from replaceLines on,
// the steps overwrite the live order. Exceptions are turned into a failure result with a
// displayable text, so the caller gets a result in either case.
QCoro::Task<PosCheckoutResult> PosOrderLoader::loadTableDraft(PosTable table) {
  Ref ref = ref_;
  QString draftId = table.draftInvoiceId.value_or(QString()).trimmed();
  if (draftId.isEmpty()) {
    // The table may come from a board read before its draft was saved, so a missing id is looked
    // up once in a fresh table list.
    auto finding = findDraftIdForTable(table);
    draftId = (co_await std::move(finding)).value_or(QString());
  }
  if (draftId.isEmpty()) {
    co_return PosCheckoutResult::failure(
        QStringLiteral("Could not find a draft invoice for this table. Try refreshing tables."));
  }

  QString failure;
  try {
    const std::shared_ptr<InvoicesApi> invoices = ref.read(invoicesApiProvider);
    auto fetching = invoices->getInvoice(draftId);
    const InvoiceRecord fetched = co_await std::move(fetching);
    // Only an open draft may be continued. A cancelled invoice is refused even if it still reads
    // as a draft.
    if (!isInvoiceDraft(fetched.raw) || isInvoiceCancelled(fetched.raw)) {
      // Paid or closed at another till since the board was read: the table holds nothing now. An order here
      // that continued it is that table's no more, and is never sold again.
      const PosOrderTypesState order = ref.read(posOrderTypesProvider);
      // Only an order that continues this very draft is voided; a live order for something else is
      // left alone.
      if (order.draftInvoiceId && order.draftInvoiceId->trimmed() == draftId) {
        ref.notifier(cartProvider).voidOrder();
        ref.notifier(posOrderTypesProvider).clearTableSession();
      }
      qCInfo(lcDraftLoad) << "drafts.table_closed_elsewhere" << draftId;
      co_return PosCheckoutResult::failure(tr(QStringLiteral("pos.orders.table_closed_elsewhere")));
    }
    // The waiter can come from three places: the fetched invoice, the invoice the table carries,
    // and what this till stored for the draft. They are merged here, before the record is used, so
    // the steps below work from one record.
    Json record = mergeInvoiceWaiterFields(fetched.raw, std::nullopt, table.currentInvoice);
    record = withRememberedWaiter(draftId, record);
    // When the fetched invoice has no rows, those of the table's own copy are put under "items" of
    // the record. Everything else in the record stays as fetched, and linesFromInvoice then reads
    // the rows like any others.
    if (InvoicesApi::extractLineItems(record).empty() && table.currentInvoice) {
      const std::vector<Json> tableRows = InvoicesApi::extractLineItems(*table.currentInvoice);
      if (!tableRows.empty()) {
        Json items = Json::array();
        for (const Json& row : tableRows) items.push_back(row);
        record["items"] = std::move(items);
      }
    }

    auto reading = linesFromInvoice(record);
    const QList<CartLine> lines = co_await std::move(reading);
    if (lines.isEmpty()) {
      co_return PosCheckoutResult::failure(QStringLiteral("Could not load draft lines for this table. Try refreshing tables."));
    }
    // The provider may have been disposed during the awaits above, so this is checked before any
    // notifier is touched.
    if (!ref.mounted()) co_return PosCheckoutResult::failure(ApiJson::defaultFailureMessage());
    // Has to come before replaceLines, which overwrites the lines of whichever tab is live. When
    // no tab can be opened the load stops here with the live order intact.
    if (!keepLiveOrder(draftId, lines)) co_return PosCheckoutResult::failure(noFreeTabMessage());

    ref.notifier(cartProvider).replaceLines(lines, int(lines.size()));
    applyOrderTypeFromInvoice(record);
    PosOrderTypesNotifier& orderTypes = ref.notifier(posOrderTypesProvider);
    orderTypes.selectTable(tableForDraft(table, draftId, record));
    // Set after selectTable, so this id is the one that stands whatever the selection does to the
    // order's draft.
    orderTypes.setDraftInvoiceId(draftId);
    applyCustomerFromInvoice(record);
    applyCustomFieldsFromInvoice(record);
    auto waiter = applyWaiterFromInvoiceAsync(record, table.currentInvoice);
    // Must finish before rememberDraftWaiter, which stores whichever waiter is selected at that
    // moment.
    co_await std::move(waiter);
    rememberDraftWaiter(draftId);
    ref.read(posCheckoutProvider)->claimDraftMaybeSaved(draftId, record);
    countLoadedLinesAsSent(draftId, lines);
    co_return PosCheckoutResult::ok(loadedMessage(int(lines.size())));
  } catch (const std::exception& e) {
    failure = failureText(e);
  }
  co_return PosCheckoutResult::failure(failure);
}

// Loads a draft by its id alone. If the record names a table and that table is listed, the work is
// handed to loadTableDraft, which fetches the invoice again and applies its own checks; otherwise
// the draft is loaded here without a table.
QCoro::Task<PosCheckoutResult> PosOrderLoader::loadDraftInvoice(QString draftId) {
  Ref ref = ref_;
  draftId = draftId.trimmed();
  if (draftId.isEmpty()) co_return PosCheckoutResult::failure(QStringLiteral("Draft invoice id is required."));

  QString failure;
  std::optional<PosTable> asTable;
  try {
    const std::shared_ptr<InvoicesApi> invoices = ref.read(invoicesApiProvider);
    auto fetching = invoices->getInvoice(draftId);
    const InvoiceRecord fetched = co_await std::move(fetching);
    const Json record = withRememberedWaiter(draftId, fetched.raw);

    const std::optional<qint64> tagId = positiveInteger(firstPresentValue(record, {"tag_id", "tagId", "table_id"}));
    if (tagId) {
      QList<PosTable> tables;
      try {
        auto listing = ref.read(posTagsApiProvider)->fetchTables();
        tables = co_await std::move(listing);
      } catch (const std::exception&) {
        // Not fatal: the list stays empty, no table matches, and the draft is loaded as one
        // without a table.
        qCInfo(lcDraftLoad) << "drafts.tables_unavailable" << draftId;
      }
      for (const PosTable& table : tables) {
        // Table ids are text and the record's tag is a number, so they are compared both as
        // numbers and as plain decimal text. The first match wins.
        if (wholeNumberOf(Json(table.id.toStdString())) == *tagId || table.id == QString::number(*tagId)) {
          asTable = tableForDraft(table, draftId, record);
          break;
        }
      }
    }

    if (!asTable) {
      if (InvoicesApi::extractLineItems(record).empty()) {
        co_return PosCheckoutResult::failure(QStringLiteral("Could not load draft lines. Try refreshing."));
      }
      auto reading = linesFromInvoice(record);
      const QList<CartLine> lines = co_await std::move(reading);
      if (lines.isEmpty()) co_return PosCheckoutResult::failure(QStringLiteral("Could not load draft lines. Try refreshing."));
      if (!ref.mounted()) co_return PosCheckoutResult::failure(ApiJson::defaultFailureMessage());
      if (!keepLiveOrder(draftId, lines)) co_return PosCheckoutResult::failure(noFreeTabMessage());

      ref.notifier(cartProvider).replaceLines(lines, int(lines.size()));
      applyOrderTypeFromInvoice(record);
      PosOrderTypesNotifier& orderTypes = ref.notifier(posOrderTypesProvider);
      // A draft of no table must not be saved onto a table chosen for another order.
      orderTypes.clearTableSession();
      // Follows the clearing above, so the id survives whatever that resets.
      orderTypes.setDraftInvoiceId(draftId);
      applyCustomerFromInvoice(record);
      applyCustomFieldsFromInvoice(record);
      auto waiter = applyWaiterFromInvoiceAsync(record, std::nullopt);
      co_await std::move(waiter);
      rememberDraftWaiter(draftId);
      ref.read(posCheckoutProvider)->claimDraftMaybeSaved(draftId, record);
      countLoadedLinesAsSent(draftId, lines);
      co_return PosCheckoutResult::ok(loadedMessage(int(lines.size())));
    }
  } catch (const std::exception& e) {
    failure = failureText(e);
  }
  // Without a table, each path through the try block returns, so arriving here with none means an
  // exception was caught and its text is in failure.
  if (!asTable) co_return PosCheckoutResult::failure(failure);
  auto loading = loadTableDraft(*asTable);
  co_return co_await std::move(loading);
}

// Finds the table by id in a newly fetched list and returns its trimmed draft id. An unlisted
// table, a table without a draft and a failed request all give nullopt, so the caller shows one
// message for the three.
QCoro::Task<std::optional<QString>> PosOrderLoader::findDraftIdForTable(PosTable table) {
  Ref ref = ref_;
  try {
    auto listing = ref.read(posTagsApiProvider)->fetchTables();
    const QList<PosTable> tables = co_await std::move(listing);
    for (const PosTable& fresh : tables) {
      if (fresh.id != table.id) continue;
      const QString id = fresh.draftInvoiceId.value_or(QString()).trimmed();
      if (!id.isEmpty()) co_return id;
      break;
    }
  } catch (const std::exception&) {
    qCInfo(lcDraftLoad) << "drafts.table_lookup_failed" << table.id;
  }
  co_return std::nullopt;
}

// Entries are kept per company, branch and draft. Without a catalogue session or a stored waiter
// the invoice is returned unchanged.
Json PosOrderLoader::withRememberedWaiter(const QString& draftId, const Json& invoice) {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref_.read(posCatalogSessionKeyProvider));
  if (!scope) return invoice;
  const std::optional<Json> remembered =
      ref_.read(draftWaiterStoreProvider)->read(scope->companyId, scope->branchId, draftId);
  if (!remembered) return invoice;
  return mergeInvoiceWaiterFields(invoice, std::nullopt, remembered);
}

// Makes sure the live tab may be overwritten. True when the cart is empty, when it already holds
// this draft unchanged, or when a new tab was opened for the load; false when the order on screen
// would be lost, and callers must then stop.
bool PosOrderLoader::keepLiveOrder(const QString& draftId, const QList<CartLine>& loaded) {
  const CartState cart = ref_.read(cartProvider);
  if (cart.lines.isEmpty()) return true;
  // Reloading the draft the order continues, unchanged since it was loaded, loses nothing.
  const PosOrderTypesState order = ref_.read(posOrderTypesProvider);
  // Both sides are reduced to quantities per line signature and compared. If a loaded quantity of
  // 2 has since been raised to 3, the maps differ and the order is kept in its tab.
  if (order.draftInvoiceId && order.draftInvoiceId->trimmed() == draftId &&
      buildKitchenQtyBySignature(cart.lines) == buildKitchenQtyBySignature(loaded)) {
    return true;
  }
  PosOrderTabsNotifier& tabs = ref_.notifier(posOrderTabsProvider);
  const int before = int(tabs.state().tabs.size());
  if (before >= PosOrderTabsNotifier::kMaxTabs) return false;
  tabs.addTab();
  // The tab count is read again because addTab returns nothing used here: only a higher count
  // proves that a tab was opened.
  return int(tabs.state().tabs.size()) > before;
}

// Makes one cart line per invoice row, using the catalogue's product where it is found and one
// rebuilt from the row where it is not. Rows with neither a product id nor a name are skipped but
// still counted, so if the second of three rows is blank the ids are "draft-line-1" and
// "draft-line-3".
QCoro::Task<QList<CartLine>> PosOrderLoader::linesFromInvoice(Json invoice) {
  Ref ref = ref_;
  const std::vector<Json> rows = InvoicesApi::extractLineItems(invoice);
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref.read(posCatalogSessionKeyProvider));
  // Null without a session scope, so the catalogue check further down also guards the use of
  // *scope.
  const std::shared_ptr<PosCatalogRepository> catalog = scope ? ref.read(posCatalogRepositoryProvider) : nullptr;
  const QDateTime now = systemClock().now();

  QList<CartLine> lines;
  int position = 0;
  for (const Json& row : rows) {
    ++position;
    const QString productId = readTrimmedText(row, {"product_id", "id"});
    const std::optional<QString> name = readNonBlankText(row, {"product_name", "name"});
    if (productId.isEmpty() && !name) continue;

    double rate = vatRateFromRecord(row);
    // Invoice lines name their rate under "vat", which the record reader does not know: without it the
    // price including VAT would lose its VAT.
    if (rate == 0 && firstPresent(row, "vat")) rate = InvoiceDraftRelease::vatRateFromInvoiceLine(row);
    double priceIncl = 0;
    if (const Json* incl = firstPresent(row, {"price_incl_vat", "unit_price_incl_vat"})) {
      priceIncl = parseMoney(*incl);
    } else {
      priceIncl = productUnitPriceInclVat(row, rate);
    }
    double priceExcl = 0;
    if (const Json* excl = firstPresent(row, {"price", "unit_price"})) {
      priceExcl = parseMoney(*excl);
    } else {
      const double fromIncl = productUnitPriceInclVat(row, rate);
      // Takes the VAT out of the inclusive price: 115 at 15 percent gives 115 / 1.15 = 100. At
      // rate 0 both prices are equal, and a negative rate gives 0, which counts as no price below.
      priceExcl = rate > 0 ? fromIncl / (1 + rate / 100) : (rate == 0 ? fromIncl : 0);
    }
    // Written as a negation so that NaN is caught along with zero and negative values. An
    // exclusive price of 100 at 15 percent becomes 115.
    if (!(priceIncl > 0)) priceIncl = priceExcl * (1 + rate / 100);

    std::optional<double> quantity = numberOf(row, "quantity");
    // A missing, infinite or NaN quantity becomes 1, so the row is not lost from the order.
    if (!quantity || !std::isfinite(*quantity)) quantity = 1;

    std::optional<Product> product;
    if (catalog && !productId.isEmpty()) {
      auto looking = catalog->getProductById(*scope, productId);
      product = co_await std::move(looking);
    }
    // Covers a product the catalogue does not return, a row without a product id and a till
    // without a session scope. A row without an id gets one from its position, such as "draft-2",
    // and the rebuilt price includes VAT.
    if (!product) {
      Product rebuilt;
      rebuilt.id = productId.isEmpty() ? QStringLiteral("draft-") + QString::number(position) : productId;
      rebuilt.name = name.value_or(QStringLiteral("Product"));
      rebuilt.price = priceIncl;
      if (priceExcl > 0) rebuilt.priceExclVat = priceExcl;
      rebuilt.vatRate = rate;
      rebuilt.barcode = readText(row, "barcode");
      rebuilt.productNo = readOptionalText(row, "product_no");
      product = rebuilt;
    }

    std::optional<qint64> packagingId = integerOf(row, {"product_packaging_id", "packaging_id"});
    std::optional<QString> unitName;
    std::optional<double> packagingPrice;
    bool allowFractional = false;
    if (const Json* packaging = firstPresentObject(row, "packaging")) {
      // An id on the row itself wins over the one inside the packaging object.
      if (!packagingId) packagingId = integerOf(*packaging, "id");
      unitName = readNonBlankText(*packaging, {"unit_name", "name"});
      if (const Json* price = firstPresent(*packaging, {"price", "sale_price"})) packagingPrice = parseMoney(*price);
      const Json& fractional = firstPresentValue(*packaging, "allow_fractional");
      // Accepts true, 1 and "1"; other values, the text "true" among them, leave fractions off.
      allowFractional = fractional == Json(true) || jsonTextForm(fractional) == QLatin1String("1");
    }
    if (!unitName) unitName = readNonBlankText(row, {"packaging_unit_name", "unit_name"});
    if (packagingId) {
      auto known = std::find_if(product->packagings.begin(), product->packagings.end(),
                                 [&](const ProductPackaging& p) { return p.id == *packagingId; });
      // The line refers to its packaging by id, so one the catalogue product does not list is
      // added to this line's copy of the product. It gets conversion factor 1 and the packaging's
      // own price, or the row's price excluding VAT when it names none.
      if (known == product->packagings.end()) {
        ProductPackaging added;
        added.id = *packagingId;
        added.unitName = unitName.value_or(QStringLiteral("Package"));
        added.conversionFactor = 1;
        added.salePrice = packagingPrice.value_or(priceExcl);
        added.isBase = false;
        added.allowFractional = allowFractional;
        added.canFulfill = true;
        std::vector<ProductPackaging> packagings = product->packagings;
        packagings.push_back(added);
        ProductChanges changes;
        changes.packagings = std::move(packagings);
        product = product->copyWith(changes);
      } else if (!unitName) {
        unitName = known->unitName;
      }
    }

    CartLine line{.id = QStringLiteral("draft-line-") + QString::number(position),
                  .product = *product,
                  .quantity = *quantity,
                  .isOriginal = true,
                  .foodOptions = foodOptionsFromInvoiceRow(row),
                  .productPackagingId = packagingId,
                  .packagingUnitName = unitName,
                  .fromCustomerDiscount = false,
                  .addedAt = now};
    // The draft was saved at its own prices and discounts: today's catalogue prices do not apply.
    if (priceExcl > 0) line.editedUnitPriceExclVat = priceExcl;
    if (priceIncl > 0) line.editedUnitPriceInclVat = priceIncl;
    const std::optional<double> percent = numberOf(row, {"discount_percent", "discount", "discount_percentage"});
    const std::optional<double> amount = numberOf(row, "discount_amount");
    // A line gets one kind of discount, and a percentage above 0 and up to 100 goes first. With 10
    // percent and an amount of 5 only the 10 percent is kept; with 150 percent and an amount of 5
    // the percentage is rejected and the amount is used.
    if (percent && std::isfinite(*percent) && *percent > 0 && *percent <= 100) {
      line.discountPercent = percent;
    } else if (amount && std::isfinite(*amount) && *amount > 0) {
      line.discountAmount = amount;
    }
    lines.append(line);
  }
  co_return lines;
}

void PosOrderLoader::applyOrderTypeFromInvoice(const Json& invoice) {
  const Json flat = flattenInvoiceRecord(invoice);
  QString id = readTrimmedText(flat, {"order_type_id", "orderTypeId"});
  if (id.isEmpty()) {
    if (const Json* type = firstPresentObject(flat, {"order_type", "orderType"})) id = readTrimmedText(*type, "id");
  }
  // No id, or "0", leaves the order type already selected as it is.
  if (id.isEmpty() || id == QLatin1String("0")) return;
  ref_.notifier(posOrderTypesProvider).selectOrderType(id);
}

void PosOrderLoader::applyCustomerFromInvoice(const Json& invoice) {
  const Json* customer = firstPresentObject(invoice, "customer");
  auto& selected = ref_.notifier(selectedPosCustomerProvider);
  if (customer) {
    selected.setState(PosCustomerMapper::fromInvoiceCustomer(*customer));
  } else {
    // Clearing matters: otherwise the customer of the previous order would stay selected on this
    // draft.
    selected.clear();
  }
}

// Replaces the values as a whole, so none entered for another order remains. Without a list they
// are cleared; entries without a positive id or with a blank value are dropped.
void PosOrderLoader::applyCustomFieldsFromInvoice(const Json& invoice) {
  const Json flat = flattenInvoiceRecord(invoice);
  const Json* list = firstPresent(flat, {"custom_fields", "customFields"});
  auto& values = ref_.notifier(posCustomFieldValuesProvider);
  if (!list || !list->is_array()) {
    values.clear();
    return;
  }
  PosCustomFieldValues read;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    const std::optional<qint64> id = integerOf(entry, {"id", "custom_field_id"});
    const QString value = readTrimmedText(entry, {"value", "field_value"});
    if (id && *id > 0 && !value.isEmpty()) read.emplace_back(*id, value);
  }
  values.replaceAll(read);
}

// The waiter id on the invoice goes before the nested waiter object. 0 stands for none, and since
// the nested id is returned unfiltered, callers must treat zero and below alike.
qint64 PosOrderLoader::waiterIdFromInvoice(const Json& invoice) {
  if (const auto id = positiveInteger(firstPresentValue(invoice, {"waiter_id", "waiterId"}))) return *id;
  if (const Json* waiter = firstPresentObject(invoice, "waiter")) {
    if (const auto id = integerOf(*waiter, "id")) return *id;
  }
  return 0;
}

PosWaiter PosOrderLoader::waiterFromInvoiceBody(const Json& invoice, qint64 waiterId) {
  if (const Json* waiter = firstPresentObject(invoice, "waiter")) {
    PosWaiter read = PosWaiter::fromApi(*waiter);
    if (!read.id.trimmed().isEmpty()) return read;
  }
  PosWaiter waiter;
  waiter.id = QString::number(waiterId);
  waiter.name = QStringLiteral("Waiter #") + waiter.id;
  waiter.active = true;
  return waiter;
}

// Selects the waiter in two steps: at once as the invoice describes them, then as the waiter list
// has them if that arrives in time. If the list fails or does not contain the id, the first
// selection stays.
QCoro::Task<> PosOrderLoader::applyWaiterFromInvoiceAsync(Json invoice, std::optional<Json> fallbackInvoice) {
  Ref ref = ref_;
  const Json flat = mergeInvoiceWaiterFields(flattenInvoiceRecord(invoice), std::nullopt, fallbackInvoice);
  const qint64 waiterId = waiterIdFromInvoice(flat);
  auto& selected = ref.notifier(selectedPosWaiterProvider);
  if (waiterId <= 0) {
    // A draft without a waiter must not inherit the one chosen for the previous order.
    selected.clear();
    co_return;
  }
  selected.setState(waiterFromInvoiceBody(flat, waiterId));
  QList<PosWaiter> listed;
  try {
    // The draft load waits for this, so the limit keeps a slow list from holding it up.
    auto waiting = withTimeout(ref.future(posWaitersProvider), options_.waiterListLimit, QStringLiteral("waiter list"));
    listed = co_await std::move(waiting);
  } catch (const std::exception&) {
    co_return;  // the waiter as the invoice names it stays
  }
  if (!ref.mounted()) co_return;
  for (const PosWaiter& waiter : listed) {
    if (wholeNumberOf(Json(waiter.id.toStdString())) == waiterId) {
      ref.notifier(selectedPosWaiterProvider).setState(waiter);
      break;
    }
  }
}

// Stores the loaded quantities as what the kitchen has already had for this draft, giving later
// changes a baseline. A storage failure is only logged, since the order itself is already loaded.
void PosOrderLoader::countLoadedLinesAsSent(const QString& draftId, const QList<CartLine>& lines) {
  try {
    const std::shared_ptr<KitchenSnapshotStorage> storage = ref_.read(kitchenSnapshotStorageProvider);
    // A till that saved or loaded the draft before keeps its own memory of what its kitchen had.
    if (storage->holds(draftId)) return;
    storage->writeForDraft(draftId, buildKitchenQtyBySignature(lines));
  } catch (const std::exception& e) {
    qCInfo(lcDraftLoad) << "drafts.kitchen_memory_not_written" << draftId << e.what();
  }
}

// Brings the stored waiter in line with the selected one. With no waiter, or an id that is not a
// whole number of at least 1, the entry is removed, so withRememberedWaiter does not bring an
// earlier waiter back at the next load.
void PosOrderLoader::rememberDraftWaiter(const QString& draftId) {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(ref_.read(posCatalogSessionKeyProvider));
  if (!scope || draftId.trimmed().isEmpty()) return;
  const std::shared_ptr<DraftWaiterStore> store = ref_.read(draftWaiterStoreProvider);
  const std::optional<PosWaiter> waiter = ref_.read(selectedPosWaiterProvider);
  try {
    const std::optional<qint64> id = waiter ? wholeNumberOf(Json(waiter->id.toStdString())) : std::nullopt;
    if (!id || *id < 1) {
      store->forget(scope->companyId, scope->branchId, draftId);
    } else {
      store->save(scope->companyId, scope->branchId, draftId, *waiter);
    }
  } catch (const std::exception&) {
    qCInfo(lcDraftLoad) << "drafts.waiter_not_remembered" << draftId;
  }
}

namespace providers {

// No options are passed, so the loader runs with its default ones, the waiter list limit included.
std::shared_ptr<PosOrderLoader> buildPosOrderLoader(Ref& ref) { return std::make_shared<PosOrderLoader>(ref); }

}  // namespace providers

const Provider<std::shared_ptr<PosOrderLoader>> posOrderLoaderProvider{
    providers::buildPosOrderLoader, {.name = QStringLiteral("posOrderLoaderProvider")}};

}  // namespace orvo
