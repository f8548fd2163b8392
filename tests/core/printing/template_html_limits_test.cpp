// A template's document weighed and brought within the limits as the layout engine parsed it: spans wider
// than the table's cells, huge fonts and line heights are brought down, the rest is weighed, and every
// hostile shape of fuzz/template_shapes is drawn or refused without holding the preview lane.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "core/printing/template_html_limits.h"
#include "core/printing/template_html_page.h"
#include "platform/l10n/translation_loader.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "printing_test_helpers.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

QString times(const QString& piece, int count) {
  QString text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

QTextTable* firstTable(QTextDocument& document) {
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
  }
  return nullptr;
}

TEST(TemplateHtmlLimitsTest, ADocumentWithinTheLimitsIsLeftAsItIs) {
  const QString cases[] = {
      test::templateShape("receipt_150_lines"),
      QStringLiteral("<table><tr><td colspan=\"2\">Total</td></tr><tr><td>a</td><td>b</td></tr></table>"),
      QStringLiteral("<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
      QStringLiteral("<table><tr><td rowspan=3>a<td>b<td>c<tr><td colspan=2>d<tr><td>e<td>f</table>"),
      QStringLiteral("<p style=\"font-size: 18px; line-height: 150%\">x</p><font size=\"+2\">y</font>"
                     "<p style=\"line-height: 40px\">z</p>"),
      QStringLiteral("<style>h1 { font-size: 2em } .big { font: 700 24px/1.5 sans-serif }</style><h1>x</h1>"),
      QStringLiteral("<ul>") + times(QStringLiteral("<li>item"), 200) + QStringLiteral("</ul>"),
  };
  for (const QString& html : cases) {
    QTextDocument document;
    document.setHtml(html);
    const QString before = document.toHtml();
    TemplateHtmlLimits::apply(document);
    EXPECT_EQ(document.toHtml(), before) << html.left(120).toStdString();
  }
}

// The columns the engine made for a span wider than the table's rows are removed, whatever the spelling
// that hid the span from a reading of the text; no text is lost, and an empty cell of the HTML's own stays.
TEST(TemplateHtmlLimitsTest, ColumnsOnlyASpanMadeAreRemoved) {
  struct Case {
    const char* name;
    QString html;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {"a colspan wider than the table's widest row",
       QStringLiteral("<table><tr><td colspan=1000>a</td></tr><tr><td>b<td>c<td>d</tr></table>"), 3, 2},
      {"a receipt whose cells span a hundred columns each",
       QStringLiteral("<table><tr><th colspan=100>Qty<th colspan=100>Item</tr>") +
           times(QStringLiteral("<tr><td colspan=100>2 Chicken Shawarma</td></tr>"), 10) + QStringLiteral("</table>"),
       2, 11},
      {"spans behind a quote inside an unquoted attribute",
       QStringLiteral("<table><tr><td title=a\"b>Qty</td>") + times(QStringLiteral("<td colspan=100>x</td>"), 5) +
           QStringLiteral("<td title=c\">y</td></tr><tr><td>2</td><td>Tea</td><td>4.00</td></tr></table>"),
       8, 2},
      {"an empty cell between two of its row's cells",
       QStringLiteral("<table><tr><td colspan=3>Title</td></tr><tr><td>a</td><td></td><td>c</td></tr></table>"), 3, 2},
      {"an empty last column of the HTML's own",
       QStringLiteral("<table><tr><td>a</td><td></td></tr><tr><td>b</td><td></td></tr></table>"), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SealedTextDocument document;
    document.setHtml(c.html);
    const QString text = document.toPlainText();
    TemplateHtmlLimits::apply(document);
    QTextTable* table = firstTable(document);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), c.columns);
    EXPECT_EQ(table->rows(), c.rows);
    EXPECT_EQ(document.toPlainText().remove(QChar::Nbsp).simplified(), QString(text).remove(QChar::Nbsp).simplified());
  }
}

