/*
 * Reads a cashier session from a back-end record and answers questions about it. fromApi fills the
 * typed fields and keeps a flattened copy of the record in raw; the later getters read terminal,
 * shift, status and embedded lists from that copy. The ledger is built from embedded transactions
 * when the record carries them, else from cash movements, and then gets an opening-cash row if it
 * has none.
 */
#include "core/models/cashier_session.h"

#include <algorithm>
#include <cmath>

#include "core/utils/iso_date_time.h"
#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

// Epoch counts above this are milliseconds; the rest are seconds.
constexpr double kMillisecondsThreshold = 1e12;

// Rejecting NaN here matters because every later comparison with it would be false and it would
// reach the integer conversion.
std::optional<QDateTime> fromEpochCount(double count) {
  if (!std::isfinite(count)) return std::nullopt;
  // 1710000112 is below the threshold and becomes 1710000112000 ms, while 1710000112000 is above
  // it and stays as it is. Negative counts are always taken as seconds. Fractions of a millisecond
  // are dropped.
  const double ms = std::trunc(count > kMillisecondsThreshold ? count : count * 1000);
  // Far beyond any representable time; keeps the conversion to an integer defined.
  if (std::abs(ms) > 9e15) return std::nullopt;
  return localTimeFromEpochMs(static_cast<qint64>(ms));
}

const Json& memberOf(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// The value of `key` in the attributes, else in the outer record.
const Json& innerThenOuter(const Json& attributes, const Json& record, std::string_view key) {
  // The outer record is read only when the attributes lack the key; for a plain record both
  // arguments are the same object.
  const Json* inner = firstPresent(attributes, key);
  return inner ? *inner : memberOf(record, key);
}

}  // namespace

std::optional<double> CashierSession::toDouble(const Json& value) { return numberOf(value); }

