// The modern selling screen's own parts on their own: the page shell, the toast stack, and the pay row
// as the payment methods and the cart's state shape it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/modern/pos_modern_page_shell.h"
#include "features/pos/modern/pos_modern_rules.h"
#include "features/pos/modern/pos_modern_toast_stack.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "modern_screen_harness.h"
#include "platform/ui/overlay_host.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

TEST(ModernPageShell, TitleBodyTrailingActionAndClose) {
  QWidget window;
  window.resize(1000, 700);
  auto* body = new QLabel(QStringLiteral("body"));
  auto* shell = new PosModernPageShell(QStringLiteral("Sales history"), LineIcon::doubleTick, body, nullptr, &window);
  shell->resize(window.size());
  window.show();
  test::settleEvents();
  EXPECT_EQ(shell->title(), QStringLiteral("Sales history"));
  EXPECT_EQ(shell->body(), body);
  EXPECT_TRUE(body->isVisible());
  // Without a trailing action only the close button stands at the header's end.
  EXPECT_EQ(shell->trailingAction(), nullptr);
  QSignalSpy closes(shell, &PosModernPageShell::closeRequested);
  QTest::mouseClick(shell->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes.count(), 1);
  EXPECT_EQ(PosModernPageShell::outerMargin(767), 8);
  EXPECT_EQ(PosModernPageShell::outerMargin(768), 14);

  auto* refresh = new PosTileButton;
  auto* withAction = new PosModernPageShell(QStringLiteral("Profile"), LineIcon::person, new QLabel, refresh, &window);
  withAction->resize(window.size());
  withAction->show();
  test::settleEvents();
  EXPECT_TRUE(refresh->isVisible());
  EXPECT_LT(refresh->mapTo(withAction, QPoint()).x(), withAction->closeButton()->mapTo(withAction, QPoint()).x());
}

TEST(ModernToastStack, AtMostThreeAtTheBottomRightNewestLast) {
  QWidget window;
  window.resize(1280, 800);
  auto* host = new OverlayHost(&window);
  window.show();
  test::settleEvents();
  for (int i = 1; i <= 4; ++i) PosModernToastStack::show(&window, QStringLiteral("Toast %1").arg(i), LineIcon::checkCircle, i == 4);
  PosModernToastStack* stack = PosModernToastStack::of(&window);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->messages(), (QStringList{QStringLiteral("Toast 2"), QStringLiteral("Toast 3"), QStringLiteral("Toast 4")}));
  EXPECT_EQ(stack->errors(), (QList<bool>{false, false, true}));
  test::settleEvents();
  EXPECT_EQ(stack->width(), PosModernToastStack::kCardWidth);
  EXPECT_EQ(stack->geometry().right(), host->width() - 16 - 1);
  EXPECT_EQ(stack->geometry().bottom(), host->height() - 16 - 1);
  // At rest the older cards tuck behind the newest; under the pointer the stack opens out.
  const int resting = stack->height();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(stack, &enter);
  EXPECT_TRUE(stack->isExpanded());
  EXPECT_GT(stack->height(), resting);
  EXPECT_EQ(stack->geometry().bottom(), host->height() - 16 - 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(stack, &leave);
  EXPECT_EQ(stack->height(), resting);
  // Each goes by itself.
  PosModernToastStack::setDisplayDuration(std::chrono::milliseconds(50));
  stack->clear();
  PosModernToastStack::show(&window, QStringLiteral("Short"), LineIcon::checkCircle, false);
  EXPECT_EQ(stack->messages().size(), 1);
  ORVO_WAIT_TRUE(stack->messages().isEmpty());
  PosModernToastStack::setDisplayDuration(PosModernToastStack::kDefaultDuration);
}

