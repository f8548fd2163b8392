#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A run of characters that are all Arabic or all not.
struct TextSegment {
  QString text;
  bool isArabic = false;

  bool operator==(const TextSegment&) const = default;
};

// The text tests that decide what printer text can carry (Latin-1 only) and what must be drawn as a
// raster. Texts are walked by code points (a surrogate pair is one).
class ThermalPrintText {
public:
  ThermalPrintText() = delete;

  // Outside text (names, notes, template texts) never reaches a printer as a command: the text without
  // its control characters (U+0000..001F, 007F..009F), a line break (CR LF counting as one) or tab
  // becoming a blank so that the words around it stay apart.
  static QString withoutControls(const QString& text);
  // The same, keeping the text's lines: LF, CR LF and a lone CR become LF, which stays.
  static QString withoutControlsKeepingLines(const QString& text);

  // The text without the characters above code point 255.
  static QString sanitizeForEscPos(const QString& text);
  // The sanitised text, or "?" when nothing printable is left of a non-empty text.
  static QString safe(const QString& text);

  // U+0600..06FF, 0750..077F, 08A0..08FF, FB50..FDFF, FE70..FEFF.
  static bool isArabicCodePoint(char32_t codePoint);
  // U+3000..303F, 3040..30FF, 3400..4DBF, 4E00..9FFF, F900..FAFF, FF00..FFEF.
  static bool isCjkCodePoint(char32_t codePoint);

  static bool containsArabic(const QString& text);
  static bool containsCjk(const QString& text);
  static bool containsNonLatin1(const QString& text);

  // The text has an Arabic character, or the language (trimmed, lower-cased) is "ar" or "rtl".
  static bool needsRaster(const QString& text, const std::optional<QString>& language);

  // The "lang" of the object's "meta" (when an object and its text form, trimmed, is not empty), else
  // the object's own "lang" taken the same way; nothing otherwise.
  static std::optional<QString> langFromMap(const Json& object);

  // Runs of Arabic and non-Arabic characters in order; an empty text gives none.
  static QList<TextSegment> splitSegments(const QString& text);
};

}  // namespace orvo
