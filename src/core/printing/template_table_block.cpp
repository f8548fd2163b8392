// The "table" block of the template renderer: a column form (named columns, rows keyed by column) and a
// line-and-cell form (rows of lines of cells with spans, alignment, boldness and borders), told apart by
// the shape of the first row.
#include <algorithm>
#include <cmath>

#include "core/printing/pos_print_block_utils.h"
#include "core/printing/template_renderer_blocks.h"
#include "core/printing/thermal_paper_width.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo::render {

namespace {

const Json& tableMember(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// Only a JSON true counts; the number 1 or the string "true" reads as false.
bool tableFlag(const Json& value) { return value.is_boolean() && value.get<bool>(); }

QString tableTextOf(const Json& value) { return PosPrintBlockUtils::cellText(value).value_or(QString()); }

NodePtr padded(NodePtr child, double top, double bottom) {
  return std::make_unique<PaddingNode>(std::move(child), 0, top, 0, bottom);
}

// Characters per wrapped line of a wide cell: 32 up to 58 mm, 42 up to 70 mm, 48 above.
int wrapChars(int paperWidthMm) {
  if (paperWidthMm <= 58) return 32;
  if (paperWidthMm <= 70) return 42;
  return 48;
}

// Start and justify both land on the left, whatever the reading direction; only center, right and
// end move the text.
Placement placementOf(LayoutAlign align) {
  if (align == LayoutAlign::center) return Placement::center;
  if (align == LayoutAlign::right || align == LayoutAlign::end) return Placement::right;
  return Placement::left;
}

// A column's relative width, from "width" in its "meta", kept between 1 and 100. A missing,
// non-numeric, zero or negative width gives 1; 0.4 rounds to 0 and is raised to 1, while 250 is
// cut to 100.
int columnWeight(const Json& column) {
  const Json& meta = tableMember(column, "meta");
  const Json& width = meta.is_object() ? tableMember(meta, "width") : Json();
  if (!width.is_number()) return 1;
  const double value = width.get<double>();
  // Written as a negated comparison so that NaN, which fails every comparison, also takes the
  // default instead of reaching the integer cast.
  if (!(value > 0)) return 1;
  return static_cast<int>(std::clamp(std::round(value), 1.0, 100.0));
}

LayoutAlign columnAlign(const Json& column) {
  const Json& meta = tableMember(column, "meta");
  return previewTextAlign(meta.is_object() ? tableMember(meta, "align") : Json());
}

// A cell's text: its non-blank lines, each in its own direction when there are several.
NodePtr cellText(const BlockContext& context, const QString& text, LayoutAlign align, double size, bool bold,
                 bool shrink) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) lines << line;
  }
  const int weight = bold ? 700 : 400;
  if (lines.size() > 1) {
    auto column = std::make_unique<ColumnNode>();
    for (const QString& line : lines) {
      // The direction is judged line by line, so an Arabic line and a Latin line in one cell each
      // read their own way, while both are placed by the cell's alignment.
      auto node = context.text(line, size, weight, align, PosPrintBlockUtils::textDirectionIsRtl(line), 1.15);
      node->shrinkWrap(placementOf(align));
      column->add(std::move(node));
    }
    return column;
  }
  auto node = context.text(text, size, weight, align, PosPrintBlockUtils::textDirectionIsRtl(text), 1.2);
  // cellsRow passes shrink for cells that have borders, so an unframed single line is left without
  // shrink-wrapping.
  if (shrink) node->shrinkWrap(placementOf(align));
  return node;
}

NodePtr cellFrame(NodePtr content, PrintTableCellBorders borders) {
  if (!borders.any()) return content;
  return std::make_unique<BorderNode>(std::move(content), borders, 2, 2);
}

