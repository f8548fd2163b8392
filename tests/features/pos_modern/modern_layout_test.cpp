// The modern selling screen on small counter screens and in both languages: a long cart line keeps every
// line's total and remove mark in view, every selling control lies inside the window from 1024 × 600 up
// with a useful number of cart lines above the footer, the screen's own texts read in the chosen
// language, and an order tab's cross keeps clear of its text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextLayout>
#include <QVariantAnimation>

#include "features/pos/modern/pos_modern_catalogue.h"
#include "features/pos/modern/pos_modern_order_tabs_bar.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/modern/pos_modern_top_bar.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "modern_screen_harness.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

const QString kLongName = QStringLiteral(
    "Extra large family platter of grilled chicken shawarma with garlic sauce, pickles and fresh bread");
const QString kLongNameAr = QStringLiteral("طبق عائلي كبير جداً من شاورما الدجاج المشوي مع صلصة الثوم والمخللات والخبز الطازج");
const QString kLongNote = QStringLiteral(
    "No onions at all please, the sauce on the side, cut in four, and a very long word: "
    "extraspicyextraspicyextraspicyextraspicyextraspicyextraspicy");
const QString kLongAddon = QStringLiteral("Double cheese with jalapeños and caramelised onions on top");

struct ScreenCase {
  const char* language;
  QSize size;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.language << " " << c.size.width() << "x" << c.size.height();
}

std::string caseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  return std::string(info.param.language) + "_" + std::to_string(info.param.size.width()) + "x" +
         std::to_string(info.param.size.height());
}

// How many lines `text` takes `width` wide, wrapped at word boundaries (inside a word only when it is
// wider than the line).
int linesFor(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  int lines = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    ++lines;
  }
  layout.endLayout();
  return lines;
}

// The box of `widget` in `area`'s coordinates.
QRect boxIn(const QWidget* widget, const QWidget* area) { return QRect(widget->mapTo(area, QPoint(0, 0)), widget->size()); }

class ModernLayout : public test::ModernScreenHarness, public ::testing::WithParamInterface<ScreenCase> {
protected:
  QString language() const { return QString::fromLatin1(GetParam().language); }

  // Puts `count` lines in the cart; with `longFirst` the first has a long name, note and add-ons.
  // The screen at the case's size with `count` lines, the first with a long name and note; its row, or
  // nothing when the screen did not open.
  QWidget* openWithLongFirstLine(int count) {
    if (!openModernScreen(language(), GetParam().size)) return nullptr;
    fillCart(count, true);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    return cart()->lineRow(container().read(cartProvider).lines.first().id);
  }

  void fillCart(int count, bool longFirst) {
    const std::vector<int> cells = plainProductCells(count);
    ASSERT_EQ(static_cast<int>(cells.size()), count) << "the demo catalogue has too few plain products";
    for (int cell : cells) container().notifier(cartProvider).addProduct(*grid()->productAtCell(cell));
    QList<CartLine> lines = container().read(cartProvider).lines;
    ASSERT_EQ(lines.size(), count);
    if (longFirst) {
      CartLine& line = lines.first();
      line.product.name = kLongName;
      line.product.nameEn = kLongName;
      line.product.nameAr = kLongNameAr;
      CartLineFoodOptions options;
      options.note = kLongNote;
      options.flatAddons = {CartFlatAddon{kLongAddon}, CartFlatAddon{QStringLiteral("Extra bread")}};
      line.foodOptions = options;
    }
    container().notifier(cartProvider).replaceLines(lines, count);
    ORVO_WAIT_TRUE(cart()->lineRow(lines.first().id) != nullptr && cart()->lineRow(lines.last().id) != nullptr);
  }

  QScrollArea* cartLines() const { return cart()->findChild<QScrollArea*>(QStringLiteral("posModernCartLines")); }

