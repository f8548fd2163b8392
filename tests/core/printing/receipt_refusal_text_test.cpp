// What the cashier and the back office read when a receipt's page is not made: after a sale, the toast's
// few seconds are enough for the sale's words and the reason (at most three lines, in either language); in
// the preview card, a template too long for an image written into it names the image.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QVariantMap>

#include <cmath>

#include "core/printing/template_html_page.h"
#include "core/widgets/overlay_window.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_template_html_preview.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/pos_toast.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using Use = TemplateHtmlPage::LayoutUse;

class ReceiptRefusalTextTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override { test::useShippedTranslations(QLatin1String(GetParam())); }
  void TearDown() override {
    PosToast::dismissCurrent();
    test::OverlayWindow::settle();
    test::useShippedTranslations();
  }
  Qt::LayoutDirection direction() const {
    return QLatin1String(GetParam()) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
  }
};

// The printed page's reasons after the sale's own words, as the selling screen shows them once the sale's
// printing has ended, in the classic toast (three seconds): each of them at most three lines.
TEST_P(ReceiptRefusalTextTest, TheReasonAfterASaleFitsThreeLinesOfTheToast) {
  const QString renderFailed = QStringLiteral("\u2066Could not render receipt for printer.\u2069 ");
  const struct {
    const char* name;
    QString reason;
  } reasons[] = {
      {"too-large", TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLarge, Use::print)},
      {"too-slow", TemplateHtmlPage::reasonText(TemplatePageRefusal::tooSlow, Use::print)},
      {"image", orvo::tr(QStringLiteral("settings.print.refusal.image_too_large_to_print"),
                         QVariantMap{{QStringLiteral("size"), QStringLiteral("2.0")}})},
      {"too-long", renderFailed + TemplateHtmlPage::reasonText(TemplatePageRefusal::tooLong, Use::print)},
      {"no-layout-program", orvo::tr(QStringLiteral("settings.print.refusal.layout_unavailable"))},
      {"layout-not-ready", orvo::tr(QStringLiteral("settings.print.refusal.layout_not_ready"))},
      {"layout-ended", renderFailed + orvo::tr(QStringLiteral("settings.print.refusal.layout_ended"))},
      {"layout-unreadable", renderFailed + orvo::tr(QStringLiteral("settings.print.refusal.layout_unreadable"))},
  };
  const QString sale = orvo::tr(QStringLiteral("pos.checkout.receipt_not_printed"),
                                QVariantMap{{QStringLiteral("invoice"), QStringLiteral("1042")}});
  ASSERT_NE(sale, QStringLiteral("pos.checkout.receipt_not_printed"));
  for (const auto& [name, reason] : reasons) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(reason.contains(QStringLiteral("settings.print"))) << reason.toStdString();
    test::OverlayWindow window({1366, 768}, direction());
    showPosErrorNotification(window.content(), sale + QLatin1Char(' ') + reason);
    PosToast* toast = PosToast::current();
    ASSERT_NE(toast, nullptr);
    auto* text = toast->findChild<QLabel*>(QStringLiteral("posToastMessage"));
    ASSERT_NE(text, nullptr);
    ORVO_WAIT_TRUE(text->isVisible() && text->height() > 0);
    const double line = QFontMetrics(text->font()).lineSpacing() * 1.35;
    EXPECT_LE(std::lround(text->height() / line), 3) << text->height() << " px: " << reason.toStdString();
    // The toast's corner of the window: the top right, the top left in Arabic.
    const QRect corner(direction() == Qt::RightToLeft ? 0 : 1366 - 440, 0, 440, 170);
    test::savePreviewImage(window.window()->grab(corner).toImage(),
                           QStringLiteral("receipt-refusal-toast-%1-%2").arg(QLatin1String(name), QLatin1String(GetParam())));
    PosToast::dismissCurrent();
    test::OverlayWindow::settle();
  }
}

// A template too long for the logo written into it: the preview card names the image and its size.
TEST_P(ReceiptRefusalTextTest, ThePreviewCardNamesAnImageTooLargeToPreview) {
  QString html = QStringLiteral("<html><body><p><img src=\"data:image/png;base64,") + QString(3 * 1024 * 1024, u'A') +
                 QStringLiteral("\"></p>");
  for (int line = 1; line <= 20; ++line) html += QStringLiteral("<p>%1 x Tea ... SAR 4.00</p>").arg(line);
  html += QStringLiteral("</body></html>");
  QWidget host;
  host.setLayoutDirection(direction());
  host.resize(360, 240);
  auto* card = new PosTemplateHtmlPreview(html, 80, false, &host);
  EXPECT_TRUE(card->refused());
  auto* note = card->findChild<QLabel*>(QStringLiteral("templateHtmlRefused"));
  ASSERT_NE(note, nullptr);
  const QString reason = orvo::tr(QStringLiteral("settings.print.refusal.image_too_large_to_preview"),
                                  QVariantMap{{QStringLiteral("size"), QStringLiteral("2.3")}});
  EXPECT_EQ(note->text(), reason);
  EXPECT_NE(note->text(), QStringLiteral("settings.print.refusal.image_too_large_to_preview"));
  host.show();
  ORVO_WAIT_TRUE(note->isVisible());
  test::savePreviewImage(host.grab().toImage(), QStringLiteral("receipt-refusal-card-image-%1").arg(QLatin1String(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, ReceiptRefusalTextTest, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace orvo
