// The cart-line and payment dialogs on screen, in English and Arabic: what they show, what a cashier's
// clicks and typing do, and what they answer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QTest>
#include <QToolButton>

#include "core/utils/money.h"
#include "core/widgets/pos_notifications.h"
#include "dialog_fixtures.h"
#include "dialog_window.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/dialogs/pos_confirm_dialog.h"
#include "features/pos/dialogs/pos_discount_dialog.h"
#include "features/pos/dialogs/pos_packaging_picker_dialog.h"
#include "features/pos/dialogs/pos_payment_methods_dialog.h"
#include "features/pos/dialogs/pos_product_addon_dialog.h"
#include "features/pos/dialogs/pos_split_payment_dialog.h"
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/fine_outline.h"
#include "platform/ui/look.h"
#include "platform/ui/pos_blurred_dialog_shell.h"
#include "platform/ui/tappable_frame.h"
#include "printers.h"
#include "support/shell_container.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::DialogWindow;
using test::opened;

// The branch's tax rates, there at once.
class FixedTaxRates : public MgmtTaxRatesNotifier {
public:
  // The first rate equals the burger's 15 %, so it is the one the sheet must preselect. The other
  // two have no name, so their chips must fall back to the percentage, "0%" and "5.5%".
  QCoro::Task<QList<MgmtTaxRate>> build(Ref&) override {
    co_return QList<MgmtTaxRate>{{QStringLiteral("S"), QStringLiteral("VAT 15%"), {}, 15},
                                 {QStringLiteral("Z"), {}, {}, 0},
                                 {QStringLiteral("R"), {}, {}, 5.5}};
  }
};

// Runs each test on real widgets through simulated input, once per language given as the
// parameter. SetUp and TearDown bracket it with a shell container, whose overridden tax rates the
// add-on sheet reads. The click, type and tapOutside helpers settle pending events before they
// return, so a test can check the result straight away. An ASSERT that fails inside a helper
// leaves just that helper, not the test that called it.
class PosDialogsUiTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // The display duration is a static setting and outlasts the fixture. Thirty seconds keeps a
    // message up until a slow run has read it; TearDown puts the default back for the tests that
    // follow.
    PosToast::setDisplayDuration(std::chrono::seconds(30));
    shell_.start({mgmtTaxRatesProvider.overrideWith([] { return std::make_unique<FixedTaxRates>(); })});
  }
  void TearDown() override {
    PosToast::dismissCurrent();
    shell_.stop();
    PosToast::setDisplayDuration(PosToast::kDefaultDuration);
  }
  QString language() const { return QString::fromLatin1(GetParam()); }
  // Waits until the target is visible and enabled, because Qt drops a click on a disabled widget
  // and the test would then fail later, at a check that does not name the cause.
  static void click(QWidget* target) {
    ASSERT_NE(target, nullptr);
    ORVO_WAIT_TRUE(target->isVisible() && target->isEnabled());
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    DialogWindow::settle();
  }
  // Selecting everything first makes the typed text replace the old value instead of adding to it.
  // The keys go in one at a time, so the field's input rules see each character as they would from
  // a cashier, which setText would not guarantee.
  static void type(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    DialogWindow::settle();
  }
  // Taps outside the dialog's content, on its backdrop.
  static void tapOutside(const DialogWindow& window) {
    // The point (4, 4) lies in the window's corner, away from the dialog. The click goes straight
    // to the widget found there, so the point has to be mapped from the window's coordinates to
    // that widget's own.
    QWidget* blur = window.window()->childAt(4, 4);
    ASSERT_NE(blur, nullptr);
    QTest::mouseClick(blur, Qt::LeftButton, {}, blur->mapFrom(window.window(), QPoint(4, 4)));
    DialogWindow::settle();
  }
  // Finds a chip by its group and position, not by its text, which changes with the language and
  // the tax rate. The index starts at zero: group 10, index 1 is the large size. The group id is
  // read from the chip's grandparent, so another container between the two in the sheet would make
  // this return null.
  static QPushButton* optionChip(const DialogWindow& window, qint64 groupId, int index) {
    for (QPushButton* chip : window.window()->findChildren<QPushButton*>(QStringLiteral("addonOption"))) {
      if (chip->property("optionIndex").toInt() == index && chip->parentWidget()->parentWidget()->property("groupId").toLongLong() == groupId) {
        return chip;
      }
    }
    return nullptr;
  }
  // The state is read from the dynamic property "selected", compared as text. A null widget counts
  // as not selected, so a check for "not selected" also passes when the widget is missing.
  static bool selected(const QWidget* widget) { return widget && widget->property("selected").toString() == QLatin1String("true"); }

  test::ShellContainer shell_;
};

// The parameter picks the translations and, through them, the layout direction of the window.
// Screenshot names end in the language, so the second run does not overwrite the pictures of the
// first.
INSTANTIATE_TEST_SUITE_P(Languages, PosDialogsUiTest, ::testing::Values("en", "ar"));

TEST_P(PosDialogsUiTest, ThePackagingPickerPreselectsTheBaseUnit) {
  // The window comes first in each test because its constructor loads the translations that the
  // expected texts are built from with orvo::tr.
  DialogWindow window(language());
  const Product product = test::burger();
  // opened() starts the coroutine and settles events, so the rows can be looked up at once while
  // the answer is still pending. The last argument is the strict-stock switch, off here and on in
  // the next test.
  auto outcome = opened(showPosPackagingPickerDialog(window.content(), product.packagings, product, false));
  const QList<TappableFrame*> rows = window.window()->findChildren<TappableFrame*>(QStringLiteral("packagingRow"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(selected(rows[0]));  // the piece, the base unit
  EXPECT_FALSE(selected(rows[1]));
  // The box has 2.5 available, and the row shows it with two decimals.
  EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("packagingMeta"))->text(),
            orvo::tr(QStringLiteral("pos.packaging.available"), {{QStringLiteral("qty"), QStringLiteral("2.50")}}));
  EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("packagingPrice"))->text(), formatSar(115));
  window.screenshot(QStringLiteral("packaging_picker"));
  click(rows[1]);
  EXPECT_TRUE(selected(rows[1]));
  EXPECT_FALSE(selected(rows[0]));
  click(window.find<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(outcome->done());
  // There are two optionals here: the outer one is filled when the dialog closes, the inner one
  // when something was chosen. A dismissed dialog therefore gives a filled outer and an empty
  // inner value, which later tests compare with std::nullopt.
  ASSERT_TRUE(outcome->value->has_value());
  EXPECT_EQ((*outcome->value)->id, test::box().id);
}