TEST(TemplateHtmlLimitsTest, HugeFontsAndLineHeightsAreBroughtDown) {
  const QString cases[] = {
      QStringLiteral("<p style=\"color:red;font-size:5000px\">x</p>"),
      QStringLiteral("<p style='font-size: 900pt'>a</p><p style='FONT-SIZE:10em'>b</p>"),
      QStringLiteral("<style>p { font: 700 300px/1.2 serif }</style><p>x</p>"),
      test::templateShape("font_size_5000px"),
      QStringLiteral("<p style='line-height:20000px'>a</p><p style='line-height:90000%'>b</p>"),
      test::templateShape("line_height_20000px").left(4000),
  };
  for (const QString& html : cases) {
    SCOPED_TRACE(html.left(80).toStdString());
    SealedTextDocument document;
    TemplateHtmlPage::prepare(document, html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      const QTextBlockFormat format = block.blockFormat();
      const int cap = format.lineHeightType() == QTextBlockFormat::ProportionalHeight ? TemplateHtmlLimits::kMaxLineHeightPercent
                                                                                    : TemplateHtmlLimits::kMaxLineHeightPx;
      EXPECT_LE(format.lineHeight(), cap);
      for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QFont font = it.fragment().charFormat().font();
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
        EXPECT_LE(pixels, TemplateHtmlLimits::kMaxFontPx + 0.01);
        EXPECT_FALSE(it.fragment().text().isEmpty());
      }
    }
  }
  // A page of ordinary length: two lines of 64-pixel text, not metres of paper.
  const test::EscPosDecoded page = test::decodeEscPos(TemplateHtmlPage::renderEscPos(test::templateShape("font_size_5000px"), 80), 576);
  EXPECT_LT(page.page.height(), 1000);
}

// What the parsed document weighs: each shape of fuzz/template_shapes against what is laid out (for the
// preview and the printed page alike). Spans are weighed after they are brought down; nesting of tables,
// cells, long words and text are weighed as the engine built them.
TEST(TemplateHtmlLimitsTest, TheParsedDocumentIsWeighed) {
  struct Case {
    const char* shape;
    bool laidOut;
  };
  const Case cases[] = {
      {"receipt_150_lines", true},
      // Thousands of columns in the engine's grid: too many to remove, weighed as they are.
      {"colspan_1000", false},
      {"quote_hidden_colspan", false},
      {"font_size_5000px", true},
      {"line_height_20000px", true},  // brought down, then too long to print (below)
      {"quote_hidden_nested_tables", false},
      {"tables_6_deep_4000_cells", false},
      {"colspan_2000_columns", false},
      {"words_15000_in_15_cells", false},
      {"rowspan_500", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const TemplateHtmlPage::Weight weight = TemplateHtmlPage::weigh(test::templateShape(c.shape));
    EXPECT_EQ(TemplateHtmlPage::fits(weight), c.laidOut) << "load " << weight.load() << ", depth " << weight.tableDepth;
  }
  // The parts as counted.
  const TemplateHtmlPage::Weight parts = TemplateHtmlPage::weigh(QStringLiteral(
      "<p title=\"a > b <table>\">ab<b>cd</b> efg<br>hi</p>"
      "<TABLE><tr><th>x</th><TD>y</TD></tr><tr><td><table><tr><td>z</td></tr></table></td></tr></TABLE>"));
  EXPECT_EQ(parts.tables, 2);
  EXPECT_EQ(parts.tableDepth, 2);
  EXPECT_EQ(parts.cells, 2 * 2 + 1 * TemplateHtmlLimits::kNestingCost);
  EXPECT_EQ(parts.longestWord, 5);  // "abcd ": the inline element does not part it
}

TEST(TemplateHtmlLimitsTest, ALineHeightBroughtDownStillMakesAPageTooLongToPrint) {
  test::useShippedTranslations();
  try {
    (void)TemplateHtmlPage::renderEscPos(test::templateShape("line_height_20000px"), 80);
    ADD_FAILURE() << "a page was made";
  } catch (const TemplatePageError& error) {
    EXPECT_EQ(error.refusal(), TemplatePageRefusal::tooLong);
    EXPECT_EQ(error.message(), orvo::tr(QStringLiteral("settings.print.receipt_too_long")));
  }
}

// The same page as a preview: refused for its length, in those words (not that it takes too long to lay
// out, which it does not).
TEST(TemplateHtmlLimitsTest, APreviewTooLongSaysItIsTooLong) {
  test::useShippedTranslations();
  const QString tooLong = orvo::tr(QStringLiteral("settings.print.template_too_long_to_preview"));
  ASSERT_NE(tooLong, QStringLiteral("settings.print.template_too_long_to_preview"));
  EXPECT_EQ(TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLong, TemplateHtmlPage::LayoutUse::preview), tooLong);
  int bands = 0;
  const TemplateHtmlPage::PreviewOutcome outcome = test::runTask(TemplateHtmlPage::previewOffThread(
      test::templateShape("line_height_20000px"), TemplateHtmlPage::documentWidth(80), 1, 800,
      [&bands](TemplateHtmlPage::PreviewBand) { ++bands; }));
  EXPECT_EQ(outcome.refusal, std::optional<QString>(tooLong));
  EXPECT_EQ(bands, 0);
}

