/*
 * Builds the style sheet from each look's tokens and checks that both looks share one structure,
 * that the tokens reach the text and that Qt can parse it. Other tests read pixels instead: from
 * the shipped arrow pictures and from a grabbed window under a scrim. Applying a look changes
 * state shared by the whole program, so that test empties the application sheet and restores the
 * message handler when done. The widgets and the application sheet need a running QApplication.
 */
#include "platform/ui/look_style_sheet.h"

#include "platform/ui/pos_blur_scrim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace orvo {
namespace {

// Upper case matters because the sheet is searched case-sensitively, and name() gives lower case:
// #0f172a becomes #0F172A.
QString hex(const QColor& color) { return color.name(QColor::HexRgb).toUpper(); }

// The sheet with every colour (opaque or translucent) and radius blanked out: what is left is the shared structure.
QString structureOf(QString sheet) {
  // Opaque and translucent colours get the same mark, so a colour that is solid in one look and
  // see-through in the other still compares equal.
  sheet.replace(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{6}")), QStringLiteral("#colour"));
  sheet.replace(QRegularExpression(QStringLiteral(R"(rgba\([^)]*\))")), QStringLiteral("#colour"));
  // Pictures named by the colour they are drawn in.
  sheet.replace(QRegularExpression(QStringLiteral("_[0-9a-f]{6}\\.png")), QStringLiteral("_colour.png"));
  sheet.replace(QRegularExpression(QStringLiteral(R"(border-radius: \d+px)")), QStringLiteral("border-radius: R"));
  return sheet;
}

TEST(LookStyleSheet, BothLooksShareOneSheetAndDifferOnlyByTokens) {
  const LookTokens classic = lookTokens(Look::Classic);
  const LookTokens modern = lookTokens(Look::Modern);
  ASSERT_NE(classic, modern);
  const QString classicSheet = lookStyleSheet(classic);
  const QString modernSheet = lookStyleSheet(modern);

  EXPECT_NE(classicSheet, modernSheet);
  EXPECT_EQ(structureOf(classicSheet), structureOf(modernSheet));

  struct Case {
    const char* name;
    QString sheet;
    // These refer to the test's local tokens, which outlive the table.
    const LookTokens& own;
    const LookTokens& other;
  };
  const Case cases[] = {{"classic", classicSheet, classic, modern}, {"modern", modernSheet, modern, classic}};
  for (const Case& c : cases) {
    // A style sheet here needs only single braces, so a doubled pair is taken as a placeholder
    // left unfilled.
    EXPECT_FALSE(c.sheet.contains(QStringLiteral("{{"))) << c.name;
    EXPECT_FALSE(c.sheet.contains(QStringLiteral("}}"))) << c.name;
    EXPECT_TRUE(c.sheet.contains(hex(c.own.colors.primary))) << c.name;
    // Finding the other look's primary would mean that a colour is written into the shared sheet
    // instead of coming from the tokens.
    EXPECT_FALSE(c.sheet.contains(hex(c.other.colors.primary))) << c.name;
    EXPECT_TRUE(c.sheet.contains(QStringLiteral("border-radius: %1px").arg(c.own.cornerRadius))) << c.name;
  }
}

TEST(LookStyleSheet, EveryColourTokenReachesTheSheet) {
  const LookTokens base = lookTokens(Look::Classic);
  struct Case {
    const char* name;
    // A pointer to member lets one loop swap a single token at a time and leave the rest at their
    // classic values.
    QColor ColorTokens::*token;
  };
  const Case cases[] = {
      {"primary", &ColorTokens::primary}, {"onPrimary", &ColorTokens::onPrimary},
      {"surface", &ColorTokens::surface}, {"onSurface", &ColorTokens::onSurface},
      {"background", &ColorTokens::background}, {"border", &ColorTokens::border},
      {"muted", &ColorTokens::muted},     {"success", &ColorTokens::success},
      {"error", &ColorTokens::error},     {"warning", &ColorTokens::warning},
  };
  // An unusual colour, so that finding it points to the swapped token. The search is for the
  // #RRGGBB form, so a token used only inside rgba() would not be found.
  const QColor marker(QStringLiteral("#123457"));
  for (const Case& c : cases) {
    LookTokens changed = base;
    changed.colors.*c.token = marker;
    EXPECT_TRUE(lookStyleSheet(changed).contains(hex(marker))) << c.name;
  }
}

TEST(LookStyleSheet, ApplyingALookSetsAParsableApplicationSheet) {
  // A message handler is a plain function pointer, so the lambda cannot capture and the list must
  // be static. It then outlives the test and is cleared for repeated runs.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    warnings.append(m);
  });

