/*
 * Indexes the objects of an included list once, in nested hashes that point at the list's own
 * elements, and answers lookups from them.
 */
#include "core/mappers/included_resources.h"

#include "core/utils/json_readers.h"

namespace orvo {

IncludedResources::IncludedResources(const Json* included) : present_(included != nullptr && !included->is_null()) {
  if (!present_ || !included->is_array()) return;
  for (const Json& element : *included) {
    if (!element.is_object()) continue;
    const QString type = readText(element, "type");
    const QString id = readTrimmedText(element, "id");
    if (!type.isEmpty() && !id.isEmpty()) byType_[type].insert(id, &element);
  }
}

const Json* IncludedResources::find(const QString& type, const QString& id) const {
  const auto ofType = byType_.constFind(type);
  // An unknown type ends here, before the iterator is dereferenced; an unknown id takes the
  // nullptr default.
  return ofType == byType_.cend() ? nullptr : ofType->value(id, nullptr);
}

}  // namespace orvo
