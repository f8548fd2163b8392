#include "core/printing/template_html_limits.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvo {

namespace {

// Each frame of the document with the number of tables it sits in (a table counts itself).
template <typename Visit>
void eachFrame(QTextFrame* frame, int depth, Visit& visit) {
  for (QTextFrame* child : frame->childFrames()) {
    const bool table = qobject_cast<QTextTable*>(child) != nullptr;
    visit(child, depth + (table ? 1 : 0));
    eachFrame(child, depth + (table ? 1 : 0), visit);
  }
}

// Whether the engine removes the columns from `first` to `end` as asked. It shrinks the spans over them but
// keeps the table as wide unless it removes a cell there too: when spans cover them in every row, the span
// that ends with them is cut off there first (its cells over them then removed), or they stay.
bool removable(QTextTable& table, int first, int end) {
  for (int row = 0; row < table.rows(); ++row) {
    const QTextTableCell cell = table.cellAt(row, first);
    if (cell.row() == row && cell.column() == first) return true;
  }
  for (int row = 0; row < table.rows(); ++row) {
    const QTextTableCell cell = table.cellAt(row, first);
    if (cell.row() == row && cell.column() < first && cell.column() + cell.columnSpan() - 1 == end) {
      table.splitCell(row, cell.column(), cell.rowSpan(), first - cell.column());
      return true;
    }
  }
  return false;
}

// Removes the table's columns that are there only because a span asked for more columns than its table's
// rows fill: in each row such a column is covered by a cell starting to its left, or holds one of the empty
// cells the engine adds after a row's last cell. The engine lays out every column; the spans shrink with them.
void trimGrid(QTextTable& table) {
  const int rows = table.rows();
  const int columns = table.columns();
  // The engine removes a column's cells one by one, each found by a search through all the table's cells:
  // a larger grid is left as it is, and weighed as it is.
  if (qint64(rows) * columns > TemplateHtmlLimits::kMaxTrimmedGrid) return;
  std::vector<char> keep(static_cast<size_t>(columns), 0);
  std::vector<char> spanned(static_cast<size_t>(columns), 0);
  for (int row = 0; row < rows; ++row) {
    // Where the empty cells the engine added after the row's own cells begin.
    int filler = columns;
    while (filler > 0) {
      const QTextTableCell cell = table.cellAt(row, filler - 1);
      const bool added = cell.isValid() && cell.row() == row && cell.column() == filler - 1 && cell.rowSpan() == 1 &&
                         cell.columnSpan() == 1 && cell.firstPosition() == cell.lastPosition();
      if (!added) break;
      --filler;
    }
    for (int column = 0; column < columns; ++column) {
      const QTextTableCell cell = table.cellAt(row, column);
      if (cell.isValid() && cell.column() < column) {
        spanned[static_cast<size_t>(column)] = 1;
      } else if (column < filler) {
        keep[static_cast<size_t>(column)] = 1;
      }
    }
  }
  // Runs from the last to the first, so that the places of the runs still to remove stay.
  for (int end = columns - 1; end >= 0;) {
    if (keep[static_cast<size_t>(end)] || !spanned[static_cast<size_t>(end)]) {
      --end;
      continue;
    }
    int first = end;
    while (first > 0 && !keep[static_cast<size_t>(first - 1)] && spanned[static_cast<size_t>(first - 1)]) --first;
    if (removable(table, first, end)) {
      // In pieces from the right, of about kCellsPerPiece cells: the engine checks each cell it removes
      // against every cell it removed before in the same call.
      constexpr int kCellsPerPiece = 4096;
      const int piece = std::max(1, kCellsPerPiece / std::max(1, table.rows()));
      for (int last = end; last >= first; last -= piece) {
        const int from = std::max(first, last - piece + 1);
        table.removeColumns(from, last - from + 1);
      }
    }
    end = first - 1;
  }
}

// The format with its font size brought to kMaxFontPx; nothing when it is within.
std::optional<QTextCharFormat> cappedFont(const QTextCharFormat& format) {
  constexpr int kMax = TemplateHtmlLimits::kMaxFontPx;
  QTextCharFormat capped = format;
  bool changed = false;
  if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > kMax) {
    capped.setProperty(QTextFormat::FontPixelSize, kMax);
    changed = true;
  }
  if (format.hasProperty(QTextFormat::FontPointSize) && format.doubleProperty(QTextFormat::FontPointSize) * 4 / 3 > kMax) {
    capped.setProperty(QTextFormat::FontPointSize, kMax * 3.0 / 4.0);
    changed = true;
  }
  if (!changed) return std::nullopt;
  return capped;
}

