#include "features/pos/checkout/pos_sale_in_flight.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include "core/models/api_exception.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"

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

// An id as the back end's own number: a whole number above 0; none otherwise.
std::optional<qint64> idNumber(const QString& id) {
  bool ok = false;
  const qint64 number = id.trimmed().toLongLong(&ok);
  if (!ok || number < 1) return std::nullopt;
  return number;
}

// The earlier press's key for an order that goes on under it; empty when it has none.
QString keyOf(const SaleInFlight& earlier) { return earlier.idempotencyKey.trimmed(); }

// The key the order came back with from an order tab, whatever lines it holds now.
QString carriedKey(const PressedOrder& order) {
  return order.earlierAttempt ? order.earlierAttempt->key.trimmed() : QString();
}

// The lines without what may differ between two sends of one cart line.
Json comparableLines(const Json& items) {
  Json lines = Json::array();
  if (!items.is_array()) return lines;
  for (Json item : items) {
    if (item.is_object()) item.erase("product_packaging_id");
    lines.push_back(std::move(item));
  }
  return lines;
}

// What the lookup found, as an answer about the earlier press; `sameOrder` tells whether the order that
// goes on is the earlier press's own.
EarlierPress answerOfLookup(const SaleInFlight& earlier, const SaleInFlightLookup& lookup, bool sameOrder,
                            const QString& otherwiseKey) {
  EarlierPress press;
  press.sameOrder = sameOrder;
  press.draftGone = lookup.draftGone;
  switch (lookup.fate) {
    case SaleInFlightFate::completed:
      press.answer = EarlierPress::Answer::stored;
      press.invoice = lookup.invoice;
      press.earlier = earlier;
      break;
    case SaleInFlightFate::unclear:
      press.answer = EarlierPress::Answer::askCashier;
      press.doubt = EarlierPress::Doubt::unclear;
      press.candidates = lookup.candidates;
      press.noneFound = lookup.noneFound;
      press.earlier = earlier;
      // Should the cashier send it, it goes under the earlier key.
      press.key = keyOf(earlier);
      break;
    case SaleInFlightFate::notCompleted:
      press.answer = EarlierPress::Answer::sendAnew;
      // The earlier attempt's request may still arrive: the sale goes on under its key.
      press.key = keyOf(earlier).isEmpty() ? otherwiseKey : keyOf(earlier);
      break;
  }
  return press;
}

EarlierPress unreachable(const std::exception_ptr& error) {
  EarlierPress press;
  press.answer = EarlierPress::Answer::askCashier;
  press.doubt = EarlierPress::Doubt::unreachable;
  press.error = saleFailureText(error);
  press.errorDetail = saleFailureLogText(error);
  return press;
}

}  // namespace

bool sameOrderLines(const Json& sentItems, const Json& items) {
  return comparableLines(sentItems) == comparableLines(items);
}

bool sameSaleBodies(const Json& sent, const Json& body) {
  const auto comparable = [](Json json) {
    if (!json.is_object()) return json;
    json.erase("cash_paid");
    const auto items = json.find("items");
    if (items != json.end()) *items = comparableLines(*items);
    return json;
  };
  return comparable(sent) == comparable(body);
}

