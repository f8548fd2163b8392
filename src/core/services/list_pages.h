#pragma once

#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

// The page position a list answer states: "current_page" and "last_page" of its "meta" object, or
// the body's own members of those names when "meta" lacks them. Each is a number truncated to an
// integer or a text holding a decimal integer; anything else, absent included, reads as 1.
struct ListPages {
  // Walks of paged lists stop after this many pages even when the answers claim more: a back end that
  // keeps stating a later page (or keeps repeating one) cannot hold a client in a loop. At 100 records
  // a page this is half a million records.
  static constexpr int kMaxPages = 5000;

  qint64 current = 1;
  qint64 last = 1;

  static ListPages fromBody(const Json& body);
  // A number truncated; a text parsed as a decimal integer; 1 otherwise.
  static qint64 intValue(const Json& value);

  bool operator==(const ListPages&) const = default;
};

}  // namespace orvo
