// Names that come from the back end show as the characters they are, never as markup: an invoice's
// customer and line names holding a heading and a link read literally in the invoice browser's rows,
// its unfolded lines, the modern cards and the phone cards, in English and Arabic.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "transactions_fixture.h"

namespace orvo {
namespace {

const QString kMarkup = QStringLiteral("<h1>Big</h1><a href=x>link</a>");

enum class BrowserLook { classicDialog, modernCards, phoneCards };

struct OutsideTextCase {
  const char* name;
  const char* language;
  BrowserLook look;
};

class OutsideText : public test::TransactionsFixture, public ::testing::WithParamInterface<OutsideTextCase> {
protected:
  void SetUp() override {
    TransactionsFixture::SetUp();
    if (HasFatalFailure()) return;
    useLanguage(QString::fromLatin1(GetParam().language));
    for (auto& invoice : records("invoices")) {
      invoice["customer"]["name"] = kMarkup.toStdString();
      invoice["customer_name"] = kMarkup.toStdString();
      for (auto& item : invoice["items"]) item["product_name"] = kMarkup.toStdString();
    }
  }
  // Whether the label lays its text out as markup.
  static bool showsAsMarkup(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  }
};

TEST_P(OutsideText, NamesWithMarkupShowAsTheirCharacters) {
  const OutsideTextCase c = GetParam();
  // A draft of a walk-in whose name holds markup too.
  records("invoices").push_back(backend::Json{
      {"id", 101}, {"draft", true}, {"status", "draft"}, {"payment_status", "open"}, {"ref", "D101"},
      {"customer_name", kMarkup.toStdString()}, {"customer_phone", "0551112233"},
      {"customer", {{"name", kMarkup.toStdString()}}}, {"created_at", "2025-01-01T10:00:00Z"}, {"total", 23.0},
      {"items", backend::Json::array()}});
  switch (c.look) {
    case BrowserLook::classicDialog:
      openPanel();
      break;
    case BrowserLook::modernCards:
      resizeWindow({599, 800});
      openPanel(true);
      break;
    case BrowserLook::phoneCards: {
      resizeWindow({420, 800});
      auto* panel = new PosTransactionsPanel(container(), PosTransactionsLayout::mobile, [] {}, false, screen_);
      panel->setGeometry(screen_->rect());
      panel->show();
      break;
    }
  }
  ORVO_WAIT_EQ(rows().size(), 20);
  // Every shown label holding the names lays them out as plain text, one ordinary line high.
  const auto labelsHoldingTheNames = [&](const char* where) {
    EXPECT_TRUE(test::waitUntilStill(window_.get()));
    int holding = 0;
    for (const QLabel* label : window_->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->text().contains(QStringLiteral("<h1>"))) continue;
      ++holding;
      EXPECT_FALSE(showsAsMarkup(label)) << where << ": " << label->objectName().toStdString();
      EXPECT_LE(label->sizeHint().height(), 2 * label->fontMetrics().height() + 8)
          << where << ": " << label->objectName().toStdString();
    }
    return holding;
  };
  // The customers' names on the modern cards.
  if (c.look == BrowserLook::modernCards) {
    EXPECT_GE(labelsHoldingTheNames("cards"), 20);
  }

  // The names of an invoice's lines, unfolded.
  click(row(QStringLiteral("45"))->findChild<QWidget*>(QStringLiteral("expandToggle")));
  ORVO_WAIT_EQ(row(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size(), 3);
  EXPECT_GE(labelsHoldingTheNames("lines"), 3);
  screenshot(QStringLiteral("outside_text_") + QString::fromLatin1(c.name));

  // The draft's customer on its row or card.
  click(shown<QPushButton>(QStringLiteral("tabDrafts")));
  ORVO_WAIT_EQ(rows().size(), 1);
  EXPECT_GE(labelsHoldingTheNames("drafts"), 1);
  screenshot(QStringLiteral("outside_text_drafts_") + QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Looks, OutsideText,
                         ::testing::Values(OutsideTextCase{"classic_en", "en", BrowserLook::classicDialog},
                                           OutsideTextCase{"classic_ar", "ar", BrowserLook::classicDialog},
                                           OutsideTextCase{"modern_en", "en", BrowserLook::modernCards},
                                           OutsideTextCase{"modern_ar", "ar", BrowserLook::modernCards},
                                           OutsideTextCase{"phone_en", "en", BrowserLook::phoneCards},
                                           OutsideTextCase{"phone_ar", "ar", BrowserLook::phoneCards}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
