/*
 * Tests product search from the matching rule up to the buttons that choose a mode. The rule,
 * matchesProductSearch, judges one record at a time, while ProductSearchIndex answers the same
 * question for a whole list from prepared data. The index is therefore checked against fixed
 * results and against a plain loop over the rule, so the two cannot drift apart unnoticed. The
 * remaining tests cover the translated placeholders and the row of mode buttons, which reports
 * taps but leaves the current mode to its owner.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_index.h"
#include "core/search/product_search_mode.h"
#include "core/search/product_search_mode_button.h"
#include "core/search/product_search_mode_labels.h"
#include "platform/ui/look_style_sheet.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

using Mode = ProductSearchMode;

// The id is read as Latin-1 and the name as UTF-8, so only the name may hold text such as Arabic.
Product product(const char* id, const char* name) {
  Product p;
  p.id = QLatin1String(id);
  p.name = QString::fromUtf8(name);
  return p;
}

// A small catalogue with every field a search can hit.
std::vector<Product> catalogue() {
  // The stray blanks in these fields are deliberate, as the searches must cope with them. Tests
  // refer to the products by position: 0 shawarma, 1 water, 2 juice, 3 grill, so a new product
  // belongs at the end.
  Product shawarma = product("101", "Chicken Shawarma");
  shawarma.nameAr = QStringLiteral("شاورما دجاج");
  shawarma.nameEn = QStringLiteral(" Chicken Wrap ");
  shawarma.productNo = QStringLiteral("P-101 ");
  shawarma.barcode = QStringLiteral("6281000000014");
  Product water = product("205", "Water");
  water.barcode = QStringLiteral("6281000000205");
  ProductPackaging carton;
  carton.id = 1;
  carton.barcode = QStringLiteral(" 6282000000257 ");
  water.packagings = {carton};
  // A blank name and a null product number leave the juice to be found by its Arabic name and by
  // its id, which serves as its code.
  Product juice = product("310", "  ");
  juice.nameAr = QStringLiteral("عصير برتقال");
  juice.productNo = QString();
  Product grill = product("412", "Mixed GRILL");
  grill.productNo = QStringLiteral("G-412");
  return {shawarma, water, juice, grill};
}

// The reference answer for the index: positions in ascending order, each at most once. Since whole
// vectors are compared, the index must return the same order and no duplicates.
std::vector<std::size_t> bruteForce(const std::vector<ProductSearchRecord>& records, const QString& query, Mode mode) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (matchesProductSearch(records[i], mode, query)) found.push_back(i);
  }
  return found;
}

TEST(ProductSearchTest, EachModeFindsWhatItMatchesAgainst) {
  const std::vector<Product> products = catalogue();
  const ProductSearchIndex index = ProductSearchIndex::ofProducts(products);
  using Found = std::vector<std::size_t>;
  // Blank queries find everything in any mode tried here. Barcodes, including those of packagings,
  // count only for wildcard: 6282000000257 finds the water there and nothing by name or code. "a"
  // by name finds 0 and 1 only, because "Mixed GRILL" has no such letter and the juice's name is
  // blank.
  const struct {
    const char* query;
    Mode mode;
    Found found;
  } cases[] = {
      {"   ", Mode::wildcard, {0, 1, 2, 3}},
      {"", Mode::code, {0, 1, 2, 3}},
      {"برتقال", Mode::name, {2}},           // an Arabic alternative name
      {"wrap", Mode::name, {0}},             // an English alternative name
      {"310", Mode::code, {2}},              // no product number: the id is the code
      {"p-101", Mode::code, {0}},            // the number, whatever its case
      {"101 ", Mode::code, {0}},             // the query is trimmed; the code keeps its blank
      {"6282000000257", Mode::wildcard, {1}},  // a packaging barcode
      {"6282000000257", Mode::name, {}},
      {"6282000000257", Mode::code, {}},
      {"grill", Mode::wildcard, {3}},
      {" GRILL ", Mode::name, {3}},
      {"62810000", Mode::wildcard, {0, 1}},  // barcodes
      {"205", Mode::wildcard, {1}},
      {"a", Mode::name, {0, 1}},
  };
  for (const auto& c : cases) {
    const QString query = QString::fromUtf8(c.query);
    EXPECT_EQ(index.matching(query, c.mode), c.found) << c.query << " / " << productSearchModeName(c.mode).toStdString();
    std::vector<ProductSearchRecord> records;
    for (const Product& p : products) records.push_back(ProductSearchRecord::of(p));
    // The rule is held to the same expected list, so a failure shows whether the index, the rule
    // or both changed.
    EXPECT_EQ(bruteForce(records, query, c.mode), c.found) << c.query;
  }
}

TEST(ProductSearchTest, TheBackOfficeMatchesCodeNameAndGroup) {
  // The group is searched only by wildcard: "drinks" matches there but not by name. A blank query
  // matches even in code mode.
  const struct {
    const char* query;
    Mode mode;
    bool matches;
  } cases[] = {
      {"drinks", Mode::wildcard, true}, {"drinks", Mode::name, false}, {"17", Mode::code, true},
      {"cola", Mode::name, true},       {"17", Mode::name, false},     {"  ", Mode::code, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesProductSearch(QStringLiteral("17"), c.mode, QStringLiteral("Cola"), QLatin1String(c.query), {},
                                   {}, QStringLiteral("Drinks")),
              c.matches)
        << c.query;
  }
}

TEST(ProductSearchTest, ThePreparedScanFindsWhatTheRuleFinds) {
  // Records whose fields border on each other, repeat, or hold the separators' neighbours.
  std::vector<ProductSearchRecord> records;
  // Arabic and a character beyond 16 bits too, and a name holding a lone surrogate (no valid query can
  // match it, and the byte scan must not find a stand-in for it).
  const QString names[] = {QStringLiteral("ab"),      QStringLiteral("b"),     QString(),
                           QStringLiteral("  AB  "),  QStringLiteral("x\x1fy"), QStringLiteral("abab"),
                           QStringLiteral("Ünïcode"), QStringLiteral("ab cd"), QStringLiteral("منتج ٤ 𝒜b"),
                           QStringLiteral("a") + QChar(0xD800) + QStringLiteral("?b")};
  constexpr int kNames = static_cast<int>(std::size(names));
  for (int i = 0; i < 40; ++i) {
    // Names repeat every 10 records, so each occurs four times. Record 12, for example, has a null
    // name, the alternative names null and "x\x1fy", the code "12 ", the barcode "B12A", no group
    // and the package barcodes " 12b " and a blank one.
    ProductSearchRecord r;
    r.name = names[i % kNames];
    // The first alternative repeats the name, so one query can hit a record twice, yet its
    // position may appear only once in the result.
    r.altNames = {r.name, names[(i + 3) % kNames]};
    r.code = QString::number(i) + (i % 3 == 0 ? QStringLiteral(" ") : QString());
    r.barcode = QStringLiteral("B%1A").arg(i);
    r.group = i % 2 ? QStringLiteral("Grp") : QString();
    r.packageBarcodes = {QStringLiteral(" %1b ").arg(i), QStringLiteral("  ")};
    records.push_back(r);
  }
  const ProductSearchIndex index(records);
  // "bb" is in no single field, but a scan running from the end of one field into the next could
  // find it. "x\x1f" and "x\x1fy" put a control character into the query. "?" and U+FFFD are what
  // a lone surrogate may turn into when encoded, so they must not hit the name that holds one
  // unless the rule agrees.
  const QString queries[] = {
      QStringLiteral("a"),   QStringLiteral("ab"),  QStringLiteral("b"),    QStringLiteral("ba"),
      QStringLiteral("bb"),  QStringLiteral("1"),   QStringLiteral("12 "),  QStringLiteral("b1"),
      QStringLiteral("ünï"), QStringLiteral("x\x1fy"), QStringLiteral("grp"), QStringLiteral("3b"),
      QStringLiteral(" "),   QStringLiteral("cd"),  QStringLiteral("zz"),   QStringLiteral("منتج"),
      QStringLiteral("ج ٤"), QStringLiteral("𝒜"),   QStringLiteral("?"),    QStringLiteral("a?"),
      QStringLiteral("\uFFFD"), QString(QChar(0xD800)), QStringLiteral("a") + QChar(0xD800),
      QString(QChar(0xD835)),  // the first half of the pair of 𝒜, in a valid name
      QStringLiteral("x\x1f")};
  for (const QString& query : queries) {
    for (const Mode mode : kProductSearchModes) {
      EXPECT_EQ(index.matching(query, mode), bruteForce(records, query, mode))
          << query.toStdString() << " / " << productSearchModeName(mode).toStdString();
    }
  }
}

TEST(ProductSearchModeLabelsTest, EveryPlaceholderIsTranslated) {
  for (const char* language : {"en", "ar"}) {
    test::useShippedTranslations(QLatin1String(language));
    for (const Mode mode : kProductSearchModes) {
      const QString name = productSearchModeName(mode);
      const QString placeholders[] = {ProductSearchModeLabels::placeholder(mode),
                                      ProductSearchModeLabels::placeholder(mode, true),
                                      ProductSearchModeLabels::placeholder(mode, true, QStringLiteral("addons"))};
      for (const QString& text : placeholders) {
        EXPECT_FALSE(text.isEmpty()) << language;
        // A text containing this part of a key would mean that the key itself is shown in place of
        // its translation.
        EXPECT_FALSE(text.contains(QStringLiteral("search_modes"))) << language << ' ' << text.toStdString();
      }
    }
  }
  // The loop ends with Arabic loaded, so English has to be loaded again before an English text is
  // compared.
  test::useShippedTranslations(QStringLiteral("en"));
  EXPECT_EQ(ProductSearchModeLabels::placeholder(Mode::code), QStringLiteral("Search by code"));
}

TEST(ProductSearchFilterButtonsTest, ATapNamesItsModeAndTheCurrentModeShowsTheAccent) {
  // The colours compared below are those of the Classic look, so it has to be applied before the
  // buttons are painted.
  applyLook(Look::Classic);
  ProductSearchFilterButtons buttons(Mode::wildcard, 36, 36);
  buttons.show();
  // Positions, clicks and grabbed pixels are only meaningful once the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&buttons));
  QSignalSpy chosen(&buttons, &ProductSearchFilterButtons::modeChosen);

  // Buttons are found by object name, the prefix plus the mode's name. findChild gives null for an
  // unknown name, which is why the three are asserted before use.
  const auto button = [&buttons](Mode mode) {
    return buttons.findChild<ProductSearchModeButton*>(QStringLiteral("productSearchMode_") + productSearchModeName(mode));
  };
  // In the order wildcard, name, code.
  ASSERT_TRUE(button(Mode::wildcard) && button(Mode::name) && button(Mode::code));
  EXPECT_LT(button(Mode::wildcard)->x(), button(Mode::name)->x());
  EXPECT_LT(button(Mode::name)->x(), button(Mode::code)->x());
  EXPECT_EQ(button(Mode::name)->size(), QSize(36, 36));

  QTest::mouseClick(button(Mode::code), Qt::LeftButton);
  QTest::mouseClick(button(Mode::wildcard), Qt::LeftButton);  // the current one too
  ASSERT_EQ(chosen.count(), 2);
  EXPECT_EQ(chosen.at(0).at(0).value<Mode>(), Mode::code);
  EXPECT_EQ(chosen.at(1).at(0).value<Mode>(), Mode::wildcard);
  EXPECT_TRUE(button(Mode::wildcard)->isCurrent());  // the owner decides

  // Only this call moves the mark; the two clicks above left wildcard current.
  buttons.setCurrentMode(Mode::code);
  EXPECT_TRUE(button(Mode::code)->isCurrent());
  EXPECT_FALSE(button(Mode::wildcard)->isCurrent());
  const QColor accent = lookTokens(Look::Classic).colors.primary;
  // Samples one pixel near the top left corner of the button as it is really painted.
  const auto background = [&](Mode mode) { return button(mode)->grab().toImage().pixelColor(3, 3); };
  // The new background need not be there at once, so it is polled for up to 15 seconds. The
  // comparison after it prints the actual colour if the wait fails.
  EXPECT_TRUE(QTest::qWaitFor([&] { return background(Mode::code) == accent; }, 15000)) << "waited in vain";
  EXPECT_EQ(background(Mode::code), accent);
  EXPECT_EQ(background(Mode::wildcard), lookTokens(Look::Classic).colors.surface);
  // The picture goes below the build folder, or the working directory when the variable is unset.
  // Whether it could be saved does not affect the result.
  const QString folder = qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")) + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  buttons.grab().save(folder + QStringLiteral("/search_mode_buttons.png"));
}

}  // namespace
}  // namespace orvo