// The block format with its line height brought within the limits; nothing when it is within.
std::optional<QTextBlockFormat> cappedLineHeight(const QTextBlockFormat& format) {
  const int type = format.lineHeightType();
  const qreal height = format.lineHeight();
  if (type == QTextBlockFormat::SingleHeight) return std::nullopt;
  const qreal cap = type == QTextBlockFormat::ProportionalHeight ? TemplateHtmlLimits::kMaxLineHeightPercent
                                                                 : TemplateHtmlLimits::kMaxLineHeightPx;
  if (std::isfinite(height) && std::abs(height) <= cap) return std::nullopt;
  QTextBlockFormat capped = format;
  capped.setLineHeight(std::isfinite(height) ? std::clamp(height, -cap, cap) : 0, type);
  return capped;
}

}  // namespace

void TemplateHtmlLimits::apply(QTextDocument& document) {
  std::vector<QTextTable*> tables;
  auto collect = [&tables](QTextFrame* frame, int) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) tables.push_back(table);
  };
  eachFrame(document.rootFrame(), 0, collect);
  for (QTextTable* table : tables) trimGrid(*table);

  // The changes are gathered first: changing a format splits and merges the fragments being read.
  struct CharChange {
    int from;
    int to;
    QTextCharFormat format;
  };
  std::vector<CharChange> chars;
  std::vector<std::pair<int, QTextBlockFormat>> blocks;
  std::vector<std::pair<int, QTextCharFormat>> blockChars;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (std::optional<QTextBlockFormat> capped = cappedLineHeight(block.blockFormat())) {
      blocks.emplace_back(block.position(), *capped);
    }
    if (std::optional<QTextCharFormat> capped = cappedFont(block.charFormat())) {
      blockChars.emplace_back(block.position(), *capped);
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (std::optional<QTextCharFormat> capped = cappedFont(fragment.charFormat())) {
        chars.push_back({fragment.position(), fragment.position() + fragment.length(), *capped});
      }
    }
  }
  QTextCursor cursor(&document);
  for (const CharChange& change : chars) {
    cursor.setPosition(change.from);
    cursor.setPosition(change.to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(change.format);
  }
  for (const auto& [position, format] : blocks) {
    cursor.setPosition(position);
    cursor.setBlockFormat(format);
  }
  for (const auto& [position, format] : blockChars) {
    cursor.setPosition(position);
    cursor.setBlockCharFormat(format);
  }
}

double TemplateHtmlLimits::Weight::load() const {
  const double word = static_cast<double>(longestWord) / kMaxWord;
  return static_cast<double>(characters) / kMaxCharacters + static_cast<double>(blocks) / kMaxBlocks +
         static_cast<double>(tables) / kMaxTables + static_cast<double>(cells) / static_cast<double>(kMaxCells) +
         word * word + static_cast<double>(longWordLetters) / static_cast<double>(kMaxLongWordLetters);
}

TemplateHtmlLimits::Weight TemplateHtmlLimits::weigh(const QTextDocument& document) {
  Weight weight;
  weight.characters = document.characterCount();
  weight.blocks = document.blockCount();
  auto measure = [&weight](QTextFrame* frame, int depth) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) return;
    ++weight.tables;
    weight.tableDepth = std::max(weight.tableDepth, depth);
    // Each level of nesting lays the inner table out again for its outer table's column widths.
    qint64 cost = 1;
    for (int level = 1; level < depth && cost < (qint64(1) << 40); ++level) cost *= kNestingCost;
    weight.cells = std::min<qint64>(weight.cells + qint64(table->rows()) * table->columns() * cost, qint64(1) << 50);
  };
  eachFrame(document.rootFrame(), 0, measure);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.size() <= kLongWord && text.size() <= weight.longestWord) continue;
    // A word in a table cell is laid out again for the column widths, and often in a narrow column.
    QTextTable* table = nullptr;
    for (QTextFrame* frame = document.frameAt(block.position()); frame && !table; frame = frame->parentFrame()) {
      table = qobject_cast<QTextTable*>(frame);
    }
    const int letterCost = table ? 4 : 1;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    while (breaks.toNextBoundary() >= 0) {
      const qsizetype at = breaks.position();
      const int word = static_cast<int>(at - last);
      weight.longestWord = std::max(weight.longestWord, word);
      if (word > kLongWord) weight.longWordLetters += qint64(word) * letterCost;
      last = at;
    }
  }
  return weight;
}

}  // namespace orvo
