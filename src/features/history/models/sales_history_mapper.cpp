/*
 * Turns invoices, their lines, cashier sessions and session transactions into rows of finished
 * display text keyed by column id, and decides which records pass the filters. Invoice fields are
 * looked up under several alternative keys, and a missing one ends as a dash, a zero or an empty
 * text. Besides the cells, rows can carry a "rowId" for finding the record again, "...Sort" keys
 * with the exact time and "...Tone" keys naming an emphasis. The filters read the records rather
 * than the rows, so the screen's language does not affect them. Nothing about a record is kept
 * between calls.
 */
#include "features/history/models/sales_history_mapper.h"

#include <QLocale>

#include <cmath>

#include "core/models/pos_session_info.h"
#include "core/services/invoices_api.h"
#include "core/utils/fixed_decimals.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

// The amounts' number format.
const QLocale& formatLocale() {
  // Groups thousands with a comma and uses a decimal point, whatever the screen's language is.
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// Month names and the AM/PM marker in the screen's language, with Latin digits as everywhere else.
QString inScreenLanguage(const QDateTime& time, const QString& pattern) {
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  QString text = locale.toString(time, pattern);
  // An Arabic locale may write its own digits. Both Unicode digit blocks are mapped by their
  // offset from zero: U+0663 minus U+0660 is 3, which becomes '3'. Each character is replaced in
  // place, so the month names and the length stay as they are.
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
    else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
  }
  return text;
}

// A ledger row's label: the texts the program itself gives (the opening cash, cash in and out) in the
// screen's language; a label from the back end as sent.
QString ledgerLabel(const CashierSessionTransaction& t) {
  // The opening row needs both the flag and the exact text, so an opening row with another label
  // keeps it. The two cash movements below are recognised by their text alone, case included.
  if (t.isOpening() && t.label == QLatin1String("Opening Cash")) return orvo::tr(QStringLiteral("cashier_view.opening_cash"));
  if (t.label == QLatin1String("Cash in")) return orvo::tr(QStringLiteral("cashier_view.cash_in"));
  if (t.label == QLatin1String("Cash out")) return orvo::tr(QStringLiteral("cashier_view.cash_out"));
  return t.label;
}

QString fixed2(double value) { return formatDecimal(value, 2); }

QString dateTimeText(const std::optional<QDateTime>& time, const QString& pattern) {
  if (!time || !time->isValid()) return kHistoryDash;
  // Converted to local time first, so the day shown is the same day inDays() filters by.
  return inScreenLanguage(time->toLocalTime(), pattern);
}

// Milliseconds since the epoch put rows in time order, which a text such as "05-03-2024" cannot
// do. The key is empty where the cell shows a dash.
QString sortKey(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return {};
  return QString::number(time->toMSecsSinceEpoch());
}

const QString kInvoiceDateFormat = QStringLiteral("dd-MM-yyyy");
const QString kInvoiceDateTimeFormat = QStringLiteral("d MMM yyyy, HH:mm");
const QString kSessionDateFormat = QStringLiteral("d MMM yyyy, HH:mm");
// With AP in the pattern, hh runs from 01 to 12, so 14:05 reads 02:05 PM; the HH patterns above
// use the 24-hour clock.
const QString kTransactionDateFormat = QStringLiteral("d MMM yyyy, hh:mm AP");

double moneyOf(const Json& map, std::initializer_list<std::string_view> keys) {
  return parseMoney(firstPresentValue(map, keys));
}

// A text of blanks alone counts as missing, and any other text is returned without its outer
// blanks.
QString textOrDash(const std::optional<QString>& value) {
  if (!value) return kHistoryDash;
  const QString trimmed = value->trimmed();
  return trimmed.isEmpty() ? kHistoryDash : trimmed;
}