bool isKeyUsedForAnotherRequest(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    if (api.httpStatus() != 422 || !api.answerInOwnWords()) return false;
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

bool replayIsSaleInFlight(const SaleInFlight& sale, const Json& sentBody, const InvoiceRecord& replayed) {
  SaleInFlight asSent = sale;
  asSent.body = sentBody;
  Json invoice = replayed.raw;
  if (invoice.is_object() && !invoice.contains("id") && !replayed.id.isEmpty()) invoice["id"] = replayed.id.toStdString();
  return invoiceIsSaleInFlight(asSent, invoice);
}

bool invoiceIsSaleInFlight(const SaleInFlight& sale, const Json& invoice) {
  if (!invoice.is_object() || isInvoiceDraft(invoice) || isInvoiceCancelled(invoice)) return false;
  const std::optional<QString> id = presentTextOf(invoice, "id");
  if (id && sale.previousInvoiceId && *id == *sale.previousInvoiceId) return false;
  if (!madeBySaleUser(sale, invoice)) return false;
  for (const char* key : {"pos_terminal_id", "cashier_session_id"}) {
    if (!sameWhereNamed(presentTextOf(sale.body, key), presentTextOf(invoice, key))) return false;
  }
  const Json items = sale.items();
  const std::vector<Json> lines = InvoicesApi::extractLineItems(invoice);
  if (lines.size() != items.size() || bodyLineSignatures(items) != invoiceLineSignatures(lines)) return false;
  const double slack = 0.01 * double(std::max<size_t>(1, lines.size())) + 1e-9;
  return std::abs(resolveInvoiceTotalInclVat(invoice) - invoiceBodyLinesTotal(items)) <= slack;
}

QString newSaleKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString invoiceNumbersText(const QStringList& invoiceIds) {
  QStringList numbers;
  for (const QString& id : invoiceIds) numbers << QLatin1Char('#') + id;
  // Embedded left to right, so that a right-to-left sentence keeps the list in its own order.
  return QChar(0x202A) + numbers.join(QStringLiteral(", ")) + QChar(0x202C);
}

bool isDefinitelyNotStored(const std::exception_ptr& error) {
  // The key holds an earlier request: that one was stored.
  if (isKeyUsedForAnotherRequest(error)) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    if (api.requestNeverLeft()) return true;
    const std::optional<int> status = api.httpStatus();
    if (!status || !api.answerInOwnWords()) return false;
    // A time-out, a request still being handled, too early or too many: the back end did not say what it did
    // with it. No server error says it either.
    if (*status == 408 || *status == 409 || *status == 425 || *status == 429) return false;
    return *status >= 400 && *status < 500;
  } catch (...) {
    return false;
  }
}

QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale) {
  SaleInFlightLookup lookup;
  if (sale.draftId) {
    InvoiceRecord draft;
    try {
      auto reading = invoices->getInvoice(*sale.draftId);
      draft = co_await std::move(reading);
    } catch (const ApiException& error) {
      if (error.httpStatus() != 404) throw;
      lookup.draftGone = true;
      co_return lookup;
    }
    if (isInvoiceCancelled(draft.raw)) {
      lookup.draftGone = true;
    } else if (!isInvoiceDraft(draft.raw)) {
      // Issued, by this sale or (a table paid at another till) by another one.
      if (invoiceIsSaleInFlight(sale, draft.raw)) {
        lookup.fate = SaleInFlightFate::completed;
        lookup.invoice = draft;
      } else {
        lookup.fate = SaleInFlightFate::unclear;
        lookup.candidates << draft.id;
      }
    }
    co_return lookup;
  }

  // Newest first, in the back end's own order: what comes before the newest invoice the terminal knew was
  // stored after it. The rest of that invoice's page is read too: a sale listed below it under a higher
  // number than its number was stored after it by a clock that went back, and the order is not trusted.
  const QString known = sale.newestKnownInvoiceId.value_or(QString()).trimmed();
  const std::optional<qint64> knownNumber = idNumber(known);
  QList<InvoiceRecord> fitsBefore;
  QList<InvoiceRecord> outOfOrder;
  bool reachedKnown = false;
  for (int page = 1; page <= kSaleInFlightPages && !reachedKnown; ++page) {
    auto listing = invoices->listInvoices(page, kSaleInFlightPageSize);
    const QList<InvoiceRecord> rows = co_await std::move(listing);
    if (rows.isEmpty()) break;
    for (const InvoiceRecord& row : rows) {
      if (!known.isEmpty() && row.id.trimmed() == known) {
        reachedKnown = true;
        continue;
      }
      if (!invoiceIsSaleInFlight(sale, row.raw)) continue;
      if (!reachedKnown) {
        fitsBefore.prepend(row);
      } else if (const std::optional<qint64> number = idNumber(row.id); knownNumber && number && *number > *knownNumber) {
        outOfOrder.prepend(row);
      }
    }
  }
  if (reachedKnown && fitsBefore.size() == 1 && outOfOrder.isEmpty()) {
    lookup.fate = SaleInFlightFate::completed;
    lookup.invoice = fitsBefore.first();
    co_return lookup;
  }
  lookup.fate = SaleInFlightFate::unclear;
  lookup.noneFound = reachedKnown && fitsBefore.isEmpty() && outOfOrder.isEmpty();
  for (const InvoiceRecord& fit : outOfOrder) lookup.candidates << fit.id;
  for (const InvoiceRecord& fit : fitsBefore) lookup.candidates << fit.id;
  co_return lookup;
}

