/*
 * Checks the print-template provider against the local back end: what it loads, which query it
 * sends and how it reports a failure. Each test signs in through the fixture and awaits the
 * provider's future first, so the list is loaded before the notifier's refresh changes it. Results
 * are then read from the provider's current state or from the last request the back end recorded.
 */
#include <gtest/gtest.h>

#include "core/providers/global_providers.h"
#include "core/settings/providers/print_templates_provider.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::runTask;

const QString kTemplatesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/pos-templates");

class PrintTemplatesStateTest : public test::ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    signIn(test::kDemoEmail, test::kDemoPassword);
  }

  QStringList names() {
    QStringList out;
    // Reads the current state without waiting, so run the load or refresh to its end first.
    for (const PosTemplate& entry : container().read(printTemplatesProvider).value()) out << entry.name;
    return out;
  }

  QByteArray lastQuery() {
    const auto requests = requestsTo(backend(), test::branchPath("1", "1", "pos-templates"));
    return requests.empty() ? QByteArray() : requests.back().rawQuery;
  }
};

TEST_F(PrintTemplatesStateTest, LoadsEveryTemplateAndSearches) {
  runTask(container().future(printTemplatesProvider));
  EXPECT_EQ(names().size(), 6);  // the inactive one too
  // A search of blanks only counts as none: the query carries no search parameter.
  runTask(container().notifier(printTemplatesProvider).refresh(QStringLiteral("  ")));
  EXPECT_EQ(lastQuery(), QByteArray("with_disabled=1&per_page=200"));
  runTask(container().notifier(printTemplatesProvider).refresh(QStringLiteral("bord")));
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Bordered receipt")}));
}

TEST_F(PrintTemplatesStateTest, AFailedRefreshShowsTheFailure) {
  runTask(container().future(printTemplatesProvider));
  // Set after the first load, which would otherwise use up the 500 meant for the refresh.
  backend().failNext("GET", kTemplatesPattern, 500);
  EXPECT_NO_THROW(runTask(container().notifier(printTemplatesProvider).refresh(QString())));
  const AsyncValue<QList<PosTemplate>> state = container().read(printTemplatesProvider);
  EXPECT_TRUE(state.hasError());
  EXPECT_FALSE(state.isLoading());
}

TEST_F(PrintTemplatesStateTest, ARebuildKeepsTheSearchText) {
  runTask(container().future(printTemplatesProvider));
  runTask(container().notifier(printTemplatesProvider).refresh(QStringLiteral("arabic")));
  // No search text is passed after this, so a list still narrowed to one entry relies on "arabic"
  // being kept.
  container().invalidate(sessionStorageProvider);
  runTask(container().future(printTemplatesProvider));
  EXPECT_EQ(lastQuery(), QByteArray("search=arabic&with_disabled=1&per_page=200"));
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Arabic receipt")}));
}

}  // namespace
}  // namespace orvo
