// What the catalogue editors take from the keyboard: amounts within what money holds exactly, names
// without control characters and of a sane length, amounts written back without wrapping.
#include <gtest/gtest.h>

#include "features/management/widgets/products/catalogue_input.h"

namespace orvo::test {
namespace {

TEST(CatalogueInputTest, AmountsAreReadUpToTheLimitAndRefusedBeyondIt) {
  using P = CatalogueAmountProblem;
  struct Case {
    QString text;
    double value;
    std::optional<P> problem;
  };
  const Case cases[] = {
      {QString(), 0, std::nullopt},
      {QStringLiteral(" 12.5 "), 12.5, std::nullopt},
      {QStringLiteral("0.01"), 0.01, std::nullopt},
      {QStringLiteral("١٧٫٢٥"), 17.25, std::nullopt},
      {QStringLiteral("999999999.99"), 999999999.99, std::nullopt},
      {QStringLiteral("1000000000"), 0, P::tooLarge},
      {QStringLiteral("99999999999999999999"), 0, P::tooLarge},
      {QString(400, QLatin1Char('9')), 0, P::tooLarge},
      {QStringLiteral("12,5"), 0, P::notANumber},
      {QStringLiteral("-3"), 0, P::notANumber},
      {QStringLiteral("1e3"), 0, P::notANumber},
      {QStringLiteral("1.2.3"), 0, P::notANumber},
      {QStringLiteral("."), 0, P::notANumber},
      {QStringLiteral("abc"), 0, P::notANumber},
  };
  for (const Case& c : cases) {
    const CatalogueAmount amount = readCatalogueAmount(c.text);
    EXPECT_EQ(amount.problem, c.problem) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(amount.value, c.value) << c.text.toStdString();
  }
}

TEST(CatalogueInputTest, NamesLoseControlCharactersAndKeepASaneLength) {
  const QString emoji = QStringLiteral("\U0001F600");
  struct Case {
    const char* what;
    QString text;
    QString kept;
  };
  const Case cases[] = {
      {"plain", QStringLiteral("  Garlic sauce "), QStringLiteral("Garlic sauce")},
      {"NUL, ESC and DEL", QStringLiteral("Gar") + QChar(0) + QStringLiteral("lic\x1b[31m\x7f"),
       QStringLiteral("Garlic[31m")},
      {"tab and line breaks", QStringLiteral("Two\tline\r\nname"), QStringLiteral("Twolinename")},
      {"only controls", QStringLiteral("\x01\x02\x1f"), QString()},
      // Embeddings, overrides and isolates (U+202A..202E, U+2066..2069) would turn the name around.
      {"bidirectional overrides", QString(QChar(0x202E)) + QStringLiteral("Garlic") + QChar(0x202A) + QChar(0x202C) +
                                      QChar(0x2066) + QStringLiteral(" sauce") + QChar(0x2069) + QChar(0x2067) +
                                      QChar(0x2068) + QChar(0x202B) + QChar(0x202D),
       QStringLiteral("Garlic sauce")},
      {"only overrides", QString(QChar(0x202E)) + QChar(0x2066), QString()},
      // Marks that only set the direction of a run stay: they reverse nothing.
      {"direction marks kept", QStringLiteral("Tea") + QChar(0x200F), QStringLiteral("Tea") + QChar(0x200F)},
      {"Arabic kept", QStringLiteral("صلصة الثوم"), QStringLiteral("صلصة الثوم")},
      {"long", QString(300, QLatin1Char('a')), QString(kMaxCatalogueNameLength, QLatin1Char('a'))},
      // A pair that the cap would split is dropped whole.
      {"long, ending in a pair", QString(kMaxCatalogueNameLength - 1, QLatin1Char('a')) + emoji,
       QString(kMaxCatalogueNameLength - 1, QLatin1Char('a'))},
  };
  for (const Case& c : cases) EXPECT_EQ(cleanCatalogueName(c.text), c.kept) << c.what;
}

TEST(CatalogueInputTest, AmountsAreWrittenInFullForTheInputs) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {100, "100"},
      {86.956521739, "86.96"},
      {100.004, "100.00"},
      // A gross worked out from a six-decimal net (10.434783 × 1.15) reads as the whole price typed.
      {10.434783 * 1.15, "12"},
      {1e20, "100000000000000000000"},
      {99999999999999999999.0, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(catalogueAmountText(c.value), QLatin1String(c.text)) << c.value;
}

}  // namespace
}  // namespace orvo::test
