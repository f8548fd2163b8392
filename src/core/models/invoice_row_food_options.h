#pragma once

#include <optional>

#include "core/models/cart_line_food_options.h"
#include "core/utils/json.h"

namespace orvo {

// The add-ons and note of an invoice line as the back end returns it. Each "addons" element is a
// group {"id", "options": [...]} (options as objects with "name" and "price", or plain names), an
// older object with "name" or "option", or a plain name. A group without a usable id is numbered
// after the groups read so far. The note is the narration's text behind "Note:" (any case).
// Absent when there is neither an add-on nor a note (a note on a line without add-ons is read too).
std::optional<CartLineFoodOptions> foodOptionsFromInvoiceRow(const Json& row);

}  // namespace orvo
