#pragma once

#include <QList>

#include "core/utils/json.h"
#include "core/utils/json_readers.h"

namespace orvo {

// The records of a company or branch list answer: the answer itself when it is a list, else its "data"
// when that is a list; elements that are not objects and records with an empty id are dropped.
template <typename Record>
QList<Record> readTenantList(const Json& answer) {
  const Json* list = &answer;
  if (!answer.is_array()) {
    const Json* data = firstPresent(answer, "data");
    if (!data || !data->is_array()) return {};
    list = data;
  }
  QList<Record> records;
  for (const Json& element : *list) {
    if (!element.is_object()) continue;
    Record record = Record::fromJson(element);
    if (!record.id.isEmpty()) records.append(std::move(record));
  }
  return records;
}

}  // namespace orvo
