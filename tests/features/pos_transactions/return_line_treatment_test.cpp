// The classic return dialog's treatment drop-down, as a person sees it in both languages: one box, its
// arrow inside at its end, and no second frame around the arrow's place.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

#include <tuple>

#include "features/pos/transactions/pos_return_line_qty_dialog.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

InvoiceReturnLine teaLine() {
  InvoiceReturnLine line;
  line.lineId = 7;
  line.name = QStringLiteral("Tea");
  line.quantity = 3;
  line.returnableQuantity = 3;
  return line;
}

class ReturnTreatmentTest : public SellingUiFixture,
                            public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

TEST_P(ReturnTreatmentTest, TheDropDownIsOneBoxWithItsArrowInside) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  openWindow(language, size);
  auto answer = start(showReturnLineQtyDialog(screen_, teaLine(), false));
  ORVO_WAIT_TRUE(shown<QComboBox>(QStringLiteral("returnTreatment")) != nullptr);
  ASSERT_TRUE(waitUntilStill(window_.get()));
  auto* box = shown<QComboBox>(QStringLiteral("returnTreatment"));
  saveWindowPicture(QStringLiteral("pos_transactions/return_treatment_classic_%1_%2").arg(language).arg(size.width()));
  const QImage image = box->grab().toImage();
  // Along its edges the box shows its border and its fill only: nothing darker than the border, such as a
  // second frame drawn around the arrow's place, stands at either end.
  const auto lightness = [&image](int x, int y) { return image.pixelColor(x, y).lightness(); };
  const int border = lightness(image.width() / 2, 0);
  int darker = 0;
  QRect where;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool nearEdge = x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3;
      if (nearEdge && lightness(x, y) < border - 30) {
        ++darker;
        where |= QRect(x, y, 1, 1);
      }
    }
  }
  EXPECT_EQ(darker, 0) << "darker than the border at " << where.x() << "," << where.y() << " " << where.width() << "x"
                       << where.height() << " of " << image.width() << "x" << image.height();
  // The arrow stands inside the box, at its end.
  QRect arrow;
  for (int y = 3; y < image.height() - 3; ++y) {
    for (int x = 3; x < image.width() - 3; ++x) {
      if (lightness(x, y) < border - 30) arrow |= QRect(x, y, 1, 1);
    }
  }
  const bool rtl = language == QStringLiteral("ar");
  // The text's ink lies towards the start; the ink nearest the end is the arrow's.
  EXPECT_TRUE(rtl ? arrow.left() < 30 : arrow.right() > image.width() - 30)
      << arrow.left() << ".." << arrow.right() << " of " << image.width();
  (void)answer;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, ReturnTreatmentTest,
                         ::testing::Values(std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768)));

}  // namespace
}  // namespace orvo::test
