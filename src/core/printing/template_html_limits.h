#pragma once

// A template's HTML brought within what the rich-text engine lays out in bounded time, before the engine
// sees it. The engine's cost grows with things the HTML can name for free: a cell spanning a thousand
// columns makes a thousand columns, a row span a thousand rows, thousands of unclosed elements as many
// nested frames, a 5,000-pixel font a page metres long. Each is brought to a sane limit here; HTML within
// every limit comes back unchanged, character for character, so ordinary receipts print as they did.
//
// - a cell's colspan is at most the most cells any row of its table holds, its rowspan at most the rows
//   left in its table from its own;
// - elements nest at most kMaxDepth deep (table parts at most kMaxTableDepth more): deeper opening tags
//   and their closing tags are left out, their text stays;
// - a font size in a style sheet or a style attribute is at most kMaxFontPx pixels, a <font size> within
//   the seven HTML sizes.
// The style rules are not changed: TemplateHtmlPage::weigh counts their selectors (styleSelectors).
#include <QString>
#include <QStringView>

namespace orvo {

class TemplateHtmlLimits {
public:
  TemplateHtmlLimits() = delete;

  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxTableDepth = 32;
  static constexpr int kMaxFontPx = 64;

  // The HTML within the limits above; the same text when it already is.
  static QString apply(const QString& html);

  // The selectors of the rules in a style sheet's text (each selector of a group counts): the engine
  // matches every one against every element.
  static int styleSelectors(QStringView css);

  // The declarations' font sizes brought to kMaxFontPx (a style sheet's text or a style attribute's).
  static QString capFontSizes(const QString& css);
};

// Where a tag that started before `from` ends: the index of its closing '>' (a '>' inside a quoted attribute
// value does not count), or the text's length when it never closes.
qsizetype templateTagEnd(const QString& html, qsizetype from);

}  // namespace orvo
