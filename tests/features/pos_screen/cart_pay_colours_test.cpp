// The colours of the classic cart's pay buttons: a method's own colours where its record gives them, else
// green for cash and white for the rest, with an outline that follows.
#include <gtest/gtest.h>

#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/ui/look.h"
#include "selling_screen_harness.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

class CartPayColours : public test::SellingScreenHarness {};

PosPaymentMethod method(const char* key, std::optional<QString> text, std::optional<QString> background) {
  PosPaymentMethod m;
  m.id = QString::fromLatin1(key);
  m.methodKey = QString::fromLatin1(key);
  m.label = QString::fromLatin1(key);
  m.textColor = std::move(text);
  m.backgroundColor = std::move(background);
  return m;
}

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

TEST_F(CartPayColours, AMethodsOwnColoursElseCashGreenAndWhite) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  PosCartPanel* panel = pos->cartPanel();
  const ColorTokens c = lookTokens(Look::Classic).colors;
  const QColor navy(QStringLiteral("#123456"));
  const QColor gold(QStringLiteral("#FFCC00"));
  const struct {
    PosPaymentMethod method;
    QColor background;
    QColor foreground;
    QColor border;
  } cases[] = {
      // Cash without colours of its own: green with the dark green outline.
      {method("cash", std::nullopt, std::nullopt), QColor(QStringLiteral("#5CB85C")), c.onStatus,
       QColor(QStringLiteral("#4A9E4A"))},
      // A background of its own: the light grey outline.
      {method("cash", std::nullopt, QStringLiteral("#FFCC00")), gold, c.onStatus, QColor(QStringLiteral("#D8D8D8"))},
      // A text colour of its own: the outline is that colour at 45 %.
      {method("cash", QStringLiteral("#123456"), std::nullopt), QColor(QStringLiteral("#5CB85C")), navy,
       withAlpha(navy, 0.45)},
      {method("card", std::nullopt, std::nullopt), QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#1A1A1A")),
       QColor(QStringLiteral("#D8D8D8"))},
      {method("card", QStringLiteral("#123456"), QStringLiteral("#FFCC00")), gold, navy, withAlpha(navy, 0.45)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.method.methodKey.toStdString() + " text " + k.method.textColor.value_or("-").toStdString() +
                 " background " + k.method.backgroundColor.value_or("-").toStdString());
    PosCartPanelInputs inputs = panel->inputs();
    inputs.paymentMethods = {k.method};
    panel->setInputs(inputs);
    PosTileButton* button = panel->payButton(k.method.methodKey);
    ASSERT_NE(button, nullptr);
    const PosTileButton::Colors shown = button->shownColors();
    EXPECT_EQ(shown.background, k.background);
    EXPECT_EQ(shown.foreground, k.foreground);
    EXPECT_EQ(shown.border.rgba(), k.border.rgba());
  }
}

}  // namespace
}  // namespace orvo