QCoro::Task<EarlierPress> earlierPressAtPress(std::shared_ptr<InvoicesApi> invoices,
                                              std::optional<SaleInFlight> earlier, PressedOrder order) {
  EarlierPress press;
  if (!earlier) {
    press.key = carriedKey(order);
    co_return press;
  }
  press.sameOrder = earlier->draftId == order.draftId &&
                    (order.body.empty() ? sameOrderLines(earlier->items(), order.items)
                                        : sameSaleBodies(earlier->body, order.body));
  if (!earlier->draftId && (order.keysHeard || earlier->keysHeard) && !keyOf(*earlier).isEmpty()) {
    press.answer = EarlierPress::Answer::sendUnderKey;
    press.key = keyOf(*earlier);
    press.earlier = earlier;
    co_return press;
  }
  try {
    auto asking = lookUpSaleInFlight(std::move(invoices), *earlier);
    const SaleInFlightLookup lookup = co_await std::move(asking);
    co_return answerOfLookup(*earlier, lookup, press.sameOrder, carriedKey(order));
  } catch (...) {
    EarlierPress failed = unreachable(std::current_exception());
    failed.sameOrder = press.sameOrder;
    co_return failed;
  }
}

QCoro::Task<KeySettlement> settleByKey(std::shared_ptr<InvoicesApi> invoices, SaleInFlight earlier,
                                       std::optional<Json> except) {
  KeySettlement settled;
  bool otherKept = false;
  QList<Json> bodies = earlier.bodiesSent;
  if (bodies.isEmpty()) bodies.append(earlier.body);
  for (auto body = bodies.crbegin(); body != bodies.crend(); ++body) {
    if (except && *body == *except) continue;
    try {
      auto sending = invoices->createInvoiceOnce(*body, keyOf(earlier));
      const InvoicesApi::KeyedAnswer answer = co_await std::move(sending);
      if (answer.replayed && !replayIsSaleInFlight(earlier, *body, answer.record)) {
        // What the back end keeps under the key is another sale: this one is not known to be there.
        otherKept = true;
        continue;
      }
      settled.kind = KeySettlement::Kind::stored;
      settled.invoice = answer.record;
      settled.storedNow = !answer.replayed;
      co_return settled;
    } catch (...) {
      if (isKeyUsedForAnotherRequest(std::current_exception())) {
        otherKept = true;
      } else if (!isDefinitelyNotStored(std::current_exception())) {
        throw;
      }
    }
  }
  settled.kind = otherKept ? KeySettlement::Kind::otherKept : KeySettlement::Kind::neverStored;
  co_return settled;
}

QCoro::Task<EarlierPress> earlierPressAtStart(std::shared_ptr<InvoicesApi> invoices, SaleInFlight earlier,
                                              bool keysHeard) {
  if (!earlier.draftId && (keysHeard || earlier.keysHeard) && !keyOf(earlier).isEmpty()) {
    EarlierPress press;
    press.sameOrder = true;
    press.earlier = earlier;
    try {
      auto settling = settleByKey(invoices, earlier);
      const KeySettlement settled = co_await std::move(settling);
      switch (settled.kind) {
        case KeySettlement::Kind::stored:
          press.answer = EarlierPress::Answer::stored;
          press.invoice = settled.invoice;
          press.storedNow = settled.storedNow;
          press.keysHeard = true;
          break;
        case KeySettlement::Kind::neverStored:
          press.answer = EarlierPress::Answer::sendAnew;
          press.key = keyOf(earlier);
          break;
        case KeySettlement::Kind::otherKept:
          press.answer = EarlierPress::Answer::askCashier;
          press.doubt = EarlierPress::Doubt::unclear;
          press.key = keyOf(earlier);
          press.keysHeard = true;
          break;
      }
    } catch (...) {
      co_return unreachable(std::current_exception());
    }
    co_return press;
  }
  try {
    auto asking = lookUpSaleInFlight(std::move(invoices), earlier);
    const SaleInFlightLookup lookup = co_await std::move(asking);
    co_return answerOfLookup(earlier, lookup, true, QString());
  } catch (...) {
    co_return unreachable(std::current_exception());
  }
}

}  // namespace orvo
