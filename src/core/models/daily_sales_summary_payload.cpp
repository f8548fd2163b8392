/*
 * Reads a daily sales report body into a printable payload, accepting several key names for the
 * same content. The heading texts go through safe, which supplies defaults; the section lists go
 * through sectionsOf, which skips malformed entries instead of failing on them.
 */
#include "core/models/daily_sales_summary_payload.h"

#include <string_view>

#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

QString safe(const Json& object, const char* key, const QString& fallback = QString()) {
  const QString text = readTrimmedText(object, key);
  return text.isEmpty() ? fallback : text;
}

QList<DailySalesSummarySection> sectionsOf(const Json& list) {
  QList<DailySalesSummarySection> sections;
  // The caller has already checked that this is an array.
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    DailySalesSummarySection section;
    section.title = readTrimmedText(entry, "title");
    const Json* lines = firstPresent(entry, "lines");
    if (lines && lines->is_array()) {
      for (const Json& line : *lines) {
        if (!line.is_object()) continue;
        DailySalesSummaryLine read{readTrimmedText(line, {"title", "label", "name"}), readTrimmedText(line, "value")};
        if (!read.label.isEmpty() || !read.value.isEmpty()) section.lines.append(read);
      }
    }
    // A title without lines is kept as a bare heading, and lines without a title are kept too.
    if (!section.title.isEmpty() || !section.lines.isEmpty()) sections.append(section);
  }
  return sections;
}

}  // namespace

DailySalesSummaryPayload pickDailySalesSummaryPayload(const Json& body) {
  // The conditional yields a temporary copy of the body, which this reference keeps alive until
  // the function returns; the list pointers below point into it.
  const Json& object = body.is_object() ? body : Json::object();
  DailySalesSummaryPayload payload;
  payload.title = safe(object, "title", QStringLiteral("SALES REPORT"));
  payload.branch = safe(object, "branch");
  payload.date = safe(object, "date");
  payload.shift = safe(object, "shift", QStringLiteral("Full Day"));
  payload.cashier = safe(object, "cashier", QStringLiteral("Cashier"));
  for (std::string_view key : {"sections", "report", "summary", "data"}) {
    const Json* list = firstPresent(object, key);
    if (!list || !list->is_array()) continue;
    QList<DailySalesSummarySection> sections = sectionsOf(*list);
    // A list that yields no section does not end the search: an empty "sections" beside a filled
    // "report" gives the sections of "report".
    if (!sections.isEmpty()) {
      payload.sections = std::move(sections);
      break;
    }
  }
  return payload;
}

}  // namespace orvo