bool inDays(const std::optional<QDateTime>& time, const QDate& start, const QDate& end) {
  // A record without a readable time passes every range, so it stays in the list instead of
  // vanishing under a date filter.
  if (!time || !time->isValid()) return true;
  // The local day decides: 22:30 UTC on the 14th is 01:30 on the 15th at UTC+3 and belongs to the
  // 15th. Both end days are included.
  const QDate day = time->toLocalTime().date();
  return !(day < start || day > end);
}

}  // namespace

// Year first with zeros filled in, so 5 March ends in "-03-05"; historyDayLabel() gives the day
// first for the reader.
QString historyQueryDate(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString historyDayLabel(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

QString historyRangeLabel(const HistoryDateRange& range) {
  return historyDayLabel(range.start) + QStringLiteral(" - ") + historyDayLabel(range.end);
}

QString SalesHistoryMapper::pick(const Json& map, std::initializer_list<std::string_view> keys) {
  return readFirstNonBlankText(map, keys).value_or(kHistoryDash);
}

// The explicit flags come first, and the first one that clearly says yes or no decides: is_pos = 0
// gives false even when the source is "pos". A flag with another value, such as 2 or "yes", is
// passed over for the next key. Only when no flag decides do the source or channel and then the
// type count.
bool SalesHistoryMapper::isPos(const Json& raw) {
  if (!raw.is_object()) return false;
  for (const char* key : {"is_pos", "pos", "from_pos"}) {
    const auto found = raw.find(key);
    if (found == raw.end()) continue;
    const Json& value = *found;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) {
      const double number = value.get<double>();
      if (number == 1) return true;
      if (number == 0) return false;
    }
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text == "1") return true;
      if (text == "0") return false;
    }
  }
  // These are substring tests on lower-cased text, so "Mobile-POS" matches too.
  const QString source = readText(raw, {"source", "channel"}).toLower();
  if (source.contains(QLatin1String("pos"))) return true;
  const QString type = readText(raw, "type").toLower();
  return type.contains(QLatin1String("simplified")) || type.contains(QLatin1String("pos"));
}

QString SalesHistoryMapper::sessionLabel(const QString& id) {
  bool ok = false;
  const qint64 number = id.toLongLong(&ok);
  // A positive number is written back without leading zeros, so "007" becomes "#7"; any other id,
  // such as "A12" or "0", follows the sign unchanged.
  return QStringLiteral("#") + (ok && number > 0 ? QString::number(number) : id);
}

