#pragma once

#include <QList>
#include <QString>

#include "core/utils/json.h"

namespace orvo {

// One label and value of the daily sales report; the value is a display text such as "1,250.00 SAR".
struct DailySalesSummaryLine {
  QString label;
  QString value;

  bool operator==(const DailySalesSummaryLine&) const = default;
};

struct DailySalesSummarySection {
  QString title;
  QList<DailySalesSummaryLine> lines;

  bool operator==(const DailySalesSummarySection&) const = default;
};

// The branch's daily sales report as the back end computes it, ready to print.
struct DailySalesSummaryPayload {
  QString title;
  QString branch;
  QString date;
  QString shift;
  QString cashier;
  QList<DailySalesSummarySection> sections;

  bool operator==(const DailySalesSummaryPayload&) const = default;
};

// Reads a report body (already out of its envelope). Title, branch, date, shift and cashier are trimmed
// texts with the defaults "SALES REPORT", "", "", "Full Day" and "Cashier" when missing or blank. The
// sections come from the first of the lists "sections", "report", "summary" and "data" that yields one:
// a section is an object with a "title" and a "lines" list of objects, each labelled by "title", else
// "label", else "name", with a "value"; blank lines and sections are left out. Never throws.
DailySalesSummaryPayload pickDailySalesSummaryPayload(const Json& body);

}  // namespace orvo
