/*
 * Converts the Arabic print mode to its stored text and back; a missing or unknown key reads as
 * image, so reading cannot fail.
 */
#include "core/printing/arabic_print_mode.h"

namespace orvo::arabic_print_mode {

QString storageKey(ArabicPrintMode mode) {
  return mode == ArabicPrintMode::text ? QStringLiteral("text") : QStringLiteral("image");
}

ArabicPrintMode fromStorageKey(const std::optional<QString>& key) {
  const QString text = key.value_or(QString()).trimmed().toLower();
  return text == QLatin1String("text") ? ArabicPrintMode::text : ArabicPrintMode::image;
}

}  // namespace orvo::arabic_print_mode
