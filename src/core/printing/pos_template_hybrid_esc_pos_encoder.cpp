/*
 * Turns a print template into one ESC/POS job: preamble, top feed, header, blocks in order,
 * footer, bottom feed and cut. A shared document carries the byte generator, margins, line width
 * and Arabic mode through the helpers, and each helper returns the bytes it adds. Text from most
 * blocks ends in styledText, which chooses between printer characters, encoded Arabic and a drawn
 * bitmap. Bordered content is drawn first and falls back to text when no image comes back. Images
 * are loaded in encode, the one coroutine here, because encodeBlock cannot wait.
 */
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"

#include <algorithm>
#include <cmath>

#include "core/printing/arabic_esc_pos_text.h"
#include "core/printing/barcode_esc_pos_raster.h"
#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/pos_print_block_image_loader.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/qr_esc_pos_raster.h"
#include "core/printing/thermal_line_raster.h"
#include "core/printing/thermal_print_text.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {

namespace {

using Doc = PosTemplateHybridEscPosEncoder::Document;
using Options = PosTemplateHybridEscPosEncoder::TextOptions;

const Json& member(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// Only a JSON true counts; 1 or "true" is false here, unlike the border flags.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Leading blanks must survive, because they carry the left margin and the padding of table
// columns.
QString trimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// Lower case makes the kind match in any spelling of case, and a null type gives an empty kind,
// which encodeBlock treats as text.
QString blockKind(const Json& block) {
  const Json& type = member(block, "type");
  return type.is_null() ? QString() : jsonTextForm(type).toLower();
}

// Only a boolean false in meta.visible hides a block; a missing flag or the string "false" leaves
// it printed.
bool isHidden(const Json& block) {
  const Json& meta = member(block, "meta");
  return meta.is_object() && member(meta, "visible").is_boolean() && !member(meta, "visible").get<bool>();
}

// No image gives no bytes, so a caller may append the result without testing it.
QByteArray bitmap(Doc& doc, const std::optional<QImage>& image, PosAlign align) {
  return image ? EscPosBitmapEncoder::encode(doc.generator, *image, align) : QByteArray();
}

QByteArray solidRule(Doc& doc) {
  return EscPosBitmapEncoder::encode(doc.generator, ThermalLineRaster::renderSolidRule(doc.paperWidthMm), PosAlign::left);
}

// Header and footer: size 14, centred or after the left pad, wrapped at the document's line width.
QByteArray headerOrFooter(Doc& doc, const QString& text, bool centred) {
  Json style{{"size", 14}};
  if (centred) style["align"] = "center";
  // Their Arabic is always drawn, whatever the printer's Arabic mode.
  Doc& target = doc;
  const ArabicPrintMode mode = target.arabicMode;
  target.arabicMode = ArabicPrintMode::image;
  // styledText does not add the margin itself, so left-aligned callers put the pad in front.
  // Centred text goes without it, since the blanks would push it off centre.
  QByteArray out = PosTemplateHybridEscPosEncoder::styledText(
      target, centred ? text : doc.leftPad + text, style, {centred ? PosAlign::center : PosAlign::left});
  // The mode belongs to the shared document. Left at image, it would make every later block draw
  // its Arabic too.
  target.arabicMode = mode;
  return out;
}

QByteArray textBlock(Doc& doc, const Json& block) {
  std::optional<QString> text = PosPrintBlockUtils::cellText(member(block, "text"));
  if (!text) text = PosPrintBlockUtils::cellText(member(block, "title"));
  if (text) text = ThermalPrintText::withoutControlsKeepingLines(*text);
  // Removing control characters can empty a text that was not blank before, so the test comes
  // after it.
  if (!text || text->isEmpty()) return {};
  const PosAlign align = PosPrintBlockUtils::blockPosAlign(block, PosAlign::left);
  // One bordered side is enough to have the text drawn. Without an image the block goes on as
  // plain text.
  if (PosPrintBlockUtils::parseCellBorders(block).any()) {
    const std::optional<QImage> image = ThermalLineRaster::renderBorderedText(
        PosPrintBlockUtils::cellTextAlign(member(block, "align")), isTrue(member(block, "bold")), doc.paperWidthMm,
        member(block, "size"), *text);
    if (image) return bitmap(doc, image, PosAlign::left);
  }
  return PosTemplateHybridEscPosEncoder::styledText(doc, align == PosAlign::left ? doc.leftPad + *text : *text, block,
                                                    {align});
}

// A bordered box becomes one image; otherwise, or when no image comes back, the text stands
// between two solid rules. Unlike a text block it is centred by default and takes no left pad.
QByteArray boxBlock(Doc& doc, const Json& block) {
  std::optional<QString> text = PosPrintBlockUtils::cellText(member(block, "text"));
  if (text) text = ThermalPrintText::withoutControlsKeepingLines(*text);
  if (!text || text->isEmpty()) return {};
  const Json& border = member(block, "border");
  const bool bordered = PosPrintBlockUtils::parseCellBorders(block).any() ||
                        (border.is_string() && border.get<std::string>() == "solid");
  if (bordered) {
    const std::optional<QImage> image = ThermalLineRaster::renderBorderedText(
        PosPrintBlockUtils::cellTextAlign(member(block, "align"), LayoutAlign::center), isTrue(member(block, "bold")),
        doc.paperWidthMm, member(block, "size"), *text);
    if (image) return bitmap(doc, image, PosAlign::left);
  }
  QByteArray out = solidRule(doc);
  out += PosTemplateHybridEscPosEncoder::styledText(doc, *text, block,
                                                    {PosPrintBlockUtils::blockPosAlign(block, PosAlign::center)});
  out += solidRule(doc);
  return out;
}

QByteArray separator(Doc& doc, const Json& block) {
  const Json& style = member(block, "style");
  const QString word = style.is_null() ? QStringLiteral("dashes") : jsonTextForm(style);
  // Any style word other than the two for dots gives hyphens, so an unknown style still prints a
  // line.
  const QChar mark = (word == QLatin1String("dots") || word == QLatin1String("dotted")) ? QLatin1Char('.') : QLatin1Char('-');
  return doc.generator.text(QString(doc.lineChars, mark));
}

QByteArray spacer(Doc& doc, const Json& block) {
  const Json& height = member(block, "height");
  int lines = 1;
  if (height.is_number()) {
    const double value = height.get<double>();
    // One line per 14 units, rounded up: 14 gives 1, 15 gives 2, and 280 or more gives 20, while
    // zero and negative heights still feed 1. The clamp works on the double, so a huge height is
    // cut down before it is converted to int.
    lines = std::isfinite(value) ? static_cast<int>(std::clamp(std::ceil(value / 14.0), 1.0, 20.0)) : 1;
  }
  return doc.generator.feed(lines);
}

// ---- tables ----

// A left-to-right mark at the start of every column after the first: drawn, a number after an Arabic name
// then stays in its own column instead of joining the name's right-to-left run. The mark has no width
// and printer text leaves it out.
QString markColumns(const QString& line, const QList<PrintTableCell>& cells, int lineWidth) {
  const QList<int> widths = PosPrintBlockUtils::resolveColumnWidths(lineWidth);
  QList<int> starts;
  int index = 0;
  int position = 0;
  for (const PrintTableCell& cell : cells) {
    if (index >= 4) break;
    const int span = std::clamp(cell.colspan, 1, 4 - index);
    // Starts are collected from the last column to the first, so that inserting a mark never
    // shifts a place still to be used: with starts 10 and 20, the mark at 20 goes in before the
    // one at 10. A skipped cell gets no mark but still takes up its width.
    if (!cell.skip && position > 0) starts.prepend(position);
    for (int c = index; c < index + span; ++c) position += widths[c];
    index += span;
  }
  QString marked = line;
  for (const int start : starts) {
    // A line that ends before a column starts has nothing there to hold apart.
    if (start < marked.size()) marked.insert(start, QChar(0x200E));
  }
  return marked;
}

// Cells as the table lays them out: each on one line, without control characters.
QList<PrintTableCell> tableCells(const Json& rawCells, bool tableSolid) {
  QList<PrintTableCell> cells = PosPrintBlockUtils::parseTableCells(rawCells, tableSolid);
  for (PrintTableCell& cell : cells) {
    if (cell.text) cell.text = ThermalPrintText::withoutControls(*cell.text);
  }
  return cells;
}

QByteArray tableLine(Doc& doc, const Json& row, bool tableSolid, bool asSolidRaster) {
  const Json& rawCells = member(row, "cells");
  if (!rawCells.is_array()) return {};
  const QList<PrintTableCell> cells = tableCells(rawCells, tableSolid || asSolidRaster);
  // A row whose cells are all skipped or blank prints nothing, not even its frame; a row with an
  // empty cell list counts as blank too.
  const bool empty = std::all_of(cells.begin(), cells.end(), [](const PrintTableCell& cell) {
    return cell.skip || cell.text.value_or(QString()).trimmed().isEmpty();
  });
  if (empty) return {};
  // A line has a single style, so one bold cell makes the whole row bold.
  const bool bold = isTrue(member(row, "bold")) ||
                    std::any_of(cells.begin(), cells.end(), [](const PrintTableCell& c) { return !c.skip && c.bold; });
  if (asSolidRaster) {
    const std::optional<QImage> image = ThermalLineRaster::renderBorderedTableRow(cells, 10, doc.paperWidthMm, bold);
    if (image) return bitmap(doc, image, PosAlign::left);
  }
  const QStringList lines = PosPrintBlockUtils::formatTableLines(cells, doc.lineChars);
  if (lines.isEmpty()) return {};
  // styledText reads the language from the style, so the first cell marked "ar" or "rtl" lends its
  // language to the whole row.
  std::optional<QString> lang;
  for (const PrintTableCell& cell : cells) {
    const QString word = cell.lang.value_or(QString()).trimmed().toLower();
    if (word == QLatin1String("ar") || word == QLatin1String("rtl")) {
      lang = cell.lang;
      break;
    }
  }
  PosAlign align = PosAlign::left;
  // Only a lone cell spanning all four columns moves the line itself. Other rows stay
  // left-aligned, because their columns depend on fixed character positions.
  if (cells.size() == 1 && cells.front().colspan >= 4) {
    if (cells.front().align == LayoutAlign::center) align = PosAlign::center;
    if (cells.front().align == LayoutAlign::right || cells.front().align == LayoutAlign::end) align = PosAlign::right;
  }
  // The alignment goes into the style as well as the options: a drawn line asks the style first,
  // while printer text follows the options.
  Json style{{"size", 10},
             {"bold", bold},
             {"align", align == PosAlign::center ? "center" : (align == PosAlign::right ? "right" : "left")}};
  if (lang) style["lang"] = lang->toStdString();
  // Columns are laid out left to right: a drawn row keeps that order under its header even when a cell
  // is Arabic (a single wide cell is one paragraph and keeps its own direction).
  PosTemplateHybridEscPosEncoder::TextOptions options{align};
  if (cells.size() > 1) options.rasterRightToLeft = false;
  QByteArray out;
  for (const QString& line : lines) {
    const QString text = cells.size() > 1 ? markColumns(line, cells, doc.lineChars) : line;
    out += PosTemplateHybridEscPosEncoder::styledText(doc, align == PosAlign::left ? doc.leftPad + text : text, style,
                                                      options);
  }
  return out;
}

QByteArray tableHeader(Doc& doc, const Json& block, bool tableSolid, bool asSolidRaster) {
  const Json& header = member(block, "header");
  if (!header.is_object()) return {};
  QString text;
  const Json& rawCells = member(header, "cells");
  const Json& columns = member(header, "columns");
  // Cells win over plain column names when a header has both, as they can be laid out on the same
  // grid as the rows.
  if (rawCells.is_array() && !rawCells.empty()) {
    const QList<PrintTableCell> cells = tableCells(rawCells, tableSolid || asSolidRaster);
    if (asSolidRaster) {
      const std::optional<QImage> image = ThermalLineRaster::renderBorderedTableRow(cells, 9, doc.paperWidthMm, true);
      if (image) return bitmap(doc, image, PosAlign::left);
    }
    text = PosPrintBlockUtils::formatTableLine(cells, doc.lineChars);
    if (text.trimmed().isEmpty()) return {};
  } else if (columns.is_array() && !columns.empty()) {
    QStringList parts;
    for (const Json& column : columns) {
      // An object without readable text becomes an empty part instead of raw JSON, and its
      // separating space remains.
      parts << ThermalPrintText::withoutControls(
          PosPrintBlockUtils::cellText(column).value_or(column.is_object() ? QString() : jsonTextForm(column)));
    }
    text = parts.join(QLatin1Char(' '));
  } else {
    return {};
  }
  return PosTemplateHybridEscPosEncoder::styledText(doc, doc.leftPad + text,
                                                    Json{{"size", 9}, {"bold", true}, {"align", "left"}},
                                                    {PosAlign::left});
}

QByteArray tableBlock(Doc& doc, const Json& block) {
  const Json& rows = member(block, "rows");
  if (!rows.is_array() || rows.empty()) return {};
  // Borders are decided once for the whole table, so the header and all rows are drawn or printed
  // alike.
  const bool bordered = PosPrintBlockUtils::tableBlockHasBorders(block);
  QByteArray out = tableHeader(doc, block, bordered, bordered);
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const Json& lines = member(row, "lines");
    // A row with a "lines" array prints each of its objects as a row of its own, and cells placed
    // directly on that row are then ignored.
    if (lines.is_array()) {
      for (const Json& line : lines) {
        if (line.is_object()) out += tableLine(doc, line, bordered, bordered);
      }
    } else {
      out += tableLine(doc, row, bordered, bordered);
    }
  }
  return out;
}

QByteArray printKvLine(Doc& doc, const Json& row, const Json* parent, bool big) {
  // The row's members are laid over a copy of the block's: a block with size 14 and left alignment
  // and a row with size 20 give size 20, still left-aligned.
  Json style = parent ? *parent : row;
  if (parent && row.is_object()) {
    for (auto it = row.begin(); it != row.end(); ++it) style[it.key()] = it.value();
  }
  const bool bold = PosPrintBlockUtils::rowBold(row, parent ? PosPrintBlockUtils::blockBold(*parent) : false);
  const QString key = ThermalPrintText::withoutControls(PosPrintBlockUtils::kvKeyText(row));
  const QString value = ThermalPrintText::withoutControls(PosPrintBlockUtils::kvValueText(row));
  const Json& valueRaw = member(row, "value");
  const std::optional<QString> valueLang =
      valueRaw.is_object() ? ThermalPrintText::langFromMap(valueRaw) : std::optional<QString>();
  // Only the value is tested here. An Arabic key beside a plain value is left to styledText, which
  // tests the joined line.
  if (ThermalPrintText::needsRaster(value, valueLang) && doc.arabicMode == ArabicPrintMode::image) {
    const std::optional<QImage> image = ThermalLineRaster::renderKvLine(
        bold, key, PosPrintBlockUtils::cellTextAlign(member(style, "key"), LayoutAlign::left), doc.paperWidthMm,
        PosPrintBlockUtils::blockSizeRaw(style), value);
    if (image) return bitmap(doc, image, PosAlign::left);
  }
  QString line = PosPrintBlockUtils::kvLine(key, value, doc.lineChars);
  // A long value comes back on a second line under its key. It needs the pad as well, because
  // styledText splits the text at the line break and looks for the pad on each piece.
  line.replace(QLatin1Char('\n'), QLatin1Char('\n') + doc.leftPad);
  return PosTemplateHybridEscPosEncoder::styledText(doc, doc.leftPad + line, style, {PosAlign::left, big, bold});
}

QByteArray keyValueBlock(Doc& doc, const Json& block) {
  if (PosPrintBlockUtils::kvKeyText(block).isEmpty() && PosPrintBlockUtils::kvValueText(block).isEmpty()) return {};
  return printKvLine(doc, block, nullptr, false);
}

QByteArray keyValuesBlock(Doc& doc, const Json& block) {
  const Json& rows = member(block, "rows");
  if (!rows.is_array()) return {};
  const int blockSize = PosPrintBlockUtils::cellSize(member(block, "size"), 14);
  QByteArray out;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    if (PosPrintBlockUtils::kvKeyText(row).isEmpty() && PosPrintBlockUtils::kvValueText(row).isEmpty()) continue;
    // A row without a size takes the block's, and 14 applies when that has none either. Size 18
    // sets the big flag, 16 does not.
    const bool big = PosPrintBlockUtils::cellSize(member(row, "size"), blockSize) > 16;
    out += printKvLine(doc, row, &block, big);
  }
  return out;
}

}  // namespace