TEST_P(PosDialogsUiTest, UnderStrictStockNothingUnavailableCanBePicked) {
  DialogWindow window(language());
  Product product = test::burger();
  // Even the base unit cannot be fulfilled, so its usual preselection must not happen and the
  // primary button has nothing to confirm.
  for (ProductPackaging& packaging : product.packagings) packaging.canFulfill = false;
  auto outcome = opened(showPosPackagingPickerDialog(window.content(), product.packagings, product, true));
  for (TappableFrame* row : window.window()->findChildren<TappableFrame*>(QStringLiteral("packagingRow"))) {
    EXPECT_FALSE(row->isTappable());
    EXPECT_FALSE(selected(row));
  }
  EXPECT_FALSE(window.find<QPushButton>(QStringLiteral("dialogPrimary"))->isEnabled());
  // With the primary button disabled, dismissing is what ends the dialog, and it must answer
  // nothing.
  tapOutside(window);
  ORVO_WAIT_TRUE(outcome->done());
  EXPECT_EQ(*outcome->value, std::nullopt);
}

TEST_P(PosDialogsUiTest, TheAddOnSheetChecksAndTotalsAsTheCashierGoes) {
  DialogWindow window(language());
  const Product product = test::burger();
  // The unit sold is the box, so the starting price is its 115.00 including VAT and its minimum of
  // 90.00 applies, not the product's own 11.50.
  auto outcome = opened(showPosProductAddonDialog(window.content(), &shell_.container(), product, test::box(), 115));
  auto* sheet = window.find<PosProductAddonSheet>(QStringLiteral("productAddonSheet"));
  ASSERT_NE(sheet, nullptr);
  // The rates come through a provider, so their chips may appear after the sheet itself. Wait for
  // all three before reading which one is selected.
  ORVO_WAIT_TRUE(window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip")).size() == 3);
  EXPECT_EQ(sheet->state().selectedTaxCode(), QStringLiteral("S"));  // the product's 15 %
  // An asterisk marks the selected chip, so a single comparison covers the texts, their order and
  // the choice.
  QStringList chips;
  for (QPushButton* chip : window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip"))) {
    chips << chip->text() + (selected(chip) ? QStringLiteral("*") : QString());
  }
  EXPECT_EQ(chips, (QStringList{QStringLiteral("VAT 15%*"), QStringLiteral("0%"), QStringLiteral("5.5%")}));
  // Another rate: the VAT buttons and the options' prices follow it.
  QPushButton* zero = window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip"))[1];
  click(zero);
  EXPECT_TRUE(selected(zero));
  // At 0 % a price is the same with and without VAT, so the button is disabled and the breakdown
  // is not shown. The extra at 2.00 excluding VAT then reads 2.00; back at 15 % it reads 2.00 ×
  // 1.15 = 2.30.
  EXPECT_FALSE(window.find<QPushButton>(QStringLiteral("addonIncludeVat"))->isEnabled());
  EXPECT_FALSE(window.find<QFrame>(QStringLiteral("addonBreakdown")));
  EXPECT_TRUE(optionChip(window, 20, 0)->text().endsWith(QStringLiteral("+") + formatSar(2)));
  click(window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip"))[0]);
  EXPECT_TRUE(optionChip(window, 20, 0)->text().endsWith(QStringLiteral("+") + formatSar(2.3)));

  // No size yet: the required group is named and the sheet stays.
  QPushButton* confirm = window.find<QPushButton>(QStringLiteral("dialogPrimary"));
  click(confirm);
  const QString size = test::sizeGroup().displayName(language());
  // The toast names the group in the language of the run, so the expected text is built from the
  // fixture's displayName and not from a fixed string.
  EXPECT_EQ(DialogWindow::toast(), orvo::tr(QStringLiteral("pos.addons.required_group"), {{QStringLiteral("group"), size}}));
  EXPECT_FALSE(outcome->done());

  // A size, the extra and 10 % off: (115.00 + 2.30) × 0.9.
  click(optionChip(window, 10, 1));
  click(optionChip(window, 20, 0));
  EXPECT_TRUE(selected(optionChip(window, 10, 1)));
  // The discount field starts in percent mode, which is why discountPercent comes back below. The
  // percentage lowers the extras as well as the price of the box.
  type(window.find<QLineEdit>(QStringLiteral("addonDiscountField")), QStringLiteral("10"));
  EXPECT_EQ(window.find<QLabel>(QStringLiteral("addonTotal"))->text(), formatSar(105.57));
  EXPECT_TRUE(window.find<QLabel>(QStringLiteral("addonTotalBreakdown"))->isVisible());
  window.screenshot(QStringLiteral("addon_sheet"));

  // 100.00 with VAT is 86.96 without: below the box's minimum of 90.00.
  QLineEdit* price = window.find<QLineEdit>(QStringLiteral("addonPriceField"));
  type(price, QStringLiteral("100"));
  click(confirm);
  // The fixture gives the box a minimum but no maximum, and the message still fills in its
  // maximum, as 0.00.
  EXPECT_EQ(DialogWindow::toast(), orvo::tr(QStringLiteral("pos.packaging.price_below_min"),
                                            {{QStringLiteral("min"), QStringLiteral("90.00")}, {QStringLiteral("max"), QStringLiteral("0.00")}}));
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  EXPECT_FALSE(outcome->done());
  window.screenshot(QStringLiteral("addon_sheet_below_minimum"));

  // The refused confirm left the sheet open with the size, the extra and the discount as they
  // were, so correcting the price is enough for the next confirm to go through.
  type(price, QStringLiteral("115"));
  click(confirm);
  ORVO_WAIT_TRUE(outcome->done());
  ASSERT_TRUE(outcome->value->has_value());
  const ProductAddonSelection& selection = **outcome->value;
  EXPECT_EQ(selection.quantity, 1);
  // 115 / 1.15 gives 100, compared within a tolerance because the conversion in doubles may leave
  // a rounding error.
  EXPECT_NEAR(*selection.editedUnitPriceExclVat, 100, 1e-9);
  EXPECT_NEAR(*selection.editedUnitPriceInclVat, 115, 1e-9);
  EXPECT_EQ(selection.discountPercent, 10.0);
  EXPECT_EQ(selection.taxCode, QStringLiteral("S"));
  // Both chosen options are listed, the free size as well as the paid extra, in the order of their
  // groups. Index 1 is therefore the extra cheese, under its name in the language of the run.
  ASSERT_EQ(selection.foodOptions.flatAddons.size(), 2U);
  EXPECT_EQ(selection.foodOptions.flatAddons[1].name, test::extrasGroup().options[0].displayName(language()));
}

TEST_P(PosDialogsUiTest, TheAddOnSheetInItsOtherContainers) {
  struct Case {
    const char* name;
    QSize window;
    bool modern;
    bool sheet;
  };
  // The last flag says whether a bottom sheet is expected: yes at 420 pixels wide, no at 1024 and
  // 1280. The modern look appears with both containers, so the sheet cannot be explained by the
  // look alone.
  const Case cases[] = {
      {"addon_sheet_modern", {1280, 800}, true, false},
      {"addon_sheet_scaled", {1024, 700}, false, false},
      {"addon_sheet_phone", {420, 820}, true, true},
  };
  for (const Case& c : cases) {
    DialogWindow window(language(), c.window);
    // Stands for a cart line opened again for editing. The size is stored by its English name,
    // "Large", while the option's own name is Arabic with "Large" as its nameEn, so the sheet has
    // to match on that field to select the chip again.
    ProductAddonSelection initial;
    initial.quantity = 2;
    initial.vatRate = 15;
    initial.discountAmount = 5;
    initial.foodOptions.note = QStringLiteral("No onions");
    initial.foodOptions.addons = {InvoiceAddonGroup{10, {InvoiceAddonOption{QStringLiteral("Large"), 0}}}};
    // Without a packaging the sheet starts from the product's price of 11.50. The true after the
    // initial selection marks an edit, which is why the primary button must read as saving
    // changes.
    auto outcome = opened(showPosProductAddonDialog(window.content(), &shell_.container(), test::burger(), std::nullopt,
                                                    11.5, initial, true, c.modern));
    auto* sheet = window.find<PosProductAddonSheet>(QStringLiteral("productAddonSheet"));
    ASSERT_NE(sheet, nullptr) << c.name;
    EXPECT_EQ(window.window()->findChild<PosBottomSheetFrame*>() != nullptr, c.sheet) << c.name;
    // The scale is checked together with sizes derived from it: 41.6, 11.2 and 24 are 0.8 times
    // 52, 14 and 30. They are doubles, hence the tolerance.
    if (c.window == QSize(1024, 700)) {
      EXPECT_NEAR(sheet->metrics().scale, 0.8, 1e-9);
      EXPECT_NEAR(sheet->metrics().thumbSize, 41.6, 1e-9);
      EXPECT_NEAR(sheet->metrics().contentPad, 11.2, 1e-9);
      EXPECT_NEAR(sheet->metrics().qtyBtnSize, 24, 1e-9);
    }
    EXPECT_EQ(window.find<QPushButton>(QStringLiteral("dialogPrimary"))->text(), orvo::tr(QStringLiteral("pos.addons.save_changes")));
    EXPECT_TRUE(selected(optionChip(window, 10, 1))) << c.name;  // restored from the line
    EXPECT_EQ(window.find<QLineEdit>(QStringLiteral("addonQtyField"))->text(), QStringLiteral("2"));
    ORVO_WAIT_TRUE(window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip")).size() == 3);
    window.screenshot(QString::fromLatin1(c.name));
    click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(outcome->done());
    // Cancelling an edit answers nothing rather than handing back the initial selection, so a
    // caller can tell a cancelled edit from a saved one that changed nothing.
    EXPECT_EQ(*outcome->value, std::nullopt) << c.name;
  }
}

// A chosen add-on option (accent) and the selected packaging (the primary colour at 40 %) are outlined 1.5
// pixels wide, the stroke ending at the control's edge; what is not chosen has no such outline.
TEST_P(PosDialogsUiTest, AChosenOptionAndTheSelectedPackagingAreOutlinedOneAndAHalfPixelsWide) {
  // A pen is centred on its path, so a 1.5 pixel stroke reaches 0.75 to either side. Pulling the
  // rectangle in by 0.75 on each edge puts the outer side of the stroke exactly on the control's
  // edge, where it is not clipped. Colours are compared through rgba() so that the opacity counts
  // too.
  const auto expectOutline = [](const QWidget* control, const QColor& colour) {
    const FineOutline* outline = FineOutline::of(control);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->isVisible());
    EXPECT_EQ(outline->penWidth(), 1.5);
    EXPECT_EQ(outline->colour().rgba(), colour.rgba());
    EXPECT_EQ(outline->geometry(), control->rect());
    EXPECT_EQ(outline->strokeRect(), QRectF(control->rect()).adjusted(0.75, 0.75, -0.75, -0.75));
  };
  // Accepts a control that never had an outline as well as one whose outline is hidden, since an
  // option that was chosen and then released may keep the hidden object.
  const auto expectNoOutline = [](const QWidget* control) {
    const FineOutline* outline = FineOutline::of(control);
    EXPECT_TRUE(outline == nullptr || !outline->isVisible());
  };
  // The accent differs between the two looks, so each look carries the colour its outline must
  // have.
  const struct {
    const char* name;
    bool modern;
    QColor accent;
  } looks[] = {{"classic", false, QColor(QStringLiteral("#337AB7"))}, {"modern", true, QColor(QStringLiteral("#3B82F6"))}};
  // A phone's sheet, a counter screen and a wide one.
  for (const QSize size : {QSize(420, 860), QSize(1024, 600), QSize(1366, 768)}) {
    const QString at = QString::number(size.width());
    for (const auto& look : looks) {
      SCOPED_TRACE(std::string(look.name) + " " + at.toStdString());
      DialogWindow window(language(), size);
      auto outcome = opened(showPosProductAddonDialog(window.content(), &shell_.container(), test::burger(), test::box(),
                                                      115, std::nullopt, false, look.modern));
      // click() checks for null as well, but its ASSERT would leave just the helper. This one ends
      // the test before the lines below use the chip.
      ASSERT_NE(optionChip(window, 10, 1), nullptr);
      click(optionChip(window, 10, 1));
      ASSERT_TRUE(selected(optionChip(window, 10, 1)));
      expectOutline(optionChip(window, 10, 1), look.accent);
      expectNoOutline(optionChip(window, 10, 0));
      window.screenshot(QStringLiteral("addon_chosen_option_%1_%2").arg(QString::fromLatin1(look.name), at));
      // Chosen again, it is no longer chosen and loses its outline.
      click(optionChip(window, 20, 0));
      // Group 20 is multiple choice, so a second click releases the option. The size group would
      // not serve here, being a required single choice.
      click(optionChip(window, 20, 0));
      expectNoOutline(optionChip(window, 20, 0));
      click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
      ORVO_WAIT_TRUE(outcome->done());
    }

    SCOPED_TRACE("packaging " + at.toStdString());
    DialogWindow window(language(), size);
    const Product product = test::burger();
    auto picked = opened(showPosPackagingPickerDialog(window.content(), product.packagings, product, false));
    const QList<TappableFrame*> rows = window.window()->findChildren<TappableFrame*>(QStringLiteral("packagingRow"));
    ASSERT_EQ(rows.size(), 2);
    // The expected colour comes from the row's own theme tokens and is then given 40 % opacity:
    // 0.4 × 255 = 102.
    QColor primaryEdge = tokensOf(rows[0]).colors.primary;
    primaryEdge.setAlpha(102);
    expectOutline(rows[0], primaryEdge);
    expectNoOutline(rows[1]);
    // One packaging at a time is selected, so the outline has to move: drawn on the second row and
    // gone from the first, which was preselected.
    click(rows[1]);
    expectOutline(rows[1], primaryEdge);
    expectNoOutline(rows[0]);
    window.screenshot(QStringLiteral("packaging_picker_selected_outline_") + at);
    click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(picked->done());
  }
}

TEST_P(PosDialogsUiTest, ASplitOfFiftyCashAndSixtyCardGivesTenChange) {
  DialogWindow window(language());
  const SplitPaymentPair pair{QStringLiteral("cash"), QStringLiteral("card")};
  auto outcome = opened(showPosSplitPaymentDialog(window.content(), pair, 100.0));
  QLineEdit* cash = window.find<QLineEdit>(QStringLiteral("splitCashField"));
  QLineEdit* card = window.find<QLineEdit>(QStringLiteral("splitCardField"));
  ASSERT_NE(cash, nullptr);
  // Nothing has been entered, so no change is due and its row is not shown.
  EXPECT_FALSE(window.find<QWidget>(QStringLiteral("splitChangeRow")));
  type(cash, QStringLiteral("50"));
  type(card, QStringLiteral("60"));
  const auto amount = [](const char* total) {
    return orvo::tr(QStringLiteral("pos.checkout.split_total"), {{QStringLiteral("total"), QString::fromLatin1(total)}});
  };
  // The card part is taken off the total first: 100 − 60 leaves 40.00 for cash. The 50 handed over
  // covers that and gives 50 − 40 = 10.00 in change.
  EXPECT_EQ(window.find<QLabel>(QStringLiteral("splitRemaining"))->text(), amount("40.00"));
  ASSERT_NE(window.find<QLabel>(QStringLiteral("splitChange")), nullptr);
  EXPECT_EQ(window.find<QLabel>(QStringLiteral("splitChange"))->text(), amount("10.00"));
  window.screenshot(QStringLiteral("split_payment"));
  click(window.find<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(outcome->done());
  ASSERT_TRUE(outcome->value->has_value());
  const SplitPaymentResult& result = **outcome->value;
  EXPECT_EQ(result.paymentMethod, QStringLiteral("cash"));
  EXPECT_EQ(result.tenderedCash, 50.0);
  // The cash row holds the 40 kept, not the 50 handed over, so the rows add up to the total of
  // 100. The amount handed over travels separately in tenderedCash.
  EXPECT_EQ(result.splitRows, Json::parse(R"([{"payment_method": "cash", "amount": 40.0}, {"payment_method": "card", "amount": 60.0}])"));
}

TEST_P(PosDialogsUiTest, ACardPartAboveTheTotalIsRefused) {
  DialogWindow window(language());
  auto outcome = opened(showPosSplitPaymentDialog(window.content(), {QStringLiteral("cash"), QStringLiteral("card")}, 100.0));
  QLineEdit* card = window.find<QLineEdit>(QStringLiteral("splitCardField"));
  type(card, QStringLiteral("100.034"));  // the third decimal does not go in
  EXPECT_EQ(card->text(), QStringLiteral("100.03"));
  // The keys go in one by one: "1.2" is accepted, the second point is refused and the 5 still
  // lands, which gives 1.25.
  type(card, QStringLiteral("1.2.5"));  // nor a second point
  EXPECT_EQ(card->text(), QStringLiteral("1.25"));
  // Just 0.03 above the total is enough for a refusal. The card gives no change, so its part may
  // not exceed the amount due, unlike the cash part in the test above.
  type(card, QStringLiteral("100.03"));
  click(window.find<QPushButton>(QStringLiteral("dialogPrimary")));
  auto* panel = window.find<PosSplitPaymentPanel>(QStringLiteral("splitPaymentDialog"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->errorText(), orvo::tr(QStringLiteral("pos.checkout.split_card_max"), {{QStringLiteral("total"), QStringLiteral("100.00")}}));
  EXPECT_FALSE(outcome->done());
  window.screenshot(QStringLiteral("split_payment_card_above_total"));
  type(card, QStringLiteral("100"));  // an edit clears the error
  EXPECT_TRUE(panel->errorText().isEmpty());
  tapOutside(window);
  ORVO_WAIT_TRUE(outcome->done());
  EXPECT_EQ(*outcome->value, std::nullopt);
}

// The split dialog keeps its size and its place while the remaining and change rows and the error come
// and go: "Complete payment" stays where the pointer is.
TEST_P(PosDialogsUiTest, TheSplitDialogStaysPutWhileItsRowsAndItsErrorComeAndGo) {
  // The third case is narrow enough for the bottom sheet, so the rule is checked in both
  // containers.
  const struct {
    const char* name;
    QSize window;
    bool modern;
  } looks[] = {{"classic", {1280, 800}, false}, {"modern", {1280, 800}, true}, {"sheet", {767, 900}, false}};
  for (const auto& look : looks) {
    DialogWindow window(language(), look.window);
    auto outcome =
        opened(showPosSplitPaymentDialog(window.content(), {QStringLiteral("cash"), QStringLiteral("card")}, 100.0, look.modern));
    auto* panel = window.find<PosSplitPaymentPanel>(QStringLiteral("splitPaymentDialog"));
    QPushButton* complete = window.find<QPushButton>(QStringLiteral("dialogPrimary"));
    QLineEdit* cash = window.find<QLineEdit>(QStringLiteral("splitCashField"));
    QLineEdit* card = window.find<QLineEdit>(QStringLiteral("splitCardField"));
    ASSERT_TRUE(panel && complete && cash && card) << look.name;
    // Waits until the window is still before measuring, so a position in the middle of an
    // animation is not taken for a final one. The rectangle covers the size too: a panel that grew
    // downwards without moving its corner would also fail.
    const auto panelPlace = [&] {
      EXPECT_TRUE(test::waitUntilStill(window.window()));
      return QRect(panel->mapTo(window.window(), QPoint(0, 0)), panel->size());
    };
    const auto completePlace = [&] { return complete->mapTo(window.window(), complete->rect().center()); };
    // Measured before anything is typed. Later places are compared with these first ones and not
    // with the step before, so small shifts cannot add up unnoticed.
    const QRect panelAtFirst = panelPlace();
    const QPoint completeAtFirst = completePlace();

    type(card, QStringLiteral("60"));
    EXPECT_EQ(panelPlace(), panelAtFirst) << look.name << ": the remaining amount";
    // With 60 on the card, 50 in cash is 10 more than the 40 still due, so the change row appears.
    type(cash, QStringLiteral("50"));
    ASSERT_NE(window.find<QLabel>(QStringLiteral("splitChange")), nullptr);
    EXPECT_EQ(panelPlace(), panelAtFirst) << look.name << ": the change";
    type(card, QStringLiteral("100.03"));
    click(complete);
    EXPECT_FALSE(panel->errorText().isEmpty()) << look.name;
    EXPECT_EQ(panelPlace(), panelAtFirst) << look.name << ": the error";
    EXPECT_EQ(completePlace(), completeAtFirst) << look.name;
    // 10 on the card and 50 in cash do not reach 100, yet typing raises no new error: the amounts
    // are judged when the payment is completed.
    type(card, QStringLiteral("10"));
    EXPECT_TRUE(panel->errorText().isEmpty()) << look.name;
    EXPECT_EQ(panelPlace(), panelAtFirst) << look.name << ": the error gone";
    EXPECT_EQ(completePlace(), completeAtFirst) << look.name;
    window.screenshot(QStringLiteral("split_payment_steady_") + QLatin1String(look.name));
    click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(outcome->done());
  }
}

TEST_P(PosDialogsUiTest, TheSplitPaymentFollowsTheWindowAndTheLook) {
  const SplitPaymentPair pair{QStringLiteral("cash"), QStringLiteral("mada")};
  {
    // 767 and 768 pixels are the two sides of the limit: the narrower window gets the bottom
    // sheet, the wider one a dialog.
    DialogWindow narrow(language(), {767, 900});
    auto outcome = opened(showPosSplitPaymentDialog(narrow.content(), pair, 57.5));
    EXPECT_NE(narrow.window()->findChild<PosBottomSheetFrame*>(), nullptr);
    narrow.screenshot(QStringLiteral("split_payment_sheet"));
    click(narrow.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(outcome->done());
  }
  {
    DialogWindow wide(language(), {768, 900});
    auto outcome = opened(showPosSplitPaymentDialog(wide.content(), pair, 57.5));
    EXPECT_EQ(wide.window()->findChild<PosBottomSheetFrame*>(), nullptr);
    click(wide.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(outcome->done());
  }
  {
    // The modern look's "keep open" answers nothing to the plain split, and the action to the modern one.
    DialogWindow window(language());
    auto plain = opened(showPosSplitPaymentDialog(window.content(), pair, 57.5, true));
    window.screenshot(QStringLiteral("split_payment_modern"));
    click(window.find<QPushButton>(QStringLiteral("splitKeepOpen")));
    ORVO_WAIT_TRUE(plain->done());
    EXPECT_EQ(*plain->value, std::nullopt);
    auto modern = opened(showPosModernSplitPaymentDialog(window.content(), pair, 57.5));
    click(window.find<QPushButton>(QStringLiteral("splitKeepOpen")));
    ORVO_WAIT_TRUE(modern->done());
    ASSERT_TRUE(modern->value->has_value());
    // The modern split answers with a variant, since it can end in something other than a payment.
    // The plain split has no way to express that and reports "keep open" as a dismissal.
    EXPECT_TRUE(std::holds_alternative<PosModernSplitOpenAction>(**modern->value));
  }
}

// Records what the discount dialog calls back. The dialog answers no value of its own, so these
// records are how a test sees what was applied, to which target and how often.
struct DiscountCalls {
  std::vector<std::tuple<QString, bool, double>> applied;  // target ("cart" or the line id), percent, value
  int cleared = 0;
};

// The cart holds one line worth 2 × 100 = 200.00 whether or not it is selected; withSelection just
// decides if the item tab has a line to work on. The callbacks hold the shared record by value, so
// it stays alive as long as the request does.
PosDiscountDialogRequest discountRequest(const std::shared_ptr<DiscountCalls>& calls, bool withSelection, bool modern) {
  PosDiscountDialogRequest request;
  Product tea;
  tea.id = QStringLiteral("1");
  tea.name = QStringLiteral("Tea");
  tea.price = 100;
  request.lines = {CartLine{.id = QStringLiteral("l1"), .product = tea, .quantity = 2}};
  if (withSelection) request.selectedLineId = QStringLiteral("l1");
  request.onApplyCart = [calls](bool percent, double value) { calls->applied.emplace_back(QStringLiteral("cart"), percent, value); };
  request.onApplyLine = [calls](const QString& id, bool percent, double value) { calls->applied.emplace_back(id, percent, value); };
  request.onClearAll = [calls] { ++calls->cleared; };
  request.useModern = modern;
  return request;
}

TEST_P(PosDialogsUiTest, TheKeypadAppliesOneHundredAndFiftyPercentAsOneHundred) {
  DialogWindow window(language());
  auto calls = std::make_shared<DiscountCalls>();
  auto outcome = opened(PosDiscountDialog::show(window.content(), discountRequest(calls, false, false)));
  // The keypad accepts 150 and shows it unchanged; the cut to 100 comes when the discount is
  // applied. The cart is the target because no line is selected.
  for (const char* key : {"1", "5", "0"}) click(window.find<QPushButton>(QStringLiteral("discountKey_") + QLatin1String(key)));
  EXPECT_EQ(window.find<QLineEdit>(QStringLiteral("discountValue"))->text(), QStringLiteral("150"));
  window.screenshot(QStringLiteral("discount_keypad"));
  click(window.find<QPushButton>(QStringLiteral("discountKey_enter")));
  ORVO_WAIT_TRUE(outcome->done());
  ASSERT_EQ(calls->applied.size(), 1U);
  EXPECT_EQ(calls->applied[0], std::make_tuple(QStringLiteral("cart"), true, 100.0));
}

TEST_P(PosDialogsUiTest, TheKeypadOnALine) {
  DialogWindow window(language());
  auto calls = std::make_shared<DiscountCalls>();
  // Without a selected line the item tab refuses and stays; esc then closes without a call.
  auto none = opened(PosDiscountDialog::show(window.content(), discountRequest(calls, false, true)));
  click(window.find<QPushButton>(QStringLiteral("discountItemTab")));
  click(window.find<QPushButton>(QStringLiteral("discountKey_enter")));
  EXPECT_EQ(DialogWindow::toast(), orvo::tr(QStringLiteral("pos.discount.no_item_selected")));
  EXPECT_FALSE(none->done());
  window.screenshot(QStringLiteral("discount_keypad_modern_no_item"));
  click(window.find<QPushButton>(QStringLiteral("discountKey_esc")));
  ORVO_WAIT_TRUE(none->done());
  // The same record serves all three dialogs of this test, so it has to be empty here for the
  // count of one below to belong to the second dialog.
  EXPECT_TRUE(calls->applied.empty());

  // With one: an amount above the line's 200.00 applies 200.
  auto line = opened(PosDiscountDialog::show(window.content(), discountRequest(calls, true, false)));
  EXPECT_TRUE(selected(window.find<QPushButton>(QStringLiteral("discountItemTab"))));
  click(window.find<QPushButton>(QStringLiteral("discountAmountMode")));
  // The letter is refused while the digits before it stay. The amount itself is not limited during
  // typing, only when it is applied: 250 becomes the line's 200.
  type(window.find<QLineEdit>(QStringLiteral("discountValue")), QStringLiteral("250x"));
  EXPECT_EQ(window.find<QLineEdit>(QStringLiteral("discountValue"))->text(), QStringLiteral("250"));
  // Return in the value field has to do the same as the keypad's enter key.
  QTest::keyClick(window.find<QLineEdit>(QStringLiteral("discountValue")), Qt::Key_Return);
  ORVO_WAIT_TRUE(line->done());
  ASSERT_EQ(calls->applied.size(), 1U);
  EXPECT_EQ(calls->applied[0], std::make_tuple(QStringLiteral("l1"), false, 200.0));

  // Clear removes every discount and closes.
  auto clear = opened(PosDiscountDialog::show(window.content(), discountRequest(calls, true, false)));
  click(window.find<QWidget>(QStringLiteral("discountClear")));
  ORVO_WAIT_TRUE(clear->done());
  EXPECT_EQ(calls->cleared, 1);
}

// Where a control lies in the window once everything has settled.
QRect placeOf(const DialogWindow& window, const QWidget* widget) {
  EXPECT_TRUE(test::waitUntilStill(window.window()));
  return widget ? QRect(widget->mapTo(window.window(), QPoint(0, 0)), widget->size()) : QRect();
}

// A cashier's next tap lands where they saw the control: choosing an add-on, a size, a tax rate or the
// discount mode moves neither the note, the discount and quantity fields nor the buttons of the sheet.
TEST_P(PosDialogsUiTest, ChoicesLeaveTheAddOnSheetsFieldsWhereTheyWere) {
  for (bool modern : {false, true}) {
    const std::string look = modern ? "modern" : "classic";
    DialogWindow window(language());
    auto outcome = opened(showPosProductAddonDialog(window.content(), &shell_.container(), test::burger(), test::box(),
                                                    115, std::nullopt, false, modern));
    ASSERT_NE(window.find<PosProductAddonSheet>(QStringLiteral("productAddonSheet")), nullptr) << look;
    // The measurements start once the tax chips are there, because their late arrival could itself
    // shift the fields below them.
    ORVO_WAIT_TRUE(window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip")).size() == 3);
    const QStringList watched{QStringLiteral("addonNote"), QStringLiteral("addonDiscountField"),
                              QStringLiteral("addonQtyField"), QStringLiteral("dialogPrimary")};
    // Looks the controls up again by name at each measurement, so a control that was hidden by a
    // choice shows up as an empty rectangle and fails the comparison.
    const auto places = [&] {
      QList<QRect> out;
      for (const QString& name : watched) out << placeOf(window, window.find<QWidget>(name));
      return out;
    };
    const QList<QRect> first = places();
    ASSERT_FALSE(first.contains(QRect())) << look;
    window.screenshot(QStringLiteral("addon_sheet_before_choices_") + QString::fromStdString(look));
    // The choices build on each other, each one made with the effects of those before it still on
    // screen. The extra is chosen in the second step and released in the last, so the total's
    // breakdown is tested both coming and going.
    const std::function<void()> choices[] = {
        [&] { click(optionChip(window, 10, 1)); },     // a size
        [&] { click(optionChip(window, 20, 0)); },     // an extra that costs: the total's breakdown appears
        [&] { click(optionChip(window, 10, 0)); },     // another size
        [&] { click(window.window()->findChildren<QPushButton*>(QStringLiteral("addonTaxChip"))[1]); },  // 0 %: no VAT box
        [&] { click(window.find<QPushButton>(QStringLiteral("addonDiscountAmount"))); },
        [&] { click(optionChip(window, 20, 0)); },     // the extra off again
    };
    int step = 0;
    for (const auto& choose : choices) {
      choose();
      ++step;
      // Compared with the places before the first choice, not after the previous one; the step
      // number tells which choice moved something.
      EXPECT_EQ(places(), first) << look << ": after choice " << step;
    }
    window.screenshot(QStringLiteral("addon_sheet_after_choices_") + QString::fromStdString(look));
    click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(outcome->done());
  }
}

// Switching between the cart and the item tab, with or without a line to discount, moves neither the
// value field nor the keypad.
TEST_P(PosDialogsUiTest, TheDiscountTabsLeaveTheKeypadWhereItWas) {
  for (bool modern : {false, true}) {
    for (bool withLine : {false, true}) {
      const std::string name = std::string(modern ? "modern" : "classic") + (withLine ? ", a line" : ", no line");
      DialogWindow window(language());
      auto calls = std::make_shared<DiscountCalls>();
      // With a selected line the dialog opens on the item tab, otherwise on the cart tab. That is
      // why the tab to switch to and the one to return to depend on withLine below.
      PosDiscountDialogRequest request = discountRequest(calls, withLine, modern);
      auto outcome = opened(PosDiscountDialog::show(window.content(), request));
      const QStringList watched{QStringLiteral("discountValue"), QStringLiteral("discountKey_7"),
                                QStringLiteral("discountKey_enter"), QStringLiteral("discountCartTab")};
      const auto places = [&] {
        QList<QRect> out;
        for (const QString& key : watched) out << placeOf(window, window.find<QWidget>(key));
        return out;
      };
      const QList<QRect> first = places();
      ASSERT_FALSE(first.contains(QRect())) << name;
      const QString otherTab = withLine ? QStringLiteral("discountCartTab") : QStringLiteral("discountItemTab");
      const QString startTab = withLine ? QStringLiteral("discountItemTab") : QStringLiteral("discountCartTab");
      click(window.find<QPushButton>(otherTab));
      EXPECT_EQ(places(), first) << name << ": the other tab";
      // Going back is measured too, since a tab could leave behind a size that its own content
      // forced on the dialog.
      click(window.find<QPushButton>(startTab));
      EXPECT_EQ(places(), first) << name << ": back";
      click(window.find<QPushButton>(QStringLiteral("discountKey_esc")));
      ORVO_WAIT_TRUE(outcome->done());
    }
  }
}

// A refused passcode shows its message without moving the keys, and the next digit takes it away
// without moving them either.
TEST_P(PosDialogsUiTest, ARefusedPasscodeLeavesTheKeysWhereTheyWere) {
  for (bool modern : {false, true}) {
    const std::string look = modern ? "modern" : "classic";
    DialogWindow window(language());
    // Refuses whatever is entered, so the pad stays open and shows its message.
    std::function<bool(const QString&)> refuse = [](const QString&) { return false; };
    auto outcome = opened(collectPosPasscode(window.content(), QStringLiteral("Passcode"), QStringLiteral("Enter it"),
                                             modern, refuse));
    auto* pad = window.find<PosPasscodeEntryDialog>(QStringLiteral("passcodeDialog"));
    ASSERT_NE(pad, nullptr) << look;
    // The keypad as a whole, one key in it and the dots are measured: a message that pushed the
    // keypad down or squeezed its keys would change at least one of them.
    const auto places = [&] {
      return QList<QRect>{placeOf(window, window.find<QWidget>(QStringLiteral("passcodeKeypad"))),
                          placeOf(window, window.find<QWidget>(QStringLiteral("passcodeKey5"))),
                          placeOf(window, window.find<QWidget>(QStringLiteral("passcodeDots")))};
    };
    const QList<QRect> first = places();
    // Four digits are enough for the check to run; no confirming key is pressed. The message is
    // waited for, since it need not be there when the last click returns.
    for (const char* key : {"passcodeKey1", "passcodeKey2", "passcodeKey3", "passcodeKey4"}) {
      click(window.find<QToolButton>(QLatin1String(key)));
    }
    ORVO_WAIT_TRUE(!pad->errorText().isEmpty());
    EXPECT_EQ(places(), first) << look << ": the message";
    window.screenshot(QStringLiteral("passcode_refused_") + QString::fromStdString(look));
    click(window.find<QToolButton>(QStringLiteral("passcodeKey1")));
    ORVO_WAIT_TRUE(pad->errorText().isEmpty());
    EXPECT_EQ(places(), first) << look << ": the message gone";
  }
}

TEST_P(PosDialogsUiTest, TheConfirmQuestionInBothLooks) {
  DialogWindow window(language());
  const QString title = QStringLiteral("Release table 4?");
  const QString message = QStringLiteral("The table's orders stay as drafts.");
  // A tap outside answers false, in both looks.
  for (bool modern : {false, true}) {
    // The answer is a plain bool, so a dismissal cannot be told from a press on cancel: both give
    // false.
    auto outside = opened(showPosConfirmDialog(window.content(), kPosConfirmRed, QStringLiteral("Release"), message, title, modern));
    tapOutside(window);
    ORVO_WAIT_TRUE(outside->done());
    EXPECT_FALSE(*outside->value) << modern;
  }
  // Classic: the translated cancel, the footer in the confirm colour; its primary answers true.
  auto classic = opened(showPosConfirmDialog(window.content(), kPosConfirmGreen, QStringLiteral("Release"), message, title));
  EXPECT_EQ(window.find<QPushButton>(QStringLiteral("dialogCancel"))->text(), orvo::tr(QStringLiteral("common.cancel")));
  EXPECT_EQ(window.find<QPushButton>(QStringLiteral("dialogPrimary"))->property("variant").toString(), QStringLiteral("success"));
  window.screenshot(QStringLiteral("confirm_classic"));
  click(window.find<QPushButton>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE(classic->done());
  EXPECT_TRUE(*classic->value);
  // Modern: "Cancel" stays English; the modern red is destructive, green is primary.
  struct Case {
    QColor color;
    const char* variant;
  };
  // The same green gives "success" in the classic look and "primary" here, so the variant depends
  // on the look as well as on the colour. Both runs end with cancel and must answer false.
  for (const Case& c : {Case{kPosConfirmModernRed, "danger"}, Case{kPosConfirmGreen, "primary"}}) {
    auto modern = opened(showPosConfirmDialog(window.content(), c.color, QStringLiteral("Release"), message, title, true));
    EXPECT_EQ(window.find<QPushButton>(QStringLiteral("dialogCancel"))->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(window.find<QPushButton>(QStringLiteral("dialogPrimary"))->property("variant").toString(), QLatin1String(c.variant));
    if (QLatin1String(c.variant) == QLatin1String("danger")) window.screenshot(QStringLiteral("confirm_modern"));
    click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
    ORVO_WAIT_TRUE(modern->done());
    EXPECT_FALSE(*modern->value);
  }
}

// A sale of the branch waiting for a decision is shown with its lines and total, whole, in both looks and at
// a phone's width too.
TEST_P(PosDialogsUiTest, TheWaitingSaleQuestionShowsItsLinesWhole) {
  SaleInFlight sale;
  sale.userId = QStringLiteral("7");
  sale.userName = QStringLiteral("Dana Haddad");
  sale.startedAt = QDateTime(QDate(2026, 12, 16), QTime(21, 40), QTimeZone::utc());
  // The prices are without VAT: 2 × 10 + 1 × 8 = 28, and 15 % on top gives the 32.20 looked for in
  // the message.
  sale.body = Json::parse(R"({"items": [
      {"id": 101, "product_name": "Mint tea", "quantity": 2, "price": "10", "vat": "15"},
      {"id": 102, "product_name": "Date cake with cream", "quantity": 1, "price": "8", "vat": "15"}]})");
  for (const QSize size : {QSize(1366, 768), QSize(420, 860)}) {
    DialogWindow window(language(), size);
    const QString message = waitingSaleText(sale);
    EXPECT_TRUE(message.contains(QStringLiteral("Dana Haddad")));
    EXPECT_TRUE(message.contains(QStringLiteral("2 × Mint tea")));
    EXPECT_TRUE(message.contains(QStringLiteral("32.20")));
    for (bool modern : {false, true}) {
      auto asked = opened(showPosConfirmDialog(window.content(), kPosConfirmGreen,
                                               orvo::tr(QStringLiteral("pos.checkout.in_flight.unclear_restore")),
                                               message, orvo::tr(QStringLiteral("pos.checkout.in_flight.waiting_title")),
                                               modern));
      bool shown = false;
      // The dialog's label is found by its full text. The flag matters because a loop that matched
      // nothing would run no check and the test would pass without the message on screen.
      for (QLabel* label : window.content()->window()->findChildren<QLabel*>()) {
        if (label->text() != message || !label->isVisible()) continue;
        shown = true;
        // heightForWidth gives the height the wrapped text needs at the label's actual width. A
        // label lower than that would hide its last lines, which is most likely in the narrow
        // window.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the message is cut";
      }
      EXPECT_TRUE(shown);
      window.screenshot(QStringLiteral("waiting_sale_") + (modern ? QStringLiteral("modern_") : QStringLiteral("classic_")) +
                        QString::number(size.width()));
      click(window.find<QPushButton>(QStringLiteral("dialogCancel")));
      ORVO_WAIT_TRUE(asked->done());
    }
  }
}

TEST_P(PosDialogsUiTest, ThePaymentMethodGrid) {
  DialogWindow window(language());
  PosPaymentMethod cash;
  cash.methodKey = QStringLiteral("cash");
  cash.label = QStringLiteral("Cash");
  cash.textColor = QStringLiteral("#FFFFFF");
  // Written without the leading "#", unlike the text colour above; the tile must still read it as
  // the colour 16 A3 4A.
  cash.backgroundColor = QStringLiteral("16a34a");
  PosPaymentMethod card;
  card.methodKey = QStringLiteral("card");
  card.label = QStringLiteral("Card");
  card.icon = QStringLiteral("credit-card");
  PosPaymentMethod mada;
  mada.methodKey = QStringLiteral("mada");
  mada.label = QStringLiteral("مدى");
  mada.textColor = QStringLiteral("#123456");  // a text colour alone: drawn in the look's colours
  // No split pair is passed, which leaves the split tile inactive further down.
  auto outcome = opened(showPosModernPaymentMethodsDialog(window.content(), false, {cash, card, mada}, 57.5));
  EXPECT_EQ(window.find<QLabel>(QStringLiteral("paymentTotal"))->text(), QStringLiteral("57.50"));
  const QList<PosPaymentTile*> tiles = window.window()->findChildren<PosPaymentTile*>(QStringLiteral("paymentMethodTile"));
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[0]->fill(), QColor(0x16, 0xA3, 0x4A));
  // A text colour without a background is not used to fill the tile, which takes the surface
  // colour of the theme.
  EXPECT_EQ(tiles[2]->fill(), tokensOf(tiles[2]).colors.surface);
  // Three tiles in rows of two leave one alone in the last row. The filler takes the other half,
  // so the tile is not stretched to the full width.
  EXPECT_EQ(tiles[2]->width(), tiles[0]->width());  // the lone last tile keeps half the row
  EXPECT_NE(window.find<QWidget>(QStringLiteral("paymentTileFiller")), nullptr);
  window.screenshot(QStringLiteral("payment_methods"));
  // Without a split pair the split tile does nothing.
  auto* split = window.find<PosPaymentTile>(QStringLiteral("paymentSplitTile"));
  EXPECT_FALSE(split->isActive());
  // click() waits for an enabled widget, so the split tile is inactive without being disabled. It
  // receives the click and must ignore it, leaving the dialog open.
  click(split);
  EXPECT_FALSE(outcome->done());
  // The tiles keep the order of the methods passed in, so index 1 is the card, and the answer
  // carries its methodKey and not its label.
  click(tiles[1]);
  ORVO_WAIT_TRUE(outcome->done());
  ASSERT_TRUE(outcome->value->has_value());
  EXPECT_EQ(**outcome->value, PosPaymentModalAction{PosPayWithMethodAction{QStringLiteral("card")}});
}

}  // namespace
}  // namespace orvo