  // Every line's total and remove mark lie inside the cart's viewport, side to side.
  ::testing::AssertionResult totalsAndRemoveMarksInView() {
    const QWidget* viewport = cartLines()->viewport();
    for (const CartLine& line : container().read(cartProvider).lines) {
      QWidget* row = cart()->lineRow(line.id);
      if (!row) return ::testing::AssertionFailure() << "no row for " << line.id.toStdString();
      if (row->width() > viewport->width()) {
        return ::testing::AssertionFailure() << "row " << line.id.toStdString() << " is " << row->width()
                                             << " wide in a viewport of " << viewport->width();
      }
      for (QWidget* part : {row->findChild<QWidget*>(QStringLiteral("total")),
                            row->findChild<QWidget*>(QStringLiteral("posModernLineRemove"))}) {
        if (!part || !part->isVisible()) return ::testing::AssertionFailure() << "a total or remove mark is not shown";
        const QRect box = boxIn(part, viewport);
        if (box.left() < 0 || box.right() > viewport->width() - 1) {
          return ::testing::AssertionFailure() << part->objectName().toStdString() << " of " << line.id.toStdString()
                                               << " lies at " << box.left() << ".." << box.right() << " outside 0.."
                                               << viewport->width() - 1;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Saves the window under the build folder's pictures, for a person to look at.
  void shoot(const QString& name) { saveScreenshot(QStringLiteral("modern/") + name); }
};

TEST_P(ModernLayout, ALongCartLineWrapsOrElidesInsideItselfAndEveryLineKeepsItsTotalAndRemoveMark) {
  QWidget* row = openWithLongFirstLine(3);
  ASSERT_NE(row, nullptr);
  // Measured once the rows show their texts and the layout has settled.
  ORVO_WAIT_TRUE(row->findChild<QLabel*>(QStringLiteral("note")) &&
                 row->findChild<QLabel*>(QStringLiteral("note"))->text() == kLongNote.trimmed() &&
                 row->findChild<QLabel*>(QStringLiteral("note"))->isVisible());
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  EXPECT_TRUE(totalsAndRemoveMarksInView());
  // The name is cut with an ellipsis on one line; the note and add-ons wrap below it, all inside the row.
  auto* name = row->findChild<ElidedLabel*>(QStringLiteral("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_NE(name->shownText(), name->text());
  EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026)));
  for (const char* wrapped : {"note", "addons"}) {
    auto* label = row->findChild<QLabel*>(QLatin1String(wrapped));
    ASSERT_NE(label, nullptr);
    ORVO_WAIT_TRUE(label->isVisible() && label->height() >= 2 * label->fontMetrics().lineSpacing());
    EXPECT_LE(boxIn(label, row).right(), row->width()) << wrapped;
  }
  shoot(QStringLiteral("long-line-%1-%2x%3").arg(language()).arg(GetParam().size.width()).arg(GetParam().size.height()));
}

TEST_P(ModernLayout, EverySellingControlIsInsideTheWindowAndTheCartShowsFourLinesAboveItsFooter) {
  PosModernScreen* pos = openModernScreen(language(), GetParam().size);
  ASSERT_NE(pos, nullptr);
  // An order type that needs a table, so the order type and table chips both show.
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
    if (type.requiresTable) {
      container().notifier(posOrderTypesProvider).selectOrderType(type.id);
      break;
    }
  }
  fillCart(8, false);
  PosModernTopBar* bar = pos->topBar();
  ORVO_WAIT_TRUE(bar->chip(QStringLiteral("order_type")) && bar->chip(QStringLiteral("table")));
  QList<QWidget*> controls{bar->menuButton(), cart()->kotButton(), cart()->voidButton(), cart()->paymentButton()};
  for (const QString& id : bar->chipIds()) controls << bar->chip(id);
  for (QWidget* button : {static_cast<QWidget*>(bar->summaryButton()), static_cast<QWidget*>(bar->sessionButton()),
                          static_cast<QWidget*>(bar->closeSessionButton()), static_cast<QWidget*>(bar->openSessionButton())}) {
    if (!button->isHidden()) controls << button;
  }
  for (QCheckBox* box : cart()->printOptions()) controls << box;
  for (const char* key : {"cash", "card"}) {
    if (PosTileButton* method = cart()->methodButton(QLatin1String(key))) controls << method;
  }
  // Inside the window, and not cut by the row it sits in (a chip scrolled out of the top bar's row is
  // inside the window's box but not in view).
  const auto allInView = [&]() -> ::testing::AssertionResult {
    for (QWidget* control : controls) {
      if (!control || !control->isVisible()) return ::testing::AssertionFailure() << "a control is not shown";
      const QRect box = boxIn(control, window_.get());
      if (!window_->rect().contains(box)) {
        return ::testing::AssertionFailure() << control->objectName().toStdString() << " at " << box.x() << "," << box.y()
                                             << " " << box.width() << "x" << box.height() << " is outside the window";
      }
      for (QWidget* up = control->parentWidget(); up && up != window_.get(); up = up->parentWidget()) {
        if (!up->rect().contains(boxIn(control, up))) {
          return ::testing::AssertionFailure() << control->objectName().toStdString() << " is cut by "
                                               << up->objectName().toStdString();
        }
      }
    }
    return ::testing::AssertionSuccess();
  };
  (void)QTest::qWaitFor([&] { return static_cast<bool>(allInView()); }, 15000);
  EXPECT_TRUE(allInView());
  // The cart shows at least four whole lines above its footer.
  const auto wholeLines = [this] {
    const QWidget* viewport = cartLines()->viewport();
    int whole = 0;
    for (const CartLine& line : container().read(cartProvider).lines) {
      const QRect box = boxIn(cart()->lineRow(line.id), viewport);
      if (box.top() >= 0 && box.bottom() <= viewport->height() - 1) ++whole;
    }
    return whole;
  };
  (void)QTest::qWaitFor([&] { return wholeLines() >= 4; }, 15000);
  EXPECT_GE(wholeLines(), 4);
  shoot(QStringLiteral("controls-%1-%2x%3").arg(language()).arg(GetParam().size.width()).arg(GetParam().size.height()));
}

// Lines as a cashier rings them up: products sold by their packaging, three with long names, one with a
// note. Every name is read whole at the cart's starting width (on one line on a desktop screen, on at
// most two in a phone-sized window, where the cart is slim), the unit has a line of its own under the
// name, a note wraps across the line rather than a word a line, and whole lines fill the list.
class ModernCartNames : public ModernLayout {};

TEST_P(ModernCartNames, LongNamesAreReadWholeAndTheUnitHasALineOfItsOwn) {
  PosModernScreen* pos = openModernScreen(language(), GetParam().size);
  ASSERT_NE(pos, nullptr);
  const QStringList names = language() == QStringLiteral("ar")
                                ? QStringList{QStringLiteral("طبق حلوم مشوي مع الخضار"), QStringLiteral("لفافة دجاج تكا بصلصة الثوم"),
                                              QStringLiteral("عصير مانجو وباشن فروت طازج")}
                                : QStringList{QStringLiteral("Grilled Halloumi Vegetable Platter"),
                                              QStringLiteral("Chicken Tikka Wrap, Garlic Sauce"),
                                              QStringLiteral("Fresh Mango & Passion Fruit Juice")};
  const QString note = QStringLiteral("No onions, the sauce on the side please");
  QList<Product> packaged;
  for (int cell = 0; cell < grid()->cellCount() && packaged.size() < 5; ++cell) {
    const Product* product = grid()->productAtCell(cell);
    if (product && !product->packagings.empty()) packaged << *product;
  }
  ASSERT_EQ(packaged.size(), 5) << "the demo catalogue has too few packaged products";
  for (int i = 0; i < packaged.size(); ++i) {
    Product product = packaged.at(i);
    if (i < names.size()) {
      product.name = names.at(i);
      product.nameEn = names.at(i);
      product.nameAr = names.at(i);
    }
    container().notifier(cartProvider).addProductWithPackaging(product, product.packagings.front());
  }
  QList<CartLine> lines = container().read(cartProvider).lines;
  ASSERT_EQ(lines.size(), 5);
  CartLineFoodOptions options;
  options.note = note;
  lines[4].foodOptions = options;
  container().notifier(cartProvider).replaceLines(lines, 5);
  ORVO_WAIT_TRUE(cart()->lineRow(lines.first().id) != nullptr && cart()->lineRow(lines.last().id) != nullptr);
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  const bool desktop = !posModernNarrow(GetParam().size.width());
  EXPECT_TRUE(totalsAndRemoveMarksInView());
  if (!desktop) {
    // The catalogue beside the cart shows fewer columns rather than cards too narrow to read.
    EXPECT_LT(grid()->columns(), posModernGridColumns(6, 90));
    EXPECT_TRUE(grid()->columns() == 1 || grid()->cellRect(0).width() >= kPosModernCrowdedCardMin)
        << grid()->columns() << " columns of " << grid()->cellRect(0).width();
  }
  for (const CartLine& line : lines) {
    QWidget* row = cart()->lineRow(line.id);
    auto* name = row->findChild<ElidedLabel*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // Read whole: the name's width takes it in at most two lines, and the label is tall enough for them.
    const int needed = linesFor(name->text(), name->font(), name->contentsRect().width());
    EXPECT_LE(needed, 2) << name->text().toStdString() << " in " << name->contentsRect().width();
    const QFontMetrics metrics = name->fontMetrics();
    EXPECT_GE(name->contentsRect().height(), (needed - 1) * metrics.lineSpacing() + metrics.ascent())
        << name->text().toStdString() << " needs " << needed << " lines";
    EXPECT_LE(boxIn(name, row).right(), row->width() - 1);
    if (desktop) {
      EXPECT_EQ(name->shownText(), name->text()) << "cut to " << name->shownText().toStdString();
    }
    for (const char* part : {"unit", "price"}) {
      auto* label = row->findChild<ElidedLabel*>(QLatin1String(part));
      EXPECT_TRUE(label->isVisible() && !label->text().isEmpty() && label->shownText() == label->text())
          << part << " of " << name->text().toStdString() << " reads " << label->shownText().toStdString();
    }
    // The unit: under the name, above the price and the steps, with nothing beside it.
    const QRect unit = boxIn(row->findChild<ElidedLabel*>(QStringLiteral("unit")), row);
    EXPECT_GE(unit.top(), boxIn(name, row).bottom()) << name->text().toStdString();
    EXPECT_LE(unit.bottom(), boxIn(row->findChild<ElidedLabel*>(QStringLiteral("price")), row).top());
    EXPECT_LE(unit.bottom(), boxIn(row->findChild<PosModernQtyControl*>(), row).top());
    if (line.foodOptions) {
      auto* noteLabel = row->findChild<QLabel*>(QStringLiteral("note"));
      EXPECT_LE(noteLabel->height(), 2 * noteLabel->fontMetrics().lineSpacing()) << "the note wraps a word a line";
    }
  }
  // The sale's title reads whole beside the header's buttons, at every size.
  auto* title = qobject_cast<ElidedLabel*>(cart()->title());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->shownText(), title->text());
  EXPECT_FALSE(boxIn(title, cart()).intersects(boxIn(cart()->kotButton(), cart())));
  if (desktop && GetParam().size.height() <= 600) {
    // Three such lines, each a line taller for its unit, show whole in the list (four lines without a
    // unit do: EverySellingControlIsInsideTheWindow...).
    const QWidget* viewport = cartLines()->viewport();
    int whole = 0;
    for (const CartLine& line : lines) {
      const QRect box = boxIn(cart()->lineRow(line.id), viewport);
      if (box.top() >= 0 && box.bottom() <= viewport->height() - 1) ++whole;
    }
    EXPECT_GE(whole, 3) << "in a list " << viewport->height() << " high";
  }
  shoot(QStringLiteral("long-names-%1-%2x%3").arg(language()).arg(GetParam().size.width()).arg(GetParam().size.height()));
}

// A window narrow enough for the cart's smallest width but wide enough for the split's own widths keeps
// each name on its one line, cut with an ellipsis; only a window too narrow for the split makes the cart
// slim.
class ModernNarrowCart : public ModernLayout {};

TEST_P(ModernNarrowCart, ANameKeepsItsOneLineWhereTheSplitHasItsOwnWidths) {
  QWidget* row = openWithLongFirstLine(2);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  ASSERT_LT(cart()->width(), 280);
  EXPECT_FALSE(cart()->isSlim());
  auto* name = row->findChild<ElidedLabel*>(QStringLiteral("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026))) << name->shownText().toStdString();
  EXPECT_LT(name->height(), 2 * name->fontMetrics().lineSpacing());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModernNarrowCart,
                         ::testing::Values(ScreenCase{"en", {640, 800}}, ScreenCase{"ar", {640, 800}}), caseName);

INSTANTIATE_TEST_SUITE_P(Sizes, ModernLayout,
                         ::testing::Values(ScreenCase{"en", {1024, 600}}, ScreenCase{"ar", {1024, 600}},
                                           ScreenCase{"en", {1280, 800}}, ScreenCase{"ar", {1280, 800}},
                                           ScreenCase{"en", {1366, 768}}, ScreenCase{"ar", {1366, 768}}),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Sizes, ModernCartNames,
                         ::testing::Values(ScreenCase{"en", {420, 860}}, ScreenCase{"ar", {420, 860}},
                                           ScreenCase{"en", {1024, 600}}, ScreenCase{"ar", {1024, 600}},
                                           ScreenCase{"en", {1366, 768}}, ScreenCase{"ar", {1366, 768}}),
                         caseName);

// A toast lies over the cart's corner in left-to-right (the Payment button) and over the product grid in
// right-to-left; a tap on what it covers, beside the card's close mark, reaches that control while the
// toast still shows.
class ModernToasts : public test::ModernScreenHarness, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModernToasts, ATapOnTheToastReachesTheControlBelowIt) {
  const QString language = QString::fromLatin1(GetParam());
  PosModernScreen* pos = openModernScreen(language, {1280, 800});
  ASSERT_NE(pos, nullptr);
  container().notifier(cartProvider).addProduct(*grid()->productAtCell(plainProductCells(1).front()));
  ORVO_WAIT_TRUE(cart()->paymentButton()->isVisible() && cart()->paymentButton()->isEnabled());
  PosModernToastStack::show(pos, QStringLiteral("Sale #12 sent to the printer."), LineIcon::checkCircle, false);
  PosModernToastStack* stack = PosModernToastStack::of(pos);
  ASSERT_NE(stack, nullptr);
  ORVO_WAIT_EQ(stack->messages().size(), 1);
  test::settleEvents();
  QWidget* window = window_.get();
  const QRect toast = boxIn(stack, window);
  auto* close = stack->findChild<QWidget*>(QStringLiteral("posModernToastClose"));
  ASSERT_NE(close, nullptr);
  const QRect closeBox = boxIn(close, window);
  QSignalSpy payments(cart(), &PosModernCartPanel::paymentRequested);
  const int linesBefore = static_cast<int>(container().read(cartProvider).lines.size());
  QPoint tap;
  if (language == QStringLiteral("en")) {
    const QRect covered = toast.intersected(boxIn(cart()->paymentButton(), window));
    ASSERT_FALSE(covered.isEmpty()) << "the toast does not cover the Payment button";
    tap = QPoint(covered.left() + 20, covered.center().y());
  } else {
    // A product cell under the toast, away from its close mark (the demo's products there have add-ons:
    // the tap opens their sheet).
    for (int cell = 0; cell < grid()->cellCount() && tap.isNull(); ++cell) {
      const QRect box(grid()->viewport()->mapTo(window, grid()->cellRect(cell).topLeft()), grid()->cellRect(cell).size());
      const QRect covered = toast.intersected(box).intersected(boxIn(grid()->viewport(), window)).adjusted(4, 4, -4, -4);
      if (!covered.isEmpty() && !closeBox.contains(covered.center())) tap = covered.center();
    }
    ASSERT_FALSE(tap.isNull()) << "the toast covers no product";
  }
  ASSERT_FALSE(closeBox.contains(tap));
  ASSERT_TRUE(stack->isAncestorOf(window->childAt(tap)) || window->childAt(tap) == stack) << "the tap does not land on the toast";
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, tap);
  if (language == QStringLiteral("en")) {
    ORVO_WAIT_EQ(payments.count(), 1);
  } else {
    ORVO_WAIT_TRUE(static_cast<int>(container().read(cartProvider).lines.size()) > linesBefore ||
                   test::firstShown<QWidget>(window, QStringLiteral("productAddonSheet")) != nullptr);
  }
  EXPECT_EQ(stack->messages().size(), 1) << "the toast went away";
}

INSTANTIATE_TEST_SUITE_P(Languages, ModernToasts, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

// The screen's own texts in each language, as a cashier reads them.
struct TextsCase {
  const char* language;
  const char* walkIn;
  const char* cartEmpty;
  const char* tapHint;
  QStringList totals;
  const char* allCategories;
};

void PrintTo(const TextsCase& c, std::ostream* out) { *out << c.language; }

class ModernTexts : public test::ModernScreenHarness, public ::testing::WithParamInterface<TextsCase> {};

TEST_P(ModernTexts, TheCartAndCatalogueReadInTheScreensLanguage) {
  const TextsCase& c = GetParam();
  PosModernScreen* pos = openModernScreen(QString::fromLatin1(c.language), {1280, 800});
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_EQ(cart()->title()->text(), QString::fromUtf8(c.walkIn));
  EXPECT_EQ(cart()->findChild<QLabel*>(QStringLiteral("posModernCartEmptyTitle"))->text(), QString::fromUtf8(c.cartEmpty));
  EXPECT_EQ(cart()->findChild<QLabel*>(QStringLiteral("posModernCartEmptyHint"))->text(), QString::fromUtf8(c.tapHint));
  EXPECT_EQ(cart()->totalLabels(), c.totals);
  auto* all = pos->catalogue()->findChild<PosTileButton*>(QStringLiteral("posModernCategoryAll"));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->label(), QString::fromUtf8(c.allCategories));
}

// The three rules of the modern screen are drawn (the one after the menu button, the search row's separator
// and the line under the order tabs), the wide top bar keeps 10 around its rule and before the bell, 8 before
// the summary and 6 between the session's summary and its close button, and a category choice moves the
// selected look over 140 ms on the same chips rather than making them again.
TEST_P(ModernTexts, TheRulesAreDrawnTheTopBarIsSpacedAndAChipChoiceMoves) {
  PosModernScreen* pos = openModernScreen(QString::fromLatin1(GetParam().language), {1280, 800});
  ASSERT_NE(pos, nullptr);
  PosModernTopBar* bar = pos->topBar();
  const QColor border = lookTokens(Look::Modern).colors.border;
  const QList<QWidget*> rules = {bar->rule(), pos->catalogue()->findChild<QWidget*>(QStringLiteral("posModernSearchSeparator")),
                                 pos->catalogue()->findChild<QWidget*>(QStringLiteral("posModernCatalogueDivider"))};
  for (QWidget* rule : rules) {
    ASSERT_NE(rule, nullptr);
    ORVO_WAIT_TRUE(rule->isVisible() && !rule->size().isEmpty());
    const QImage drawn = rule->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), border) << rule->objectName().toStdString();
  }

  // Gaps between neighbours, whichever way the bar runs.
  const auto gap = [](const QWidget* a, const QWidget* b) {
    const QRect first = a->geometry();
    const QRect second = b->geometry();
    return first.left() < second.left() ? second.left() - first.right() - 1 : first.left() - second.right() - 1;
  };
  ORVO_WAIT_TRUE(bar->menuButton()->isVisible() && bar->summaryButton()->isVisible());
  EXPECT_EQ(gap(bar->menuButton(), bar->rule()), 10);
  EXPECT_EQ(gap(bar->rule(), bar->findChild<QWidget*>(QStringLiteral("posModernChips"))), 10);
  if (bar->bell()->isVisible()) {
    EXPECT_EQ(gap(bar->findChild<QWidget*>(QStringLiteral("posModernChips")), bar->bell()), 10);
    EXPECT_EQ(gap(bar->bell(), bar->summaryButton()), 8);
  }
  PosTileButton* next = bar->sessionButton()->isVisible() ? bar->sessionButton() : bar->openSessionButton();
  EXPECT_EQ(gap(bar->summaryButton(), next), 8);
  if (bar->closeSessionButton()->isVisible()) {
    EXPECT_EQ(gap(bar->sessionButton(), bar->closeSessionButton()), 6);
  }

  // A category chosen: the same chips, the selected look moving over 140 ms.
  const QList<PosTileButton*> chips = pos->catalogue()->categoryChips();
  ASSERT_GE(chips.size(), 2);
  QList<QPointer<PosTileButton>> kept;
  for (PosTileButton* chip : chips) kept << chip;
  PosTileButton* all = chips.front();
  PosTileButton* first = chips[1];
  ORVO_WAIT_TRUE(test::canTakeClick(first));
  QTest::mouseClick(first, Qt::LeftButton);
  ORVO_WAIT_EQ(first->tone(), PosTone::accent);
  QCoreApplication::processEvents();
  EXPECT_EQ(pos->catalogue()->categoryChips(), chips) << "the chips are kept";
  for (const QPointer<PosTileButton>& chip : kept) EXPECT_FALSE(chip.isNull());
  EXPECT_EQ(all->tone(), PosTone::plain);
  ASSERT_NE(first->toneAnimation(), nullptr);
  EXPECT_EQ(first->toneAnimation()->duration(), 140);
}

