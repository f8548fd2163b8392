#include "core/printing/template_html_limits.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace orvo {

qsizetype templateTagEnd(const QString& html, qsizetype from) {
  const qsizetype size = html.size();
  qsizetype k = from;
  QChar quote;
  while (k < size && (html.at(k) != u'>' || !quote.isNull())) {
    const QChar q = html.at(k);
    if (!quote.isNull()) {
      if (q == quote) quote = QChar();
    } else if (q == u'"' || q == u'\'') {
      quote = q;
    }
    ++k;
  }
  return k;
}

namespace {

// One piece of the HTML: text, a tag, markup copied as it stands (a comment, a declaration), or the raw
// content of a <style> or <script> element.
struct Token {
  enum Kind { text, tag, markup, styleText, scriptText };
  Kind kind = text;
  qsizetype start = 0;
  qsizetype end = 0;
  QString name;  // lower case, for tags
  bool closing = false;
  bool selfClosing = false;
  bool dropped = false;
  int table = -1;   // for a cell: the table it belongs to
  int row = 0;      // for a cell: its row within that table
  int colspan = 1;  // for a cell: the spans it gets
  int rowspan = 1;
};

bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
  for (const char* known : names) {
    if (name == QLatin1String(known)) return true;
  }
  return false;
}

bool isVoid(const QString& name) {
  return isOneOf(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
                        "link", "meta", "param", "source", "track", "wbr"});
}

bool isTablePart(const QString& name) {
  return isOneOf(name, {"table", "thead", "tbody", "tfoot", "tr", "td", "th", "caption", "colgroup"});
}

// Opening one of these ends a paragraph left open.
bool closesParagraph(const QString& name) {
  return isOneOf(name, {"address", "article", "aside", "blockquote", "center", "div", "dl", "fieldset", "footer",
                        "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "menu", "nav", "ol",
                        "p", "pre", "section", "table", "ul", "dd", "dt"});
}

std::vector<Token> tokenize(const QString& html) {
  std::vector<Token> tokens;
  const qsizetype size = html.size();
  qsizetype i = 0;
  while (i < size) {
    if (html.at(i) != u'<') {
      qsizetype next = html.indexOf(u'<', i);
      if (next < 0) next = size;
      tokens.push_back({.kind = Token::text, .start = i, .end = next});
      i = next;
      continue;
    }
    if (QStringView(html).sliced(i).startsWith(u"<!--")) {
      const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
      const qsizetype end = close < 0 ? size : close + 3;
      tokens.push_back({.kind = Token::markup, .start = i, .end = end});
      i = end;
      continue;
    }
    qsizetype k = i + 1;
    const bool closing = k < size && html.at(k) == u'/';
    if (closing) ++k;
    const qsizetype nameStart = k;
    while (k < size && html.at(k).isLetterOrNumber()) ++k;
    const QString name = html.mid(nameStart, k - nameStart).toLower();
    k = templateTagEnd(html, k);
    const qsizetype end = k < size ? k + 1 : size;
    if (name.isEmpty()) {
      tokens.push_back({.kind = Token::markup, .start = i, .end = end});
      i = end;
      continue;
    }
    const bool selfClosing = k < size && k > i + 1 && html.at(k - 1) == u'/';
    tokens.push_back({.kind = Token::tag, .start = i, .end = end, .name = name, .closing = closing, .selfClosing = selfClosing});
    i = end;
    // The content of a style sheet or a script is not markup, up to its own closing tag.
    if (!closing && !selfClosing && (name == QLatin1String("style") || name == QLatin1String("script"))) {
      qsizetype close = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
      if (close < 0) close = size;
      tokens.push_back({.kind = name == QLatin1String("style") ? Token::styleText : Token::scriptText, .start = i, .end = close});
      i = close;
    }
  }
  return tokens;
}