// A message of four lines (or a long one) shows whole in its card: no line is cut at the top or bottom.
TEST(ModernToastStack, AFourLineMessageShowsWhole) {
  const QString fourLines = QStringLiteral(
      "The receipt did not print.\nThe printer did not answer in time.\nCheck that it is on and connected.\n"
      "Then print the receipt again from the sales history.");
  const QString arabic = QString::fromUtf8(
      "لم تتم طباعة الإيصال.\nلم تستجب الطابعة في الوقت المحدد.\nتأكد من أنها تعمل ومتصلة.\n"
      "ثم اطبع الإيصال مرة أخرى من سجل المبيعات.");
  for (const QString& message : {fourLines, arabic, QString(fourLines).replace(QLatin1Char('\n'), QLatin1Char(' '))}) {
    SCOPED_TRACE(message.toStdString());
    QWidget window;
    window.resize(1024, 600);
    window.setLayoutDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    new OverlayHost(&window);
    window.show();
    test::settleEvents();
    PosModernToastStack::show(&window, message, LineIcon::errorCircle, true);
    PosModernToastStack* stack = PosModernToastStack::of(&window);
    ASSERT_NE(stack, nullptr);
    test::settleEvents();
    auto* text = stack->findChild<QLabel*>(QStringLiteral("posModernToastText"));
    ASSERT_NE(text, nullptr);
    // It shows by itself, without anything else on the window moving.
    ORVO_WAIT_TRUE(text->isVisible());
    ASSERT_TRUE(test::waitUntilStill(&window));
    EXPECT_EQ(text->text(), message);
    // The text's lines, as the label lays them out at its width, fit its height, and the label its card.
    const QRect needed = text->fontMetrics().boundingRect(text->contentsRect(), Qt::TextWordWrap | int(text->alignment()),
                                                          text->text());
    EXPECT_GE(text->contentsRect().height(), needed.height())
        << "the text needs " << needed.height() << " and has " << text->contentsRect().height();
    EXPECT_GT(needed.height(), 2 * text->fontMetrics().lineSpacing());  // several lines
    const QWidget* card = text->parentWidget();
    EXPECT_TRUE(card->rect().contains(QRect(text->mapTo(card, QPoint(0, 0)), text->size())));
    EXPECT_TRUE(stack->rect().contains(card->geometry()));
    EXPECT_TRUE(window.rect().contains(stack->geometry()));
    test::saveWindowPicture(&window, QStringLiteral("pos_modern/toast_four_lines_%1")
                                         .arg(message.isRightToLeft() ? "ar" : (message.contains(QLatin1Char('\n')) ? "en" : "en_long")));
    stack->clear();
  }
}

