#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "core/utils/iso_date_time.h"
#include "core/utils/json.h"

#include <optional>

namespace orvo {

class Clock;

// A date and time as a clock in Saudi Arabia shows it (UTC plus 3 hours), with no zone of its own;
// whole seconds. Kitchen tickets print invoice times this way whatever the device's time zone.
struct SaudiWallClock {
  QDate date;
  QTime time;

  // day/month/year hour:minute:second, two digits each but the year ("01/03/2024 12:15:30").
  QString label() const;
  // The instant this wall clock shows, in UTC.
  QDateTime instant() const;

  bool operator==(const SaudiWallClock&) const = default;
};

// The current Saudi wall clock.
SaudiWallClock saudiNow(const Clock& clock);
SaudiWallClock saudiNow();

// The invoice's Saudi wall clock from the first of "issued_at", "created_at", "created", "date",
// "date_utc" whose trimmed text parses as an ISO 8601 date-time; nothing when none does.
std::optional<SaudiWallClock> invoiceWallClock(const Json& invoice);

// The wall clock of a date-time text: a text that ends in a zone ("Z", "z", or a sign, two digits, an
// optional ":" and two digits) is an instant shown on the Saudi clock; any other is taken as written.
SaudiWallClock wallClockForSaudiInvoice(const QString& text, const IsoDateTime& parsed);

// invoiceWallClock as a label; nothing when the invoice has no readable time.
std::optional<QString> invoiceTimeLabel(const Json& invoice);

// The trimmed text form of "ref" alone; the empty text when absent.
QString invoiceOrderRefForDisplay(const Json& invoice);

// The order reference a kitchen ticket prints: with `useIrn`, the IRN when it is a whole number above
// 0; else invoiceOrderRefForDisplay when not empty; else the fallback (the invoice id).
QString kotOrderRefForInvoice(const QString& fallback, const Json& invoice, bool useIrn = false);

}  // namespace orvo
