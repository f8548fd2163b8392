/*
 * Extracts a printable preview from a response body of loosely known shape and can mark it as an
 * unpaid bill or write a draft reference into it. fromApiBody takes the blocks, or else searches
 * for sections, and looks separately for HTML and a paper width. The searches walk nested wrappers
 * down to a fixed depth, and the first usable hit wins. The two with... methods work on a copy and
 * leave the original as it was; the reference goes into an existing blank "Ref" place where there
 * is one, otherwise into a line of its own.
 */
#include "core/models/pos_template_preview.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <limits>
#include <string_view>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

// Bounds each recursive walk, so a deeply nested body cannot exhaust the stack. The outermost
// value is depth 0, and whatever lies below depth 8 is ignored.
constexpr int kMaxDepth = 8;

// Gives a shared null for a missing key or a non-object, so lookups can be chained without checks.
// The result refers into the object passed in and must not outlive it.
const Json& member(const Json& object, std::string_view key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

std::vector<Json> objectsOf(const Json& list) {
  std::vector<Json> out;
  for (const Json& element : list) {
    if (element.is_object()) out.push_back(element);
  }
  return out;
}

// Only the first element is judged. A "type" alone is not enough, since other records carry one
// too: {"type":"text","text":"Hi"} passes, {"type":"receipt","name":"A"} does not.
bool looksLikeSectionsList(const Json& list) {
  if (!list.is_array() || list.empty() || !list.front().is_object()) return false;
  const Json& first = list.front();
  if (!first.contains("type")) return false;
  for (const char* key : {"text", "meta", "key", "columns", "rows"}) {
    if (first.contains(key)) return true;
  }
  return false;
}

// An array is either the list itself or is searched element by element. In an object, the keys
// that name sections are tried before the general wrappers, so a direct list wins over one buried
// in "data".
std::vector<Json> findSections(const Json& value, int depth) {
  if (depth > kMaxDepth || value.is_null()) return {};
  if (value.is_array()) {
    if (looksLikeSectionsList(value)) return objectsOf(value);
    for (const Json& element : value) {
      std::vector<Json> found = findSections(element, depth + 1);
      if (!found.empty()) return found;
    }
    return {};
  }
  if (!value.is_object()) return {};
  for (const char* key : {"sections", "print_sections", "receipt_sections", "preview_sections", "print_json", "printJson"}) {
    const Json& candidate = member(value, key);
    if (candidate.is_array() && looksLikeSectionsList(candidate)) return objectsOf(candidate);
    if (candidate.is_object()) {
      std::vector<Json> found = findSections(candidate, depth + 1);
      if (!found.empty()) return found;
    }
  }
  for (const char* key : {"data", "attributes", "preview", "print_data", "result", "payload"}) {
    std::vector<Json> found = findSections(member(value, key), depth + 1);
    if (!found.empty()) return found;
  }
  return {};
}

std::optional<QString> decodeBase64Text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  const QString text = jsonTextForm(value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // Strict decoding turns away ordinary text that merely sits under a base64 key, where the
  // lenient mode would skip the bad characters and return garbage.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || text.size() != text.toLatin1().size()) return std::nullopt;
  // Stateless makes a UTF-8 sequence cut off at the end count as an error too.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString out = utf8.decode(*decoded);
  if (utf8.hasError()) return std::nullopt;
  const QString trimmed = out.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Within one object plain HTML wins over base64, and both win over nested objects. "preview" is in
// two lists because it may be the HTML text itself or an object that holds it.
std::optional<QString> findHtml(const Json& value, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  if (value.is_array()) {
    for (const Json& element : value) {
      if (std::optional<QString> found = findHtml(element, depth + 1)) return found;
    }
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"html", "preview_html", "rendered_html", "content_html", "body_html", "preview", "content"}) {
    const Json& candidate = member(value, key);
    if (candidate.is_string()) {
      // Keys such as "content" may hold a short remark, so a text needs at least 21 characters to
      // be taken. hasContent and preferHtmlPreview apply the same limit.
      const QString trimmed = QString::fromStdString(candidate.get<std::string>()).trimmed();
      if (trimmed.size() > 20) return trimmed;
    }
  }
  for (const char* key : {"html_base64", "preview_base64", "content_base64"}) {
    if (std::optional<QString> decoded = decodeBase64Text(member(value, key))) return decoded;
  }
  for (const char* key : {"data", "attributes", "preview", "print_data"}) {
    if (std::optional<QString> found = findHtml(member(value, key), depth + 1)) return found;
  }
  return std::nullopt;
}

std::optional<int> findPaperWidth(const Json& value, int depth) {
  if (depth > kMaxDepth || !value.is_object()) return std::nullopt;
  const Json& paper = member(value, "paper");
  // A "paper" object goes before the width beside it: {"paper":{"width_mm":80},"paper_width":58}
  // gives 80.
  if (paper.is_object()) {
    if (std::optional<int> found = findPaperWidth(paper, depth + 1)) return found;
  }
  for (const char* key : {"paper_width", "paper_width_mm", "width_mm", "paper_size"}) {
    const Json& candidate = member(value, key);
    if (candidate.is_null() && !value.contains(key)) continue;
    const std::optional<qint64> width = wholeNumberOf(candidate);
    // A zero, negative or oversized width is passed over, and the search goes on with the next
    // key.
    if (width && *width > 0 && *width <= std::numeric_limits<int>::max()) return static_cast<int>(*width);
  }
  for (const char* key : {"data", "attributes", "preview", "meta", "paper"}) {
    if (std::optional<int> found = findPaperWidth(member(value, key), depth + 1)) return found;
  }
  return std::nullopt;
}

QString trimmedString(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed() : QString();
}

// The plain text of a cell: a non-blank text, or the first non-blank text member of an object.
std::optional<QString> cellPlain(const Json& cell) {
  if (cell.is_string()) {
    const QString text = trimmedString(cell);
    if (!text.isEmpty()) return text;
    return std::nullopt;
  }
  if (cell.is_object()) {
    for (const char* key : {"text", "label", "value", "en", "ar", "ltr", "rtl"}) {
      const QString text = trimmedString(member(cell, key));
      if (!text.isEmpty()) return text;
    }
  }
  return std::nullopt;
}

// Only strings count as text, bare or inside an object, so a list of plain numbers has none.
bool cellsHaveText(const Json& cells) {
  if (!cells.is_array()) return false;
  for (const Json& cell : cells) {
    if (cellPlain(cell)) return true;
  }
  return false;
}

// A row may keep its cells in "lines", directly in "cells" or "columns", or as named members such
// as {"name":"Tea"}. One readable text in any of these makes it visible.
bool rowHasVisibleCells(const Json& row) {
  const Json& lines = member(row, "lines");
  if (lines.is_array()) {
    for (const Json& line : lines) {
      if (line.is_object() && cellsHaveText(member(line, "cells"))) return true;
    }
  }
  if (cellsHaveText(member(row, "cells")) || cellsHaveText(member(row, "columns"))) return true;
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (it.key() == "lines" || it.key() == "cells" || it.key() == "columns") continue;
    if (cellPlain(it.value())) return true;
  }
  return false;
}