// The nesting the engine would build, with the opening tags past the limits (and their closing tags)
// marked dropped. Optional closing tags end as HTML ends them, so sibling items and cells do not count
// as nesting.
void limitDepth(std::vector<Token>& tokens) {
  std::vector<QString> open;
  std::vector<QString> dropped;  // opening tags left out past the limit, innermost last
  auto popTo = [&open](const std::initializer_list<const char*> targets, const std::initializer_list<const char*> scope) {
    for (qsizetype j = qsizetype(open.size()) - 1; j >= 0; --j) {
      if (isOneOf(open[size_t(j)], targets)) {
        open.resize(size_t(j));
        return;
      }
      if (isOneOf(open[size_t(j)], scope)) return;
    }
  };
  for (Token& token : tokens) {
    if (token.kind != Token::tag || isVoid(token.name)) continue;
    const QString& name = token.name;
    if (token.closing) {
      const auto inner = std::find(dropped.rbegin(), dropped.rend(), name);
      if (inner != dropped.rend()) {
        dropped.erase(std::prev(inner.base()), dropped.end());
        token.dropped = true;
        continue;
      }
      dropped.clear();
      const auto match = std::find(open.rbegin(), open.rend(), name);
      if (match != open.rend()) open.erase(std::prev(match.base()), open.end());
      continue;
    }
    if (token.selfClosing) continue;
    if (!dropped.empty() && !isTablePart(name)) {
      dropped.push_back(name);
      token.dropped = true;
      continue;
    }
    if (!open.empty() && open.back() == QLatin1String("p") && closesParagraph(name)) open.pop_back();
    if (name == QLatin1String("li")) {
      popTo({"li"}, {"ul", "ol", "menu", "table", "td", "th"});
    } else if (name == QLatin1String("dt") || name == QLatin1String("dd")) {
      popTo({"dt", "dd"}, {"dl", "table", "td", "th"});
    } else if (name == QLatin1String("tr")) {
      popTo({"tr"}, {"table"});
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
      popTo({"td", "th"}, {"tr", "table"});
    } else if (isOneOf(name, {"thead", "tbody", "tfoot"})) {
      popTo({"thead", "tbody", "tfoot"}, {"table"});
    } else if (name == QLatin1String("option")) {
      popTo({"option"}, {"select"});
    }
    const size_t limit = size_t(TemplateHtmlLimits::kMaxDepth) + (isTablePart(name) ? TemplateHtmlLimits::kMaxTableDepth : 0);
    if (open.size() >= limit) {
      dropped.push_back(name);
      token.dropped = true;
      continue;
    }
    open.push_back(name);
  }
}

struct TableShape {
  int rows = 0;
  int columns = 0;  // the most cells a row holds
  std::vector<std::vector<Token*>> cells;  // by row
};

// The rows and columns each table really has, and each cell's table, row and cells in order.
std::vector<TableShape> measureTables(std::vector<Token>& tokens) {
  struct Open {
    int id;
    bool rowOpen = false;
  };
  std::vector<TableShape> shapes;
  std::vector<Open> open;
  for (Token& token : tokens) {
    if (token.kind != Token::tag || token.dropped) continue;
    const QString& name = token.name;
    if (name == QLatin1String("table")) {
      if (token.closing) {
        if (!open.empty()) open.pop_back();
      } else {
        open.push_back({int(shapes.size())});
        shapes.emplace_back();
      }
      continue;
    }
    if (open.empty()) continue;
    Open& table = open.back();
    TableShape& shape = shapes[size_t(table.id)];
    if (name == QLatin1String("tr")) {
      table.rowOpen = !token.closing;
      if (!token.closing) shape.cells.emplace_back();
    } else if (!token.closing && (name == QLatin1String("td") || name == QLatin1String("th"))) {
      if (!table.rowOpen) {
        shape.cells.emplace_back();
        table.rowOpen = true;
      }
      shape.cells.back().push_back(&token);
      shape.columns = std::max(shape.columns, int(shape.cells.back().size()));
      token.table = table.id;
      token.row = int(shape.cells.size()) - 1;
    }
  }
  for (TableShape& shape : shapes) shape.rows = int(shape.cells.size());
  return shapes;
}

struct Attribute {
  QString name;  // lower case
  qsizetype valueStart = -1;
  qsizetype valueEnd = -1;  // without the quotes
};

// The attributes of a tag, by position in the HTML.
std::vector<Attribute> attributesOf(const QString& html, const Token& token) {
  std::vector<Attribute> attributes;
  qsizetype k = token.start + 1 + (token.closing ? 1 : 0) + token.name.size();
  const qsizetype end = token.end;
  auto isSpace = [&](qsizetype at) { return html.at(at).isSpace(); };
  while (k < end) {
    while (k < end && (isSpace(k) || html.at(k) == u'/')) ++k;
    if (k >= end || html.at(k) == u'>') break;
    const qsizetype nameStart = k;
    while (k < end && !isSpace(k) && html.at(k) != u'=' && html.at(k) != u'>' && html.at(k) != u'/') ++k;
    Attribute attribute{html.mid(nameStart, k - nameStart).toLower()};
    while (k < end && isSpace(k)) ++k;
    if (k < end && html.at(k) == u'=') {
      ++k;
      while (k < end && isSpace(k)) ++k;
      if (k < end && (html.at(k) == u'"' || html.at(k) == u'\'')) {
        const QChar quote = html.at(k);
        const qsizetype close = html.indexOf(quote, k + 1);
        attribute.valueStart = k + 1;
        attribute.valueEnd = close < 0 || close >= end ? end : close;
        k = attribute.valueEnd + 1;
      } else {
        attribute.valueStart = k;
        while (k < end && !isSpace(k) && html.at(k) != u'>') ++k;
        attribute.valueEnd = k;
      }
    }
    if (attribute.name.isEmpty()) {
      ++k;
      continue;
    }
    attributes.push_back(std::move(attribute));
  }
  return attributes;
}

