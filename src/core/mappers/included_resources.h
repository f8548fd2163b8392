#pragma once

#include <QHash>
#include <QString>

#include "core/utils/json.h"

namespace orvo {

// The resources of an answer's JSON:API "included" list by type and id, so that every record of the
// answer finds its linked resources without walking or copying the list. It points into the list,
// which must outlive it: build it once per answer.
class IncludedResources {
public:
  // No list: the answer had none.
  IncludedResources() = default;
  // The list's objects with a non-empty "type" and id (trimmed text form); a later one replaces an
  // earlier one of the same type and id. A JSON null (or nullptr) counts as no list.
  explicit IncludedResources(const Json* included);

  // Whether the answer had a list (even an empty one or one that is not a list).
  bool present() const { return present_; }
  // The resource of `type` and `id`, or nullptr.
  const Json* find(const QString& type, const QString& id) const;

private:
  QHash<QString, QHash<QString, const Json*>> byType_;  // type, then id
  bool present_ = false;
};

}  // namespace orvo
