#pragma once

#include <QString>

#include <optional>

namespace orvo {

// How a receipt printer gets Arabic lines: as UTF-8 printer text, or as raster images (the default).
enum class ArabicPrintMode { text, image };

namespace arabic_print_mode {

QString storageKey(ArabicPrintMode mode);  // "text", "image"
// Trimmed and lower-cased: a mode's storage key (which is also its value name); anything else is image.
ArabicPrintMode fromStorageKey(const std::optional<QString>& key);

}  // namespace arabic_print_mode

}  // namespace orvo
