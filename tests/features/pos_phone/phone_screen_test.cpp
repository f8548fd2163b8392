// The phone selling screen against the local back end: the layout routing, the scanner's search row and
// queue, "print last", the customer sheet's search, and pictures in English and Arabic.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>

#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/customers/new_customer_screen.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "platform/async/spawn.h"
#include "platform/ui/look.h"
#include "platform/ui/tappable_frame.h"
#include "features/pos/modern/pos_modern_screen.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "core/utils/invoice_readers.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "phone_screen_harness.h"

namespace orvo {
namespace {

// The placeholders stand where the company and branch ids go, so a delay set with this pattern is
// not tied to one id. The scan test slows the products route for as long as it needs, while the
// customer search test delays one answer of the customers route.
const QString kProductsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");
const QString kCustomersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/customers");

class PhoneScreen : public test::PhoneScreenHarness {};

TEST_F(PhoneScreen, TheStoredLayoutPicksThePhoneScreenWhateverTheWindowWidth) {
  // A wide window still shows the phone screen for "mobile"; another layout swaps it out.
  PosMobileScreen* pos = openPhoneScreen(QStringLiteral("en"), {1280, 800});
  ASSERT_NE(pos, nullptr);
  AppSettings settings = container().read(appSettingsProvider);
  // The layout changes through the settings while the screen is already open, so this covers the
  // live swap and not just the choice made at opening.
  test::runTask(container().notifier(appSettingsProvider).save(settings.copyWith({.layout = QStringLiteral("visual")})));
  // Both halves are needed: the classic screen has to appear and the phone screen has to be gone,
  // so that the two never stay side by side.
  ORVO_WAIT_TRUE(posScreen()->classicScreen() != nullptr && screen() == nullptr);
  settings = container().read(appSettingsProvider);
  // The upper-case value checks that the stored layout is matched whatever its letter case.
  test::runTask(container().notifier(appSettingsProvider).save(settings.copyWith({.layout = QStringLiteral("MOBILE")})));
  ORVO_WAIT_TRUE(screen() != nullptr && posScreen()->classicScreen() == nullptr);
}

// The test notes what one category lists, finds a product outside it and searches for that
// product's name with the category still chosen. Clearing the search must then bring back the
// category's own list.
TEST_F(PhoneScreen, ASearchCoversTheWholeCatalogueWhateverCategoryIsChosen) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  // This count is taken before a category is chosen, so it is the yardstick for the narrowed grid
  // further down.
  const int all = pos->grid()->productCount();
  ORVO_WAIT_TRUE(pos->categoryStripShown() && pos->categoryChip(QString()) != nullptr);
  const AsyncValue<std::vector<PosCategory>> categories = container().read(posCategoriesProvider);
  ASSERT_TRUE(categories.hasValue() && !categories.value().empty());
  const PosCategory first = categories.value().front();
  PosTileButton* chip = nullptr;
  ORVO_WAIT_TRUE((chip = pos->categoryChip(first.id)) != nullptr);
  tap(chip);
  ORVO_WAIT_TRUE(container().read(selectedPosCategoryIdProvider) == std::optional<QString>(first.id))
      << chip->label().toStdString() << " / " << first.name.toStdString() << " / "
      << container().read(selectedPosCategoryIdProvider).value_or(QStringLiteral("none")).toStdString();
  // The first category must hold some products but not the whole catalogue; otherwise there would
  // be nothing outside it to search for.
  ORVO_WAIT_TRUE(pos->grid()->productCount() < all && pos->grid()->productCount() > 0);
  const int inCategory = pos->grid()->productCount();
  QStringList listed;
  // The ids are copied because the grid's cells hold other products once the search starts.
  for (int cell = 0; cell < inCategory; ++cell) listed.append(pos->grid()->productAtCell(cell)->id);
  std::optional<QString> other;
  for (const Product& p : container().read(posAllProductsProvider).value()) {
    if (!listed.contains(p.id)) {
      other = p.name;
      break;
    }
  }
  ASSERT_TRUE(other.has_value());
  const QString name = *other;
  container().notifier(posSearchQueryProvider).setState(name);
  // The count is checked first, so cell 0 is not read on an empty grid. More than one hit is
  // allowed, since other products may contain the same text, but the exact name must come first.
  ORVO_WAIT_TRUE(pos->grid()->productCount() >= 1 && pos->grid()->productAtCell(0)->name == name);
  container().notifier(posSearchQueryProvider).setState(QString());
  // The same count and the same first product show that the search left the chosen category in
  // place.
  ORVO_WAIT_EQ(pos->grid()->productCount(), inCategory);
  EXPECT_EQ(pos->grid()->productAtCell(0)->id, listed.first());
}

TEST_F(PhoneScreen, HideUntilSearchHidesTheChipsAndShowsTheHint) {
  PosMobileScreen* pos = openPhoneScreen(QStringLiteral("en"), {400, 800}, [](AppSettings& s) { s.hideProductsUntilSearch = true; });
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_EQ(pos->productPage(), QStringLiteral("hint"));
  EXPECT_FALSE(pos->categoryStripShown());
  // A single letter is enough to leave the hint page, and the category chips come back together
  // with the grid.
  container().notifier(posSearchQueryProvider).setState(QStringLiteral("a"));
  ORVO_WAIT_EQ(pos->productPage(), QStringLiteral("grid"));
  EXPECT_TRUE(pos->categoryStripShown());
}

TEST_F(PhoneScreen, TheHeaderShowsPrintOnlyWithTheReceiptJobAndCloseSessionOnlyWhileOpen) {
  PosMobileScreen* pos = openPhoneScreen(QStringLiteral("en"), {400, 800}, [](AppSettings& s) {
    for (PrintJobSetting& job : s.printJobs) {
      // The loop takes each job by reference, so the disabled copy replaces the entry in the
      // settings; a loop by value would leave the receipt job enabled.
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job = job.copyWith({.enabled = false});
    }
  });
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(pos->headerButton(QStringLiteral("posMobilePrint"))->isHidden());
  // The expected value comes from the session's own state, so the check holds whether the session
  // is open or closed at this point.
  EXPECT_EQ(pos->headerButton(QStringLiteral("posMobileCloseSession"))->isHidden(),
            !container().read(posSessionProvider).info.isOpen);
  EXPECT_FALSE(pos->searchVisible());
}

TEST_F(PhoneScreen, ACodeScannedWhileAnotherIsLookedUpWaitsItsTurn) {
  PosMobileScreen* pos =
      openPhoneScreen(QStringLiteral("en"), {400, 800}, [](AppSettings& s) { s.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  // With the scanner on, the header is the search row from the start and keeps the focus.
  ORVO_WAIT_TRUE(pos->searchVisible());
  QLineEdit* field = pos->searchField();
  ORVO_WAIT_TRUE(field->hasFocus());
  const Product* product = pos->grid()->productAtCell(0);
  ASSERT_NE(product, nullptr);
  ASSERT_FALSE(product->barcode.isEmpty());
  const QString known = product->barcode;
  // Barcode and id are copied up front, so the checks after the scans do not depend on the pointer
  // into the grid.
  const QString id = product->id;
  // An unknown code goes to the back end's packaging barcodes, which answer slowly.
  backend().setDelay("GET", kProductsPattern, 700);
  // The code goes in as key presses ended by Return, the way a scanner that acts as a keyboard
  // delivers it.
  QTest::keyClicks(field, QStringLiteral("9990000000001"));
  QTest::keyClick(field, Qt::Key_Return);
  // The second code must be typed while the first is still being looked up; with an idle queue it
  // would not have to wait and the pending count would prove nothing.
  ORVO_WAIT_TRUE(pos->scanQueue()->isBusy());
  QTest::keyClicks(field, known);
  QTest::keyClick(field, Qt::Key_Return);
  // The field empties at Return even though the code has to wait, so the digits of a following
  // scan do not run on from this one.
  EXPECT_TRUE(field->text().isEmpty());
  // Two codes were entered, but the one being looked up is not counted as pending, which leaves 1.
  EXPECT_EQ(pos->scanQueue()->pendingCount(), 1);
  // The unknown code adds no line, so the one line in the cart must come from the code that
  // waited. The long limit leaves room for the slowed lookup ahead of it.
  ORVO_WAIT_EQ_FOR(container().read(cartProvider).lines.size(), 1, 60000);
  EXPECT_EQ(container().read(cartProvider).lines.first().product.id, id);
  backend().setDelay("GET", kProductsPattern, 0);
  // The queue has to be idle before the blanks are typed, or the checks after them could see
  // leftovers of the earlier scans.
  ORVO_WAIT_TRUE(!pos->scanQueue()->isBusy());
  // Blanks do nothing; the close button empties the row and keeps it.
  QTest::keyClicks(field, QStringLiteral("   "));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(pos->scanQueue()->pendingCount(), 0);
  EXPECT_FALSE(pos->scanQueue()->isBusy());
  tap(pos->headerButton(QStringLiteral("posMobileSearchClose")));
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(pos->searchVisible());
}

// The provider's list is replaced by two invoices with the older one first, then the back end's
// request log shows which invoice the print button fetched.
TEST_F(PhoneScreen, PrintLastPrintsTheNewestInvoiceEvenFromANarrowedList) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(!container().read(posTransactionsProvider).invoices.isEmpty(), 15000);
  // The list narrowed by a search whose first row is an older invoice.
  auto& transactions = container().notifier(posTransactionsProvider);
  QList<InvoiceRecord> listed = container().read(posTransactionsProvider).invoices;
  ASSERT_GE(listed.size(), 2);
  InvoiceRecord newest = listed.first();
  for (const InvoiceRecord& record : listed) {
    // The strict comparison keeps the earlier entry when two invoices carry the same time.
    if (resolveInvoiceDateTime(record.raw) > resolveInvoiceDateTime(newest.raw)) newest = record;
  }
  // The older invoice is taken from whichever end of the list is not the newest. For a list A, B
  // with B the newest, the last entry is ruled out and A is chosen.
  InvoiceRecord older = listed.last().id == newest.id ? listed.first() : listed.last();
  // Two invoices with equal times would leave no single right answer, so the test stops here in
  // that case.
  ASSERT_LT(resolveInvoiceDateTime(older.raw), resolveInvoiceDateTime(newest.raw));
  PosTransactionsState narrowed = container().read(posTransactionsProvider);
  // With the older invoice first, code that simply printed the top row would fetch the wrong one.
  narrowed.invoices = {older, newest};
  transactions.setState(narrowed);

  // Requests logged before the tap are left out by starting the later scan at this index.
  const std::size_t from = backend().requests().size();
  // A toast left from an earlier step would end the wait below before the print attempt had
  // produced its own.
  PosToast::dismissCurrent();
  tap(pos->headerButton(QStringLiteral("posMobilePrint")));
  ORVO_WAIT_TRUE_FOR(!toastText().isEmpty(), 20000);
  // The id must fill a whole path segment: 12 matches "/invoices/12" and "/invoices/12/...", but
  // not "/invoices/123".
  const auto names = [](const QString& path, const QString& id) {
    return path.endsWith(QStringLiteral("/invoices/") + id) || path.contains(QStringLiteral("/invoices/") + id + QLatin1Char('/'));
  };
  QStringList printed;
  for (std::size_t i = from; i < backend().requests().size(); ++i) {
    const auto& request = backend().requests()[i];
    // The slash after "invoices" leaves out requests for the list itself, whose path ends without
    // one.
    if (request.method == "GET" && request.path.contains(QStringLiteral("/invoices/"))) printed.append(request.path);
  }
  ASSERT_FALSE(printed.isEmpty()) << toastText().toStdString();
  EXPECT_TRUE(names(printed.first(), newest.id)) << printed.join(' ').toStdString();
  for (const QString& path : printed) EXPECT_FALSE(names(path, older.id)) << path.toStdString();
}

TEST_F(PhoneScreen, AnOlderCustomerSearchAnsweringLateNeverReplacesTheNewerList) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  // The first load is finished before the delay is set, so the delay falls on the search for
  // "Sara" and not on the load.
  test::runTask(container().notifier(customersProvider).ensureLoaded());
  auto& customers = container().notifier(customersProvider);
  backend().delayNext("GET", kCustomersPattern, 900);
  // The result is shared with the coroutine, so a late answer still has somewhere to go if an
  // assertion ends the test early. The optional tells "not answered yet" from "answered with an
  // empty list".
  auto olderResult = std::make_shared<std::optional<QList<MgmtCustomer>>>();
  // The inner coroutine receives the task and the result as parameters, which are kept in its
  // frame across co_await. Captures would belong to the temporary lambda object, which may be gone
  // when the answer arrives.
  spawn(Lifetime::unowned(), [&] { return [](QCoro::Task<QList<MgmtCustomer>> task, std::shared_ptr<std::optional<QList<MgmtCustomer>>> out) -> QCoro::Task<> {
          *out = co_await std::move(task);
        }(customers.search(QStringLiteral("Sara")), olderResult); },
        "older search");
  // The older search has reached the back end (which answers it late) before the newer one starts.
  const auto sent = [this](const QByteArray& text) {
    for (const auto& request : backend().requests()) {
      if (request.path.endsWith(QStringLiteral("/customers")) && request.rawQuery.contains("search=" + text)) return true;
    }
    return false;
  };
  // Without this wait the newer search could reach the back end first and take the delay meant for
  // the older one.
  ORVO_WAIT_TRUE(sent("Sara"));
  QList<MgmtCustomer> newer = test::runTask(customers.search(QStringLiteral("Reem")));
  ASSERT_EQ(newer.size(), 1);
  // The state is checked only after the late answer is in; before that, the newer list would be
  // there even if late answers did overwrite it.
  ORVO_WAIT_TRUE_FOR(olderResult->has_value(), 60000);
  EXPECT_EQ((*olderResult)->size(), 1);  // its caller still gets its answer
  const AsyncValue<QList<MgmtCustomer>> state = container().read(customersProvider);
  ASSERT_TRUE(state.hasValue());
  ASSERT_EQ(state.value().size(), 1);
  // The provider must still hold the customer found for "Reem", although the answer for "Sara"
  // came last.
  EXPECT_EQ(state.value().first().name, newer.first().name);
}

// "New customer" opens the till's new-customer form as a page; the sheet steps aside while it is open and
// comes back when it is closed unsaved, leaving the sale's customer as it was.
TEST_F(PhoneScreen, TheCustomerSheetOpensTheNewCustomerFormAndComesBackWhenItCloses) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  PosMobileCustomerSheet* sheet = openCustomerSheetOfOneLineSale();
  ASSERT_NE(sheet, nullptr);
  tap(sheet->findChild<QWidget*>(QStringLiteral("posMobileCustomerAddNew")));
  NewCustomerScreen* form = nullptr;
  ORVO_WAIT_TRUE((form = onScreen<NewCustomerScreen>()) != nullptr);
  EXPECT_EQ(onScreen<PosMobileCustomerSheet>(), nullptr);
  // The cancel button may not be enabled as soon as the form appears, so the click waits for it.
  ORVO_WAIT_TRUE(form->footer()->cancelButton()->isEnabled());
  form->footer()->cancelButton()->click();
  ORVO_WAIT_TRUE(onScreen<NewCustomerScreen>() == nullptr && onScreen<PosMobileCustomerSheet>() != nullptr);
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());
}

