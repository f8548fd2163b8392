#pragma once

// What the cashier chose in the filter bar of the issued-invoice list: a date preset or custom range, an
// invoice type, a payment status and search values. The dates and searches go to the back end with the
// list request; the type and status are also tested on each loaded invoice.
#include <QDateTime>
#include <QString>

#include <optional>

#include "core/models/invoice_custom_field_filter.h"
#include "core/models/invoice_record.h"

namespace orvo {

enum class PosInvoiceDatePreset { all, today, yesterday, last7, custom };
enum class PosInvoiceTypeFilter { all, simplified, tax };
enum class PosInvoiceStatusFilter { all, paid, unpaid, cancelled };

struct PosInvoiceDateRange {
  QDateTime start;
  QDateTime end;

  bool operator==(const PosInvoiceDateRange&) const = default;
};

// What PosIssuedInvoiceFilters::copyWith changes; clearCustomRange wins over customRange.
struct PosIssuedInvoiceFiltersChanges {
  std::optional<PosInvoiceDatePreset> datePreset{};
  std::optional<PosInvoiceDateRange> customRange{};
  bool clearCustomRange = false;
  std::optional<PosInvoiceTypeFilter> type{};
  std::optional<PosInvoiceStatusFilter> status{};
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  std::optional<QString> irn{};
  std::optional<CustomFieldValueList> customFieldValues{};
};

struct PosIssuedInvoiceFilters {
  PosInvoiceDatePreset datePreset = PosInvoiceDatePreset::all;
  std::optional<PosInvoiceDateRange> customRange;  // the range chosen for the custom preset
  PosInvoiceTypeFilter type = PosInvoiceTypeFilter::all;
  PosInvoiceStatusFilter status = PosInvoiceStatusFilter::all;
  QString customerName;
  QString customerPhone;
  QString irn;
  CustomFieldValueList customFieldValues;

  PosIssuedInvoiceFilters copyWith(const PosIssuedInvoiceFiltersChanges& changes) const;

  // By the local calendar date of the process clock: none for all; today; yesterday; the last seven days
  // including today; the calendar dates of the custom range (none without one).
  std::optional<PosInvoiceDateRange> dateRange() const;
  // The range's first and last dates as "yyyy-MM-dd"; none without a range.
  std::optional<QString> apiFromDate() const;
  std::optional<QString> apiToDate() const;
  // The sendable custom-field filters.
  QList<InvoiceCustomFieldFilter> apiCustomFields() const;
  // A customer name, phone, IRN or custom-field value that is not blank.
  bool hasApiSearch() const;
  bool usesApiDate() const { return dateRange().has_value(); }
  bool usesApiQuery() const { return usesApiDate() || hasApiSearch(); }
  // The type and status filters on one invoice (dates and searches are the back end's).
  bool matches(const InvoiceRecord& invoice) const;

  bool operator==(const PosIssuedInvoiceFilters&) const = default;
};

}  // namespace orvo
