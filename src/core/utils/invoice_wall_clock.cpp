/*
 * Turns an invoice's time text into a Saudi clock reading and picks the order reference for a
 * kitchen ticket. A text goes from readTrimmedText through parseIsoDateTime to
 * wallClockForSaudiInvoice, which shifts it only when it finds a zone at the end. Both ways cut
 * the time to whole seconds, so comparing two readings ignores milliseconds.
 */
#include "core/utils/invoice_wall_clock.h"

#include <QDateTime>
#include <QRegularExpression>

#include <string_view>

#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_parsing.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

constexpr qint64 kSaudiOffsetSeconds = 10800;

SaudiWallClock fromUtcInstant(const QDateTime& instant) {
  // The shifted value is still marked UTC, so only its date and time fields mean anything; it is
  // no longer the same instant. 2024-03-01T22:30:00Z becomes 2024-03-02 01:30:00, so the date can
  // move as well.
  const QDateTime shifted = instant.toUTC().addSecs(kSaudiOffsetSeconds);
  const QTime time = shifted.time();
  return {shifted.date(), QTime(time.hour(), time.minute(), time.second())};
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString SaudiWallClock::label() const {
  return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + QString::number(date.year()) + u' ' +
         twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second());
}

QDateTime SaudiWallClock::instant() const {
  // Undoes fromUtcInstant: the fields are read as UTC, then the offset is taken off, so the
  // device's time zone plays no part.
  return QDateTime(date, time, Qt::UTC).addSecs(-kSaudiOffsetSeconds);
}

SaudiWallClock saudiNow(const Clock& clock) { return fromUtcInstant(clock.now()); }

SaudiWallClock saudiNow() { return saudiNow(systemClock()); }

std::optional<SaudiWallClock> invoiceWallClock(const Json& invoice) {
  for (std::string_view key : {"issued_at", "created_at", "created", "date", "date_utc"}) {
    const QString text = readTrimmedText(invoice, key);
    if (text.isEmpty()) continue;
    // A text that does not parse is passed over like an empty one, and the next key is tried.
    if (const std::optional<IsoDateTime> parsed = parseIsoDateTime(text)) {
      return wallClockForSaudiInvoice(text, *parsed);
    }
  }
  return std::nullopt;
}

SaudiWallClock wallClockForSaudiInvoice(const QString& text, const IsoDateTime& parsed) {
  // A plain date such as "2024-03-01" does not match: a "-" stands between its last two pairs of
  // digits, where only ":" may.
  static const QRegularExpression kOffsetAtEnd(QStringLiteral(R"([+-]\d{2}:?\d{2}$)"));
  const bool hasZone = text.endsWith(u'Z') || text.endsWith(u'z') || kOffsetAtEnd.match(text).hasMatch();
  if (hasZone) return fromUtcInstant(parsed.toDateTime());
  const QTime time = parsed.time;
  return {parsed.date, QTime(time.hour(), time.minute(), time.second())};
}

std::optional<QString> invoiceTimeLabel(const Json& invoice) {
  const std::optional<SaudiWallClock> clock = invoiceWallClock(invoice);
  if (!clock) return std::nullopt;
  return clock->label();
}

QString invoiceOrderRefForDisplay(const Json& invoice) { return readTrimmedText(invoice, "ref"); }

QString kotOrderRefForInvoice(const QString& fallback, const Json& invoice, bool useIrn) {
  if (useIrn) {
    const std::optional<QString> irn = resolveInvoiceIrn(invoice);
    // A text that is no whole number counts as 0 here, so it falls through to "ref" just as "0"
    // does.
    if (irn && parseWholeNumber(*irn).value_or(0) > 0) return *irn;
  }
  const QString ref = invoiceOrderRefForDisplay(invoice);
  return ref.isEmpty() ? fallback : ref;
}

}  // namespace orvo