// The weight of a cell in its row; only the ratio to the other cells matters. Three cells share 5,
// 5, 4 and five share 6, 2, 2, 2, 2. In rows of other sizes the position gives 3, 3, 2, 8 times
// the colspan, so a second cell spanning two columns gets 6. A colspan of 4 or more overrides all
// of this with 14.
int cellShare(const PrintTableCell& cell, int index, int count) {
  if (cell.colspan >= 4) return 14;
  if (count == 3) return index == 2 ? 4 : 5;
  if (count == 5) return index == 0 ? 6 : 2;
  static constexpr int kBase[4] = {3, 3, 2, 8};
  if (index < 4) return cell.colspan * kBase[index];
  return cell.colspan;
}

// Builds one line of cells, or null when parsing leaves no cells, which callers take as nothing
// drawn. The bold argument applies to the whole line and is joined with each cell's own boldness.
NodePtr cellsRow(const BlockContext& context, const Json& rawCells, bool bold, double fontSize, bool solid) {
  const QList<PrintTableCell> cells = PosPrintBlockUtils::parseTableCells(rawCells, solid);
  if (cells.isEmpty()) return nullptr;
  // A lone cell spanning four or more columns is treated as running text: it is wrapped by
  // character count for the paper width and stacked line by line inside one frame, instead of
  // becoming a row with a single share.
  if (cells.size() == 1 && cells.front().colspan >= 4) {
    const PrintTableCell& cell = cells.front();
    auto stack = std::make_unique<ColumnNode>();
    for (const QString& piece :
         PosPrintBlockUtils::wrapText(cell.text.value_or(QString()), wrapChars(context.options.paperWidthMm))) {
      stack->add(cellText(context, piece, cell.align, fontSize, bold || cell.bold, cell.borders.any()));
    }
    return cellFrame(std::move(stack), cell.borders);
  }
  auto row = std::make_unique<RowNode>(context.options.rightToLeft, RowNode::Cross::stretch);
  for (int i = 0; i < cells.size(); ++i) {
    const PrintTableCell& cell = cells[i];
    const int share = cellShare(cell, i, static_cast<int>(cells.size()));
    // A skipped cell still occupies its share with an empty node; leaving it out would widen the
    // other cells and shift them out of line with the rows above and below.
    if (cell.skip) {
      row->add(std::make_unique<SpaceNode>(0), share);
      continue;
    }
    row->add(cellFrame(cellText(context, cell.text.value_or(QString()), cell.align, fontSize, bold || cell.bold,
                                cell.borders.any()),
                       cell.borders),
             share);
  }
  return row;
}

// Header cells win over header columns when both are given. The cells go through cellsRow, always
// bold and at size 9; the columns form a simple row without borders or spans.
NodePtr headerRow(const BlockContext& context, const Json& header, bool solid) {
  const Json& cells = tableMember(header, "cells");
  if (cells.is_array() && !cells.empty()) return cellsRow(context, cells, true, 9, solid);
  const Json& columns = tableMember(header, "columns");
  if (!columns.is_array() || columns.empty()) return nullptr;
  static constexpr int kShares[4] = {3, 3, 2, 8};
  auto row = std::make_unique<RowNode>(context.options.rightToLeft, RowNode::Cross::top);
  int index = 0;
  for (const Json& entry : columns) {
    // Plain values that yield no cell text fall back to their JSON text form, but an object
    // without text becomes an empty string so that raw JSON is not shown as a heading. The empty
    // entry still keeps its share of the row.
    const QString text = PosPrintBlockUtils::cellText(entry).value_or(entry.is_object() ? QString() : jsonTextForm(entry));
    row->add(context.text(text, 9, 700, LayoutAlign::start, context.options.rightToLeft), index < 4 ? kShares[index] : 1);
    ++index;
  }
  return row;
}

