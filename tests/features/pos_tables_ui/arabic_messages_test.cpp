// On an Arabic screen the messages the counter shows after loading an order back read in Arabic: the
// translation of their key, never the English text and never the key itself.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

class ArabicMessagesTest;

struct MessageCase {
  const char* name;
  const char* key;
  // Runs the step on the fixture and answers the message the counter shows for it.
  QString (*run)(ArabicMessagesTest&);
};

class ArabicMessagesTest : public TablesUiFixture, public ::testing::WithParamInterface<MessageCase> {
public:
  // Every order tab open, the live one holding a line: nothing loaded may replace it.
  void fillEveryTab() {
    for (int i = 1; i < PosOrderTabsNotifier::kMaxTabs; ++i) container().notifier(posOrderTabsProvider).addTab();
    container().notifier(cartProvider).addProduct(product(QStringLiteral("Hummus")));
  }
  PosOrderLoader& loader() { return *container().read(posOrderLoaderProvider); }
  PosTable tableTwo() { return table(QStringLiteral("2")); }
  QString draftOnTableTwo() const { return draftOnTable2_; }

protected:
  void SetUp() override {
    TablesUiFixture::SetUp();
    if (HasFatalFailure()) return;
    fillBoard();
  }
};

QString loadTableDraft(ArabicMessagesTest& f) {
  f.fillEveryTab();
  return runTask(f.loader().loadTableDraft(f.tableTwo())).message.value_or(QString());
}

QString loadListedDraft(ArabicMessagesTest& f) {
  f.fillEveryTab();
  return runTask(f.loader().loadDraftInvoice(f.draftOnTableTwo())).message.value_or(QString());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ArabicMessagesTest,
    ::testing::Values(MessageCase{"table_draft_with_every_tab_in_use", "pos.tabs.no_free_tab_for_draft", &loadTableDraft},
                      MessageCase{"listed_draft_with_every_tab_in_use", "pos.tabs.no_free_tab_for_draft", &loadListedDraft}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_P(ArabicMessagesTest, TheMessageIsItsArabicTranslation) {
  const MessageCase c = GetParam();
  openWindow(QStringLiteral("ar"));
  const QString key = QString::fromLatin1(c.key);
  const QString message = c.run(*this);
  EXPECT_EQ(message, orvo::tr(key));
  EXPECT_NE(message, key);
  EXPECT_TRUE(message.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")))) << message.toStdString();
  EXPECT_FALSE(message.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << message.toStdString();
}

}  // namespace
}  // namespace orvo::test
