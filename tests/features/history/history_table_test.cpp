// The history table on the back office's table engine: tones, the fill column, sorting texts that read as
// numbers, time columns by their time, the trailer, and load-more once per approach to the end.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableView>

#include "features/history/widgets/sales_history_data_table.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_model.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

// Three columns of 100 each leave spare room in the 800 wide table, and only `amount` is numeric.
QList<SalesHistoryColumn> columns() {
  return {{.id = "code", .label = "Code", .tableKey = "t", .width = 100},
          {.id = "amount", .label = "Amount", .tableKey = "t", .width = 100, .numeric = true},
          {.id = "note", .label = "Note", .tableKey = "t", .width = 100}};
}

// `rowId` is the key that visibleKeys() reports, which lets the sorting tests compare ids instead
// of cell texts.
HistoryRow row(const QString& id, const QString& code, const QString& amount = {}) {
  return HistoryRow{{"rowId", id}, {"code", code}, {"amount", amount}};
}

// Ids count up from 0, so a longer list begins with the rows of a shorter one. The paging test
// needs this: manyRows(90) looks like manyRows(60) with one more page.
QList<HistoryRow> manyRows(int count) {
  QList<HistoryRow> rows;
  for (int i = 0; i < count; ++i) rows << row(QString::number(i), QStringLiteral("c%1").arg(i));
  return rows;
}

// The table is really shown, at a fixed size, because column widths and the scroll range depend on
// a laid-out window.
class HistoryTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    table_.resize(800, 300);
    table_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table_));
  }
  // Sets only what each test needs and leaves the rest at its defaults. Tests keep the returned
  // struct, change a field and hand the whole of it to setInputs again.
  SalesHistoryTableInputs inputs(QList<HistoryRow> rows) {
    SalesHistoryTableInputs in;
    in.columns = columns();
    in.rows = std::move(rows);
    in.fillColumnId = QStringLiteral("note");
    in.emptyText = QStringLiteral("Nothing");
    return in;
  }
  QStringList keys() const { return table_.table()->visibleKeys(); }

  SalesHistoryDataTable table_;
};

// "9" < "10" as numbers; "10a" is a text and comes after every number, so a mixed column still sorts.
TEST_F(HistoryTableTest, SortsEmptyThenNumbersThenTexts) {
  // "1,000" is read as a number despite its comma, so it comes after 10; read as a text it would
  // land next to "10a".
  table_.setInputs(inputs({row("a", "10"), row("b", "9"), row("c", "10a"), row("d", ""), row("e", "1,000")}));
  table_.table()->toggleSort(QStringLiteral("code"));
  EXPECT_EQ(keys(), (QStringList{"d", "b", "a", "e", "c"}));
  // The second toggle turns the whole order round, so the empty cell goes last.
  table_.table()->toggleSort(QStringLiteral("code"));
  EXPECT_EQ(keys(), (QStringList{"c", "e", "a", "b", "d"}));
}

// Day-first dates sort by the time behind them: 05-03-2024 before 04-04-2024.
TEST_F(HistoryTableTest, DateColumnsSortByTimeNotText) {
  // The sort value travels beside the shown text, under the column id plus "Sort", as milliseconds
  // since 1970: 1709596800000 is 5 March 2024 in UTC. By text 04-04-2024 would come first. The row
  // with an empty sort value goes before both dates.
  QList<HistoryRow> rows{HistoryRow{{"rowId", "april"}, {"code", "04-04-2024"}, {"codeSort", "1712188800000"}},
                         HistoryRow{{"rowId", "march"}, {"code", "05-03-2024"}, {"codeSort", "1709596800000"}},
                         HistoryRow{{"rowId", "none"}, {"code", QString(QChar(0x2014))}, {"codeSort", ""}}};
  table_.setInputs(inputs(rows));
  table_.table()->toggleSort(QStringLiteral("code"));
  EXPECT_EQ(keys(), (QStringList{"none", "march", "april"}));
}

TEST_F(HistoryTableTest, TonesPickWeightAndColour) {
  // The tone is read from the column id plus "Tone". " Negative " shows that blanks and case are
  // ignored, and "odd" that an unknown tone leaves the cell plain.
  QList<HistoryRow> rows{HistoryRow{{"rowId", "1"}, {"amount", "-5.00"}, {"amountTone", " Negative "}},
                         HistoryRow{{"rowId", "2"}, {"amount", "5.00"}, {"amountTone", "positive"}},
                         HistoryRow{{"rowId", "3"}, {"amount", "5.00"}, {"amountTone", "bold"}},
                         HistoryRow{{"rowId", "4"}, {"amount", "5.00"}, {"amountTone", "odd"}}};
  table_.setInputs(inputs(rows));
  const ManagementTableSource* source = table_.table()->model()->source();
  const ManagementCellEmphasis negative = source->cellEmphasis(0, QStringLiteral("amount"));
  EXPECT_EQ(negative.weight, 600);
  EXPECT_EQ(negative.tone, QColor(0xD9, 0x53, 0x4F));
  EXPECT_EQ(source->cellEmphasis(1, QStringLiteral("amount")).tone, QColor(0x5C, 0xB8, 0x5C));
  EXPECT_EQ(source->cellEmphasis(2, QStringLiteral("amount")).weight, 700);
  // Bold changes the weight alone; the colour stays unset, so the cell keeps its usual one.
  EXPECT_FALSE(source->cellEmphasis(2, QStringLiteral("amount")).tone.has_value());
  EXPECT_FALSE(source->cellEmphasis(3, QStringLiteral("amount")).weight.has_value());
}

