// A receipt whose print data is only HTML, printed as its preview shows it: a raster job with the text of
// the receipt on it at either paper width, nothing fetched that the HTML names, and a clear refusal for
// HTML that shows no text.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <vector>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_page.h"
#include "core/printing/thermal_paper_width.h"
#include "platform/l10n/translation_loader.h"
#include "printing_backend_fixture.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

// The share of a band of rows that is printed black.
double inkIn(const QImage& page, int top, int bottom) {
  qint64 black = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < page.width(); ++x) black += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  }
  return static_cast<double>(black) / (static_cast<qint64>(page.width()) * std::max(1, bottom - top));
}

// The rows with any print, counted as runs of inked rows (the lines of text).
int printedLines(const QImage& page) {
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < page.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < page.width() && !inked; ++x) inked = qGray(page.pixel(x, y)) < 128;
    if (inked && !inLine) ++lines;
    inLine = inked;
  }
  return lines;
}

class TemplateHtmlPageTest : public test::PrintingBackendFixture {
protected:
  // A receipt like the back end's HTML-only template: a style sheet, a logo and a background from the
  // server and a local file, around the items.
  QString receiptHtml() {
    const QString assets = backend().origin() + QStringLiteral("/storage/templates/");
    return QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1receipt.css\">"
                          "<style>@import url('%1print.css'); .paper { background-image: url('%1paper.png'); }</style></head>"
                          "<body class=\"paper\"><p align=\"center\"><img src=\"%1logo.png\" width=\"120\"></p>"
                          "<h3 align=\"center\">Simplified Tax Invoice</h3><p>Invoice No INV-0001</p>"
                          "<table class=\"items-table\"><tr><th>Qty</th><th>Item</th><th>Total</th></tr>"
                          "<tr><td>2</td><td>Chicken Shawarma</td><td align=\"right\">SAR 29.90</td></tr>"
                          "<tr><td>1</td><td>Fresh Orange Juice</td><td align=\"right\">SAR 12.65</td></tr></table>"
                          "<p><img src=\"file:///etc/orvo-receipt-stamp.png\"></p>"
                          "<p>Total SAR 42.55</p></body></html>")
        .arg(assets);
  }
};

TEST_F(TemplateHtmlPageTest, TheHtmlPrintsAsARasterWithItsTextAtEitherWidth) {
  for (int mm : {58, 80}) {
    const QByteArray job = TemplateHtmlPage::renderEscPos(receiptHtml(), mm);
    const int dots = paper_geometry::paperDots(mm);
    const test::EscPosDecoded decoded = test::decodeEscPos(job, dots);
    EXPECT_GE(decoded.rasters, 1) << mm;
    EXPECT_EQ(decoded.cuts, 1) << mm;
    EXPECT_TRUE(decoded.unknown.isEmpty()) << mm << ": " << decoded.unknown.join(QStringLiteral(", ")).toStdString();
    const QImage& page = decoded.page;
    ASSERT_FALSE(page.isNull()) << mm;
    // Not a blank slip: a page of some length with the title, the invoice number, three table rows and
    // the total on it, inked but not flooded.
    EXPECT_GT(job.size(), 2000) << mm;
    EXPECT_GT(page.height(), 150) << mm;
    EXPECT_GE(printedLines(page), 6) << mm;
    const double ink = inkIn(page, 0, page.height());
    EXPECT_GT(ink, 0.01) << mm;
    EXPECT_LT(ink, 0.4) << mm;
    test::saveEscPosPreview(job, dots, QStringLiteral("html-receipt-%1").arg(mm));
  }
  // What the HTML names is never fetched.
  for (const QString& file : {QStringLiteral("receipt.css"), QStringLiteral("print.css"), QStringLiteral("paper.png"),
                              QStringLiteral("logo.png")}) {
    EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/") + file), 0) << file.toStdString();
  }
}

TEST_F(TemplateHtmlPageTest, HtmlThatShowsNoTextIsRefusedWithAReason) {
  const QString nothing = QStringLiteral("<html><body><p>   </p><img src=\"%1/storage/templates/logo.png\"></body></html>")
                              .arg(backend().origin());
  try {
    (void)TemplateHtmlPage::renderEscPos(nothing, 80);
    ADD_FAILURE() << "a blank page was made";
  } catch (const PrintRenderError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("No printable content for this invoice."));
  }
}

