/*
 * Reads one print template record into a PosTemplate, with defaults for members that are missing
 * or cannot be read. The fields come from the "attributes" object when the record has one,
 * otherwise from the record itself, and small helpers turn the loosely typed flags and numbers
 * into bool and int.
 */
#include "core/models/pos_template.h"

#include <limits>

#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

namespace {

// The first present of the keys read as true/false by the one-zero table; `fallback` otherwise. Only
// the first present key counts.
bool flagOf(const Json& object, JsonKeys keys, bool fallback) {
  const Json* value = firstPresent(object, keys);
  return value ? oneZeroFlag(*value).value_or(fallback) : fallback;
}

// The range is checked before the cast, so 3000000000 gives nothing instead of a wrapped number.
std::optional<int> smallWholeNumber(const Json& object, JsonKeys keys) {
  const std::optional<qint64> value = wholeNumberOf(object, keys);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

}  // namespace

PosTemplate PosTemplate::fromApi(const Json& record) {
  PosTemplate out;
  if (!record.is_object()) return out;
  const Json* attributes = firstPresentObject(record, "attributes");
  // With an "attributes" object, the members beside it are ignored, except for the id.
  const Json& fields = attributes ? *attributes : record;
  if (firstPresent(record, "id")) {
    out.id = readText(record, "id");
  } else if (attributes && firstPresent(fields, "id")) {
    out.id = readText(fields, "id");
  }
  out.name = readText(fields, "name");
  out.code = readText(fields, {"code", "slug"});
  out.templateType = readText(fields, {"template_type", "type", "kind", "document_type"});
  out.paperWidth = smallWholeNumber(fields, {"paper_width", "paper_size", "width_mm"});
  out.description = readText(fields, {"description", "note"});
  out.isActive = flagOf(fields, {"is_active", "enabled"}, true);
  out.isDefault = flagOf(fields, {"is_default", "default"}, false);
  out.sortOrder = smallWholeNumber(fields, "sort_order").value_or(0);
  return out;
}

// Only the returned text changes, "kitchen_ticket" to "kitchen ticket"; templateType keeps its
// underscores.
QString PosTemplate::displayType() const {
  QString type = templateType.trimmed();
  type.replace(QLatin1Char('_'), QLatin1Char(' '));
  return type;
}

}  // namespace orvo