PosTemplateHybridEscPosEncoder::Document::Document(const PrinterConfig& config, int paperWidth, ArabicPrintMode mode)
    : generator(paperWidth), paperWidthMm(paperWidth), arabicMode(mode) {
  // Paper wider than 58 mm gets 48 characters to a line, anything else 32.
  baseLineWidth = paperWidth > 58 ? 48 : 32;
  const int left = std::clamp(config.marginLeft, 0, 24);
  const int right = std::clamp(config.marginRight, 0, 24);
  leftPad = QString(left, QLatin1Char(' '));
  // Margins count in characters: 80 mm paper with margins 2 and 4 leaves 48 - 6 = 42. On 58 mm
  // paper margins of 10 and 10 would leave 12, which is raised to 16.
  lineChars = std::clamp(baseLineWidth - left - right, 16, baseLineWidth);
  topFeed = std::clamp(config.marginTop, 0, 30);
  bottomFeed = std::clamp(config.marginBottom, 0, 30);
}

// Text with line breaks is split, and each piece comes back through here as a single line. A
// single line then takes one of three routes: Arabic letters in text mode are encoded for the
// printer, other text that needs drawing becomes a bitmap, and the rest is printed in the
// printer's own characters. A bitmap that could not be made also ends on the last route.
QByteArray PosTemplateHybridEscPosEncoder::styledText(Document& doc, const QString& input, const Json& style,
                                                      TextOptions options) {
  const QString text = trimmedRight(ThermalPrintText::withoutControlsKeepingLines(input));
  if (text.isEmpty()) return {};
  // The options can only add bold or big; a false there leaves the choice to the style.
  const bool bold = options.bold || PosPrintBlockUtils::blockBold(style);
  const bool big = options.big || PosPrintBlockUtils::blockBig(style);
  const LayoutAlign rasterAlign = PosPrintBlockUtils::blockTextAlign(
      style, options.align == PosAlign::center ? LayoutAlign::center
                                               : (options.align == PosAlign::right ? LayoutAlign::right : LayoutAlign::start));
  const Json rasterSize = PosPrintBlockUtils::blockSizeRaw(style);
  const bool needsRaster = ThermalPrintText::needsRaster(text, ThermalPrintText::langFromMap(style));

  if (text.contains(QLatin1Char('\n'))) {
    QByteArray out;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
      // Sent through styledText, a blank piece would give no bytes and the empty line would
      // vanish, so it is fed instead.
      if (piece.trimmed().isEmpty()) {
        out += doc.generator.feed(1);
      } else {
        out += styledText(doc, piece, style, {options.align, big, bold, options.rasterRightToLeft});
      }
    }
    return out;
  }
  // The line width is the room between the margins: the left margin's blanks in front of a left-aligned
  // line take none of it, nor do the zero-width marks between the columns of a table row. Counted, they
  // pushed the last column of every such row (its amount) onto a line of its own. When the margins leave
  // less than the narrowest line, the line still ends at the paper's edge.
  const int pad = options.align == PosAlign::left && !doc.leftPad.isEmpty() && text.startsWith(doc.leftPad)
                      ? std::min(static_cast<int>(doc.leftPad.size()), doc.baseLineWidth - doc.lineChars)
                      : 0;
  // Text can need drawing without holding any Arabic letters, and even in text mode it then goes
  // on to the bitmap below.
  if (needsRaster && doc.arabicMode == ArabicPrintMode::text && ThermalPrintText::containsArabic(text)) {
    QByteArray out;
    const int marks = static_cast<int>(text.count(QChar(0x200E)));
    // Each mark counts as a character but takes no room, so the limit grows by one for each: 42
    // characters with a pad of 2 and 3 marks wrap at 47.
    for (const QString& line : PosPrintBlockUtils::wrapWords(text, doc.lineChars + pad + marks)) {
      out += ArabicEscPosText::encodeLine(doc.generator, line, options.align, bold, big);
    }
    return out;
  }
  if (needsRaster) {
    // A direction given by the caller wins over the one found from the text, which is how table
    // rows keep their column order.
    const bool rtl = options.rasterRightToLeft.value_or(PosPrintBlockUtils::lineIsRtl(style, text));
    const std::optional<QImage> image =
        ThermalLineRaster::renderLine(rasterAlign, big, bold, doc.paperWidthMm, rtl, rasterSize, text);
    if (image) return bitmap(doc, image, PosPrintBlockUtils::blockPosAlign(style, options.align));
  }
  QByteArray out;
  // GS L with a zero operand resets the printer's left margin, so that centring uses the full
  // print area. The length is given because the zero bytes would otherwise end the string early.
  if (options.align == PosAlign::center) out += QByteArray("\x1d\x4c\x00\x00", 4);
  const EscPosTextStyle printerStyle{options.align, bold, big ? 2 : 1, big ? 2 : 1};
  // Double-width characters take two places each, so a line of 42 holds 21 of them and the
  // narrowest line of 16 holds 8.
  const int width = big ? std::clamp(doc.lineChars / 2, 8, doc.lineChars) : doc.lineChars + pad;
  for (const QString& line : PosPrintBlockUtils::wrapWords(ThermalPrintText::safe(text), width)) {
    out += doc.generator.text(line, printerStyle);
  }
  return out;
}

