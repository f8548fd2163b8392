// A template's HTML brought within what the layout engine lays out in bounded time: the spans, nesting and
// font sizes the HTML names for free are capped, and HTML within every limit is left exactly as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_limits.h"
#include "core/printing/template_html_page.h"
#include "support/esc_pos_decoder.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

QString times(const QString& piece, int count) {
  QString text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

QString shape(const char* name) {
  QFile file(test::sourcePath(QStringLiteral("fuzz/template_shapes/%1.html").arg(QLatin1String(name))));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

TEST(TemplateHtmlLimitsTest, HtmlWithinTheLimitsIsLeftAsItIs) {
  const QString cases[] = {
      shape("receipt_150_lines"),
      QStringLiteral("<table><tr><td colspan=\"2\">Total</td></tr><tr><td>a</td><td>b</td></tr></table>"),
      QStringLiteral("<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
      QStringLiteral("<table><tr><td rowspan=3>a<td>b<td>c<tr><td colspan=2>d<tr><td>e<td>f</table>"),
      QStringLiteral("<p style=\"font-size: 18px; font: bold 12pt Arial\">x</p><font size=\"+2\">y</font>"),
      QStringLiteral("<style>h1 { font-size: 2em } .big { font: 700 24px/1.5 sans-serif }</style><h1>x</h1>"),
      // Unclosed items, cells and paragraphs are siblings, not nesting.
      QStringLiteral("<ul>") + times(QStringLiteral("<li>item"), 200) + QStringLiteral("</ul>"),
      QStringLiteral("<table>") + times(QStringLiteral("<tr><td>a<td>b"), 200) + QStringLiteral("</table>"),
      times(QStringLiteral("<p>line"), 200),
      times(QStringLiteral("<div>"), TemplateHtmlLimits::kMaxDepth - 2) + QStringLiteral("deep"),
      QStringLiteral("<!-- <td colspan=1000> --><p title='a > b'>x</p><br/><img src=x width=100000>"),
  };
  for (const QString& html : cases) EXPECT_EQ(TemplateHtmlLimits::apply(html), html) << html.left(120).toStdString();
}

TEST(TemplateHtmlLimitsTest, OversizedSpansAndFontsAreCapped) {
  struct Case {
    const char* name;
    QString html;
    QString limited;
  };
  const Case cases[] = {
      {"a colspan wider than the table's widest row",
       QStringLiteral("<table><tr><td colspan=1000>a</td></tr><tr><td>b<td>c<td>d</tr></table>"),
       QStringLiteral("<table><tr><td colspan=3>a</td></tr><tr><td>b<td>c<td>d</tr></table>")},
      {"a rowspan past the table's last row",
       QStringLiteral("<table><tr><td>x<td>y</tr><tr><td ROWSPAN=\"500\">a</td><td>c</tr><tr><td>b</td></tr></table>"),
       QStringLiteral("<table><tr><td>x<td>y</tr><tr><td ROWSPAN=\"2\">a</td><td>c</tr><tr><td>b</td></tr></table>")},
      {"row spans that would push a later row's cells past the table's columns end above it",
       QStringLiteral("<table><tr><td rowspan=9>a<td rowspan=9>b</tr><tr><td>c<td>d</tr><tr><td>e<td>f</tr></table>"),
       QStringLiteral("<table><tr><td rowspan=1>a<td rowspan=1>b</tr><tr><td>c<td>d</tr><tr><td>e<td>f</tr></table>")},
      {"a colspan takes only the columns its row leaves",
       QStringLiteral("<table><tr><th colspan=99>a<th colspan=99>b<th>c</tr><tr><td>1<td>2<td>3<td>4</tr></table>"),
       QStringLiteral("<table><tr><th colspan=2>a<th colspan=1>b<th>c</tr><tr><td>1<td>2<td>3<td>4</tr></table>")},
      {"spans count the cells of their own table, not a nested one's",
       QStringLiteral("<table><tr><th colspan='9'><table><tr><td>1<td>2<td>3<td>4</table></th></tr><tr><td>a<td>b</table>"),
       QStringLiteral("<table><tr><th colspan='2'><table><tr><td>1<td>2<td>3<td>4</table></th></tr><tr><td>a<td>b</table>")},
      {"a font size in a style attribute", QStringLiteral("<p style=\"color:red;font-size:5000px\">x</p>"),
       QStringLiteral("<p style=\"color:red;font-size:64px\">x</p>")},
      {"a font size in points, ems and percent",
       QStringLiteral("<p style='font-size: 900pt'>a</p><p style='FONT-SIZE:10em'>b</p><p style='font-size:2000%'>c</p>"),
       QStringLiteral("<p style='font-size: 64px'>a</p><p style='FONT-SIZE:64px'>b</p><p style='font-size:64px'>c</p>")},
      {"the font shorthand, keeping the weight",
       QStringLiteral("<style>p { font: 700 300px/1.2 serif }</style><p>x</p>"),
       QStringLiteral("<style>p { font: 700 64px/1.2 serif }</style><p>x</p>")},
      {"a font element past the seven sizes", QStringLiteral("<font size=\"+100\">a</font><font size=50>b</font>"),
       QStringLiteral("<font size=\"+4\">a</font><font size=7>b</font>")},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplateHtmlLimits::apply(c.html), c.limited) << c.name;
}

TEST(TemplateHtmlLimitsTest, NestingPastTheLimitLosesItsTagsButKeepsItsText) {
  struct Case {
    const char* name;
    QString html;
    QString element;
  };
  const Case cases[] = {
      {"unclosed divisions", times(QStringLiteral("<div>"), 16000) + QStringLiteral("end"), QStringLiteral("div")},
      {"nested lists", times(QStringLiteral("<ul><li>x"), 10000), QStringLiteral("ul")},
      {"closed nesting", times(QStringLiteral("<b><i>"), 500) + QStringLiteral("end") + times(QStringLiteral("</i></b>"), 500),
       QStringLiteral("b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString limited = TemplateHtmlLimits::apply(c.html);
    const QRegularExpression opening(QStringLiteral("<") + c.element + QStringLiteral(">"));
    const QRegularExpression closing(QStringLiteral("</") + c.element + QStringLiteral(">"));
    EXPECT_LE(limited.count(opening), TemplateHtmlLimits::kMaxDepth);
    EXPECT_EQ(limited.count(closing), std::min<qsizetype>(c.html.count(closing), limited.count(opening)));
    QTextDocument document;
    document.setHtml(limited);
    QTextDocument whole;
    whole.setHtml(c.html.size() < 20000 ? c.html : QString());
    if (!whole.isEmpty()) {
      EXPECT_EQ(document.toPlainText(), whole.toPlainText());
    }
  }
  // Past the limit the document's lists nest no deeper.
  QTextDocument lists;
  lists.setHtml(TemplateHtmlLimits::apply(shape("nested_lists")));
  int deepest = 0;
  for (QTextBlock block = lists.begin(); block.isValid(); block = block.next()) {
    if (block.textList()) deepest = std::max(deepest, block.textList()->format().indent());
  }
  EXPECT_GT(deepest, 1);
  EXPECT_LE(deepest, TemplateHtmlLimits::kMaxDepth);
}

TEST(TemplateHtmlLimitsTest, TheEngineGetsTheTablesRealColumns) {
  struct Case {
    const char* shape;
    int columns;  // its widest row, not thousands
    int rows;
  };
  for (const Case& c : {Case{"colspan_1000", 6, 13}, Case{"rowspan_500", 5, 100}}) {
    SCOPED_TRACE(c.shape);
    SealedTextDocument document;
    TemplateHtmlPage::setUp(document, shape(c.shape), TemplateHtmlPage::documentWidth(80));
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), c.columns);
    EXPECT_EQ(table->rows(), c.rows);
  }
}

TEST(TemplateHtmlLimitsTest, AHugeFontPrintsAPageOfOrdinaryLength) {
  const QByteArray job = TemplateHtmlPage::renderEscPos(shape("font_size_5000px"), 80);
  const test::EscPosDecoded page = test::decodeEscPos(job, 576);
  // Two lines of 64-pixel text at the preview's width: a few hundred dots, not 4 MB of paper.
  EXPECT_LT(page.page.height(), 1000);
  EXPECT_LT(job.size(), 64 * 1024);
}

TEST(TemplateHtmlLimitsTest, StyleSelectorsAreCountedPerSelector) {
  EXPECT_EQ(TemplateHtmlLimits::styleSelectors(
                u"a, b > c { x: 1 } /* d { } */ @media print { e { y: 2 } } f{z:3}"),
            4);
  // Style rules are matched against every element: many rules over many elements weigh too much.
  const TemplateHtmlPage::Weight weight = TemplateHtmlPage::weigh(shape("style_rules_600"));
  EXPECT_EQ(weight.styleSelectors, 600);
  EXPECT_FALSE(weight.fits());
  EXPECT_TRUE(TemplateHtmlPage::weigh(QStringLiteral("<style>h3 { text-align: center }</style>") +
                                      shape("receipt_150_lines"))
                  .fits());
}

}  // namespace
}  // namespace orvo