TEST_F(PhoneScreen, TheCustomerSheetFiltersAtOnceSearchesAfterTheLastKeyAndLinksTheCustomer) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  PosMobileCustomerSheet* sheet = openCustomerSheetOfOneLineSale();
  ASSERT_NE(sheet, nullptr);
  // Several names must be listed first, or the later drop to a single name would say nothing about
  // filtering.
  ORVO_WAIT_TRUE(sheet->shownNames().size() >= 6) << sheet->message().toStdString() << " / "
                                                   << sheet->shownNames().join(',').toStdString();
  // Only requests with a search term count, so plain loads of the customer list do not disturb the
  // figure.
  const auto searches = [this] {
    int count = 0;
    for (const auto& request : backend().requests()) {
      if (request.method == "GET" && request.path.endsWith(QStringLiteral("/customers")) &&
          request.rawQuery.contains("search=")) {
        ++count;
      }
    }
    return count;
  };
  const int before = searches();
  QTest::keyClicks(sheet->searchField(), QStringLiteral("0551"));
  // The shown list follows each key at once; one back-end search follows the last key.
  EXPECT_EQ(sheet->shownNames().size(), 1);
  // Read straight after typing, the unchanged count shows that the list was narrowed from
  // customers already loaded.
  EXPECT_EQ(searches(), before);
  // Four keys must lead to one request: a search per key would add four.
  ORVO_WAIT_EQ_FOR(searches(), before + 1, 60000);
  // The back end's answer must leave the same single match that the local filter showed.
  ORVO_WAIT_EQ(sheet->shownNames().size(), 1);
  saveScreenshot(QStringLiteral("phone-customer-sheet-en"));
  sheet->selectRow(0);
  ORVO_WAIT_TRUE(onScreen<PosMobileCustomerSheet>() == nullptr);
  ASSERT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->phone, QStringLiteral("0551234567"));
  // The checkout sheet shows the linked customer and can remove it.
  QLabel* name = nullptr;
  // The label is looked up again on each try and its text compared too, since it may exist before
  // it shows the linked name.
  ORVO_WAIT_TRUE((name = onScreen<QLabel>(QStringLiteral("posMobileLinkCustomerName"))) != nullptr &&
                 name->text() == container().read(selectedPosCustomerProvider)->name);
  tap(onScreen<QWidget>(QStringLiteral("posMobileLinkCustomerClear")));
  ORVO_WAIT_TRUE(!container().read(selectedPosCustomerProvider).has_value());
}