// The label shows two decimals; a quantity with more keeps them unless the cashier types another.
TEST(ModernQtyControl, AnEntryLeftAsItWasKeepsTheExactQuantity) {
  struct Case {
    const char* name;
    double quantity;
    std::optional<QString> typed;  // none: the field is submitted as it opened
    std::optional<double> sent;
  };
  const Case cases[] = {
      {"untouched keeps 0.125", 0.125, std::nullopt, std::nullopt},
      {"untouched keeps 1.3333", 1.3333, std::nullopt, std::nullopt},
      {"the label's own text typed again sets it", 0.125, QStringLiteral("0.13"), 0.13},
      {"a new quantity sets it", 0.125, QStringLiteral("2.5"), 2.5},
      {"0 sends nothing", 0.125, QStringLiteral("0"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* control = new PosModernQtyControl(QStringLiteral("line"), &window);
    control->setQuantity(c.quantity, true);
    window.show();
    test::settleEvents();
    QSignalSpy sets(control, &PosModernQtyControl::set);
    control->startEditing();
    ASSERT_TRUE(control->isEditing());
    if (c.typed) {
      control->field()->selectAll();
      QTest::keyClicks(control->field(), *c.typed);
    }
    QTest::keyClick(control->field(), Qt::Key_Return);
    EXPECT_FALSE(control->isEditing());
    if (c.sent) {
      ASSERT_EQ(sets.count(), 1);
      EXPECT_DOUBLE_EQ(sets.first().first().toDouble(), *c.sent);
    } else {
      EXPECT_EQ(sets.count(), 0);
      EXPECT_EQ(control->text()->text(), posModernQuantityText(c.quantity));
      EXPECT_EQ(control->field()->text(), posModernQuantityText(c.quantity));
    }
  }
}

class ModernPayRow : public test::ModernScreenHarness {
protected:
  static PosPaymentMethod method(const char* key, const char* label) {
    PosPaymentMethod m;
    m.id = QString::fromLatin1(key);
    m.methodKey = QString::fromLatin1(key);
    m.label = QString::fromLatin1(label);
    return m;
  }
};

TEST_F(ModernPayRow, MethodsBusyAndDraftShapeTheRow) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  test::settleEvents();
  PosModernCartPanel* panel = cart();
  PosModernCartInputs in;
  in.lines = container().read(cartProvider).lines;

  // Three methods: the normal row of 46; four: the compact row of 58.
  in.paymentMethods = {method("cash", "Cash"), method("card", "Card"), method("mada", "Mada")};
  panel->setInputs(in);
  test::settleEvents();
  EXPECT_EQ(panel->methodRowHeight(), 46);
  in.paymentMethods << method("stc", "STC Pay");
  panel->setInputs(in);
  test::settleEvents();
  EXPECT_EQ(panel->methodRowHeight(), 58);

  // While a run is busy every method spins and nothing can be pressed.
  in.busy = true;
  panel->setInputs(in);
  EXPECT_TRUE(panel->methodButton(QStringLiteral("cash"))->isBusy());
  EXPECT_FALSE(panel->methodButton(QStringLiteral("cash"))->isEnabled());
  EXPECT_FALSE(panel->paymentButton()->isEnabled());
  in.busy = false;

  // No methods: the note instead of the buttons and no Payment button; the draft buttons keep their rules.
  in.paymentMethods.clear();
  in.saveDraftSwitch = true;
  panel->setInputs(in);
  test::settleEvents();
  EXPECT_TRUE(panel->noMethodsLabel()->isVisible());
  EXPECT_FALSE(panel->paymentButton()->isVisible());
  EXPECT_TRUE(panel->saveDraftButton()->isVisible());
  EXPECT_EQ(panel->saveDraftButton()->label(), QStringLiteral("Save draft"));

  // An empty cart with an open draft: the unpaid bill can be printed, nothing can be paid or saved.
  in.paymentMethods = {method("cash", "Cash")};
  in.lines.clear();
  in.draftOpen = true;
  in.unpaidAction = true;
  panel->setInputs(in);
  test::settleEvents();
  EXPECT_TRUE(panel->unpaidButton()->isVisible() && panel->unpaidButton()->isEnabled());
  EXPECT_FALSE(panel->paymentButton()->isEnabled());
  EXPECT_FALSE(panel->saveDraftButton()->isEnabled());
  EXPECT_EQ(panel->saveDraftButton()->label(), QStringLiteral("Update draft"));
  EXPECT_EQ(panel->title()->text(), QStringLiteral("Walk-in sale"));
  EXPECT_EQ(panel->avatar()->text(), QStringLiteral("WI"));
}

TEST_F(ModernPayRow, PrintOptionsInTheirOrderAndTheDrawerWithoutTheReceiptJob) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  PosModernCartPanel* panel = cart();
  PosModernCartInputs in;
  in.invoiceOption = true;
  in.kitchenOption = true;
  in.drawerOption = true;
  panel->setInputs(in);
  QStringList names;
  for (QCheckBox* box : panel->printOptions()) names << box->objectName();
  EXPECT_EQ(names, (QStringList{QStringLiteral("posModernOptInvoice"), QStringLiteral("posModernOptKitchen"),
                                QStringLiteral("posModernOptDrawer")}));
  in.invoiceOption = false;
  in.kitchenOption = false;
  panel->setInputs(in);
  ASSERT_EQ(panel->printOptions().size(), 1);
  EXPECT_EQ(panel->printOptions().first()->objectName(), QStringLiteral("posModernOptDrawer"));
}

}  // namespace
}  // namespace orvo