HistoryRow SalesHistoryMapper::invoiceRow(const InvoiceRecord& record) {
  const Json& r = record.raw;
  HistoryRow row;
  row.insert(QStringLiteral("rowId"), record.id);
  row.insert(QStringLiteral("id"), record.id);
  const Json& type = firstPresentValue(r, {"type", "invoice_type"});
  row.insert(QStringLiteral("docType"), type.is_null() ? kHistoryDash : jsonTextForm(type));
  row.insert(QStringLiteral("user"), pick(r, {"user_name", "created_by_name", "cashier_name"}));
  // The invoice reference is preferred, then the IRN, and the record id stands in when neither is
  // there, so this cell needs no dash.
  row.insert(QStringLiteral("number"), resolveInvoiceRef(r).value_or(resolveInvoiceIrn(r).value_or(record.id)));
  row.insert(QStringLiteral("external"), pick(r, {"external_number", "external_no", "external_ref"}));
  QString customer = kHistoryDash;
  if (const Json* object = firstPresentObject(r, "customer")) {
    const Json& name = firstPresentValue(*object, {"name", "name_en"});
    if (!name.is_null()) customer = jsonTextForm(name);
  }
  row.insert(QStringLiteral("customer"), customer);
  const std::optional<QDateTime> time = resolveInvoiceDateTime(r);
  row.insert(QStringLiteral("date"), dateTimeText(time, kInvoiceDateFormat));
  row.insert(QStringLiteral("created"), dateTimeText(time, kInvoiceDateTimeFormat));
  // Both columns get the full moment as their key, so even the day-only "date" column can order
  // invoices within one day.
  row.insert(QStringLiteral("dateSort"), sortKey(time));
  row.insert(QStringLiteral("createdSort"), sortKey(time));
  row.insert(QStringLiteral("pos"), isPos(r) ? QStringLiteral("POS") : kHistoryDash);
  row.insert(QStringLiteral("order"), pick(r, {"order_number", "order_no", "order_id"}));
  const Json& payment = firstPresentValue(r, {"payment_method", "paymentMethod"});
  row.insert(QStringLiteral("payment"), payment.is_null() ? kHistoryDash : jsonTextForm(payment));
  const double discount = moneyOf(r, {"total_discount"});
  row.insert(QStringLiteral("discount"), discount > 0 ? fixed2(discount) : QStringLiteral("0.00"));
  const double net = moneyOf(r, {"net_amount"});
  // Only a positive net amount is used: with net_amount 0 and gross_amount 50 the cell shows
  // 50.00.
  row.insert(QStringLiteral("totalBeforeTax"), fixed2(net > 0 ? net : moneyOf(r, {"gross_amount"})));
  row.insert(QStringLiteral("tax"), fixed2(moneyOf(r, {"total_vat"})));
  row.insert(QStringLiteral("total"), fixed2(resolveInvoiceTotalInclVat(r)));
  // Must follow the cells above: it takes the finished docType text, wraps it in the translated
  // cancelled wording and stores it again. The tone keys are the column id plus "Tone", such as
  // "totalTone".
  if (isInvoiceCancelled(r)) {
    row.insert(QStringLiteral("cancelled"), QStringLiteral("1"));
    const QString type = row.value(QStringLiteral("docType"));
    row.insert(QStringLiteral("docType"),
               orvo::tr(QStringLiteral("sales_history.cancelled_document"), {{"type", type}}));
    for (const char* column : {"docType", "number", "total"}) {
      row.insert(QString::fromLatin1(column) + QStringLiteral("Tone"), QStringLiteral("negative"));
    }
  }
  return row;
}

// A cancelled invoice adds nothing to a sum, although its own row still shows its total.
double SalesHistoryMapper::soldTotal(const Json& invoice) {
  return isInvoiceCancelled(invoice) ? 0 : resolveInvoiceTotalInclVat(invoice);
}

QList<HistoryRow> SalesHistoryMapper::invoiceItemRows(const InvoiceRecord& record) {
  QList<HistoryRow> rows;
  for (const Json& m : InvoicesApi::extractLineItems(record.raw)) {
    const Json& quantity = firstPresentValue(m, {"quantity", "qty"});
    // A line without a quantity counts as one piece; a quantity of 0 that was sent stays 0.
    const double q = quantity.is_null() ? 1 : parseMoney(quantity);
    const double p = moneyOf(m, {"price", "unit_price"});
    const double tax = moneyOf(m, {"tax", "vat", "total_vat"});
    const double disc = moneyOf(m, {"discount", "total_discount"});
    const double tot = moneyOf(m, {"total", "line_total", "amount"});
    const Json& netValue = firstPresentValue(m, {"price_before_tax", "net_amount"});
    // The price stands in only when no net value was sent, so a net of 0 is kept.
    const double net = netValue.is_null() ? p : parseMoney(netValue);
    HistoryRow row;
    const Json& id = firstPresentValue(m, {"id", "product_id"});
    row.insert(QStringLiteral("id"), id.is_null() ? QString() : jsonTextForm(id));
    row.insert(QStringLiteral("code"), pick(m, {"product_no", "code", "sku"}));
    row.insert(QStringLiteral("name"), pick(m, {"product_name", "name", "title"}));
    row.insert(QStringLiteral("unit"), pick(m, {"unit", "unit_of_measure", "uom"}));
    // Whole quantities lose their decimals: 3 shows as "3", 2.5 as "2.50".
    row.insert(QStringLiteral("quantity"), q == std::floor(q) ? QString::number(q, 'f', 0) : fixed2(q));
    row.insert(QStringLiteral("priceBeforeTax"), fixed2(net));
    row.insert(QStringLiteral("tax"), fixed2(tax));
    row.insert(QStringLiteral("price"), fixed2(p));
    row.insert(QStringLiteral("totalBeforeDiscount"), fixed2(net * q));
    row.insert(QStringLiteral("discount"), fixed2(disc));
    // With quantity 3, net 10, price 11.5 and no total sent, the row shows 30.00 before discount
    // and 3 * 11.5 = 34.50 as total. A total that is positive is taken as sent.
    row.insert(QStringLiteral("total"), fixed2(tot > 0 ? tot : q * p));
    rows.append(row);
  }
  return rows;
}

