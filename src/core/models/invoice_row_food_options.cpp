/*
 * Reads the add-ons and note of an invoice line back into cart form. The add-ons land in two
 * places: groups with their options and prices go to addons, while flatAddons collects the names
 * of grouped and loose add-ons alike, in reading order. Blank names are dropped along the way, and
 * the note is read separately from the narration.
 */
#include "core/models/invoice_row_food_options.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

std::optional<QString> noteOf(const Json& row) {
  const QString narration = readTrimmedText(row, "narration");
  if (!narration.startsWith(u"note:", Qt::CaseInsensitive)) return std::nullopt;
  // 5 is the length of "note:", so "NOTE: no onions" gives "no onions".
  const QString note = narration.mid(5).trimmed();
  if (note.isEmpty()) return std::nullopt;
  return note;
}

}  // namespace

std::optional<CartLineFoodOptions> foodOptionsFromInvoiceRow(const Json& row) {
  const Json* addons = firstPresent(row, "addons");
  if (addons == nullptr || !addons->is_array() || addons->empty()) {
    // A note on a line without add-ons is still the cashier's note: the kitchen and a reopened draft need it,
    // and the kitchen's memory of what it was sent tells lines apart by it.
    const std::optional<QString> note = noteOf(row);
    if (!note) return std::nullopt;
    CartLineFoodOptions noted;
    noted.note = note;
    return noted;
  }

  CartLineFoodOptions result;
  for (const Json& element : *addons) {
    if (element.is_object()) {
      const Json* options = firstPresent(element, "options");
      if (options != nullptr && options->is_array()) {
        InvoiceAddonGroup group;
        for (const Json& option : *options) {
          if (option.is_string()) {
            const QString name = QString::fromStdString(option.get<std::string>()).trimmed();
            if (!name.isEmpty()) group.options.push_back({name, 0});
          } else if (option.is_object()) {
            const QString name = readTrimmedText(option, "name");
            if (!name.isEmpty()) group.options.push_back({name, parseMoney(firstPresentValue(option, "price"))});
          }
        }
        // Skipped before numbering, so a group with no usable option takes up no number.
        if (group.options.empty()) continue;
        group.id = wholeNumberOf(element, "id").value_or(0);
        // Ids below 1 count as missing: with two groups already kept, this one becomes 3.
        if (group.id < 1) group.id = static_cast<qint64>(result.addons.size()) + 1;
        // Must run before the move below, which takes the options out of the group.
        for (const InvoiceAddonOption& option : group.options) result.flatAddons.push_back({option.name});
        result.addons.push_back(std::move(group));
      } else {
        const QString name = readTrimmedText(element, {"name", "option"});
        if (!name.isEmpty()) result.flatAddons.push_back({name});
      }
    } else if (element.is_string()) {
      const QString name = QString::fromStdString(element.get<std::string>()).trimmed();
      if (!name.isEmpty()) result.flatAddons.push_back({name});
    }
  }

  result.note = noteOf(row);
  // A list holding nothing but blank names and no note ends up like a line without add-ons.
  if (result.hasAddons() || result.note) return result;
  return std::nullopt;
}

}  // namespace orvo