// Where the header leaves the session button wide, its label stays beside its icon in both directions
// (an icon button laid out by the style alone puts an Arabic label at the far left edge), and the icon's
// arrow is mirrored in Arabic.
class PhoneSessionButton : public test::PhoneScreenHarness, public ::testing::WithParamInterface<const char*> {};

// The test grabs the button as a picture and measures where its coloured pixels lie, then examines
// the icon alone for its direction.
TEST_P(PhoneSessionButton, AWideSessionButtonKeepsItsLabelBesideItsArrowWhichPointsTheReadingWay) {
  ASSERT_NE(openPhoneScreen(QString::fromLatin1(GetParam()), {1024, 600}), nullptr);
  QPushButton* button = nullptr;
  // The button must be much wider than its content, because only then is there room for the label
  // to drift away from the icon.
  ORVO_WAIT_TRUE((button = onScreen<QPushButton>(QStringLiteral("sessionNavOpen"))) != nullptr && button->width() > 300);
  test::settleEvents();
  // The columns inside the border that hold the button's ink (its icon and its label share the colour).
  const QImage picture = button->grab().toImage();
  // The grabbed picture is in device pixels while the loops count widget pixels. At a ratio of 2,
  // a button 400 wide gives a picture 800 wide, and column 10 is read at 20.
  const qreal scale = static_cast<qreal>(picture.width()) / button->width();
  const QColor ink = tokensOf(button).colors.success;
  // A column counts as inked when one of its pixels is close to the ink colour; four pixels at
  // each edge are skipped to keep the border out.
  const auto inked = [&](int x) {
    for (int y = 4; y < button->height() - 4; ++y) {
      const QColor c = picture.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
      // The three channel differences are added up, so softened edge pixels still count: 30 + 30 +
      // 29 = 89 is ink, 90 is not.
      if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90) {
        return true;
      }
    }
    return false;
  };
  int first = -1;
  int last = -1;
  for (int x = 4; x < button->width() - 4; ++x) {
    if (!inked(x)) continue;
    if (first < 0) first = x;
    last = x;
  }
  // The value stays -1 when no column held ink, and the width checks below would then mean
  // nothing.
  ASSERT_GE(first, 0);
  const int content = 18 + 12 + button->fontMetrics().horizontalAdvance(button->text());
  // With a label 80 wide, the content is 18 + 12 + 80 = 110, so a span of up to 126 passes. A
  // label at the far edge would stretch the span well past that.
  EXPECT_LE(last - first, content + 16) << "the label drifted away from its icon";
  // The middle of the ink is compared with the middle of the button: ink from 140 to 250 in a
  // button 400 wide has its middle at 195, 5 away from 200.
  EXPECT_LE(std::abs((first + last) / 2 - button->width() / 2), 16) << "icon and label sit off centre";

  // The sign-in arrow points along the reading direction: the door it enters (the icon's tallest
  // stroke) stands at the far end.
  const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
  int door = 0;
  // Starting below zero lets the first column set the mark even if it is empty, and the strict
  // comparison below keeps the leftmost of equally tall strokes.
  int tallest = -1;
  for (int x = 0; x < icon.width(); ++x) {
    int stroke = 0;
    for (int y = 0; y < icon.height(); ++y) stroke += icon.pixelColor(x, y).alpha() > 128;
    if (stroke > tallest) {
      tallest = stroke;
      door = x;
    }
  }
  // Read left to right, the door must be in the right half; read right to left, it must not be. In
  // an icon 36 wide, column 27 passes for English and fails for Arabic.
  EXPECT_EQ(door > icon.width() / 2, !button->isRightToLeft()) << "door column " << door << " of " << icon.width();
}

