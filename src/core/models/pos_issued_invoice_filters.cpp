/*
 * Holds the filters of the issued-invoice list and applies them in two ways. The date preset and
 * the custom-field values are converted into the forms the api methods return, with dateRange as
 * the one source of both dates. Type and status are instead tested by matches against each
 * invoice's raw record. Changes go through copyWith, which leaves the current filters untouched.
 */
#include "core/models/pos_issued_invoice_filters.h"

#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

// Lower-casing here is what lets isSimplified and isTax compare with lower-case texts only.
QString typeCode(const Json& raw) { return readTrimmedText(raw, {"type", "invoice_type", "invoice_type_code"}).toLower(); }

bool isSimplified(const QString& code) { return code.contains(QLatin1String("simplified")) || code == QLatin1String("b2c"); }

bool isTax(const QString& code) {
  // The simplified test must come first: "simplified tax invoice" also contains "tax invoice" and
  // would otherwise match both filters. A code that fits neither test shows up only under the
  // filter for all types.
  return !isSimplified(code) && (code.contains(QLatin1String("tax-invoice")) || code.contains(QLatin1String("tax invoice")) ||
                                 code == QLatin1String("b2b"));
}

bool matchesType(PosInvoiceTypeFilter filter, const Json& raw) {
  switch (filter) {
    case PosInvoiceTypeFilter::all:
      return true;
    case PosInvoiceTypeFilter::simplified:
      return isSimplified(typeCode(raw));
    case PosInvoiceTypeFilter::tax:
      return isTax(typeCode(raw));
  }
  return true;
}

bool matchesStatus(PosInvoiceStatusFilter filter, const Json& raw) {
  // Cancellation outranks payment, so an invoice that was paid and then cancelled is listed under
  // cancelled alone, and each invoice falls under exactly one of the three statuses.
  const bool cancelled = isInvoiceCancelled(raw);
  const bool settled = isInvoicePaymentSettled(raw);
  switch (filter) {
    case PosInvoiceStatusFilter::all:
      return true;
    case PosInvoiceStatusFilter::paid:
      return settled && !cancelled;
    case PosInvoiceStatusFilter::unpaid:
      return !settled && !cancelled;
    case PosInvoiceStatusFilter::cancelled:
      return cancelled;
  }
  return true;
}

QDateTime startOfDay(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

QString apiDate(const QDateTime& instant) { return instant.date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

PosIssuedInvoiceFilters PosIssuedInvoiceFilters::copyWith(const PosIssuedInvoiceFiltersChanges& changes) const {
  PosIssuedInvoiceFilters next = *this;
  if (changes.datePreset) next.datePreset = *changes.datePreset;
  if (changes.customRange) next.customRange = changes.customRange;
  // Runs after the assignment above, so clearing wins when a change carries both.
  if (changes.clearCustomRange) next.customRange.reset();
  if (changes.type) next.type = *changes.type;
  if (changes.status) next.status = *changes.status;
  if (changes.customerName) next.customerName = *changes.customerName;
  if (changes.customerPhone) next.customerPhone = *changes.customerPhone;
  if (changes.irn) next.irn = *changes.irn;
  if (changes.customFieldValues) next.customFieldValues = *changes.customFieldValues;
  return next;
}

// The clock is read on every call, so a preset such as today moves on with the date while the
// filters stay the same.
std::optional<PosInvoiceDateRange> PosIssuedInvoiceFilters::dateRange() const {
  // Calendar days, not spans of 86,400 seconds: next to a daylight-saving change a day is 23 or 25 hours
  // long, and a fixed span would land on the wrong date.
  const QDate todayDate = systemClock().now().toLocalTime().date();
  const QDateTime today = startOfDay(todayDate);
  switch (datePreset) {
    case PosInvoiceDatePreset::all:
      return std::nullopt;
    case PosInvoiceDatePreset::today:
      // Both ends are the start of a day and both days belong to the range, so a single day has
      // equal ends.
      return PosInvoiceDateRange{today, today};
    case PosInvoiceDatePreset::yesterday: {
      const QDateTime yesterday = startOfDay(todayDate.addDays(-1));
      return PosInvoiceDateRange{yesterday, yesterday};
    }
    case PosInvoiceDatePreset::last7:
      // Today is the seventh day, hence 6 back: on the 10th the range runs from the 4th to the
      // 10th.
      return PosInvoiceDateRange{startOfDay(todayDate.addDays(-6)), today};
    case PosInvoiceDatePreset::custom:
      // A custom preset with no range chosen sets no date limit, just like the preset for all
      // dates.
      if (!customRange) return std::nullopt;
      return PosInvoiceDateRange{startOfDay(customRange->start.date()), startOfDay(customRange->end.date())};
  }
  return std::nullopt;
}

std::optional<QString> PosIssuedInvoiceFilters::apiFromDate() const {
  const std::optional<PosInvoiceDateRange> range = dateRange();
  if (!range) return std::nullopt;
  return apiDate(range->start);
}

std::optional<QString> PosIssuedInvoiceFilters::apiToDate() const {
  const std::optional<PosInvoiceDateRange> range = dateRange();
  if (!range) return std::nullopt;
  return apiDate(range->end);
}

QList<InvoiceCustomFieldFilter> PosIssuedInvoiceFilters::apiCustomFields() const {
  return invoiceCustomFieldFiltersFromMap(customFieldValues);
}

// Only the texts typed by the user count, and blank ones are ignored; dates, type and status have
// no say.
bool PosIssuedInvoiceFilters::hasApiSearch() const {
  if (!customerName.trimmed().isEmpty() || !customerPhone.trimmed().isEmpty() || !irn.trimmed().isEmpty()) return true;
  for (const auto& [id, value] : customFieldValues) {
    if (!value.trimmed().isEmpty()) return true;
  }
  return false;
}

bool PosIssuedInvoiceFilters::matches(const InvoiceRecord& invoice) const {
  // Dates and search texts are not tested here, so a match says nothing about them.
  if (type != PosInvoiceTypeFilter::all && !matchesType(type, invoice.raw)) return false;
  if (status != PosInvoiceStatusFilter::all && !matchesStatus(status, invoice.raw)) return false;
  return true;
}

}  // namespace orvo