QByteArray PosTemplateHybridEscPosEncoder::encodeBlock(Document& doc, const Json& block) {
  const QString kind = blockKind(block);
  if (kind == QLatin1String("box")) return boxBlock(doc, block);
  // The back end also names a label and value pair "key-value" or "kv" (the draft reference is one).
  if (kind == QLatin1String("key_value") || kind == QLatin1String("key-value") || kind == QLatin1String("kv")) {
    return keyValueBlock(doc, block);
  }
  if (kind == QLatin1String("key_values") || kind == QLatin1String("totals")) return keyValuesBlock(doc, block);
  if (kind == QLatin1String("separator") || kind == QLatin1String("line")) return separator(doc, block);
  if (kind == QLatin1String("table")) return tableBlock(doc, block);
  if (kind == QLatin1String("spacer")) return spacer(doc, block);
  if (kind == QLatin1String("qr")) return QrEscPosRaster::encodeBlock(doc.generator, block, doc.paperWidthMm);
  if (kind == QLatin1String("barcode")) return BarcodeEscPosRaster::encodeBlock(doc.generator, block, doc.paperWidthMm);
  // encode handles images before it calls this method, so here they add nothing, not even their
  // text.
  if (kind == QLatin1String("image") || kind == QLatin1String("logo")) return {};
  // Unknown and missing kinds are read as text blocks, so they still print when they have a text
  // or a title.
  return textBlock(doc, block);
}

