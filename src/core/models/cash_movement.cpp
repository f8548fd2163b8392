/*
 * Turns a back-end record into a cash movement and sorts movements into cash in and cash out.
 * Reading keeps the type close to what was sent. The two side tests normalize that type again on
 * each call, and the display label is chosen from their answers.
 */
#include "core/models/cash_movement.h"

#include "core/utils/iso_date_time.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

// The hyphen has to be mapped here because fromApi replaces only blanks: a stored "pay-out"
// becomes "pay_out" for the side tests.
QString normalizedKind(const QString& type) {
  QString kind = type.toLower();
  kind.replace(QLatin1Char(' '), QLatin1Char('_'));
  kind.replace(QLatin1Char('-'), QLatin1Char('_'));
  return kind;
}

bool containsAny(const QString& text, const char* first, const char* second) {
  return text.contains(QLatin1String(first)) || text.contains(QLatin1String(second));
}

// Null and unreadable text both give 0, so a caller cannot tell them from a real zero; the text
// "1,250.50" gives 1250.5.
double amountOf(const Json& value) {
  if (value.is_null()) return 0;
  if (value.is_number()) return value.get<double>();
  return parseNumberIgnoringCommas(jsonTextForm(value)).value_or(0);
}

}  // namespace

CashMovement CashMovement::fromApi(const Json& record) {
  CashMovement movement;
  if (!record.is_object()) return movement;
  const Json* attributes = firstPresentObject(record, "attributes");
  const Json& a = attributes ? *attributes : record;

  const Json* id = firstPresent(a, "id");
  // A JSON:API resource keeps its id beside "attributes", hence the second look in the outer
  // record.
  movement.id = wholeNumberOf(id ? *id : firstPresentValue(record, "id")).value_or(0);

  movement.type = readText(a, {"type", "movement_type"}).toLower();
  movement.type.replace(QLatin1Char(' '), QLatin1Char('_'));
  // Only the JSON value true counts, not 1 or the text "true". This test runs before the deposit
  // one and fills the type, so a record with both flags becomes "pay_out".
  if (movement.type.isEmpty() && firstPresentValue(a, "is_pay_out") == Json(true)) {
    movement.type = QStringLiteral("pay_out");
  }
  if (movement.type.isEmpty() && firstPresentValue(a, "is_deposit") == Json(true)) {
    movement.type = QStringLiteral("pay_in");
  }

  movement.amount = amountOf(firstPresentValue(a, {"amount", "value"}));
  movement.createdAt = isoDateTimeOf(firstPresentValue(a, {"created_at", "createdAt"}));

  std::optional<QString> user = readOptionalText(a, "user_name");
  if (!user) user = readOptionalText(a, "created_by_name");
  if (!user || user->isEmpty()) {
    if (const Json* person = firstPresentObject(a, {"user", "created_by"})) {
      user = readOptionalText(*person, "name");
    }
  }
  if (user && !user->trimmed().isEmpty()) movement.userName = user->trimmed();

  movement.note = readOptionalText(a, {"note", "description"});
  return movement;
}

// The opposite side is ruled out first, so a type naming both sides, such as "pay_in_cash_out", is
// neither out nor in.
bool CashMovement::isPayOut() const {
  const QString kind = normalizedKind(type);
  if (containsAny(kind, "pay_in", "cash_in")) return false;
  if (containsAny(kind, "pay_out", "cash_out")) return true;
  return kind == QLatin1String("out");
}

bool CashMovement::isPayIn() const {
  const QString kind = normalizedKind(type);
  if (containsAny(kind, "pay_out", "cash_out")) return false;
  if (containsAny(kind, "pay_in", "cash_in")) return true;
  return kind == QLatin1String("in");
}

// A type that names neither side, such as "transfer", is shown unchanged.
QString CashMovement::displayLabel() const {
  if (isPayIn()) return QStringLiteral("Cash in");
  if (isPayOut()) return QStringLiteral("Cash out");
  return type;
}

}  // namespace orvo
