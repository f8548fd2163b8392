/*
 * Reads the loosely typed JSON blocks of a print template and turns them into texts, alignments,
 * sizes in dots, borders and fixed-width text lines. Values of an unexpected kind mostly fall back
 * to a default rather than fail, and sizes are clamped to a range the layout can use. For tables,
 * parseTableCells makes the cells and formatTableLines lays them out over four columns, wrapping a
 * lone full-width cell instead. Borders found in a block, its table cells or its children decide
 * whether the preview needs the exact picture layout. No state is kept between calls.
 */
#include "core/printing/pos_print_block_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/printing/thermal_paper_width.h"
#include "core/printing/thermal_print_text.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {

namespace {

// Callers test the result with is_null(), which treats an absent key and a stored null alike.
const Json& member(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// Only a JSON true counts; 1 or the text "true" does not.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

QString lowerText(const Json& value) { return jsonTextForm(value).toLower(); }

// A number made whole (toward zero), or nothing for other kinds and values out of range.
std::optional<int> wholeOfNumber(const Json& value) {
  if (value.is_number_integer()) {
    // Unsigned values are read on their own because a very large one would turn negative as a
    // signed 64-bit number. Values beyond int are pinned to its limits: 3000000000 gives
    // 2147483647.
    if (value.is_number_unsigned()) {
      return static_cast<int>(std::min<quint64>(value.get<quint64>(), std::numeric_limits<int>::max()));
    }
    return static_cast<int>(std::clamp<qint64>(value.get<qint64>(), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // 2.9 gives 2 and -2.9 gives -2. The clamp has to come before the cast, since casting a double
    // outside int's range is undefined.
    return static_cast<int>(std::clamp<double>(std::trunc(d), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
  }
  return std::nullopt;
}

// A number made whole, else the value's text read as an integer, else nothing.
std::optional<int> wholeOrIntegerText(const Json& value) {
  if (std::optional<int> whole = wholeOfNumber(value)) return whole;
  if (value.is_null()) return std::nullopt;
  // Accepts a text such as " 12 "; a whole number beyond int is pinned to its limits, as for JSON
  // numbers.
  const std::optional<qint64> parsed = parseWholeNumber(jsonTextForm(value).trimmed());
  if (!parsed) return std::nullopt;
  return static_cast<int>(std::clamp<qint64>(*parsed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A number as it is, else a text read as a decimal number, else nothing.
std::optional<double> numberOrDecimalText(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::optional<double> parsed = parseNumber(QString::fromStdString(value.get<std::string>()).trimmed());
    // A text that reads as infinity or NaN counts as unreadable, so the caller's default applies.
    if (parsed && std::isfinite(*parsed)) return parsed;
  }
  return std::nullopt;
}

// "meta" value of `key` when present, else the block's own.
const Json& metaOrBlock(const Json& block, std::string_view key) {
  const Json& meta = member(block, "meta");
  if (meta.is_object()) {
    const Json& fromMeta = member(meta, key);
    // A null in "meta" does not hide the block's own value. The returned reference can point into
    // the block, so it must not outlive it.
    if (!fromMeta.is_null()) return fromMeta;
  }
  return member(block, key);
}

bool cellsHaveBorders(const Json& cells) {
  if (!cells.is_array()) return false;
  for (const Json& cell : cells) {
    if (cell.is_object() && PosPrintBlockUtils::parseCellBorders(cell).any()) return true;
  }
  return false;
}

bool blockNeedsExactPngLayout(const Json& block, int depth) {
  // The depth limit ends the recursion on deeply nested children: the outer block is depth 0, and
  // blocks below depth 32 are not looked at.
  if (!block.is_object() || depth > 32) return false;
  if (lowerText(member(block, "type")) == QLatin1String("table") && PosPrintBlockUtils::tableBlockHasBorders(block)) {
    return true;
  }
  if (PosPrintBlockUtils::parseCellBorders(block).any()) return true;
  // Not covered by the line above: a "borders" object with no side set makes parseCellBorders
  // answer none before it looks at "border", while a solid "border" still counts here.
  if (PosPrintBlockUtils::borderFlagIsSolid(member(block, "border"))) return true;
  const Json& children = member(block, "children");
  if (children.is_array()) {
    for (const Json& child : children) {
      if (blockNeedsExactPngLayout(child, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

// ---- text ----

std::optional<QString> PosPrintBlockUtils::cellText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) {
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
  }
  if (value.is_number() || value.is_boolean()) {
    const QString text = jsonTextForm(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
  }
  if (value.is_array()) {
    QStringList parts;
    for (const Json& element : value) {
      // Elements without text leave no empty line: ["A", "", 3] becomes "A" and "3" on two lines.
      if (std::optional<QString> text = cellText(element)) parts << *text;
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('\n'));
  }
  if (value.is_object()) {
    // The language pair is tried before the general keys, so an object with both "en" and "text"
    // shows its "en" text.
    if (std::optional<QString> text = bilingualText(value)) return text;
    for (const char* key : {"text", "label", "value", "title", "name", "content"}) {
      const Json& candidate = member(value, key);
      if (candidate.is_null()) continue;
      // A key whose value yields no text is passed over: {"text": " ", "label": "Total"} gives
      // "Total".
      if (std::optional<QString> text = cellText(candidate)) return text;
    }
    // An object without a text of its own shows nothing rather than its raw form.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> PosPrintBlockUtils::bilingualText(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  // Takes the first of several spellings of one language that yields a text; blank and null
  // entries let the next spelling have its turn.
  const auto firstCounting = [&object](std::initializer_list<const char*> keys) -> std::optional<QString> {
    for (const char* key : keys) {
      const Json& value = member(object, key);
      if (value.is_null()) continue;
      if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (!text.isEmpty()) return text;
        continue;
      }
      if (std::optional<QString> text = cellText(value)) return text;
    }
    return std::nullopt;
  };
  const std::optional<QString> english = firstCounting({"en", "ltr", "left", "en_us", "english"});
  const std::optional<QString> arabic = firstCounting({"ar", "rtl", "right", "ar_sa", "arabic"});
  // With both languages present the English line comes first; with one, that one stands alone, and
  // with neither the result is nothing.
  if (english && arabic) return *english + QLatin1Char('\n') + *arabic;
  if (english) return english;
  return arabic;
}

// ---- block style ----

Json PosPrintBlockUtils::blockMeta(const Json& block) {
  const Json& meta = member(block, "meta");
  // Hands out a copy, and an empty object in place of any other kind, so callers can look up keys
  // without checking.
  return meta.is_object() ? meta : Json::object();
}

PosAlign PosPrintBlockUtils::blockPosAlign(const Json& block, PosAlign fallback) {
  const Json& value = metaOrBlock(block, "align");
  if (value.is_null()) return fallback;
  return cellPosAlign(value, fallback);
}

PosAlign PosPrintBlockUtils::cellPosAlign(const Json& value, PosAlign fallback) {
  // Takes either a cell object with an "align" of its own or the bare alignment word.
  const Json& source = value.is_object() ? member(value, "align") : value;
  if (source.is_null()) return fallback;
  const QString word = lowerText(source);
  if (word == QLatin1String("center") || word == QLatin1String("centre")) return PosAlign::center;
  if (word == QLatin1String("right") || word == QLatin1String("end")) return PosAlign::right;
  return fallback;
}

LayoutAlign PosPrintBlockUtils::blockTextAlign(const Json& block, LayoutAlign fallback) {
  const Json& value = metaOrBlock(block, "align");
  if (value.is_null()) return fallback;
  return cellTextAlign(value, fallback);
}

LayoutAlign PosPrintBlockUtils::cellTextAlign(const Json& value, LayoutAlign fallback) {
  const Json& source = value.is_object() ? member(value, "align") : value;
  if (source.is_null()) return fallback;
  const QString word = lowerText(source);
  if (word == QLatin1String("center") || word == QLatin1String("centre")) return LayoutAlign::center;
  if (word == QLatin1String("right") || word == QLatin1String("end")) return LayoutAlign::right;
  // Left is matched by name so that a cell can override a fallback of center or right; an unknown
  // word leaves the fallback in place.
  if (word == QLatin1String("left") || word == QLatin1String("start")) return LayoutAlign::left;
  return fallback;
}

Json PosPrintBlockUtils::blockSizeRaw(const Json& block) { return metaOrBlock(block, "size"); }

bool PosPrintBlockUtils::blockBig(const Json& block) {
  const Json& meta = member(block, "meta");
  if (meta.is_object() && (isTrue(member(meta, "double_width")) || isTrue(member(meta, "double_height")))) return true;
  const Json size = blockSizeRaw(block);
  // Only a numeric size can make a block big here; a word such as "large" does not.
  return size.is_number() && size.get<double>() >= 20;
}

bool PosPrintBlockUtils::blockBold(const Json& block) {
  // Either place can switch bold on, and a false in "meta" does not cancel a true on the block,
  // unlike values read through metaOrBlock.
  if (isTrue(member(block, "bold"))) return true;
  const Json& meta = member(block, "meta");
  return meta.is_object() && isTrue(member(meta, "bold"));
}

double PosPrintBlockUtils::previewFontSizePx(const Json& size) {
  if (size.is_number()) {
    const double value = size.get<double>();
    // std::clamp would hand a NaN straight through, so it is caught first.
    if (std::isnan(value)) return 8;
    return std::clamp(value, 8.0, 24.0);
  }
  const QString word = size.is_null() ? QString() : lowerText(size);
  if (word == QLatin1String("large")) return 15;
  if (word == QLatin1String("medium")) return 13;
  if (word == QLatin1String("small")) return 10;
  // Also the result for a missing size, an unknown word and a number given as text, such as "14".
  return 11;
}

double PosPrintBlockUtils::thermalFontDots(const Json& size, int paperWidthMm) {
  // Scales the preview size by the ratio of the paper's dots to the preview's width. The size is a
  // double and is multiplied first, so the division is not done in whole numbers.
  return previewFontSizePx(size) * paper_geometry::paperDots(paperWidthMm) / paper_geometry::previewWidth(paperWidthMm);
}

// ---- direction ----

bool PosPrintBlockUtils::hasArabic(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // One character in these ranges is enough. The first range also holds the Arabic-Indic digits
    // (0660 to 0669), so a text of those digits alone counts as Arabic.
    if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF)) return true;
  }
  return false;
}

bool PosPrintBlockUtils::lineIsRtl(const Json& block, const QString& text) {
  const Json& meta = member(block, "meta");
  const Json* word = nullptr;
  if (meta.is_object()) {
    // The first word found decides, in the order "dir" in "meta", "lang" in "meta", then the
    // block's "lang".
    if (!member(meta, "dir").is_null()) {
      word = &member(meta, "dir");
    } else if (!member(meta, "lang").is_null()) {
      word = &member(meta, "lang");
    }
  }
  if (!word && !member(block, "lang").is_null()) word = &member(block, "lang");
  if (word) {
    // Compared as written, without lowering the case. A language code such as "ar" is neither of
    // the two words and goes on to the check of the block's "lang" below.
    const QString direction = jsonTextForm(*word);
    if (direction == QLatin1String("rtl")) return true;
    if (direction == QLatin1String("auto")) return hasArabic(text);
  }
  const Json& lang = member(block, "lang");
  if (lang.is_string() && lang.get<std::string>() == "ar") {
    // Chinese, Japanese or Korean text without Arabic letters stays left to right even in a block
    // marked "ar".
    return !(ThermalPrintText::containsCjk(text) && !hasArabic(text));
  }
  return false;
}

bool PosPrintBlockUtils::textDirectionIsRtl(const QString& text, const std::optional<QString>& language) {
  if (language) {
    // A known language settles the direction without looking at the text; any other word is
    // ignored and the text decides.
    const QString lang = language->toLower();
    if (lang == QLatin1String("ar") || lang == QLatin1String("rtl")) return true;
    if (lang == QLatin1String("en") || lang == QLatin1String("ltr")) return false;
  }
  if (!hasArabic(text)) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A single Latin letter or ASCII digit makes a mixed text left to right, so an Arabic name
    // followed by "500" is not laid out from the right.
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return false;
  }
  return true;
}

double PosPrintBlockUtils::rasterPaintX(LayoutAlign align, bool rightToLeft, double available, double leftInset,
                                        double content) {
  // With 400 available, an inset of 10 and content 100 wide, the content starts at 160 when
  // centered, at 310 when right-aligned and at 10 otherwise. A start alignment means the right
  // side for right-to-left text.
  if (align == LayoutAlign::center) return leftInset + (available - content) / 2;
  if (align == LayoutAlign::right || align == LayoutAlign::end || (align == LayoutAlign::start && rightToLeft)) {
    return leftInset + available - content;
  }
  return leftInset;
}

// ---- images, QR codes, barcodes ----

int PosPrintBlockUtils::imageTargetWidth(const Json& block, int paperWidthMm) {
  const Json* requested = firstPresent(block, {"width", "size"});
  double width = 120;
  if (requested) width = numberOrDecimalText(*requested).value_or(120);
  const int dots = paper_geometry::paperDots(paperWidthMm);
  // Requested widths are on a scale where 300 is the full paper: the default 120 on a paper of 576
  // dots gives 230.4, rounded to 230.
  const double scaled = std::round(width / 300.0 * dots);
  // The negated test sends NaN to the minimum along with small and negative widths, before the
  // cast to int.
  if (!(scaled >= 48)) return 48;
  return static_cast<int>(std::min<double>(scaled, dots));
}

std::optional<QString> PosPrintBlockUtils::qrPayload(const Json& block) {
  for (const char* key : {"text", "base64", "payload"}) {
    // The keys are tried in order, and one whose value yields no text gives way to the next.
    if (std::optional<QString> text = cellText(member(block, key))) return text;
  }
  return std::nullopt;
}

int PosPrintBlockUtils::qrTargetWidthDots(const Json& block, int paperWidthMm) {
  const Json& meta = member(block, "meta");
  const Json& size = (meta.is_object() && !member(meta, "size").is_null()) ? member(meta, "size") : member(block, "size");
  // A size given as text is not read here and counts as the default 6.
  const int whole = wholeOfNumber(size).value_or(6);
  // Size 6 asks for 84; sizes up to 5 end at 72 and sizes from 12 up at 160. Going to double
  // before multiplying keeps a huge size from overflowing int.
  const double requested = std::clamp<double>(static_cast<double>(whole) * 14, 72, 160);
  const int dots = paper_geometry::paperDots(paperWidthMm);
  const double result = std::round(dots * requested / 300.0);
  // On 576 dots a request of 84 gives 161. At least 48 dots of the paper stay free, and the clamp
  // needs a paper of 128 dots or more for its lower bound to stay below its upper one.
  return static_cast<int>(std::clamp<double>(result, 80, dots - 48));
}

std::optional<QString> PosPrintBlockUtils::barcodePayload(const Json& block) {
  for (const char* key : {"text", "value", "data"}) {
    if (std::optional<QString> text = cellText(member(block, key))) return text;
  }
  return std::nullopt;
}

QString PosPrintBlockUtils::barcodeFormat(const Json& block) {
  const Json* format = firstPresent(block, {"format", "symbology", "barcode_type"});
  if (!format) return {};
  QString word = jsonTextForm(*format).trimmed().toLower();
  // Dropping these signs lets "EAN-13", "ean_13" and "ean13" all match the same name in
  // barcodeForBlock.
  word.remove(QLatin1Char('_'));
  word.remove(QLatin1Char('-'));
  return word;
}

BarcodeSymbology PosPrintBlockUtils::barcodeForBlock(const Json& block) {
  const QString format = barcodeFormat(block);
  if (format == QLatin1String("code39")) return BarcodeSymbology::code39;
  if (format == QLatin1String("ean13") || format == QLatin1String("jan13")) return BarcodeSymbology::ean13;
  if (format == QLatin1String("ean8") || format == QLatin1String("jan8")) return BarcodeSymbology::ean8;
  if (format == QLatin1String("itf") || format == QLatin1String("itf25")) return BarcodeSymbology::itf;
  if (format == QLatin1String("codabar") || format == QLatin1String("nw7")) return BarcodeSymbology::codabar;
  // Also the choice for a block that names no format or one not listed above.
  return BarcodeSymbology::code128;
}

int PosPrintBlockUtils::barcodeModuleWidth(const Json& block) {
  // Reads numbers and number texts alike, so "3" gives 3 dots; a missing or unreadable width gives
  // 2, and 9 is held at 6.
  return std::clamp(wholeOrIntegerText(member(block, "width")).value_or(2), 1, 6);
}

int PosPrintBlockUtils::barcodeTargetHeightDots(const Json& block) {
  return std::clamp(wholeOrIntegerText(member(block, "height")).value_or(50), 24, 120);
}

int PosPrintBlockUtils::barcodeTargetWidthDots(int paperWidthMm) {
  const int dots = paper_geometry::paperDots(paperWidthMm);
  // Leaves 32 dots free where it can: 576 gives 544. The paper must have at least 160 dots, or the
  // bounds of the clamp would be reversed.
  return std::clamp(dots - 32, 160, dots);
}

double PosPrintBlockUtils::barcodePreviewHeight(const Json& block) {
  // The preview has a narrower range than print: a height of 100 stays 100 dots on paper but shows
  // as 80 here. Fractions are kept.
  return std::clamp(numberOrDecimalText(member(block, "height")).value_or(50), 32.0, 80.0);
}

// ---- layout choice ----

bool PosPrintBlockUtils::previewNeedsExactPngLayout(const std::vector<Json>& blocks) {
  // One block that needs the exact layout switches the whole preview to it.
  return std::any_of(blocks.begin(), blocks.end(), [](const Json& block) { return blockNeedsExactPngLayout(block, 0); });
}

// ---- tables ----

bool PosPrintBlockUtils::borderFlagIsSolid(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1;
  if (value.is_string()) {
    const QString text = QString::fromStdString(value.get<std::string>());
    // The word matches in any case, but the text is not trimmed and "true" does not count.
    return text == QLatin1String("1") || text.compare(QLatin1String("solid"), Qt::CaseInsensitive) == 0;
  }
  return false;
}

PrintTableCellBorders PosPrintBlockUtils::parseCellBorders(const Json& object, bool tableBorderSolid) {
  if (object.is_object()) {
    // Searched in this order: the object itself, its "meta", its "style". The pointers refer into
    // `object` and are used only during this call.
    std::vector<const Json*> sources{&object};
    const Json& meta = member(object, "meta");
    if (meta.is_object()) sources.push_back(&meta);
    const Json& style = member(object, "style");
    if (style.is_object()) sources.push_back(&style);
    for (const Json* source : sources) {
      const Json& borders = member(*source, "borders");
      if (borders.is_object()) {
        // A "borders" object ends the search even with no side set, so an empty one removes a
        // solid table border from its cell. The sides must stay in the order top, right, bottom,
        // left.
        return {isTrue(member(borders, "top")), isTrue(member(borders, "right")), isTrue(member(borders, "bottom")),
                isTrue(member(borders, "left"))};
      }
      // A "border" that is not solid decides nothing: the search goes on, and the table's own
      // setting applies in the end.
      if (borderFlagIsSolid(member(*source, "border"))) return PrintTableCellBorders::all();
    }
  }
  return tableBorderSolid ? PrintTableCellBorders::all() : PrintTableCellBorders::none();
}

bool PosPrintBlockUtils::tableBlockHasBorders(const Json& table) {
  // The table's own flag settles it before the cells are searched: those of the header, of each
  // row, and of each line inside a row.
  if (borderFlagIsSolid(member(table, "border"))) return true;
  const Json& header = member(table, "header");
  if (header.is_object() && cellsHaveBorders(member(header, "cells"))) return true;
  const Json& rows = member(table, "rows");
  if (!rows.is_array()) return false;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    if (cellsHaveBorders(member(row, "cells"))) return true;
    const Json& lines = member(row, "lines");
    if (!lines.is_array()) continue;
    for (const Json& line : lines) {
      if (line.is_object() && cellsHaveBorders(member(line, "cells"))) return true;
    }
  }
  return false;
}

QList<PrintTableCell> PosPrintBlockUtils::parseTableCells(const Json& cells, bool tableBorderSolid) {
  QList<PrintTableCell> out;
  if (!cells.is_array()) return out;
  for (const Json& raw : cells) {
    if (raw.is_object()) {
      const Json& textValue = member(raw, "text");
      // A "text" that is present but blank counts as no text; the other keys, such as "label", are
      // tried only when "text" is absent or null.
      const std::optional<QString> text = textValue.is_null() ? cellText(raw) : cellText(textValue);
      const Json& skipValue = member(raw, "skip");
      const bool skipFlagTrue = isTrue(skipValue);
      const bool skip = skipFlagTrue || (skipValue.is_number() && skipValue.get<double>() == 1);
      // Dropping a cell moves the ones after it a column to the left. A cell with "skip": true
      // stays in the list without a text, because it holds a column open.
      if (!text && !skipFlagTrue) continue;
      PrintTableCell cell;
      cell.text = text;
      cell.skip = skip;
      const Json& span = member(raw, "colspan");
      // Limited to 8 here; formatTableLine narrows it further to the columns that are left.
      cell.colspan = span.is_number() ? std::clamp(wholeOfNumber(span).value_or(1), 1, 8) : 1;
      cell.align = cellTextAlign(raw);
      cell.bold = isTrue(member(raw, "bold"));
      cell.lang = ThermalPrintText::langFromMap(raw);
      cell.borders = parseCellBorders(raw, tableBorderSolid);
      out.append(cell);
    } else {
      const std::optional<QString> text = cellText(raw);
      if (!text) continue;
      PrintTableCell cell;
      cell.text = text;
      cell.align = LayoutAlign::left;
      // A bare value has no borders of its own to read, so the table's setting applies directly.
      cell.borders = tableBorderSolid ? PrintTableCellBorders::all() : PrintTableCellBorders::none();
      out.append(cell);
    }
  }
  return out;
}

QList<int> PosPrintBlockUtils::resolveColumnWidths(int lineWidth) {
  const int width = std::max(4, lineWidth);
  QList<int> widths;
  if (width > 42) {
    widths = {9, 9, 6, 24};
  } else if (width > 32) {
    widths = {8, 8, 5, 21};
  } else {
    widths = {7, 7, 4, 14};
  }
  const int sum = widths[0] + widths[1] + widths[2] + widths[3];
  // The presets add up to 48, 42 and 32; the last column takes up the difference. A width of 40
  // uses 8, 8, 5 and 19. At very small widths the last column stops at 1 and the sum exceeds the
  // width, which formatTableLine cuts off.
  if (sum != width) widths[3] = std::clamp(width + widths[3] - sum, 1, width);
  return widths;
}

QString PosPrintBlockUtils::padCell(const QString& text, int width, LayoutAlign align) {
  if (width < 1) return {};
  const QString cut = text.size() > width ? text.left(width) : text;
  if (align == LayoutAlign::center) {
    // Despite its name this is where the text ends, not the blanks before it: 3 characters in a
    // width of 10 give 6, so 3 blanks go before and 4 after. An odd blank goes to the right.
    const int left = static_cast<int>((width + cut.size()) / 2);
    return cut.rightJustified(left, QLatin1Char(' ')).leftJustified(width, QLatin1Char(' '));
  }
  if (align == LayoutAlign::right || align == LayoutAlign::end) return cut.rightJustified(width, QLatin1Char(' '));
  return cut.leftJustified(width, QLatin1Char(' '));
}

QString PosPrintBlockUtils::formatTableLine(const QList<PrintTableCell>& cells, int lineWidth) {
  if (cells.isEmpty()) return {};
  const QList<int> widths = resolveColumnWidths(lineWidth);
  QString columnText[4];
  bool starts[4] = {false, false, false, false};
  bool covered[4] = {false, false, false, false};
  int index = 0;
  for (const PrintTableCell& cell : cells) {
    if (index >= 4) break;
    const int left = 4 - index;
    // A span reaching past the fourth column is shortened to the columns left, which keeps the
    // array accesses below in bounds.
    const int span = std::clamp(cell.colspan, 1, left);
    if (cell.skip) {
      // The columns are passed without being marked as covered, so they come out as blanks and
      // later cells keep their place.
      index += span;
      continue;
    }
    int width = 0;
    for (int c = index; c < index + span; ++c) {
      width += widths[c];
      covered[c] = true;
    }
    // The cell's whole span is padded into the entry of its first column. On a line of 48, "A"
    // over two columns fills 18 characters, a following "B" gets 6, and the last 24 are blank.
    columnText[index] = padCell(cell.text.value_or(QString()), width, cell.align);
    starts[index] = true;
    index += span;
  }
  QString line;
  for (int c = 0; c < 4; ++c) {
    if (starts[c]) {
      line += columnText[c];
    } else if (!covered[c]) {
      line += QString(widths[c], QLatin1Char(' '));
    }
  }
  const int width = std::max(0, lineWidth);
  // Needed for narrow lines, where the minimum column widths add up to more than the line.
  if (line.size() > width) line.truncate(width);
  return line;
}

QStringList PosPrintBlockUtils::formatTableLines(const QList<PrintTableCell>& cells, int lineWidth) {
  if (cells.isEmpty()) return {};
  // A lone cell over all four columns is wrapped over several lines, whereas cells sharing a line
  // are cut to their columns.
  if (cells.size() == 1 && cells.front().colspan >= 4) {
    const QString text = cells.front().text.value_or(QString());
    if (text.trimmed().isEmpty()) return {};
    QStringList lines;
    for (const QString& line : wrapText(text, lineWidth)) lines << padCell(line, lineWidth, cells.front().align);
    return lines;
  }
  const QString line = formatTableLine(cells, lineWidth);
  // A row of blanks prints no line at all.
  if (line.trimmed().isEmpty()) return {};
  return {line};
}

QStringList PosPrintBlockUtils::wrapWords(const QString& input, int width) {
  if (width >= input.size()) return {input};
  const int limit = std::max(1, width);
  QStringList lines;
  QString text = input;
  while (text.size() > limit) {
    // The search starts at the limit itself, so a word ending exactly there still fits: "hello
    // world foo" at width 11 breaks into "hello world" and "foo".
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), limit);
    // Without a usable blank the word is split at the limit. As the limit is at least 1, each pass
    // takes something off the text and the loop ends.
    if (cut <= 0) cut = limit;
    QString line = text.left(cut);
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    lines << line;
    text = text.mid(cut);
    // Blanks at the break are dropped so that the next line does not start indented.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    text = text.mid(start);
  }
  if (!text.isEmpty()) lines << text;
  return lines;
}

QStringList PosPrintBlockUtils::wrapText(const QString& text, int width) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  // Below 4 characters wrapping is given up and the whole text is returned as one line.
  if (width < 4 || width >= trimmed.size()) return {trimmed};
  return wrapWords(trimmed, width);
}

QString PosPrintBlockUtils::kvLine(const QString& key, const QString& value, int lineWidth) {
  if (key.isEmpty()) return value;
  if (value.isEmpty()) return key;
  const int n = std::max(1, lineWidth);
  // The value gets about 42 percent of the line: 13 of 32 characters. The lower bound is at most
  // half the line, so it cannot pass the upper bound on narrow paper.
  int valueWidth = std::clamp(static_cast<int>(std::floor(n * 0.42)), std::min(8, n / 2), n / 2);
  if (value.size() > valueWidth) {
    // The amount keeps every character: the label gives up room, down to a few characters of its own.
    const int keyFloor = std::min<int>(6, static_cast<int>(key.size()));
    // One character is set aside for the blank between the two. With a line of 32 and a key of 10,
    // a value of up to 25 characters stays on the key's line.
    if (value.size() <= n - 1 - keyFloor) {
      valueWidth = static_cast<int>(value.size());
    } else {
      // The value moves to a line of its own, aligned right, and is left uncut even when it is
      // wider than the line.
      return key + QLatin1Char('\n') + (value.size() < n ? value.rightJustified(n, QLatin1Char(' ')) : value);
    }
  }
  const int keyWidth = std::max(0, n - valueWidth - 1);
  // Only the key is ever cut. Key, blank and value together fill the line exactly: for a value of
  // 20 on a line of 32 that is 11 + 1 + 20.
  const QString keyPart = key.size() > keyWidth ? key.left(keyWidth) : key.leftJustified(keyWidth, QLatin1Char(' '));
  return keyPart + QLatin1Char(' ') + value.rightJustified(valueWidth, QLatin1Char(' '));
}

// A missing key becomes the empty text, for which kvLine returns the value alone and without
// padding.
QString PosPrintBlockUtils::kvKeyText(const Json& block) { return cellText(member(block, "key")).value_or(QString()); }

QString PosPrintBlockUtils::kvValueText(const Json& block) { return cellText(member(block, "value")).value_or(QString()); }

bool PosPrintBlockUtils::cellBool(const Json& value) { return value.is_object() && isTrue(member(value, "bold")); }

bool PosPrintBlockUtils::rowBold(const Json& row, bool inheritedBold) {
  // Bold from the row, from outside, or from either side is enough, and it applies to the whole
  // row; a false does not cancel an inherited bold.
  return isTrue(member(row, "bold")) || inheritedBold || cellBool(member(row, "key")) || cellBool(member(row, "value"));
}

int PosPrintBlockUtils::cellSize(const Json& value, int fallback) {
  if (value.is_object()) {
    const Json& size = member(value, "size");
    // A numeric "size" inside the object settles the result; the steps below serve bare numbers
    // and number texts such as " 12 ".
    if (size.is_number()) return wholeOfNumber(size).value_or(fallback);
  }
  if (std::optional<int> whole = wholeOfNumber(value)) return *whole;
  if (value.is_null()) return fallback;
  const std::optional<qint64> parsed = parseWholeNumber(jsonTextForm(value).trimmed());
  if (!parsed) return fallback;
  return static_cast<int>(std::clamp<qint64>(*parsed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace orvo
