#include "platform/ui/look_style_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace orvo {
namespace {

QString hex(const QColor& color) { return color.name(QColor::HexRgb).toUpper(); }

// The sheet with every colour (opaque or translucent) and radius blanked out: what is left is the shared structure.
QString structureOf(QString sheet) {
  sheet.replace(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{6}")), QStringLiteral("#colour"));
  sheet.replace(QRegularExpression(QStringLiteral(R"(rgba\([^)]*\))")), QStringLiteral("#colour"));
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
    const LookTokens& own;
    const LookTokens& other;
  };
  const Case cases[] = {{"classic", classicSheet, classic, modern}, {"modern", modernSheet, modern, classic}};
  for (const Case& c : cases) {
    EXPECT_FALSE(c.sheet.contains(QStringLiteral("{{"))) << c.name;
    EXPECT_FALSE(c.sheet.contains(QStringLiteral("}}"))) << c.name;
    EXPECT_TRUE(c.sheet.contains(hex(c.own.colors.primary))) << c.name;
    EXPECT_FALSE(c.sheet.contains(hex(c.other.colors.primary))) << c.name;
    EXPECT_TRUE(c.sheet.contains(QStringLiteral("border-radius: %1px").arg(c.own.cornerRadius))) << c.name;
  }
}

TEST(LookStyleSheet, EveryColourTokenReachesTheSheet) {
  const LookTokens base = lookTokens(Look::Classic);
  struct Case {
    const char* name;
    QColor ColorTokens::*token;
  };
  const Case cases[] = {
      {"primary", &ColorTokens::primary}, {"onPrimary", &ColorTokens::onPrimary},
      {"surface", &ColorTokens::surface}, {"onSurface", &ColorTokens::onSurface},
      {"background", &ColorTokens::background}, {"border", &ColorTokens::border},
      {"muted", &ColorTokens::muted},     {"success", &ColorTokens::success},
      {"error", &ColorTokens::error},     {"warning", &ColorTokens::warning},
  };
  const QColor marker(QStringLiteral("#123457"));
  for (const Case& c : cases) {
    LookTokens changed = base;
    changed.colors.*c.token = marker;
    EXPECT_TRUE(lookStyleSheet(changed).contains(hex(marker))) << c.name;
  }
}

TEST(LookStyleSheet, ApplyingALookSetsAParsableApplicationSheet) {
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
    button->setProperty("variant", QStringLiteral("primary"));
    new QLineEdit(&window);
    window.ensurePolished();
    button->ensurePolished();
  }
  qInstallMessageHandler(previous);
  qApp->setStyleSheet(QString());

  for (const QString& warning : warnings) EXPECT_FALSE(warning.contains(QStringLiteral("parse"))) << warning.toStdString();
}

}  // namespace
}  // namespace orvo
