/*
 * Checks the border, fill and corner radius the modern field style derives from the colour tokens,
 * then that the finished look sheet carries the same border and radius.
 */
#include "platform/ui/modern_field_style.h"

#include <gtest/gtest.h>

#include "platform/ui/look_style_sheet.h"

namespace orvo {
namespace {

TEST(ModernFieldStyle, TheBorderIsTheForegroundAtEighteenPercentOverTheBorderColour) {
  ColorTokens colours = lookTokens(Look::Modern).colors;
  colours.onSurface = QColor(0, 0, 0);
  colours.border = QColor(200, 100, 0);
  // 18 % of 0 plus 82 % of 200, 100 and 0 gives 164, 82 and 0; below, 18 % of 255 is 45.9, rounded
  // to 46.
  EXPECT_EQ(posModernFieldBorder(colours), QColor(164, 82, 0));
  colours.onSurface = QColor(255, 255, 255);
  colours.border = QColor(0, 0, 0);
  EXPECT_EQ(posModernFieldBorder(colours), QColor(46, 46, 46));

  const FieldDecoration field = posModernFieldDecoration(colours);
  EXPECT_EQ(field.fill, colours.surface);
  EXPECT_EQ(field.cornerRadius, 10);
  EXPECT_EQ(posModernSearchBarDecoration(colours), field);
}

TEST(ModernFieldStyle, TheLookSheetDrawsMarkedFieldsWithIt) {
  const LookTokens tokens = lookTokens(Look::Modern);
  const QString sheet = lookStyleSheet(tokens);
  const FieldDecoration field = posModernFieldDecoration(tokens.colors);
  // The search is case-sensitive, so the colour name is raised to the sheet's upper-case hex.
  EXPECT_TRUE(sheet.contains(QStringLiteral("border: 1px solid ") + field.border.name(QColor::HexRgb).toUpper()));
  EXPECT_TRUE(sheet.contains(QStringLiteral("border-radius: 10px")));
  EXPECT_FALSE(sheet.contains(QStringLiteral("{{")));
}

}  // namespace
}  // namespace orvo
