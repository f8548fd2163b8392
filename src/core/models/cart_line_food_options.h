#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/models/cart_flat_addon.h"
#include "core/models/invoice_addon_group.h"

namespace orvo {

// The add-ons and kitchen note of one cart line. The default value is the empty one.
struct CartLineFoodOptions {
  std::vector<CartFlatAddon> flatAddons;  // every chosen option, in display order
  std::vector<InvoiceAddonGroup> addons;  // the same options grouped, as sent on the invoice line
  std::optional<QString> note;

  bool hasAddons() const { return !flatAddons.empty() || !addons.empty(); }
  // The flat names joined by the separator.
  QString addonSummary(const QString& separator = QStringLiteral(", ")) const;

  bool operator==(const CartLineFoodOptions&) const = default;
};

}  // namespace orvo
