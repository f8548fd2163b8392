#include "features/pos/checkout/pos_sale_in_flight.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/models/api_exception.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"
#include "features/pos/checkout/invoice_listing.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

// The text form of a member that is present and not blank; none otherwise.
std::optional<QString> presentTextOf(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  const QString text = jsonTextForm(*found).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

double amountOf(const Json& object, std::initializer_list<std::string_view> keys) {
  const std::optional<double> value = numberOf(object, keys);
  return value && std::isfinite(*value) ? *value : 0.0;
}

// One line as both sides spell it: its product (id, else name), quantity and unit price excluding VAT.
QString lineSignature(const QString& product, double quantity, double price) {
  return product + u'|' + QString::number(quantity, 'f', 4) + u'|' + QString::number(roundMoney2(price), 'f', 2);
}

QStringList bodyLineSignatures(const Json& items) {
  QStringList signatures;
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    const QString product = presentTextOf(item, "id").value_or(readTrimmedText(item, "product_name").toLower());
    signatures << lineSignature(product, amountOf(item, {"quantity"}), amountOf(item, {"price"}));
  }
  signatures.sort();
  return signatures;
}

QStringList invoiceLineSignatures(const std::vector<Json>& lines) {
  QStringList signatures;
  for (const Json& line : lines) {
    const QString product = presentTextOf(line, "product_id").value_or(readTrimmedText(line, "product_name").toLower());
    signatures << lineSignature(product, amountOf(line, {"quantity"}), amountOf(line, {"price", "unit_price"}));
  }
  signatures.sort();
  return signatures;
}

// Wherever the invoice names one of these, it must be the sale's.
bool sameWhereNamed(const std::optional<QString>& ours, const std::optional<QString>& theirs) {
  return !ours || !theirs || *ours == *theirs;
}

bool madeBySaleUser(const SaleInFlight& sale, const Json& invoice) {
  if (sale.userId.trimmed().isEmpty()) return true;
  for (const char* key : {"user_id", "created_by_id", "created_by", "cashier_id"}) {
    if (const std::optional<QString> named = presentTextOf(invoice, key)) {
      if (*named != sale.userId.trimmed()) return false;
    }
  }
  if (const Json* user = firstPresentObject(invoice, "user")) {
    if (const std::optional<QString> named = presentTextOf(*user, "id")) return *named == sale.userId.trimmed();
  }
  return true;
}

}  // namespace

bool isKeyUsedForAnotherRequest(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    if (api.httpStatus() != 422 || !api.answerInOwnWords() || !api.keyNamedBack()) return false;
    // Only these words: a refusal of the key's form, or any other word about the key, says nothing of an
    // earlier request.
    for (const QString& message : api.fieldMessages(QStringLiteral("idempotency_key"))) {
      if (message.contains(QLatin1String("used for another request"), Qt::CaseInsensitive)) return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

QString saleFailureLogText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    QString kind;
    if (api.requestNeverLeft()) {
      kind = QStringLiteral("no connection");
    } else if (const std::optional<int> status = api.httpStatus()) {
      kind = QStringLiteral("HTTP ") + QString::number(*status);
    } else {
      kind = QStringLiteral("no answer");
    }
    return kind + QStringLiteral(": ") + api.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown failure");
  }
}

QString saleFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    // A page that something in front of the back end answered (a proxy's or a gateway's HTML) is never
    // shown as it is.
    const QString text = api.message().trimmed();
    if (api.httpStatus() && !api.answerInOwnWords() && text.startsWith(QLatin1Char('<'))) {
      return tr(QStringLiteral("pos.checkout.answer_not_from_server"),
                {{QStringLiteral("status"), QString::number(*api.httpStatus())}});
    }
    return api.displayMessage();
  } catch (...) {
    return ApiJson::messageFor(std::current_exception(), ApiJson::defaultFailureMessage());
  }
}

double invoiceBodyLinesTotal(const Json& items) {
  double total = 0;
  if (!items.is_array()) return 0;
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    double addons = 0;
    const auto groups = item.find("addons");
    if (groups != item.end() && groups->is_array()) {
      for (const Json& group : *groups) {
        const auto options = group.is_object() ? group.find("options") : group.end();
        if (!group.is_object() || options == group.end() || !options->is_array()) continue;
        for (const Json& option : *options) addons += amountOf(option, {"price"});
      }
    }
    const double gross = (amountOf(item, {"price"}) + addons) * amountOf(item, {"quantity"});
    const double net = gross - gross * amountOf(item, {"discount"}) / 100.0;
    total += net + net * amountOf(item, {"vat"}) / 100.0;
  }
  return roundMoney2(total);
}