NodePtr lineAndCellTable(const Json& block, const BlockContext& context) {
  const Json& rows = tableMember(block, "rows");
  if (!rows.is_array() || rows.empty()) return nullptr;
  const Json& border = tableMember(block, "border");
  const bool solid = border.is_string() && border.get<std::string>() == "solid";
  auto column = std::make_unique<ColumnNode>();
  const Json& header = tableMember(block, "header");
  if (header.is_object()) {
    if (NodePtr node = headerRow(context, header, solid)) column->add(std::move(node));
  }
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    // Unframed rows are set apart by a small gap; with a solid border the gap is left out so that
    // the frames of neighbouring rows meet.
    if (!solid) column->add(std::make_unique<SpaceNode>(4));
    bool drew = false;
    const Json& lines = tableMember(row, "lines");
    if (lines.is_array() && !lines.empty()) {
      for (const Json& line : lines) {
        if (!line.is_object() || !tableMember(line, "cells").is_array()) continue;
        if (NodePtr node = cellsRow(context, tableMember(line, "cells"), tableFlag(tableMember(line, "bold")), 10, solid)) {
          column->add(std::move(node));
          drew = true;
        }
      }
    }
    // The row's own "cells" are a fallback: they are used only when none of its "lines" produced a
    // node, so a row carrying both is not drawn twice.
    if (drew) continue;
    const Json& cells = tableMember(row, "cells");
    if (cells.is_array() && !cells.empty()) {
      if (NodePtr node = cellsRow(context, cells, tableFlag(tableMember(row, "bold")), 10, solid)) column->add(std::move(node));
    }
  }
  return padded(std::move(column), 4, 4);
}

// Builds the heading and one line per object row, both over the same kept columns and weights,
// which keeps values under their labels. An empty rows array is accepted and still gives the
// heading.
NodePtr columnTable(const Json& block, const Json& rows, const BlockContext& context) {
  const Json& columns = tableMember(block, "columns");
  if (!columns.is_array() || columns.empty() || !rows.is_array()) return nullptr;
  // These pointers refer into the block's own "columns" array, so they hold only while the block
  // is alive and unchanged; they are not kept past this function.
  std::vector<const Json*> keptColumns;
  for (const Json& column : columns) {
    if (column.is_object()) keptColumns.push_back(&column);
  }
  const bool rtl = context.options.rightToLeft;
  auto table = std::make_unique<ColumnNode>();
  const Json& meta = tableMember(block, "meta");
  const Json& style = meta.is_object() ? tableMember(meta, "style") : Json();
  // The heading is hidden only by an explicit boolean false; a missing value or one of another
  // type leaves it shown.
  const bool showHeader = !(style.is_object() && tableMember(style, "show_header").is_boolean() &&
                            !tableMember(style, "show_header").get<bool>());
  if (showHeader) {
    auto header = std::make_unique<RowNode>(rtl, RowNode::Cross::center);
    for (const Json* column : keptColumns) {
      header->add(context.text(tableTextOf(tableMember(*column, "label")), 10, 700, columnAlign(*column), rtl), columnWeight(*column));
    }
    table->add(std::move(header));
  }
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    table->add(std::make_unique<SpaceNode>(4));
    auto line = std::make_unique<RowNode>(rtl, RowNode::Cross::top);
    for (const Json* column : keptColumns) {
      const Json& keyValue = tableMember(*column, "key");
      const std::string key = keyValue.is_null() ? std::string() : jsonTextForm(keyValue).toStdString();
      // The const subscript needs a key that exists, so contains is checked first. A row lacking
      // the column's key gets an empty text, which still takes the column's weight and keeps the
      // later columns in place.
      const QString text = row.contains(key) ? tableTextOf(row[key]) : QString();
      line->add(context.text(text, 10, 400, columnAlign(*column), rtl, 1.2), columnWeight(*column));
    }
    table->add(std::move(line));
  }
  return padded(std::move(table), 4, 4);
}

}  // namespace

// When "rows" is null the rows are taken from "items"; an empty "rows" array is not null and is
// used as it is. Only the first row is inspected, so the rows of one table are all read in the
// same form, and an empty array goes to the column form.
NodePtr buildTableBlock(const Json& block, const BlockContext& context) {
  const Json& rowsValue = tableMember(block, "rows");
  const Json& rows = rowsValue.is_null() ? tableMember(block, "items") : rowsValue;
  if (rows.is_array() && !rows.empty() && rows.front().is_object() &&
      (rows.front().contains("lines") || rows.front().contains("cells"))) {
    return lineAndCellTable(block, context);
  }
  return columnTable(block, rows, context);
}

}  // namespace orvo::render