bool tableHasRenderableRows(const Json& table) {
  const Json* rows = firstPresent(table, {"rows", "items"});
  if (!rows || !rows->is_array() || rows->empty()) return false;
  for (const Json& row : *rows) {
    if (row.is_object() && rowHasVisibleCells(row)) return true;
  }
  return false;
}

// Boxes are searched through their children, so a table nested in a box counts. A table without a
// visible row does not.
bool blocksIncludeRenderableTable(const Json& items, int depth) {
  if (depth > kMaxDepth || !items.is_array()) return false;
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    const QString type = jsonTextForm(member(item, "type")).toLower();
    if (type == QLatin1String("table") && tableHasRenderableRows(item)) return true;
    if (type == QLatin1String("box") && blocksIncludeRenderableTable(member(item, "children"), depth + 1)) return true;
  }
  return false;
}

// Colons and blanks are folded into single blanks first, so " Ref : " becomes "ref". The blank in
// "ref " lets "Ref No" match but keeps "Refund" out.
bool isRefLabel(const std::optional<QString>& label) {
  if (!label) return false;
  QString text = label->toLower().trimmed();
  if (text.isEmpty()) return false;
  static const QRegularExpression kRuns(QStringLiteral("[:：\\s]+"));
  text.replace(kRuns, QStringLiteral(" "));
  text = text.trimmed();
  return text == QLatin1String("ref") || text == QLatin1String("reference") || text == QLatin1String("invoice ref") ||
         text == QLatin1String("order ref") || text.startsWith(QLatin1String("ref "));
}

