#pragma once

// A template's document, as the rich-text engine parsed it, weighed and brought within what the engine lays
// out in bounded time, before any layout. Everything here reads the parsed document (its frames, tables,
// cells, blocks and formats), never the HTML text: what the engine built is what is weighed, however the
// HTML was spelled.
//
// Brought within limits (a document within every limit is left as it was):
// - table columns that only a span wider than the table's rows made ("colspan=100" for a full-width
//   row) are removed, the spans shrinking with them, in a table of at most kMaxTrimmedGrid grid places;
// - a font size is at most kMaxFontPx pixels;
// - a line height is at most kMaxLineHeightPx pixels (kMaxLineHeightPercent as a proportion), a block's
//   top and bottom margins at most kMaxSpacingPx.
// What cannot be brought down without changing the receipt (many cells, deep nesting of tables, long
// unbroken words, much text) is weighed: TemplateHtmlLimits::Weight.
#include <QtGlobal>

class QTextDocument;

namespace orvo {

class TemplateHtmlLimits {
public:
  TemplateHtmlLimits() = delete;

  // The largest grid (rows times columns) whose span-made columns are removed: the engine's removal of
  // cells grows with the square of the grid, so a larger one stays as it is (and weighs as much).
  static constexpr qint64 kMaxTrimmedGrid = 16'000;
  static constexpr int kMaxFontPx = 64;
  static constexpr int kMaxLineHeightPx = 96;
  static constexpr int kMaxLineHeightPercent = 400;
  static constexpr int kMaxSpacingPx = 200;

  // Brings the document within the limits above. Call it after setHtml and before any layout.
  static void apply(QTextDocument& document);

  // What laying the parsed document out costs. Each part counts against the most that alone is laid out
  // in about 100 ms of processor time here; together they share it (load() is 1 for that much).
  struct Weight {
    qsizetype characters = 0;
    int blocks = 0;
    int tables = 0;
    qint64 cells = 0;        // grid places of every table, each table's counted kNestingCost times per level it is nested in
    int tableDepth = 0;      // the deepest nesting of tables
    int longestWord = 0;     // characters with no place to break a line
    qint64 longWordLetters = 0;  // the letters of the words longer than kLongWord, counted more inside tables

    double load() const;
  };

  static constexpr qsizetype kMaxCharacters = 96 * 1024;
  static constexpr int kMaxBlocks = 6000;
  static constexpr int kMaxTables = 200;
  static constexpr qint64 kMaxCells = 600;
  static constexpr int kMaxTableDepth = 6;
  static constexpr int kNestingCost = 3;
  static constexpr int kMaxWord = 10000;
  static constexpr int kLongWord = 64;
  static constexpr qint64 kMaxLongWordLetters = 20000;

  static Weight weigh(const QTextDocument& document);
};

}  // namespace orvo