namespace {

// The keys an invoice may give its total including VAT under (as resolveInvoiceTotalInclVat reads them).
constexpr std::array<const char*, 7> kTotalKeys = {"total_incl_vat", "payable_amount", "amount_incl_vat", "grand_total",
                                                   "total_amount",   "total",          "amount"};

// The invoice names its lines: a list under one of the keys extractLineItems reads (an empty one too).
bool namesLines(const Json& invoice) {
  const Json flat = ApiJson::flattenRecord(invoice);
  for (const char* key : {"items", "invoice_items", "lines"}) {
    if (firstPresentValue(flat, key).is_array()) return true;
  }
  return false;
}

bool namesTotal(const Json& invoice) {
  for (const char* key : kTotalKeys) {
    const auto found = invoice.find(key);
    if (found != invoice.end() && !found->is_null()) return true;
  }
  return false;
}

// Whether the invoice is the sale. `saysLessIsEnough`: an invoice that leaves out its lines or its total (as
// an answer may, naming only the invoice's id and its record) is taken when nothing it does say contradicts
// the sale; otherwise it must show the sale's lines and total.
bool invoiceIsSale(const SaleInFlight& sale, const Json& invoice, bool saysLessIsEnough) {
  if (!invoice.is_object() || isInvoiceDraft(invoice) || isInvoiceCancelled(invoice)) return false;
  const std::optional<QString> id = presentTextOf(invoice, "id");
  if (id && sale.previousInvoiceId && *id == *sale.previousInvoiceId) return false;
  if (!madeBySaleUser(sale, invoice)) return false;
  for (const char* key : {"pos_terminal_id", "cashier_session_id"}) {
    if (!sameWhereNamed(presentTextOf(sale.body, key), presentTextOf(invoice, key))) return false;
  }
  const Json items = sale.items();
  if (!saysLessIsEnough || namesLines(invoice)) {
    const std::vector<Json> lines = InvoicesApi::extractLineItems(invoice);
    if (lines.size() != items.size() || bodyLineSignatures(items) != invoiceLineSignatures(lines)) return false;
  }
  if (saysLessIsEnough && !namesTotal(invoice)) return true;
  const double slack = 0.01 * double(std::max<size_t>(1, items.size())) + 1e-9;
  return std::abs(resolveInvoiceTotalInclVat(invoice) - invoiceBodyLinesTotal(items)) <= slack;
}

}  // namespace

bool replayIsSaleInFlight(const SaleInFlight& sale, const Json& sentBody, const InvoiceRecord& replayed) {
  SaleInFlight asSent = sale;
  asSent.body = sentBody;
  Json invoice = replayed.raw;
  if (invoice.is_object() && !invoice.contains("id") && !replayed.id.isEmpty()) invoice["id"] = replayed.id.toStdString();
  // The answer under the attempt's own key: it may say less than the invoice holds, never otherwise.
  return invoiceIsSale(asSent, invoice, true);
}

bool invoiceIsSaleInFlight(const SaleInFlight& sale, const Json& invoice) { return invoiceIsSale(sale, invoice, false); }

bool draftIsSavedBody(const Json& body, const QString& userId, const Json& draft) {
  if (!draft.is_object() || !isInvoiceDraft(draft) || isInvoiceCancelled(draft)) return false;
  SaleInFlight saver;
  saver.userId = userId;
  if (!madeBySaleUser(saver, draft)) return false;
  if (!sameWhereNamed(presentTextOf(body, "pos_terminal_id"), presentTextOf(draft, "pos_terminal_id"))) return false;
  const Json items = body.value("items", Json::array());
  const std::vector<Json> lines = InvoicesApi::extractLineItems(draft);
  return items.is_array() && lines.size() == items.size() && bodyLineSignatures(items) == invoiceLineSignatures(lines);
}

QList<CartLine> linesLeftAfterSale(const QList<CartLine>& lines, const KitchenQuantities& sold) {
  KitchenQuantities left = sold;
  QList<CartLine> kept;
  for (const CartLine& line : lines) {
    double quantity = line.quantity;
    const QString signature = kitchenLineSignature(line);
    for (auto& [soldSignature, soldQuantity] : left) {
      if (soldSignature != signature || soldQuantity <= 1e-9) continue;
      const double taken = std::min(quantity, soldQuantity);
      quantity -= taken;
      soldQuantity -= taken;
      break;
    }
    if (quantity <= 1e-9) continue;
    kept.append(quantity == line.quantity ? line : line.copyWith(CartLineChanges{.quantity = quantity}));
  }
  return kept;
}

KitchenQuantities kitchenMemoryLeftAfterSale(const KitchenQuantities& sent, const KitchenQuantities& sold) {
  KitchenQuantities left;
  for (const auto& [signature, quantity] : sent) {
    double rest = quantity;
    for (const auto& [soldSignature, soldQuantity] : sold) {
      if (soldSignature == signature) rest -= soldQuantity;
    }
    if (rest > 1e-9) left.emplace_back(signature, rest);
  }
  return left;
}