// Two tabs, so each carries its cross; the cross lies at the tab's trailing end, clear of its text. The
// tab's number sits in a small round badge before its text.
TEST_P(ModernTexts, AnOrderTabsCrossKeepsClearOfItsText) {
  PosModernScreen* pos = openModernScreen(QString::fromLatin1(GetParam().language), {1280, 800});
  ASSERT_NE(pos, nullptr);
  PosModernOrderTabsBar* tabs = pos->catalogue()->tabsBar();
  ORVO_WAIT_TRUE(test::canTakeClick(tabs->addButton()));
  QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
  ORVO_WAIT_EQ(tabs->chips().size(), 2);
  const bool rtl = QString::fromLatin1(GetParam().language) == QStringLiteral("ar");
  for (PosTileButton* chip : tabs->chips()) {
    ORVO_WAIT_TRUE(chip->isVisible() && chip->width() >= chip->sizeHint().width());
    EXPECT_EQ(chip->isRightToLeft(), rtl);
    const QRectF cross = chip->closeMarkRect();
    const QRectF text = chip->rowBoxes().label;
    ASSERT_FALSE(cross.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(cross.intersects(text)) << chip->label().toStdString();
    // Trailing: right of the text in English, left of it in Arabic.
    EXPECT_TRUE(rtl ? cross.right() <= text.left() : cross.left() >= text.right()) << chip->label().toStdString();
    // The number's badge: round, inside the chip, leading the text.
    const QRectF badge = chip->rowBoxes().badge;
    ASSERT_FALSE(badge.isEmpty()) << chip->label().toStdString();
    EXPECT_DOUBLE_EQ(badge.width(), badge.height());
    EXPECT_TRUE(QRectF(chip->rect()).contains(badge));
    EXPECT_FALSE(badge.intersects(text));
    EXPECT_TRUE(rtl ? badge.left() >= text.right() : badge.right() <= text.left()) << chip->label().toStdString();
  }
  const QString file = QDir(qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")))
                           .filePath(QStringLiteral("screenshots/modern/order-tabs-%1.png").arg(QString::fromLatin1(GetParam().language)));
  QDir().mkpath(QFileInfo(file).absolutePath());
  tabs->grab().save(file);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ModernTexts,
    ::testing::Values(TextsCase{"en", "Walk-in sale", "Cart is empty", "Tap a product to add it",
                                {QStringLiteral("Subtotal"), QStringLiteral("Tax"), QStringLiteral("Total")}, "All"},
                      TextsCase{"ar", "بيع مباشر", "السلة فارغة", "اضغط على منتج لإضافته",
                                {QStringLiteral("المجموع الفرعي"), QStringLiteral("الضريبة"), QStringLiteral("الإجمالي")},
                                "الكل"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace orvo