QCoro::Task<QByteArray> PosTemplateHybridEscPosEncoder::encode(PosTemplatePreview preview, ArabicPrintMode arabicMode,
                                                               PrinterConfig config, int paperWidthMm) {
  // The preview and config are taken by value and the document is local, so all of them outlive
  // the waits for images further down.
  Document doc(config, paperWidthMm, arabicMode);
  QByteArray out = EscPosJobPreamble::apply(doc.generator);
  for (int i = 0; i < doc.topFeed; ++i) out += QByteArray("\x1b\x64\x01", 3);
  const QString header = config.header.trimmed();
  if (!header.isEmpty()) out += headerOrFooter(doc, header, config.headerAlignment == QLatin1String("center"));
  for (const Json& block : preview.renderItems()) {
    // Hidden blocks are dropped before the image branch, so a hidden logo is not loaded either.
    if (!block.is_object() || isHidden(block)) continue;
    const QString kind = blockKind(block);
    if (kind == QLatin1String("image") || kind == QLatin1String("logo")) {
      const std::optional<QImage> image = co_await PosPrintBlockImageLoader::loadForBlock(block, paperWidthMm);
      // An image that could not be loaded adds no bytes, and the job goes on with the next block.
      out += bitmap(doc, image, PosPrintBlockUtils::cellPosAlign(block, PosAlign::center));
      continue;
    }
    out += encodeBlock(doc, block);
  }
  const QString footer = config.footer.trimmed();
  if (!footer.isEmpty()) out += headerOrFooter(doc, footer, config.footerAlignment == QLatin1String("center"));
  // The bottom margin is fed before the cut, so that it ends up on this receipt and not at the top
  // of the next one.
  out += doc.generator.feed(doc.bottomFeed);
  out += EscPosReceiptFooter::feedAndCut(doc.generator);
  co_return out;
}

}  // namespace orvo
