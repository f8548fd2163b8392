/*
 * Checks how template JSON becomes PosTemplate and PosTemplatePreview values and how a preview is
 * then rewritten for unpaid and draft sales. The tests parse small literals and compare fields,
 * with no backend or session. Previews mostly enter through fromApiBody, which searches nested
 * objects for blocks, sections, html and paper width. withUnpaidBanner and withDraftRef hand back
 * a new preview instead of editing the one they are called on, so they can be chained.
 */
#include <gtest/gtest.h>

#include "core/models/pos_template.h"
#include "core/models/pos_template_preview.h"
#include "printing_test_helpers.h"

namespace orvo {
namespace {

using test::json;

// The id beside "attributes" wins over the one inside it (7, not 9). The inner id is used when
// there is no outer one, as the {"id": 9} case below shows.
TEST(PosTemplateTest, ReadsRecordsAndAttributes) {
  const PosTemplate entry = PosTemplate::fromApi(json(R"({"id": 7, "attributes": {"id": 9, "name": "Receipt",
      "type": "simplified_tax_invoice", "is_active": "0", "sort_order": "3", "slug": "std", "paper_size": "80mm"}})"));
  EXPECT_EQ(entry.id, QStringLiteral("7"));
  EXPECT_EQ(entry.name, QStringLiteral("Receipt"));
  EXPECT_EQ(entry.code, QStringLiteral("std"));
  EXPECT_EQ(entry.displayType(), QStringLiteral("simplified tax invoice"));
  EXPECT_FALSE(entry.isActive);
  EXPECT_EQ(entry.sortOrder, 3);
  // "paper_size": "80mm" does not set the width; a numeric string in "paper_width" does.
  EXPECT_EQ(entry.paperWidth, std::nullopt);
  // Flags differ in what they accept: the string "true" does not make a template the default,
  // while the number 1 does, and "yes" is enough for "enabled".
  EXPECT_FALSE(PosTemplate::fromApi(json(R"({"is_default": "true"})")).isDefault);
  EXPECT_TRUE(PosTemplate::fromApi(json(R"({"default": 1, "enabled": "yes"})")).isDefault);
  EXPECT_TRUE(PosTemplate::fromApi(json(R"({"enabled": "yes"})")).isActive);
  EXPECT_EQ(PosTemplate::fromApi(json(R"({"attributes": {"id": 9}})")).id, QStringLiteral("9"));
  EXPECT_EQ(PosTemplate::fromApi(json(R"({"paper_width": "58"})")).paperWidth, 58);
}

TEST(PosTemplatePreviewTest, FindsBlocksSectionsHtmlAndPaperWidth) {
  // The bare 3 is not an object and is dropped, which leaves one block. Width and schema version
  // may come as string or number.
  const PosTemplatePreview blocks = PosTemplatePreview::fromApiBody(
      json(R"({"blocks": [{"type": "text", "text": "a"}, 3], "paper_width": "80", "schema_version": 2})"));
  EXPECT_EQ(blocks.blocks.size(), 1u);
  EXPECT_TRUE(blocks.sections.empty());
  EXPECT_EQ(blocks.paperWidth, 80);
  EXPECT_EQ(blocks.schemaVersion, QStringLiteral("2"));

  // A list of plain strings gives no blocks, so the items come from data.print_json as sections.
  // "80mm" is passed over here as well, and the width is taken from preview.paper.width_mm.
  const PosTemplatePreview nested = PosTemplatePreview::fromApiBody(json(R"({"blocks": ["text"],
      "data": {"print_json": [{"type": "text", "text": "from sections"}]},
      "paper_width": "80mm", "preview": {"paper": {"width_mm": 58}}})"));
  EXPECT_TRUE(nested.blocks.empty());
  ASSERT_EQ(nested.sections.size(), 1u);
  EXPECT_EQ(nested.renderItems().front()["text"], "from sections");
  EXPECT_EQ(nested.paperWidth, 58);

  // The search through nested "data" objects is bounded: sections wrapped nine times are not
  // found.
  Json deep = json(R"({"sections": [{"type": "text", "text": "deep"}]})");
  for (int level = 0; level < 9; ++level) deep = Json{{"data", deep}};
  EXPECT_TRUE(PosTemplatePreview::fromApiBody(deep).sections.empty());

  // After trimming, this html is exactly 20 characters long and is not accepted. The base64 field
  // has no such minimum, since the 9 characters of <b>hi</b> pass.
  EXPECT_EQ(PosTemplatePreview::fromApiBody(json(R"({"html": " <p>twenty chars!</p> "})")).html, std::nullopt);
  EXPECT_EQ(PosTemplatePreview::fromApiBody(json(R"({"html_base64": "PGI+aGk8L2I+"})")).html, QStringLiteral("<b>hi</b>"));
  EXPECT_EQ(PosTemplatePreview::fromApiBody(json(R"({"html_base64": "%%%"})")).html, std::nullopt);
}

TEST(PosTemplatePreviewTest, PrefersHtmlUnlessATableShowsRows) {
  const std::string html = "\"" + std::string(200, 'x') + "\"";
  const PosTemplatePreview textOnly = PosTemplatePreview::fromApiBody(
      json(("{\"html\": " + html + ", \"blocks\": [{\"type\": \"text\", \"text\": \"a\"}]}").c_str()));
  EXPECT_TRUE(textOnly.preferHtmlPreview());
  // The table sits inside a box, and its first cell is empty. The localized "x" in the second cell
  // is enough to make the row count as shown, so the blocks win over the html.
  const PosTemplatePreview boxed = PosTemplatePreview::fromApiBody(json(("{\"html\": " + html +
      ", \"blocks\": [{\"type\": \"box\", \"children\": [{\"type\": \"table\", \"rows\": [{\"cells\": [\"\", {\"ar\": \"x\"}]}]}]}]}").c_str()));
  EXPECT_FALSE(boxed.preferHtmlPreview());
  EXPECT_TRUE(PosTemplatePreview::fromApiBody(json(("{\"html\": " + html + "}").c_str())).hasContent());
}

TEST(PosTemplatePreviewTest, UnpaidBannerAndDraftReference) {
  PosTemplatePreview htmlOnly;
  htmlOnly.html = QStringLiteral("<p>an html preview of the invoice</p>");
  EXPECT_EQ(htmlOnly.withUnpaidBanner(), htmlOnly);

  // Four shapes of an unfilled reference: a "-" value, a label with nothing after it, a "-" inside
  // the text, and an empty localized value within a box. A plain string value turns into {"text":
  // ...}, while a localized one keeps its "en" key. The reference is trimmed before it is written.
  PosTemplatePreview preview = PosTemplatePreview::fromApiBody(json(R"({"blocks": [
      {"type": "kv", "key": "Invoice Ref:", "value": "-"},
      {"type": "text", "text": "Order Ref"},
      {"type": "text", "text": "Ref: -"},
      {"type": "box", "children": [{"type": "key-value", "key": {"en": "Reference"}, "value": {"en": ""}}]}]})"));
  const PosTemplatePreview patched = preview.withDraftRef(QStringLiteral(" D-17 "));
  ASSERT_EQ(patched.blocks.size(), 4u);
  EXPECT_EQ(patched.blocks[0]["value"], json(R"({"text": "D-17"})"));
  EXPECT_EQ(patched.blocks[1]["text"], "Order RefD-17");
  EXPECT_EQ(patched.blocks[2]["text"], "Ref: D-17");
  EXPECT_EQ(patched.blocks[3]["children"][0]["value"], json(R"({"en": "D-17"})"));
  EXPECT_EQ(preview.withDraftRef(QStringLiteral("  ")), preview);

