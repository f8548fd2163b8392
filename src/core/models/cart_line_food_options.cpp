/*
 * Joins the add-on names of a cart line into one text; no add-ons give an empty text, and one
 * gives its name without a separator.
 */
#include "core/models/cart_line_food_options.h"

#include <QStringList>

namespace orvo {

QString CartLineFoodOptions::addonSummary(const QString& separator) const {
  QStringList names;
  names.reserve(static_cast<qsizetype>(flatAddons.size()));
  for (const CartFlatAddon& addon : flatAddons) names.append(addon.name);
  return names.join(separator);
}

}  // namespace orvo