QString repeated(const QString& piece, int times) {
  QString text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// What the layout would cost is read from the parsed document before any layout: ordinary receipts and a
// long sale's pass, templates whose layout would hold the layout process for seconds are refused, for the
// preview and the printed page alike (what prints can be previewed); a text too long is not even parsed.
TEST_F(TemplateHtmlPageTest, TemplatesTooHeavyToLayOutAreRefusedBeforeLayout) {
  const QString row = QStringLiteral("<tr><td>2</td><td>Chicken Shawarma</td><td align=\"right\">SAR 29.90</td></tr>");
  const QString smallTable = QStringLiteral("<table><tr><td>Item</td><td>1.00</td></tr></table>\n");
  struct Case {
    const char* name;
    QString html;
    bool laidOut;
  };
  const Case cases[] = {
      {"a receipt", receiptHtml(), true},
      {"150 item rows, written without spaces between the tags",
       QStringLiteral("<table>") + repeated(row, 150) + QStringLiteral("</table>"), true},
      {"tables nested four deep", repeated(QStringLiteral("<table><tr><td>"), 4) + QStringLiteral("x") +
                                      repeated(QStringLiteral("</td></tr></table>"), 4), true},
      {"a 4,000-character reference", QStringLiteral("<p>") + QString(4000, u'7') + QStringLiteral("</p>"), true},
      {"400 item rows", QStringLiteral("<table>") + repeated(row, 400) + QStringLiteral("</table>"), true},
      {"300 KB of paragraphs", repeated(QStringLiteral("<p>Item name 1 x 10.00</p>\n"), 12000), true},
      {"2,000 small tables", repeated(smallTable, 2000), false},
      {"20,000 small tables", repeated(smallTable, 20000), false},
      {"one word of 1 MiB", QStringLiteral("<p>") + QString(1024 * 1024, u'x') + QStringLiteral("</p>"), false},
      {"one word of 64,000 characters inside inline elements",
       QStringLiteral("<p>") + repeated(QStringLiteral("<b>") + QString(1000, u'x') + QStringLiteral("</b>"), 64) +
           QStringLiteral("</p>"),
       false},
      {"tables nested twelve deep", repeated(QStringLiteral("<table><tr><td>"), 12) + QStringLiteral("x") +
                                        repeated(QStringLiteral("</td></tr></table>"), 12), false},
      {"1,800 rows in one table", QStringLiteral("<table>") + repeated(row, 1800) + QStringLiteral("</table>"), false},
  };
  test::useShippedTranslations();
  using Use = TemplateHtmlPage::LayoutUse;
  const QString printReason = TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLarge, Use::print);
  const QString previewReason = TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLarge, Use::preview);
  ASSERT_EQ(printReason, orvo::tr(QStringLiteral("settings.print.refusal.too_large_to_print")));
  ASSERT_NE(printReason, QStringLiteral("settings.print.refusal.too_large_to_print"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not parsed at all when the text is too long; the preview and the print say so alike.
    const std::optional<QString> tooLong = TemplateHtmlPage::refusal(c.html, Use::preview);
    EXPECT_EQ(tooLong.has_value(), TemplateHtmlPage::refusal(c.html, Use::print).has_value());
    if (!tooLong) {
      const TemplateHtmlPage::Weight weight = TemplateHtmlPage::weigh(c.html);
      EXPECT_EQ(TemplateHtmlPage::fits(weight), c.laidOut) << "load " << weight.load() << ", depth " << weight.tableDepth;
    } else {
      EXPECT_FALSE(c.laidOut);
    }
    if (c.laidOut) {
      if (c.html.size() < 64 * 1024) {
        // Printed and previewed, not refused (kept to pages short enough to print).
        EXPECT_FALSE(TemplateHtmlPage::renderEscPos(c.html, 80).isEmpty());
        EXPECT_FALSE(TemplateHtmlPage::drawPreview(c.html, TemplateHtmlPage::documentWidth(80), 1).image.isNull());
      }
      continue;
    }
    for (const Use use : {Use::print, Use::preview}) {
      try {
        if (use == Use::print) {
          (void)TemplateHtmlPage::renderEscPos(c.html, 80);
        } else {
          (void)TemplateHtmlPage::drawPreview(c.html, TemplateHtmlPage::documentWidth(80), 1);
        }
        ADD_FAILURE() << "a page was made";
      } catch (const TemplatePageError& error) {
        EXPECT_EQ(error.refusal(), TemplatePageRefusal::tooLarge);
        EXPECT_EQ(error.message(), use == Use::print ? printReason : previewReason);
      }
    }
  }
}