TEST_F(HistoryTableTest, TheFillColumnTakesTheSpareWidthAndARowWithoutRowIdIsMatchedById) {
  QList<HistoryRow> rows{HistoryRow{{"id", "x"}, {"code", "a"}}};
  SalesHistoryTableInputs in = inputs(rows);
  in.selectedRowId = QStringLiteral("x");
  table_.setInputs(in);
  // Lets the pending layout run before the widths are read.
  test::settleEvents();
  EXPECT_FALSE(table_.table()->isOverflowing());
  EXPECT_GT(table_.table()->shownWidth(QStringLiteral("note")), 100);
  // The stretch affects the shown width only; the column's own width stays at its 100.
  EXPECT_EQ(table_.table()->ownWidth(QStringLiteral("note")), 100);
  EXPECT_EQ(table_.table()->selectedKey(), "x");
}

TEST_F(HistoryTableTest, EmptyLoadingAndTrailer) {
  SalesHistoryTableInputs in = inputs({});
  table_.setInputs(in);
  EXPECT_EQ(table_.shownEmptyText(), "Nothing");
  // The empty text must give way while loading, or the table would claim there is nothing before
  // the answer is in.
  in.loading = true;
  table_.setInputs(in);
  EXPECT_TRUE(table_.showsLoading());
  EXPECT_EQ(table_.shownEmptyText(), "");
  in = inputs(manyRows(3));
  in.endText = QStringLiteral("All loaded");
  // The end text is already set but stays hidden, since it would be untrue while more rows can
  // come.
  in.hasMore = true;
  table_.setInputs(in);
  EXPECT_FALSE(table_.showsTrailer());
  in.loadingMore = true;
  table_.setInputs(in);
  EXPECT_TRUE(table_.trailerSpinning());
  in.loadingMore = false;
  in.hasMore = false;
  table_.setInputs(in);
  EXPECT_EQ(table_.trailerText(), "All loaded");
}

TEST_F(HistoryTableTest, LoadMoreRunsOncePerApproachToTheEnd) {
  int calls = 0;
  SalesHistoryTableInputs in = inputs(manyRows(60));
  in.hasMore = true;
  in.onLoadMore = [&calls] { ++calls; };
  table_.setInputs(in);
  QScrollBar* bar = table_.table()->view()->verticalScrollBar();
  // The range is known only after layout. Over 200 also keeps the top well away from the end, so
  // that going back to 0 counts as leaving it.
  ORVO_WAIT_TRUE(bar->maximum() > 200);
  EXPECT_EQ(calls, 0);
  // Both moves lie near the end and belong to one approach, so they ask for one page. Only the
  // return to 0 below makes a second request possible.
  bar->setValue(bar->maximum() - 10);
  bar->setValue(bar->maximum());
  EXPECT_EQ(calls, 1);
  bar->setValue(0);
  bar->setValue(bar->maximum());
  EXPECT_EQ(calls, 2);
  // Not while a page loads, nor once nothing more is to come.
  in.loadingMore = true;
  table_.setInputs(in);
  bar->setValue(0);
  bar->setValue(bar->maximum());
  in.loadingMore = false;
  in.hasMore = false;
  table_.setInputs(in);
  bar->setValue(0);
  bar->setValue(bar->maximum());
  EXPECT_EQ(calls, 2);
  // Nine rows keep the scroll bar shown; eight fit without.
  table_.setInputs(inputs(manyRows(9)));
  EXPECT_EQ(table_.table()->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  table_.setInputs(inputs(manyRows(8)));
  EXPECT_EQ(table_.table()->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// A reload with another first row starts at the top; a further page keeps the place.
TEST_F(HistoryTableTest, ANewFirstPageScrollsToTheTopAFurtherPageDoesNot) {
  SalesHistoryTableInputs in = inputs(manyRows(60));
  table_.setInputs(in);
  QScrollBar* bar = table_.table()->view()->verticalScrollBar();
  ORVO_WAIT_TRUE(bar->maximum() > 200);
  // Any place away from the top and inside the range would do; the 60 rows were waited for above
  // so that the bar accepts this value.
  bar->setValue(200);
  in.loadingMore = true;
  table_.setInputs(in);
  // The first row has the same key as before, which marks this as a further page and not as a
  // reload.
  QList<HistoryRow> more = manyRows(90);
  in.rows = more;
  in.loadingMore = false;
  table_.setInputs(in);
  test::settleEvents();
  EXPECT_EQ(bar->value(), 200);
  QList<HistoryRow> reloaded = manyRows(90);
  // A new key in front is what makes this a reload, even though all the old rows are still there.
  reloaded.prepend(row(QStringLiteral("new"), QStringLiteral("newest")));
  in.rows = reloaded;
  table_.setInputs(in);
  // Waited for rather than read at once, as the jump may follow after the call returns.
  ORVO_WAIT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace orvo
