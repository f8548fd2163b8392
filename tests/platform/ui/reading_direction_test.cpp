/*
 * Checks how text and labels are prepared for right-to-left screens: control characters keep Latin
 * runs in order, a label rebuilds its shown text when the direction changes, and alignment is
 * fixed to the starting edge.
 */
#include "platform/ui/reading_direction.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace orvo {
namespace {

// These characters are invisible, so they are written as code points; two strings that look alike
// may still differ by them.
const QChar kRightToLeftMark(0x200F);
const QChar kEmbedLeftToRight(0x202A);
const QChar kPopEmbedding(0x202C);

// The embedding must be closed again, or the text after the run would be laid out left to right
// too.
QString embedded(const QString& latin) { return kEmbedLeftToRight + latin + kPopEmbedding; }

TEST(ReadingDirection, RightToLeftTextsStartAtTheRightAndKeepTheirLatinRunsWhole) {
  const QString arabicTable = QStringLiteral("طاولة");
  struct Case {
    const char* name;
    QString text;
    Qt::LayoutDirection direction;
    QString shown;
  };
  // "Table 4: SAR 9.32" splits at the colon: the space and digit stay inside "Table 4", the dot
  // inside "SAR 9.32", and ": " stands between the two embeddings.
  const Case cases[] = {
      {"a left-to-right screen shows the text as it is", QStringLiteral("Table 4: SAR 9.32"), Qt::LeftToRight,
       QStringLiteral("Table 4: SAR 9.32")},
      {"a Latin opening gets a right-to-left mark; each Latin run is one piece", QStringLiteral("Table 4: SAR 9.32"),
       Qt::RightToLeft, kRightToLeftMark + embedded(QStringLiteral("Table 4")) + QStringLiteral(": ") +
                            embedded(QStringLiteral("SAR 9.32"))},
      {"an Arabic opening needs no mark", arabicTable + QStringLiteral(" R1004"), Qt::RightToLeft,
       arabicTable + QStringLiteral(" ") + embedded(QStringLiteral("R1004"))},
      {"digits alone are no Latin run", QStringLiteral("12:30"), Qt::RightToLeft,
       kRightToLeftMark + QStringLiteral("12:30")},
      {"an empty text stays empty", QString(), Qt::RightToLeft, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textInReadingDirection(c.text, c.direction), c.shown) << c.name;
  }
}

TEST(ReadingDirection, TheLabelShowsMarkupAsTextAndFollowsItsScreensDirection) {
  QWidget screen;
  screen.setLayoutDirection(Qt::RightToLeft);
  auto* label = new ReadingLabel(&screen);
  label->setPlainText(QStringLiteral("<b>Table 4</b>"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->plainText(), QStringLiteral("<b>Table 4</b>"));
  // text() holds the shown form with its marks, while plainText() returns what was set.
  EXPECT_TRUE(label->text().startsWith(kRightToLeftMark));

  screen.setLayoutDirection(Qt::LeftToRight);
  // The marks are gone again, so the shown text must be rebuilt from the plain text each time the
  // direction changes.
  EXPECT_EQ(label->text(), QStringLiteral("<b>Table 4</b>"));
  screen.setLayoutDirection(Qt::RightToLeft);
  EXPECT_TRUE(label->text().startsWith(kRightToLeftMark));
}

TEST(ReadingDirection, ALabelIsAlignedToTheStartEdgeThatLayoutsDoNotMirror) {
  struct Case {
    const char* name;
    bool rightToLeft;
    Qt::Alignment before;
    Qt::Alignment after;
  };
  // Qt swaps left and right in right-to-left widgets unless AlignAbsolute is set. The first case
  // gives no vertical flag, so centring is filled in; the others keep theirs.
  const Case cases[] = {
      {"right to left, centred by default", true, Qt::AlignLeft, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter},
      {"left to right keeps its top alignment", false, Qt::AlignRight | Qt::AlignTop,
       Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop},
      {"right to left keeps its bottom alignment", true, Qt::AlignHCenter | Qt::AlignBottom,
       Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignBottom},
  };
  for (const Case& c : cases) {
    QLabel label(QStringLiteral("Coffee"));
    label.setAlignment(c.before);
    alignToReadingStart(&label, c.rightToLeft);
    EXPECT_EQ(label.alignment(), c.after) << c.name;
  }
}

}  // namespace
}  // namespace orvo