// Every shape through the program's own path: drawn, or refused with a translated reason, and the lane
// free for the next preview however long the engine would have taken.
TEST(TemplateHtmlLimitsTest, EveryShapeIsPreviewedOrRefusedWithoutHoldingTheLane) {
  test::useShippedTranslations();
  enum class Expect { drawn, refused };
  struct Case {
    const char* shape;
    Expect expect;
  };
  // Some are refused for their weight once parsed, others (thousands of unclosed divisions or nested lists)
  // take the engine longer than the budget to parse, or either, by the machine.
  const Case cases[] = {
      {"receipt_150_lines", Expect::drawn},          {"colspan_1000", Expect::refused},
      {"quote_hidden_colspan", Expect::refused},     {"font_size_5000px", Expect::drawn},
      {"line_height_20000px", Expect::refused},      {"quote_hidden_nested_tables", Expect::refused},
      {"tables_6_deep_4000_cells", Expect::refused}, {"colspan_2000_columns", Expect::refused},
      {"words_15000_in_15_cells", Expect::refused},  {"rowspan_500", Expect::refused},
      {"unclosed_divs", Expect::refused},            {"nested_lists", Expect::refused},
      {"style_rules_600", Expect::refused},
  };
  const QStringList reasons = {orvo::tr(QStringLiteral("settings.print.template_too_large_to_preview")),
                               orvo::tr(QStringLiteral("settings.print.template_too_slow_to_preview")),
                               orvo::tr(QStringLiteral("settings.print.template_too_long_to_preview"))};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    int bands = 0;
    const TemplateHtmlPage::PreviewOutcome outcome = test::runTask(TemplateHtmlPage::previewOffThread(
        test::templateShape(c.shape), TemplateHtmlPage::documentWidth(80), 1, 800, [&bands](TemplateHtmlPage::PreviewBand) { ++bands; }));
    EXPECT_EQ(!outcome.refusal.has_value(), c.expect == Expect::drawn);
    if (!outcome.refusal) {
      EXPECT_GE(bands, 1);
    } else {
      EXPECT_TRUE(reasons.contains(*outcome.refusal)) << outcome.refusal->toStdString();
    }
  }
  // Nor are they printed: too large, said at once once parsed.
  for (const char* refused : {"colspan_1000", "quote_hidden_colspan"}) {
    const std::optional<LayoutOverBudgetError> failure =
        test::failureOf<LayoutOverBudgetError>(TemplateHtmlPage::escPosOffThread(test::templateShape(refused), 80));
    ASSERT_TRUE(failure.has_value()) << refused;
    EXPECT_EQ(failure->refusal(), TemplatePageRefusal::tooLarge) << refused;
    EXPECT_EQ(failure->message(), orvo::tr(QStringLiteral("settings.print.refusal.too_large_to_print"))) << refused;
  }
  const TemplateHtmlPage::PreviewOutcome after =
      test::runTask(TemplateHtmlPage::previewOffThread(test::templateShape("receipt_150_lines"), TemplateHtmlPage::documentWidth(80), 1, 800, {}));
  EXPECT_FALSE(after.refusal.has_value());
}

}  // namespace
}  // namespace orvo