// The span a cell's attribute asks for (1 when it names none the engine reads).
int askedSpan(const QString& html, const Token& token, QLatin1String attributeName);

// Places each table's cells on its grid the way the engine does (a cell takes the first columns that no
// row span from above covers) and gives each its spans: a colspan no wider than the columns its row has
// left, a rowspan no longer than the rows left, and a rowspan from above ended where it would push a
// later row's cells past the table's columns.
void placeCells(const QString& html, std::vector<TableShape>& shapes) {
  for (TableShape& shape : shapes) {
    const int columns = std::max(1, shape.columns);
    std::vector<int> coveredUntil(size_t(columns), 0);  // the row each column is covered to (excluded)
    std::vector<Token*> coveredBy(size_t(columns), nullptr);
    auto nextFree = [&](int column, int row) {
      while (column < columns && coveredUntil[size_t(column)] > row) ++column;
      return column;
    };
    for (int row = 0; row < shape.rows; ++row) {
      const std::vector<Token*>& cells = shape.cells[size_t(row)];
      int column = 0;
      for (size_t j = 0; j < cells.size(); ++j) {
        Token& cell = *cells[j];
        const int still = int(cells.size() - j);  // this cell and the ones after it
        const int from = column;
        column = nextFree(column, row);
        int free = 0;
        for (int k = column; k < columns; ++k) free += coveredUntil[size_t(k)] > row ? 0 : 1;
        if (free < still) {
          // Row spans from above leave this row too few columns: they end here.
          for (int k = from; k < columns; ++k) {
            Token* above = coveredBy[size_t(k)];
            if (coveredUntil[size_t(k)] <= row || !above) continue;
            above->rowspan = row - above->row;
            for (int m = 0; m < columns; ++m) {
              if (coveredBy[size_t(m)] == above) coveredUntil[size_t(m)] = row;
            }
          }
          column = nextFree(from, row);
        }
        cell.colspan = std::clamp(askedSpan(html, cell, QLatin1String("colspan")), 1, std::max(1, columns - column - (still - 1)));
        cell.rowspan = std::clamp(askedSpan(html, cell, QLatin1String("rowspan")), 1, shape.rows - row);
        if (cell.rowspan > 1) {
          for (int k = column; k < std::min(columns, column + cell.colspan); ++k) {
            coveredUntil[size_t(k)] = row + cell.rowspan;
            coveredBy[size_t(k)] = &cell;
          }
        }
        column += cell.colspan;
      }
    }
  }
}

// The value with a whole number above `cap` brought to it; nothing when it stays.
std::optional<QString> cappedNumber(const QString& value, int cap) {
  bool ok = false;
  const qlonglong number = value.trimmed().toLongLong(&ok);
  if (!ok || number <= cap) return std::nullopt;
  return QString::number(cap);
}

int askedSpan(const QString& html, const Token& token, QLatin1String attributeName) {
  for (const Attribute& attribute : attributesOf(html, token)) {
    if (attribute.name != attributeName || attribute.valueStart < 0) continue;
    bool ok = false;
    const qlonglong number = html.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart).trimmed().toLongLong(&ok);
    return ok && number > 1 ? int(std::min<qlonglong>(number, 1 << 20)) : 1;
  }
  return 1;
}

// A <font size>: 1 to 7, or a step of -2 to +4 from the usual 3.
std::optional<QString> cappedFontSize(const QString& value) {
  const QString trimmed = value.trimmed();
  bool ok = false;
  const qlonglong number = trimmed.toLongLong(&ok);
  if (!ok) return std::nullopt;
  const bool relative = trimmed.startsWith(u'+') || trimmed.startsWith(u'-');
  const qlonglong low = relative ? -2 : 1;
  const qlonglong high = relative ? 4 : 7;
  if (number >= low && number <= high) return std::nullopt;
  const qlonglong capped = std::clamp(number, low, high);
  return relative && capped >= 0 ? QStringLiteral("+") + QString::number(capped) : QString::number(capped);
}

// The tag's text with its oversized spans and font sizes brought within the limits.
QString limitedTag(const QString& html, const Token& token) {
  QString tag = html.mid(token.start, token.end - token.start);
  if (token.closing) return tag;
  const bool cell = token.table >= 0;
  const bool font = token.name == QLatin1String("font");
  struct Change {
    qsizetype start;
    qsizetype end;
    QString text;
  };
  std::vector<Change> changes;
  for (const Attribute& attribute : attributesOf(html, token)) {
    if (attribute.valueStart < 0) continue;
    const QString value = html.mid(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
    std::optional<QString> replaced;
    if (cell && attribute.name == QLatin1String("colspan")) {
      replaced = cappedNumber(value, token.colspan);
    } else if (cell && attribute.name == QLatin1String("rowspan")) {
      replaced = cappedNumber(value, token.rowspan);
    } else if (font && attribute.name == QLatin1String("size")) {
      replaced = cappedFontSize(value);
    } else if (attribute.name == QLatin1String("style")) {
      const QString capped = TemplateHtmlLimits::capFontSizes(value);
      if (capped != value) replaced = capped;
    }
    if (replaced) changes.push_back({attribute.valueStart - token.start, attribute.valueEnd - token.start, *replaced});
  }
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    tag.replace(change->start, change->end - change->start, change->text);
  }
  return tag;
}

