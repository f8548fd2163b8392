#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// One invoice as the program passes it around: its id and every field the back end sent, flattened (JSON:API
// attributes merged with the id, a nested "invoice" merged with its siblings, the waiter completed). The
// fields are read through the invoice readers, never here.
struct InvoiceRecord {
  QString id;  // the invoice id in text form; never empty in a record made from an answer
  Json raw = Json::object();

  bool operator==(const InvoiceRecord&) const = default;
};

}  // namespace orvo