HistoryRow SalesHistoryMapper::sessionRow(const CashierSession& session) {
  const PosSessionInfo info = PosSessionInfo::fromCashierSession(session);
  // Decides the status text and both closing cells together: an open session shows a dash and has
  // an empty sort key even if closedAt is set. Every status other than open reads as closed.
  const bool open = session.lifecycleStatus() == CashierSessionLifecycleStatus::open;
  HistoryRow row;
  row.insert(QStringLiteral("rowId"), session.id);
  row.insert(QStringLiteral("session"), sessionLabel(session.id));
  row.insert(QStringLiteral("status"), orvo::tr(open ? QStringLiteral("management.cashier_sessions.status_open")
                                                     : QStringLiteral("management.cashier_sessions.status_closed")));
  row.insert(QStringLiteral("cashier"), info.cashier);
  row.insert(QStringLiteral("register"), info.registerName);
  row.insert(QStringLiteral("shift"), info.shift);
  row.insert(QStringLiteral("opened"), dateTimeText(session.openedAt, kSessionDateFormat));
  row.insert(QStringLiteral("openedSort"), sortKey(session.openedAt));
  row.insert(QStringLiteral("closed"), open ? kHistoryDash : dateTimeText(session.closedAt, kSessionDateFormat));
  row.insert(QStringLiteral("closedSort"), open ? QString() : sortKey(session.closedAt));
  // A dash means no opening cash was recorded, while a recorded zero appears as 0.00.
  row.insert(QStringLiteral("openingCash"), session.openingCash ? fixed2(*session.openingCash) : kHistoryDash);
  return row;
}

QString SalesHistoryMapper::invoiceRowId(const HistoryRow& row) {
  if (row.contains(QStringLiteral("rowId"))) return row.value(QStringLiteral("rowId"));
  return row.value(QStringLiteral("id"));
}

// The "session" cell carries the "#" label rather than the plain id, so it is used only for a row
// that has no "rowId".
QString SalesHistoryMapper::sessionRowId(const HistoryRow& row) {
  if (row.contains(QStringLiteral("rowId"))) return row.value(QStringLiteral("rowId"));
  return row.value(QStringLiteral("session"));
}

bool SalesHistoryMapper::invoiceMatchesUser(const InvoiceRecord& record, const QString& userId) {
  // No user chosen means no filter, and this comes before the object check so that even an invoice
  // without readable data passes.
  if (userId.isEmpty()) return true;
  const Json& r = record.raw;
  if (!r.is_object()) return false;
  // One match under any of these keys is enough; a differing value does not end the search.
  // Comparing text forms lets the JSON number 7 match the id "7". The nested user object is tried
  // last.
  for (const char* key : {"user_id", "created_by_id", "created_by", "cashier_id", "opened_by_id"}) {
    const Json* value = firstPresent(r, key);
    if (value && jsonTextForm(*value) == userId) return true;
  }
  if (const Json* user = firstPresentObject(r, "user")) {
    const Json* id = firstPresent(*user, "id");
    if (id && jsonTextForm(*id) == userId) return true;
  }
  return false;
}