// A long sale's receipt of four columns: what prints is previewed too, through the lanes as the program
// does it, the whole page in its bands.
TEST_F(TemplateHtmlPageTest, AReceiptThatPrintsIsPreviewedToo) {
  QString html = QStringLiteral("<html><body><h3 align=\"center\">Simplified Tax Invoice</h3><p>Invoice No INV-0150</p>"
                                "<table class=\"items-table\"><tr><th>Qty</th><th>Item</th><th>Price</th><th>Total</th></tr>");
  for (int line = 1; line <= 150; ++line) {
    html += QStringLiteral("<tr><td>%1</td><td>Chicken Shawarma %2</td><td>14.95</td><td align=\"right\">SAR %3</td></tr>")
                .arg(line % 3 + 1)
                .arg(line)
                .arg(14.95 * (line % 3 + 1), 0, 'f', 2);
  }
  html += QStringLiteral("</table><p>Total SAR 4,485.00</p></body></html>");

  const QByteArray job = test::runTask(TemplateHtmlPage::escPosOffThread(html, 80));
  const test::EscPosDecoded printed = test::decodeEscPos(job, paper_geometry::paperDots(80));
  EXPECT_EQ(printed.cuts, 1);
  EXPECT_GE(printedLines(printed.page), 150);
  test::saveEscPosPreview(job, paper_geometry::paperDots(80), QStringLiteral("html-receipt-150-lines-4-columns"));

  const int width = TemplateHtmlPage::documentWidth(80);
  std::vector<TemplateHtmlPage::PreviewBand> bands;
  const TemplateHtmlPage::PreviewOutcome preview = test::runTask(TemplateHtmlPage::previewOffThread(
      html, width, 1, 800, [&bands](TemplateHtmlPage::PreviewBand band) { bands.push_back(std::move(band)); }));
  ASSERT_FALSE(preview.refusal.has_value()) << preview.refusal->toStdString();
  ASSERT_EQ(bands.size(), 2u);
  // The page whole: the bands cover it from top to bottom, as the page drawn here shows it.
  const TemplateHtmlPage::PreviewPage whole = TemplateHtmlPage::drawPreview(html, width, 1);
  EXPECT_EQ(bands[0].pageHeight, whole.image.height());
  EXPECT_EQ(bands[1].top + bands[1].image.height(), whole.image.height());
  EXPECT_EQ(bands[1].image, whole.image.copy(0, bands[1].top, width, bands[1].image.height()));
  QImage shown(whole.image.size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::white);
  {
    QPainter painter(&shown);
    for (const TemplateHtmlPage::PreviewBand& band : bands) painter.drawImage(0, band.top, band.image);
  }
  test::savePreviewImage(shown, QStringLiteral("html-preview-150-lines-4-columns"));
}

// A receipt whose text is too long because of an image written into it (a logo as a data: address) is
// refused naming the image and its size, for the print and the preview; a small one prints (the image is
// never drawn); a template too long with text alone keeps the general reason.
TEST_F(TemplateHtmlPageTest, ATemplateTooLongForAnImageWrittenIntoItNamesTheImage) {
  test::useShippedTranslations();
  const auto receiptWithLogo = [](qsizetype logoBytes) {
    QString html = QStringLiteral("<html><body><p align=\"center\"><img width=\"120\" src=\"data:image/png;base64,") +
                   QString(logoBytes * 4 / 3, u'A') + QStringLiteral("\"></p>");
    for (int line = 1; line <= 20; ++line) html += QStringLiteral("<p>%1 x Tea ... SAR 4.00</p>").arg(line);
    return html + QStringLiteral("<p>Total SAR 80.00</p></body></html>");
  };
  using Use = TemplateHtmlPage::LayoutUse;
  const QVariantMap twoMegabytes{{QStringLiteral("size"), QStringLiteral("2.0")}};
  const QString printReason = orvo::tr(QStringLiteral("settings.print.refusal.image_too_large_to_print"), twoMegabytes);
  const QString previewReason = orvo::tr(QStringLiteral("settings.print.refusal.image_too_large_to_preview"), twoMegabytes);
  ASSERT_TRUE(printReason.contains(QStringLiteral("2.0 MB"))) << printReason.toStdString();
  ASSERT_TRUE(previewReason.contains(QStringLiteral("2.0 MB"))) << previewReason.toStdString();

  const QString logo2MB = receiptWithLogo(2 * 1024 * 1024);
  EXPECT_EQ(TemplateHtmlPage::refusal(logo2MB, Use::print), std::optional<QString>(printReason));
  EXPECT_EQ(TemplateHtmlPage::refusal(logo2MB, Use::preview), std::optional<QString>(previewReason));
  const std::optional<LayoutOverBudgetError> failure =
      test::failureOf<LayoutOverBudgetError>(TemplateHtmlPage::escPosOffThread(logo2MB, 80));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->message(), printReason);
  const TemplateHtmlPage::PreviewOutcome preview =
      test::runTask(TemplateHtmlPage::previewOffThread(logo2MB, TemplateHtmlPage::documentWidth(80), 1, 800, {}));
  EXPECT_EQ(preview.refusal, std::optional<QString>(previewReason));

  // A small logo: the receipt prints, its twenty lines and total.
  const QByteArray job = test::runTask(TemplateHtmlPage::escPosOffThread(receiptWithLogo(20 * 1024), 80));
  EXPECT_GE(printedLines(test::decodeEscPos(job, paper_geometry::paperDots(80)).page), 21);

  // Too long with text besides the image: the general reason.
  QString wordy = receiptWithLogo(100 * 1024);
  wordy.insert(wordy.indexOf(QStringLiteral("<p>1 x")), QString(TemplateHtmlPage::kMaxBytes, u'x'));
  EXPECT_EQ(TemplateHtmlPage::refusal(wordy, Use::print),
            std::optional<QString>(TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLarge, Use::print)));
}

}  // namespace
}  // namespace orvo