// How many pixels one unit of a font size is, at most (relative units against a 16-pixel parent).
double pixelsPer(QStringView unit) {
  const QString lower = unit.toString().toLower();
  if (lower.isEmpty() || lower == QLatin1String("px")) return 1;
  if (lower == QLatin1String("pt")) return 4.0 / 3.0;
  if (lower == QLatin1String("pc")) return 16;
  if (lower == QLatin1String("in")) return 96;
  if (lower == QLatin1String("cm")) return 96 / 2.54;
  if (lower == QLatin1String("mm")) return 96 / 25.4;
  if (lower == QLatin1String("q")) return 96 / 101.6;
  if (lower == QLatin1String("em") || lower == QLatin1String("rem")) return 16;
  if (lower == QLatin1String("ex") || lower == QLatin1String("ch")) return 8;
  if (lower == QLatin1String("%")) return 0.16;
  return 1;
}

}  // namespace

QString TemplateHtmlLimits::capFontSizes(const QString& css) {
  static const QRegularExpression kDeclaration(QStringLiteral(R"((?<![\w-])(font-size|font)\s*:\s*([^;}"]*))"),
                                               QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kLength(
      QStringLiteral(R"((?<![\w.#-])(\d*\.?\d+)\s*(px|pt|pc|in|cm|mm|q|rem|em|ex|ch|%)?(?![\w.%]))"),
      QRegularExpression::CaseInsensitiveOption);
  if (!css.contains(QLatin1String("font"), Qt::CaseInsensitive)) return css;
  QString result;
  qsizetype copied = 0;
  QRegularExpressionMatchIterator declarations = kDeclaration.globalMatch(css);
  while (declarations.hasNext()) {
    const QRegularExpressionMatch declaration = declarations.next();
    const bool sizeOnly = declaration.captured(1).size() > 4;
    const qsizetype valueStart = declaration.capturedStart(2);
    const QString value = declaration.captured(2);
    QRegularExpressionMatchIterator lengths = kLength.globalMatch(value);
    while (lengths.hasNext()) {
      const QRegularExpressionMatch length = lengths.next();
      // In the shorthand a bare number is the weight, not a size.
      if (!sizeOnly && length.captured(2).isEmpty()) continue;
      const double pixels = length.captured(1).toDouble() * pixelsPer(length.captured(2));
      if (pixels <= kMaxFontPx) continue;
      result += QStringView(css).mid(copied, valueStart + length.capturedStart(0) - copied);
      result += QString::number(kMaxFontPx) + QStringLiteral("px");
      copied = valueStart + length.capturedEnd(0);
    }
  }
  if (copied == 0) return css;
  result += QStringView(css).sliced(copied);
  return result;
}

int TemplateHtmlLimits::styleSelectors(QStringView css) {
  int selectors = 0;
  QString head;  // the text since the last rule or declaration ended, comments left out
  const qsizetype size = css.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = css.at(i);
    if (c == u'/' && i + 1 < size && css.at(i + 1) == u'*') {
      const qsizetype close = css.indexOf(u"*/", i + 2);
      i = close < 0 ? size : close + 1;
      continue;
    }
    if (c == u';' || c == u'}') {
      head.clear();
    } else if (c == u'{') {
      const QString selector = head.trimmed();
      if (!selector.isEmpty() && !selector.startsWith(u'@')) selectors += 1 + int(selector.count(u','));
      head.clear();
    } else {
      head += c;
    }
  }
  return selectors;
}

QString TemplateHtmlLimits::apply(const QString& html) {
  std::vector<Token> tokens = tokenize(html);
  limitDepth(tokens);
  std::vector<TableShape> shapes = measureTables(tokens);
  placeCells(html, shapes);
  QString result;
  result.reserve(html.size());
  for (const Token& token : tokens) {
    if (token.dropped) continue;
    if (token.kind == Token::tag) {
      result += limitedTag(html, token);
    } else if (token.kind == Token::styleText) {
      result += capFontSizes(html.mid(token.start, token.end - token.start));
    } else {
      result += QStringView(html).mid(token.start, token.end - token.start);
    }
  }
  return result;
}

}  // namespace orvo