// Replaces the shown text and keeps the cell's other members: {"text":"-","bold":true} stays bold.
// An object without "text" gets the reference in "en" or "value" if it has one, and a cell that is
// no object becomes a new one.
Json withCellText(const Json& cell, const QString& reference) {
  const std::string ref = reference.toStdString();
  if (!cell.is_object()) return Json{{"text", ref}};
  Json out = cell;
  if (!out.contains("text") && !out.empty()) {
    if (out.contains("en")) {
      out["en"] = ref;
    } else if (out.contains("value")) {
      out["value"] = ref;
    } else {
      out["text"] = ref;
    }
  } else {
    out["text"] = ref;
  }
  return out;
}

// Edits the item in place and tells whether anything changed. A value is overwritten only when it
// has no text or is a dash, so a reference already there is kept. The item must be an object,
// which the callers check.
bool patchRefInNode(Json& item, const QString& reference, int depth) {
  if (depth > kMaxDepth) return false;
  bool patched = false;
  const QString type = jsonTextForm(member(item, "type")).toLower();
  if (type == QLatin1String("key-value") || type == QLatin1String("kv") || item.contains("key")) {
    if (isRefLabel(cellPlain(member(item, "key")))) {
      const std::optional<QString> value = cellPlain(member(item, "value"));
      if (!value || value->isEmpty() || *value == QLatin1String("-") || *value == QStringLiteral("—")) {
        item["value"] = withCellText(member(item, "value"), reference);
        patched = true;
      }
    }
  }
  if (item.contains("text")) {
    // Matches only when nothing but an optional dash follows the label: "Order Ref: -" becomes
    // "Order Ref: A12", while "Ref: 55" is left alone.
    static const QRegularExpression kRefLine(QStringLiteral("^(.*?\\bRef(?:erence)?\\b\\s*[:：]?\\s*)([-—]?)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kRefLine.match(jsonTextForm(item["text"]).trimmed());
    if (match.hasMatch()) {
      item["text"] = (match.captured(1) + reference).toStdString();
      patched = true;
    }
  }
  for (const char* key : {"rows", "children"}) {
    if (!item.contains(key) || !item[key].is_array()) continue;
    for (Json& child : item[key]) {
      if (!child.is_object()) continue;
      Json copy = child;
      if (patchRefInNode(copy, reference, depth + 1)) {
        child = std::move(copy);
        patched = true;
      }
    }
  }
  return patched;
}

// Every match of `pattern` replaced by its first group, the reference and its second group.
QString insertAfterFirstGroup(const QString& text, const QRegularExpression& pattern, const QString& reference) {
  // The text is pieced together by hand so that the reference goes in literally; QString::replace
  // with a pattern would read a backslash and digit in it as a group.
  QString out;
  qsizetype last = 0;
  QRegularExpressionMatchIterator it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    out += text.mid(last, match.capturedStart(0) - last);
    out += match.captured(1) + reference + match.captured(2);
    last = match.capturedEnd(0);
  }
  out += text.mid(last);
  return out;
}

QString patchRefInHtml(const QString& html, const QString& reference) {
  static const QRegularExpression kLabelBeforeEmptyElement(
      QStringLiteral("(>?\\s*Ref(?:erence)?\\s*[:：]?\\s*<[^>]*>\\s*)(</)"), QRegularExpression::CaseInsensitiveOption);
  // This pattern needs the colon and a tag or the end right after it: "<p>Ref:</p>" gives
  // "<p>Ref:A12</p>". Text directly after the label, as in "Ref: 55", prevents a match.
  static const QRegularExpression kLabelWithColon(QStringLiteral("(Ref(?:erence)?\\s*[:：]\\s*)(</|(?=<)|$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
  return insertAfterFirstGroup(insertAfterFirstGroup(html, kLabelBeforeEmptyElement, reference), kLabelWithColon,
                               reference);
}

// The item goes right below the unpaid banner, found by its id, or to the front when there is no
// banner, so the banner stays on top.
std::vector<Json> withItemAfterBanner(const std::vector<Json>& items, Json item) {
  std::vector<Json> out = items;
  auto at = out.begin();
  for (auto it = out.begin(); it != out.end(); ++it) {
    if (jsonTextForm(member(*it, "id")) == QLatin1String("unpaid-banner")) {
      at = it + 1;
      break;
    }
  }
  out.insert(at, std::move(item));
  return out;
}

}  // namespace

PosTemplatePreview PosTemplatePreview::fromApiBody(const Json& body) {
  PosTemplatePreview preview;
  const Json& blocks = member(body, "blocks");
  if (blocks.is_array() && !blocks.empty() && blocks.front().is_object()) preview.blocks = objectsOf(blocks);
  // Sections are searched for only when there are no blocks, so at most one of the two lists is
  // filled here.
  if (preview.blocks.empty()) preview.sections = findSections(body, 0);
  preview.html = findHtml(body, 0);
  preview.paperWidth = findPaperWidth(body, 0);
  if (body.is_object() && body.contains("schema_version") && !body["schema_version"].is_null()) {
    preview.schemaVersion = jsonTextForm(body["schema_version"]);
  }
  return preview;
}

bool PosTemplatePreview::hasContent() const {
  return !sections.empty() || !blocks.empty() || (html && html->trimmed().size() >= 21);
}

// Items win over the HTML only when they include a table with visible text. Without usable HTML
// the answer is false, even if there are no items either.
bool PosTemplatePreview::preferHtmlPreview() const {
  if (!html || html->trimmed().size() < 21) return false;
  const std::vector<Json>& items = renderItems();
  if (items.empty()) return true;
  return !blocksIncludeRenderableTable(Json(items), 0);
}

Json PosTemplatePreview::unpaidBannerItem() {
  // withItemAfterBanner looks for this id, so the two texts must stay equal.
  return Json{{"id", "unpaid-banner"}, {"type", "box"},   {"text", "UNPAID BILL"}, {"align", "center"},
              {"bold", true},          {"size", 24},      {"border", "solid"}};
}

Json PosTemplatePreview::draftRefItem(const QString& reference) {
  return Json{{"id", "draft-temp-ref"},
              {"type", "key-value"},
              {"key", Json{{"text", "Ref"}, {"bold", true}}},
              {"value", Json{{"text", reference.toStdString()}, {"bold", true}}},
              {"align", "left"},
              {"size", 14}};
}

// The banner goes into the blocks or else the sections; a preview with only HTML comes back
// unchanged. A second call would add a second banner.
PosTemplatePreview PosTemplatePreview::withUnpaidBanner() const {
  PosTemplatePreview out = *this;
  if (!blocks.empty()) {
    out.blocks.insert(out.blocks.begin(), unpaidBannerItem());
  } else if (!sections.empty()) {
    out.sections.insert(out.sections.begin(), unpaidBannerItem());
  }
  return out;
}

PosTemplatePreview PosTemplatePreview::withDraftRef(const QString& reference) const {
  const QString ref = reference.trimmed();
  if (ref.isEmpty()) return *this;
  PosTemplatePreview out = *this;
  bool patched = false;
  for (std::vector<Json>* items : {&out.blocks, &out.sections}) {
    for (Json& item : *items) {
      if (item.is_object() && patchRefInNode(item, ref, 0)) patched = true;
    }
  }
  if (html && !html->trimmed().isEmpty()) {
    const QString patchedHtml = patchRefInHtml(*html, ref);
    if (patchedHtml != *html) {
      out.html = patchedHtml;
      patched = true;
    }
  }
  // A line is added only when no place was filled in the blocks, sections or HTML, so the
  // reference is not repeated. With nothing patched, the original lists still equal the copies and
  // can serve as the source. HTML without items gets no line.
  if (!patched) {
    if (!blocks.empty()) {
      out.blocks = withItemAfterBanner(blocks, draftRefItem(ref));
    } else if (!sections.empty()) {
      out.sections = withItemAfterBanner(sections, draftRefItem(ref));
    }
  }
  return out;
}

}  // namespace orvo