INSTANTIATE_TEST_SUITE_P(Languages, PhoneSessionButton, ::testing::Values("en", "ar"));

class PhonePictures : public test::PhoneScreenHarness, public ::testing::WithParamInterface<const char*> {};

// One sale is carried from the product grid through the cart and checkout sheets, with a picture
// at each stop. The language in each file name keeps the two runs from overwriting each other.
TEST_P(PhonePictures, TheScreenAndItsSheetsInEachLanguage) {
  const QString language = QString::fromLatin1(GetParam());
  PosMobileScreen* pos = openPhoneScreen(language);
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(3)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  // Pending events are handled before each picture, so that it shows the finished layout.
  test::settleEvents();
  saveScreenshot(QStringLiteral("phone-screen-") + language);
  tap(pos->checkoutBar()->cartTile());
  PosMobileCartSheet* cart = nullptr;
  ORVO_WAIT_TRUE((cart = onScreen<PosMobileCartSheet>()) != nullptr);
  test::settleEvents();
  saveScreenshot(QStringLiteral("phone-cart-") + language);
  tap(cart->proceedButton());
  ORVO_WAIT_TRUE(onScreen<PosMobileCheckoutSheet>() != nullptr);
  test::settleEvents();
  saveScreenshot(QStringLiteral("phone-checkout-") + language);
  onScreen<PosMobileCheckoutSheet>()->findChild<PosTileButton*>(QStringLiteral("posMobileCheckoutCancel"))->click();
  // The checkout sheet has to be gone before the transactions open, or it could still be in the
  // last picture.
  ORVO_WAIT_TRUE(onScreen<PosMobileCheckoutSheet>() == nullptr);
  // The header's last buttons lie past the edge of a narrow phone; its row scrolls sideways.
  pos->openTransactions();
  ORVO_WAIT_TRUE(onScreen<QWidget>(QStringLiteral("posMobileTransactionsSheet")) != nullptr);
  test::settleEvents();
  QTest::qWait(0);
  saveScreenshot(QStringLiteral("phone-invoices-") + language);
}

