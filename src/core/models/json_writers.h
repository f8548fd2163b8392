#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// Writers for record toJson(): a text as a JSON string, an absent text as null.
inline Json jsonText(const QString& text) { return Json(text.toStdString()); }
inline Json jsonOptionalText(const std::optional<QString>& text) { return text ? jsonText(*text) : Json(); }

}  // namespace orvo
