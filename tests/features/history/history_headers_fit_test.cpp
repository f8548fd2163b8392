// The sales history's column headers as a cashier reads them, in both languages and looks at the till's
// window sizes: each label is drawn whole inside its cell or cut at its end with "…", never losing its
// first letters, and an Arabic header holds no Latin letter.
#include <QFontMetricsF>
#include <QRegularExpression>

#include "features/history/widgets/sales_history_data_table.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "history_ui_fixture.h"

namespace orvo::test {
namespace {

struct HeaderCase {
  const char* language;
  bool modern;
  QSize size;
};

class HistoryHeadersFit : public HistoryUiFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HistoryHeadersFit, EveryHeaderReadsWholeOrEndsInAnEllipsis) {
  const HeaderCase& c = GetParam();
  addInvoices(3);
  useLook(c.modern);
  SalesHistoryScreen* history = openSalesHistory(QString::fromLatin1(c.language), c.size);
  ORVO_WAIT_TRUE(!container().read(salesHistoryProvider).loadingInvoices);
  ASSERT_TRUE(waitUntilStill(window_.get()));
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  const bool arabic = QLatin1String(c.language) == QLatin1String("ar");
  int checked = 0;
  for (SalesHistorySection* section : {history->documentsSection(), history->itemsSection()}) {
    ManagementTable* table = section->table()->table();
    ManagementTableHeader* header = table->header();
    const ManagementTableStyle& style = ManagementTableStyle::of(table);
    const QFontMetricsF metrics(style.headerFont(table->headerFontSize()));
    const QList<ManagementTableColumn> columns = table->columns();
    for (int i = 0; i < columns.size(); ++i) {
      const QString drawn = header->labelAsDrawn(i);
      const QString label = table->shownLabel(columns[i].id);
      SCOPED_TRACE(label.toStdString());
      const double room = header->sectionSize(i) - 2.0 * style.cellHorizontalPadding;
      EXPECT_LE(metrics.horizontalAdvance(drawn), room + 0.01) << "drawn " << drawn.toStdString();
      if (drawn != label) {
        EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
        // The start of the label is kept (a joined script's cut may keep a joiner before the ellipsis).
        QString kept = drawn.chopped(1);
        if (kept.endsWith(QChar(0x200D))) kept.chop(1);
        EXPECT_TRUE(label.startsWith(kept)) << drawn.toStdString();
      }
      if (arabic) {
        EXPECT_FALSE(label.contains(latin)) << label.toStdString();
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 4);
  saveWindowPicture(QStringLiteral("history/headers_%1_%2_%3")
                        .arg(QLatin1String(c.language), c.modern ? QStringLiteral("modern") : QStringLiteral("classic"))
                        .arg(c.size.width()));
}

std::vector<HeaderCase> headerCases() {
  std::vector<HeaderCase> cases;
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      for (QSize size : {QSize(1366, 768), QSize(1024, 600), QSize(420, 860)}) cases.push_back({language, modern, size});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LanguagesLooksAndSizes, HistoryHeadersFit, ::testing::ValuesIn(headerCases()),
                         [](const auto& info) {
                           return std::string(info.param.language) + (info.param.modern ? "_modern_" : "_classic_") +
                                  std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo::test
