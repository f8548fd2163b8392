#pragma once

#include <QtGlobal>

#include <vector>

#include "core/models/invoice_addon_option.h"
#include "core/utils/json.h"

namespace orvo {

// The options chosen from one add-on group for one invoice line.
struct InvoiceAddonGroup {
  qint64 id = 0;  // the add-on group's id
  std::vector<InvoiceAddonOption> options;

  // {"id": ..., "options": [...]}: one element of an invoice line's "addons" list.
  Json toJson() const;

  bool operator==(const InvoiceAddonGroup&) const = default;
};

}  // namespace orvo