bool SalesHistoryMapper::invoiceMatchesDocumentNumber(const InvoiceRecord& record, const QString& query) {
  // Needle and haystack are both lower-cased, so case never matters, and any part of a number
  // matches. A blank query lets every invoice through.
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return true;
  return documentNumberHaystack(record).contains(needle);
}

// Id "12" with reference "A-7" gives "12 a-7". The space keeps the end of one number and the start
// of the next from forming a false match.
QString SalesHistoryMapper::documentNumberHaystack(const InvoiceRecord& record) {
  QStringList parts{record.id};
  if (const auto ref = resolveInvoiceRef(record.raw)) parts << *ref;
  if (const auto irn = resolveInvoiceIrn(record.raw)) parts << *irn;
  for (const char* key : {"external_number", "order_number"}) {
    const Json* value = firstPresent(record.raw, key);
    if (value && value->is_string()) parts << QString::fromStdString(value->get<std::string>());
  }
  return parts.join(QLatin1Char(' ')).toLower();
}

bool SalesHistoryMapper::invoiceInDateRange(const InvoiceRecord& record, const QDate& start, const QDate& end) {
  return inDays(resolveInvoiceDateTime(record.raw), start, end);
}

// The opening day alone places a session, so one opened on the 14th and closed on the 15th belongs
// to the 14th.
bool SalesHistoryMapper::sessionInDateRange(const CashierSession& session, const QDate& start, const QDate& end) {
  return inDays(session.openedAt, start, end);
}

// Rounds to cents before formatting, so 1234.5 becomes "1,234.50".
QString CashierViewMapper::money(double value) { return formatLocale().toString(roundMoney2(value), 'f', 2); }

HistoryRow CashierViewMapper::transactionRow(const CashierSessionTransaction& t, int index) {
  const bool opening = t.isOpening();
  HistoryRow row;
  // A transaction without an id gets one from its position, such as "txn-3", which holds only as
  // long as the caller numbers the rows the same way.
  row.insert(QStringLiteral("rowId"), t.id ? QString::number(*t.id) : QStringLiteral("txn-") + QString::number(index));
  row.insert(QStringLiteral("index"), QString::number(index));
  row.insert(QStringLiteral("time"), dateTimeText(t.occurredAt, kTransactionDateFormat));
  row.insert(QStringLiteral("timeSort"), sortKey(t.occurredAt));
  row.insert(QStringLiteral("transaction"), ledgerLabel(t));
  row.insert(QStringLiteral("transactionTone"), opening ? QStringLiteral("emphasis") : QString());
  row.insert(QStringLiteral("method"), textOrDash(t.method));
  row.insert(QStringLiteral("reference"), textOrDash(t.reference));
  row.insert(QStringLiteral("note"), textOrDash(t.note));
  row.insert(QStringLiteral("amount"), money(t.amount));
  // The limit lies just under one cent, so 0.01 is emphasised while a floating-point remainder
  // near zero is not. The opening row's amount stays plain, as its label already has the emphasis.
  row.insert(QStringLiteral("amountTone"),
             std::abs(t.amount) > 0.009 && !opening ? QStringLiteral("emphasis") : QString());
  // An effect below 0.0001 either way counts as none and shows a dash, except on the opening row,
  // where a zero start is worth showing as 0.00.
  row.insert(QStringLiteral("cashEffect"),
             std::abs(t.cashEffect) >= 0.0001 || opening ? money(t.cashEffect) : kHistoryDash);
  // The sign picks the tone, with a band of 0.009 on either side of zero left neutral: 5 is
  // positive, -5 negative, 0 has none.
  row.insert(QStringLiteral("cashEffectTone"), t.cashEffect > 0.009    ? QStringLiteral("positive")
                                               : t.cashEffect < -0.009 ? QStringLiteral("negative")
                                                                       : QString());
  row.insert(QStringLiteral("runningCash"), money(t.runningCash));
  row.insert(QStringLiteral("runningCashTone"), QStringLiteral("emphasis"));
  return row;
}

}  // namespace orvo