QStringList saleLineTexts(const SaleInFlight& sale) {
  QStringList lines;
  for (const Json& item : sale.items()) {
    if (!item.is_object()) continue;
    const QString name = readTrimmedText(item, "product_name");
    lines << QString::number(numberOf(item, "quantity").value_or(0), 'g', 6) + QStringLiteral(" × ") +
                 (name.isEmpty() ? QLatin1Char('#') + readTrimmedText(item, "id") : name);
  }
  return lines;
}

QString newSaleKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString invoiceNumbersText(const QStringList& invoiceIds) {
  // Each named as Transactions lists it, as far as the till read it.
  QList<InvoiceListing> listings;
  for (const QString& id : invoiceIds) {
    listings << rememberedInvoiceListing(id).value_or(InvoiceListing{.name = QLatin1Char('#') + id});
  }
  return invoiceListingsText(listings);
}

bool isDefinitelyNotStored(const std::exception_ptr& error) {
  // The key holds an earlier request: that one was stored.
  if (isKeyUsedForAnotherRequest(error)) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    if (api.requestNeverLeft()) return true;
    const std::optional<int> status = api.httpStatus();
    // The back end names the key back on every answer to a keyed request: JSON without it is another
    // server's (a proxy that may have forwarded the sale), and says nothing of it.
    if (!status || !api.answerInOwnWords() || !api.keyNamedBack()) return false;
    // A time-out, a request still being handled, too early or too many: the back end did not say what it did
    // with it. No server error says it either.
    if (*status == 408 || *status == 409 || *status == 425 || *status == 429) return false;
    return *status >= 400 && *status < 500;
  } catch (...) {
    return false;
  }
}

qint64 clockOffsetOf(const QDateTime& serverTime, const QDateTime& tillTime) {
  const qint64 offset = tillTime.secsTo(serverTime);
  return std::abs(offset) <= kClockAgreement.count() ? 0 : offset;
}

namespace {

QDateTime createdAtOf(const Json& invoice) {
  const QString at = readTrimmedText(invoice, "created_at");
  QDateTime stored = QDateTime::fromString(at, Qt::ISODateWithMs);
  if (!stored.isValid()) stored = QDateTime::fromString(at, Qt::ISODate);
  return stored;
}

// The invoice is one whose sale this till knows: the same id, stored at the same time wherever both name one
// (a back end restored or replaced may give a later sale an id it gave before).
bool isKnown(const InvoiceRecord& row, const QList<KnownSaleInvoice>& known) {
  const QDateTime stored = createdAtOf(row.raw);
  for (const KnownSaleInvoice& one : known) {
    if (one.id != row.id.trimmed()) continue;
    if (one.createdAt.isEmpty() || !stored.isValid()) return true;
    QDateTime at = QDateTime::fromString(one.createdAt, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(one.createdAt, Qt::ISODate);
    if (!at.isValid() || at.toUTC() == stored.toUTC()) return true;
  }
  return false;
}

ApiException notTheBackEndsList() {
  ApiException failure(tr(QStringLiteral("pos.checkout.answer_not_from_server"), {{QStringLiteral("status"), QStringLiteral("200")}}));
  failure.withHttpStatus(200);
  return failure;
}

}  // namespace

QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale,
                                                   QList<KnownSaleInvoice> known) {
  SaleInFlightLookup lookup;
  bool bounded = false;
  for (int page = 1; page <= kSaleInFlightPages && !lookup.sawAllSince; ++page) {
    auto listing = invoices->listInvoicesPage(page, kSaleInFlightPageSize);
    const InvoicesApi::ListPage listed = co_await std::move(listing);
    // Anything but the back end's own list says nothing of what it holds.
    if (!listed.ownList) throw notTheBackEndsList();
    if (page == 1) {
      // The sale's start on the back end's clock: the earlier of what the answers before it and this one tell.
      if (listed.serverTime) lookup.clockOffsetSecs = clockOffsetOf(*listed.serverTime, systemClock().now().toUTC());
      std::optional<qint64> offset = sale.clockOffsetSecs;
      if (lookup.clockOffsetSecs) offset = std::min(offset.value_or(*lookup.clockOffsetSecs), *lookup.clockOffsetSecs);
      if (offset && sale.startedAt.isValid()) {
        bounded = true;
        lookup.since = sale.startedAt.toUTC().addSecs(
            *offset - std::chrono::duration_cast<std::chrono::seconds>(kSaleLookupMargin).count());
      }
    }
    for (const InvoiceRecord& row : listed.rows) {
      const QDateTime stored = createdAtOf(row.raw);
      if (bounded && stored.isValid() && stored.toUTC() < lookup.since) {
        // Newest first: every invoice after this one is older still.
        lookup.sawAllSince = true;
        break;
      }
      ++lookup.read;
      if (invoiceIsSaleInFlight(sale, row.raw) && !isKnown(row, known)) lookup.fits.prepend(row);
    }
    // The end of the back end's own list: every invoice was read, since any time the look knows.
    if (listed.lastPage && bounded) lookup.sawAllSince = true;
    if (listed.lastPage) break;
  }
  co_return lookup;
}

}  // namespace orvo
