/*
 * Filters printer text and answers which script it holds. Script tests, the Latin-1 filter and the
 * splitting into segments share one walk over code points, while control characters are removed
 * unit by unit, which is enough because they all lie below U+00A0 and can't be half of a surrogate
 * pair. The functions keep no state and return new values, so the caller chooses which filters to
 * apply and in what order.
 */
#include "core/printing/thermal_print_text.h"

#include <QStringView>

#include <algorithm>

#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

// Calls `visit(codePoint, view)` for each code point of the text, a surrogate pair counting as one.
template <typename Visit>
void forEachCodePoint(const QString& text, Visit visit) {
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text.at(i);
    // Only a complete pair is joined. A lone surrogate is visited with its own value (D800..DFFF),
    // so it counts as above Latin-1 and as neither Arabic nor CJK.
    if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
      visit(QChar::surrogateToUcs4(c, text.at(i + 1)), QStringView(text).mid(i, 2));
      // Steps over the low half, which has already been visited with the high one.
      ++i;
    } else {
      visit(static_cast<char32_t>(c.unicode()), QStringView(text).mid(i, 1));
    }
  }
}

// The walk can't be stopped early: after the first hit the test is no longer called, but the rest
// of the text is still passed over.
template <typename Test>
bool anyCodePoint(const QString& text, Test test) {
  bool found = false;
  forEachCodePoint(text, [&](char32_t cp, QStringView) {
    if (!found && test(cp)) found = true;
  });
  return found;
}

// A missing, null or blank "lang" all give nothing, which is what lets langFromMap go on from
// "meta" to the object itself.
std::optional<QString> trimmedLang(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find("lang");
  if (it == object.end() || it->is_null()) return std::nullopt;
  const QString text = jsonTextForm(*it).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// The range ends at 9F, so the no-break space (A0) and the accented Latin-1 letters are kept.
bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Line breaks and tabs: gone, they would join the words around them.
bool breaksWords(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x85;
}

// With A, CR, LF, B, ESC, C as input the result is "A BC", or "A", LF, "BC" when lines are kept:
// the CR is skipped, its LF writes the single break, and ESC leaves nothing behind.
QString cleanControls(const QString& text, bool keepLines) {
  QString out;
  out.reserve(text.size());
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text.at(i).unicode();
    if (!isControl(c)) {
      out += QChar(c);
      continue;
    }
    if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') continue;  // CR LF is one line break
    if (keepLines && (c == u'\n' || c == u'\r')) {
      out += u'\n';
    } else if (breaksWords(c)) {
      // Other controls, such as ESC or NUL, match neither branch and are dropped without a blank.
      out += u' ';
    }
  }
  return out;
}

}  // namespace

QString ThermalPrintText::withoutControls(const QString& text) {
  // A text without controls is returned as it is, sharing its data, so the usual case builds no
  // new string.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); })) return text;
  return cleanControls(text, false);
}

QString ThermalPrintText::withoutControlsKeepingLines(const QString& text) {
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); })) return text;
  return cleanControls(text, true);
}

QString ThermalPrintText::sanitizeForEscPos(const QString& text) {
  QString out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](char32_t cp, QStringView chars) {
    // "é" (233) stays and "€" (20AC) goes. Control characters are below 256 too and pass through,
    // so taking them out is left to withoutControls.
    if (cp <= 255) out += chars;
  });
  return out;
}

QString ThermalPrintText::safe(const QString& text) {
  const QString cleaned = sanitizeForEscPos(text);
  // The "?" stands in only when every character was dropped: "€" gives "?", but "€5" gives "5",
  // and an empty text stays empty.
  if (cleaned.isEmpty() && !text.isEmpty()) return QStringLiteral("?");
  return cleaned;
}

bool ThermalPrintText::isArabicCodePoint(char32_t cp) {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
         (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool ThermalPrintText::isCjkCodePoint(char32_t cp) {
  return (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

bool ThermalPrintText::containsArabic(const QString& text) { return anyCodePoint(text, isArabicCodePoint); }

bool ThermalPrintText::containsCjk(const QString& text) { return anyCodePoint(text, isCjkCodePoint); }

bool ThermalPrintText::containsNonLatin1(const QString& text) {
  return anyCodePoint(text, [](char32_t cp) { return cp > 255; });
}

// Arabic in the text decides before the language is looked at, and a missing language then means
// no. CJK text alone does not make this true; containsCjk and containsNonLatin1 answer for that.
bool ThermalPrintText::needsRaster(const QString& text, const std::optional<QString>& language) {
  if (containsArabic(text)) return true;
  if (!language) return false;
  const QString lang = language->trimmed().toLower();
  return lang == QLatin1String("ar") || lang == QLatin1String("rtl");
}

std::optional<QString> ThermalPrintText::langFromMap(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto meta = object.find("meta");
  if (meta != object.end() && meta->is_object()) {
    if (std::optional<QString> lang = trimmedLang(*meta)) return lang;
  }
  return trimmedLang(object);
}

// Blanks and ASCII digits are not Arabic, so two Arabic words with a blank between them give three
// segments. Joining the segments in order gives back the whole text.
QList<TextSegment> ThermalPrintText::splitSegments(const QString& text) {
  QList<TextSegment> segments;
  forEachCodePoint(text, [&](char32_t cp, QStringView chars) {
    const bool arabic = isArabicCodePoint(cp);
    // Opens a segment at the first character and at each change of script, so back() below always
    // exists.
    if (segments.isEmpty() || segments.back().isArabic != arabic) segments.append(TextSegment{QString(), arabic});
    segments.back().text += chars;
  });
  return segments;
}

}  // namespace orvo
