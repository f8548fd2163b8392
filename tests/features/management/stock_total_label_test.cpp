// A total's label under the stock table reads in its own direction: on a right-to-left screen the English
// "Total cost:" keeps its colon at its end, drawn as a left-to-right screen draws it.
#include <gtest/gtest.h>

#include <QImage>

#include "features/management/widgets/stock/stock_summary_footer.h"

namespace orvo {
namespace {

QImage drawn(const QString& text, Qt::LayoutDirection direction) {
  StockTotalLabel label(text);
  label.setLayoutDirection(direction);
  label.setAlignment(Qt::AlignCenter);  // the same place in both directions
  label.resize(220, 24);
  return label.grab().toImage();
}

TEST(StockTotalLabelTest, AnEnglishLabelReadsLeftToRightOnARightToLeftScreen) {
  for (const QString& text : {QStringLiteral("Total cost:"), QStringLiteral("Total inc. tax:")}) {
    EXPECT_EQ(drawn(text, Qt::RightToLeft), drawn(text, Qt::LeftToRight)) << text.toStdString();
  }
}

}  // namespace
}  // namespace orvo