  for (const Look look : {Look::Modern, Look::Classic}) {
    applyLook(look);
    EXPECT_EQ(currentLook(), look);
    EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(lookTokens(look)));
    // Polishing widgets parses the sheet; a syntax error would be reported here.
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Pay"), &window);
    // Selectors on a property are matched during polishing, so it has to be set before that.
    button->setProperty("variant", QStringLiteral("primary"));
    new QLineEdit(&window);
    window.ensurePolished();
    // Polishing normally waits until a widget is first shown; nothing is shown here, so it is
    // forced on the button itself.
    button->ensurePolished();
  }
  // The loop above uses only EXPECT, which does not leave the test, so a failed check still
  // reaches this line.
  qInstallMessageHandler(previous);
  qApp->setStyleSheet(QString());

  // Messages that do not mention parsing are let through, so unrelated Qt output does not fail the
  // test.
  for (const QString& warning : warnings) EXPECT_FALSE(warning.contains(QStringLiteral("parse"))) << warning.toStdString();
}

// Each look's drop-down arrow is a picture the program ships, in that look's muted colour.
TEST(LookStyleSheet, EachLooksDropDownArrowIsShipped) {
  for (const Look look : {Look::Classic, Look::Modern}) {
    const QString image = dropDownArrowImage(lookTokens(look).colors.muted);
    EXPECT_TRUE(lookStyleSheet(lookTokens(look)).contains(QStringLiteral("url(") + image + u')')) << image.toStdString();
    const QImage arrow(image);
    ASSERT_FALSE(arrow.isNull()) << image.toStdString();
    QColor ink;
    // Takes the first fully opaque pixel, passing over soft edges whose colour may be off. The
    // inner break leaves only one row, so the outer condition ends the search once a colour is
    // found.
    for (int y = 0; y < arrow.height() && !ink.isValid(); ++y) {
      for (int x = 0; x < arrow.width(); ++x) {
        if (arrow.pixelColor(x, y).alpha() == 255) {
          ink = arrow.pixelColor(x, y);
          break;
        }
      }
    }
    EXPECT_EQ(ink.rgb(), lookTokens(look).colors.muted.rgb()) << image.toStdString();
  }
}

// Every dialog's backdrop, in either look, is tinted with #0F172A at 28 %.
TEST(LookStyleSheet, EveryDialogBackdropIsTintedWithTheOneScrimColour) {
  for (const Look look : {Look::Classic, Look::Modern}) {
    SCOPED_TRACE(look == Look::Classic ? "classic" : "modern");
    // The token compares equal to an opaque colour, so the 28 % has to come from the painting,
    // which the pixel check below covers.
    EXPECT_EQ(lookTokens(look).colors.scrim, QColor(QStringLiteral("#0F172A")));
    QWidget window;
    wearLook(&window, look);
    window.resize(40, 40);
    window.setAutoFillBackground(true);
    // A plain white window makes the result predictable, since blurring flat white leaves it white
    // and only the tint remains.
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    // As a child of the window, the scrim is drawn by grab() without being shown, and is deleted
    // along with its parent.
    auto* scrim = new PosBlurScrim({}, &window);
    scrim->resize(window.size());
    const QColor seen = window.grab().toImage().pixelColor(20, 20);
    const QColor tint(QStringLiteral("#0F172A"));
    // Over white, red 15 gives 255 * 0.72 + 15 * 0.28 = 187.8, green 23 about 190.0 and blue 42
    // about 195.4. The tolerance of 1.5 absorbs rounding to whole channel values.
    const auto over = [](int base, int tinted) { return base * 0.72 + tinted * 0.28; };
    EXPECT_NEAR(seen.red(), over(255, tint.red()), 1.5);
    EXPECT_NEAR(seen.green(), over(255, tint.green()), 1.5);
    EXPECT_NEAR(seen.blue(), over(255, tint.blue()), 1.5);
  }
}

}  // namespace
}  // namespace orvo