  // With no reference line to fill, an item is inserted instead: right after the unpaid banner if
  // there is one, otherwise at the very top.
  const PosTemplatePreview plain = PosTemplatePreview::fromApiBody(json(R"({"blocks": [{"type": "text", "text": "Hello"}]})"));
  const PosTemplatePreview banner = plain.withUnpaidBanner().withDraftRef(QStringLiteral("D-1"));
  ASSERT_EQ(banner.blocks.size(), 3u);
  EXPECT_EQ(banner.blocks[0]["id"], "unpaid-banner");
  EXPECT_EQ(banner.blocks[1], PosTemplatePreview::draftRefItem(QStringLiteral("D-1")));
  EXPECT_EQ(plain.withDraftRef(QStringLiteral("D-1")).blocks[0]["id"], "draft-temp-ref");
}

TEST(PosTemplatePreviewTest, DraftReferenceInHtml) {
  struct Case {
    const char* html;
    const char* expected;
  };
  // A null expected value means the html must come back unchanged, as in the last case, where 1001
  // already follows the label.
  const Case cases[] = {
      {"<td>Ref: <span></span></td><td>long enough html</td>", "<td>Ref: D-9<span>D-9</span></td><td>long enough html</td>"},
      {"<td>Ref:</td><td>and a long enough html</td>", "<td>Ref:D-9</td><td>and a long enough html</td>"},
      {"<td>Ref 1001 and a long enough html</td>", nullptr},
  };
  for (const Case& c : cases) {
    PosTemplatePreview preview;
    preview.html = QString::fromUtf8(c.html);
    const PosTemplatePreview patched = preview.withDraftRef(QStringLiteral("D-9"));
    EXPECT_EQ(patched.html, c.expected ? QString::fromUtf8(c.expected) : QString::fromUtf8(c.html)) << c.html;
  }
}

}  // namespace
}  // namespace orvo