// This covers every test of the suite, including the one defined below it.
INSTANTIATE_TEST_SUITE_P(Languages, PhonePictures, ::testing::Values("en", "ar"));

// A product at 12.50 with VAT (10.869565 without) and an add-on of 2.50 before VAT (2.88 with it), as the add-on
// sheet puts it in the cart: the cart and checkout sheets show the line as the invoice prices it, 15.38, as
// their totals do.
TEST_P(PhonePictures, ALineWithAnAddOnShowsWhatTheInvoiceCarries) {
  const QString language = QString::fromLatin1(GetParam());
  PosMobileScreen* pos = openPhoneScreen(language, {420, 860});
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(1);
  ASSERT_EQ(cells.size(), 1u);
  // This is a copy, so the changes below leave the grid's product as it is.
  Product product = *productGrid()->productAtCell(cells[0]);
  product.packagings.clear();
  product.price = 12.5;
  product.priceExclVat = 10.869565;
  product.vatRate = 15;
  CartLineFoodOptions cheese;
  // The price is given only here; the flat entry below carries just the add-on's name.
  cheese.addons = {InvoiceAddonGroup{.id = 40, .options = {InvoiceAddonOption{.name = QStringLiteral("Cheese"), .price = 2.5}}}};
  cheese.flatAddons = {CartFlatAddon{.name = QStringLiteral("Cheese")}};
  CartNotifier& cartState = container().notifier(cartProvider);
  cartState.addProductWithOptions(product, std::nullopt, std::nullopt, cheese, std::nullopt, 1, 15, std::nullopt);
  // The price without VAT is set again at full precision, 12.5 / 1.15 = 10.8695652..., in place of
  // the value cut to six decimals above.
  cartState.updateLinePrice(cartState.state().lines.first().id, 12.5 / 1.15, 12.5);
  test::settleEvents();
  tap(pos->checkoutBar()->cartTile());
  PosMobileCartSheet* cart = nullptr;
  ORVO_WAIT_TRUE((cart = onScreen<PosMobileCartSheet>()) != nullptr);
  QLabel* lineTotal = nullptr;
  ORVO_WAIT_TRUE((lineTotal = cart->findChild<QLabel*>(QStringLiteral("posMobileCartLineTotal"))) != nullptr);
  EXPECT_TRUE(lineTotal->text().contains(QStringLiteral("15.38"))) << lineTotal->text().toStdString();
  // The unrounded sum is 12.50 + 2.875 = 15.375, exactly between two halalas, so rounding at the
  // wrong step would show 15.37.
  EXPECT_FALSE(lineTotal->text().contains(QStringLiteral("15.37"))) << lineTotal->text().toStdString();
  test::settleEvents();
  saveScreenshot(QStringLiteral("phone-cart-addon-line-") + language);
  tap(cart->proceedButton());
  PosMobileCheckoutSheet* checkout = nullptr;
  ORVO_WAIT_TRUE((checkout = onScreen<PosMobileCheckoutSheet>()) != nullptr);
  QStringList amounts;
  for (QLabel* label : checkout->findChildren<QLabel*>()) {
    // The shorter text "15.3" picks up a wrong 15.37 as well as the right 15.38, so the loop below
    // can catch it.
    if (label->isVisible() && label->text().contains(QStringLiteral("15.3"))) amounts << label->text();
  }
  // Without this check the loop below would pass when no amount was found at all.
  EXPECT_FALSE(amounts.isEmpty());
  for (const QString& amount : amounts) EXPECT_TRUE(amount.contains(QStringLiteral("15.38"))) << amount.toStdString();
  test::settleEvents();
  saveScreenshot(QStringLiteral("phone-checkout-addon-line-") + language);
  checkout->findChild<PosTileButton*>(QStringLiteral("posMobileCheckoutCancel"))->click();
}

}  // namespace
}  // namespace orvo
