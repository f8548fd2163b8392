/*
 * Reads the page position of a list answer, looking for each number on its own, so one may come
 * from "meta" and the other from the body.
 */
#include "core/services/list_pages.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

const Json& pageMember(const Json& body, const char* key) {
  // A missing or non-object "meta" sends the lookup to the body's own member.
  const Json& meta = firstPresentValue(body, "meta");
  if (meta.is_object()) {
    if (const Json* value = firstPresent(meta, key)) return *value;
  }
  return firstPresentValue(body, key);
}

}  // namespace

qint64 ListPages::intValue(const Json& value) { return integerOf(value).value_or(1); }

ListPages ListPages::fromBody(const Json& body) {
  return ListPages{intValue(pageMember(body, "current_page")), intValue(pageMember(body, "last_page"))};
}

}  // namespace orvo