std::optional<QDateTime> CashierSession::parseDateTime(const Json& value) {
  if (value.is_null()) return std::nullopt;
  // A JSON number is never tried as a calendar date: the number 20240309 is a count of seconds in
  // 1970, while the text "20240309" is a day in 2024.
  if (value.is_number()) return fromEpochCount(value.get<double>());
  const QString text = jsonTextForm(value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // An ISO 8601 date and time first, then a number as an epoch count. Of the texts of digits alone only eight
  // are an ISO 8601 date, the basic calendar form ("20240309" is the 9th of March 2024); more digits would
  // need a signed year ("1710000112" is an epoch count, not the 12th of January of the year 171000).
  const bool digitsOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  // An eight-digit text that does not parse as a date falls through and is read as an epoch count.
  if (!digitsOnly || text.size() == 8) {
    if (const std::optional<IsoDateTime> time = parseIsoDateTime(text)) return time->toDateTime();
  }
  if (const std::optional<double> count = parseNumber(text)) return fromEpochCount(*count);
  return std::nullopt;
}

CashierSession CashierSession::fromApi(const Json& record) {
  CashierSession session;
  if (!record.is_object()) return session;
  const Json* attributes = firstPresentObject(record, "attributes");
  const Json& a = attributes ? *attributes : record;

  // One value is picked from the listed keys and parsed; if it is unreadable the time stays
  // absent, and later keys are not tried.
  session.openedAt = parseDateTime(firstPresentValue(a, {"opened_at", "starts_at", "started_at", "created_at", "open_at"}));
  session.closedAt = parseDateTime(firstPresentValue(a, {"closed_at", "ended_at", "closedAt"}));

  const Json& id = innerThenOuter(a, record, "id");
  session.id = id.is_null() ? QString() : jsonTextForm(id);
  session.openingCash = toDouble(innerThenOuter(a, record, "opening_cash"));

  // A direct shift id wins over a nested shift object, and within each form the attributes win
  // over the outer record.
  const Json* shiftId = firstPresent(a, "business_shift_id");
  if (!shiftId) shiftId = firstPresent(record, "business_shift_id");
  if (!shiftId) {
    const Json* shift = firstPresentObject(a, "business_shift");
    if (!shift) shift = firstPresentObject(record, "business_shift");
    if (shift) shiftId = firstPresent(*shift, "id");
  }
  if (shiftId) session.businessShiftId = jsonTextForm(*shiftId);

  const Json* status = firstPresent(a, "status");
  if (!status) status = firstPresent(record, "status");
  if (!status) status = firstPresent(a, "session_status");
  if (status) session.status = jsonTextForm(*status);

  // The session keeps its own copy, since `a` only refers into the caller's record.
  session.raw = a;
  // In raw the outer id replaces one from the attributes, whereas the id field above prefers the
  // attributes, so the two can differ when a record carries both.
  if (const Json* outerId = firstPresent(record, "id")) session.raw["id"] = *outerId;
  return session;
}

// Evidence is weighed in a fixed order: a known status word, the "is_open" flag, then a closing
// time, and open when nothing decides. A status "open" therefore wins over a closing time, and an
// unknown word such as "paused" leaves the decision to the flag.
CashierSessionLifecycleStatus CashierSession::lifecycleStatus() const {
  QString word;
  if (status) {
    // The typed status hides the one in raw even when it is blank; raw is consulted only when the
    // field is absent.
    word = *status;
  } else if (const Json* value = firstPresent(raw, "status")) {
    word = jsonTextForm(*value);
  } else if (const Json* other = firstPresent(raw, "session_status")) {
    word = jsonTextForm(*other);
  }
  word = word.trimmed().toLower();
  static const QStringList kOpen = {QStringLiteral("open"), QStringLiteral("active"), QStringLiteral("opened"),
                                    QStringLiteral("current")};
  static const QStringList kClosed = {QStringLiteral("closed"), QStringLiteral("ended"), QStringLiteral("close"),
                                      QStringLiteral("completed")};
  if (kOpen.contains(word)) return CashierSessionLifecycleStatus::open;
  if (kClosed.contains(word)) return CashierSessionLifecycleStatus::closed;
  if (const std::optional<bool> flag = oneZeroFlag(raw, "is_open")) {
    return *flag ? CashierSessionLifecycleStatus::open : CashierSessionLifecycleStatus::closed;
  }
  if (closedAt) return CashierSessionLifecycleStatus::closed;
  // For a session made by fromApi this repeats the closedAt test on the same keys; it matters for
  // a session whose raw was filled without setting closedAt.
  if (parseDateTime(firstPresentValue(raw, {"closed_at", "ended_at", "closedAt"}))) {
    return CashierSessionLifecycleStatus::closed;
  }
  return CashierSessionLifecycleStatus::open;
}

qint64 CashierSession::numericId() const { return parseWholeNumber(id.trimmed()).value_or(0); }

std::optional<qint64> CashierSession::terminalId() const {
  // If neither direct key yields an integer, the search goes on to the nested terminal object.
  if (const std::optional<qint64> direct = integerOf(firstPresentValue(raw, {"pos_terminal_id", "terminal_id"}))) {
    return direct;
  }
  if (const Json* terminal = firstPresentObject(raw, "pos_terminal")) {
    return integerOf(firstPresentValue(*terminal, "id"));
  }
  return std::nullopt;
}

std::optional<QString> CashierSession::terminalName() const {
  const Json* terminal = firstPresentObject(raw, "pos_terminal");
  return terminal ? readNonBlankText(*terminal, "name") : std::nullopt;
}

std::optional<QString> CashierSession::businessShiftName() const {
  const Json* shift = firstPresentObject(raw, "business_shift");
  return shift ? readNonBlankText(*shift, "name") : std::nullopt;
}

bool CashierSession::hasEmbeddedCashMovements() const { return hasMember(raw, "cash_movements"); }

std::optional<QList<CashMovement>> CashierSession::embeddedCashMovements() const {
  // This check must come before the subscript below: raw is const here, and reading a missing key
  // that way is undefined.
  if (!hasEmbeddedCashMovements()) return std::nullopt;
  QList<CashMovement> movements;
  const Json& list = raw["cash_movements"];
  if (!list.is_array()) return movements;
  for (const Json& element : list) {
    if (!element.is_object()) continue;
    CashMovement movement = CashMovement::fromApi(element);
    // A movement with id 7 and amount 0 stays, as does one without an id and with amount 20; only
    // a row lacking both is dropped.
    if (movement.id >= 1 || movement.amount != 0) movements.append(std::move(movement));
  }
  return movements;
}

bool CashierSession::hasEmbeddedTransactions() const { return hasMember(raw, "transactions"); }

std::optional<QList<CashierSessionTransaction>> CashierSession::embeddedTransactions() const {
  // Absent and empty mean different things to resolveLedgerTransactions: only an absent list makes
  // it turn to the cash movements.
  if (!hasEmbeddedTransactions()) return std::nullopt;
  QList<CashierSessionTransaction> rows;
  const Json& list = raw["transactions"];
  if (!list.is_array()) return rows;
  for (const Json& element : list) {
    // Unlike cash movements, transactions with a zero amount and no id are kept; only elements
    // that are not objects are skipped.
    if (element.is_object()) rows.append(CashierSessionTransaction::fromApi(element));
  }
  return rows;
}

// An embedded transaction list wins even when it is empty, so movements and transactions are never
// mixed in one ledger.
QList<CashierSessionTransaction> CashierSession::resolveLedgerTransactions() const {
  if (std::optional<QList<CashierSessionTransaction>> embedded = embeddedTransactions()) {
    return withOpeningCashIfNeeded(std::move(*embedded));
  }
  QList<CashierSessionTransaction> rows;
  // value_or returns a list by value, which the loop keeps alive until it ends.
  for (const CashMovement& movement : embeddedCashMovements().value_or(QList<CashMovement>())) {
    CashierSessionTransaction row;
    // An id of 0 means none was read, so the row's id is left absent.
    if (movement.id >= 1) row.id = movement.id;
    row.occurredAt = movement.createdAt;
    row.type = movement.type;
    row.label = movement.displayLabel();
    row.note = movement.note;
    row.amount = movement.amount;
    // A pay-out of 50 gives -50. A movement of neither kind counts as positive, like a pay-in.
    row.cashEffect = movement.isPayOut() ? -movement.amount : movement.amount;
    // No running balance is worked out for rows made from movements.
    row.runningCash = 0;
    rows.append(std::move(row));
  }
  return withOpeningCashIfNeeded(std::move(rows));
}

// Calling this twice adds only one row, because the row it adds counts as an opening row itself.
QList<CashierSessionTransaction> CashierSession::withOpeningCashIfNeeded(QList<CashierSessionTransaction> rows) const {
  for (const CashierSessionTransaction& row : rows) {
    if (row.isOpening()) return rows;
  }
  // A known opening cash of 0 still gets its row; only an unknown one leaves the list unchanged.
  const std::optional<double> opening = openingCash ? openingCash : toDouble(memberOf(raw, "opening_cash"));
  if (!opening) return rows;
  CashierSessionTransaction first;
  first.occurredAt = openedAt;
  first.type = QStringLiteral("opening");
  first.label = QStringLiteral("Opening Cash");
  first.amount = *opening;
  first.cashEffect = *opening;
  first.runningCash = *opening;
  rows.prepend(std::move(first));
  return rows;
}

}  // namespace orvo
