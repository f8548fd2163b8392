/*
 * Checks the sorting helpers as plain functions, then drives a live ManagementTable through its
 * public calls and simulated mouse and wheel events. Rows get their keys from their given
 * position, so the list of visible keys tells what a sort, filter or page change did to them.
 * Geometry is read from the header, the body view and the footer, which have to agree on widths
 * and scroll offset. Where layout settles after a call, a check waits for the value first. Looks
 * are checked by grabbing pixels, and the closing test saves pictures of each look in both
 * directions.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <random>

#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/table_sort.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

// Sorts plain strings through the same state the table uses. The first toggle of a column gives
// ascending and a second one descending, so the direction is reached by one or two toggles. The
// column id is arbitrary, because the value callback ignores it and returns the row itself.
QStringList sortedTexts(QStringList texts, SortDirection direction) {
  TableSortState state;
  state.toggle(QStringLiteral("c"));
  if (direction == SortDirection::descending) state.toggle(QStringLiteral("c"));
  const std::function<QString(const QString&, const QString&)> value = [](const QString& row, const QString&) {
    return row;
  };
  return sortTableRows<QString>(texts, state, value);
}

// Fixes the order blank, then numbers, then texts, and its exact reverse when descending, so
// blanks end up last there.
TEST(CompareCellValuesTest, KeepsTheTablesOrders) {
  struct Case {
    QStringList input;
    SortDirection direction;
    QStringList expected;
  };
  // Each row is picked so that a plain text comparison would fail it. As text "1,200" comes before
  // "15%" because a comma sorts before 5, yet as numbers 15 comes before 1200. Likewise "B"
  // precedes "a" by character code but follows it once case is folded. The strings come back
  // untouched: " 3 " sorts as 3 and keeps its spaces.
  const Case cases[] = {
      {{"10", "9", "abc", ""}, SortDirection::ascending, {"", "9", "10", "abc"}},
      {{"10", "9", "abc", ""}, SortDirection::descending, {"abc", "10", "9", ""}},
      {{"1,000", "999"}, SortDirection::ascending, {"999", "1,000"}},
      {{"40%", "5%"}, SortDirection::ascending, {"5%", "40%"}},
      {{"1,200", "15%"}, SortDirection::ascending, {"15%", "1,200"}},
      {{"B", "a"}, SortDirection::ascending, {"a", "B"}},
      {{"  ", "x", " 3 "}, SortDirection::ascending, {"  ", " 3 ", "x"}},
      {{"NaN", "2", "Infinity"}, SortDirection::ascending, {"2", "Infinity", "NaN"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sortedTexts(c.input, c.direction), c.expected) << c.input.join(QLatin1Char('|')).toStdString();
  }
  // Texts that differ in case alone must give exactly 0, since that is what leaves them in their
  // given order in a stable sort.
  EXPECT_EQ(compareCellValues(QStringLiteral("Apple"), QStringLiteral("apple")), 0);
  EXPECT_EQ(parseSortableNumber(QStringLiteral("1,250.50")), 1250.5);
  EXPECT_EQ(parseSortableNumber(QStringLiteral("15%")), 15.0);
  // "NaN" has to be refused as a number: a real NaN compares false with everything, itself
  // included, and would break the ordering. It therefore sorts as text, after "Infinity".
  EXPECT_FALSE(parseSortableNumber(QStringLiteral("NaN")));
  EXPECT_FALSE(parseSortableNumber(QStringLiteral("1e")));
  // Digits that overflow a double still count as numbers and become infinity, so "1e400" sorts
  // after the finite numbers and before the texts, while the word "Infinity" is a text.
  // 1714550400000 does not fit in 32 bits but is exact in a double.
  const std::vector<std::pair<const char*, double>> plain = {
      {"-12.5", -12.5}, {"+3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1714550400000", 1714550400000.0},
      {"1e400", std::numeric_limits<double>::infinity()}, {"-1e400", -std::numeric_limits<double>::infinity()}};
  for (const auto& [text, value] : plain) EXPECT_EQ(parseSortableNumber(QString::fromLatin1(text)), value) << text;
  EXPECT_FALSE(parseSortableNumber(QStringLiteral("1.2.3")));
  EXPECT_FALSE(parseSortableNumber(QStringLiteral("+-1")));
}

// 9 < 10 and 10 < "1a" (number against text) and "1a" < "9" (as texts) made a cycle, which a sort may not
// be given. Now every number comes before every text, so any shuffle of the same cells sorts alike.
TEST(CompareCellValuesTest, IsAStrictWeakOrderingAndTheSortIsStable) {
  const QStringList cells{"9", "10", "1a", "", "abc", "2.5", "-3", "Zeta", "zeta", "1,000", "5%", " ", "B", "10"};
  // Tries each pair and each triple of the 14 cells, 2744 triples in all: a cell equals itself,
  // swapping the arguments flips the sign, and less-than carries over from a to b to c. A new kind
  // of cell is covered by adding it to the list above.
  for (const QString& a : cells) {
    EXPECT_EQ(compareCellValues(a, a), 0);
    for (const QString& b : cells) {
      EXPECT_EQ(compareCellValues(a, b) < 0, compareCellValues(b, a) > 0) << a.toStdString() << " " << b.toStdString();
      for (const QString& c : cells) {
        if (compareCellValues(a, b) < 0 && compareCellValues(b, c) < 0) {
          EXPECT_LT(compareCellValues(a, c), 0) << a.toStdString() << " " << b.toStdString() << " " << c.toStdString();
        }
      }
    }
  }
  // Rows carry their position so ties show whether the given order was kept.
  struct Row {
    QString cell;
    int position;
  };
  QList<Row> rows;
  for (int i = 0; i < cells.size(); ++i) rows.append({cells[i], i});
  TableSortState state;
  state.toggle(QStringLiteral("c"));
  const std::function<QString(const Row&, const QString&)> value = [](const Row& row, const QString&) { return row.cell; };
  // Cells that compare equal ("Zeta" and "zeta", "" and " ") may trade places between shuffles: compare
  // their folded forms.
  auto folded = [](const QList<Row>& list) {
    QStringList out;
    for (const Row& row : list) out << row.cell.trimmed().toLower();
    return out;
  };
  const QStringList reference = folded(sortTableRows<Row>(rows, state, value));
  // A fixed seed repeats the same shuffles on each run of a given build, so a failure can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    // The shuffled list is kept as it was handed to the sort, because the tie check below looks up
    // the given order in it.
    std::shuffle(rows.begin(), rows.end(), random);
    const QList<Row> sorted = sortTableRows<Row>(rows, state, value);
    EXPECT_EQ(folded(sorted).join(QLatin1Char('|')).toStdString(), reference.join(QLatin1Char('|')).toStdString());
    for (int i = 1; i < sorted.size(); ++i) {
      // Equal cells stand next to each other after sorting, so checking neighbours is enough. The
      // position field identifies a row, and the two lookups find where each of the pair stood
      // before the sort; the first has to have stood earlier. This tells the two "10" rows apart
      // although their texts are the same.
      if (compareCellValues(sorted[i - 1].cell, sorted[i].cell) == 0) {
        const auto before = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.position == sorted[i - 1].position; });
        const auto after = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.position == sorted[i].position; });
        EXPECT_LT(before - rows.begin(), after - rows.begin()) << "tie order lost";
      }
    }
  }
}

// Walks the state by toggles: a column goes ascending, descending, ascending, and has no third,
// unsorted step. Moving to another column starts ascending again, even when the one left behind
// was descending.
TEST(TableSortStateTest, TogglesAndNeverReturnsToUnsorted) {
  TableSortState state;
  QList<int> rows{3, 1, 2};
  const std::function<QString(const int&, const QString&)> value = [](const int& row, const QString&) {
    return QString::number(row);
  };
  // No column has been toggled yet, so the rows must come back in their given order, 3, 1, 2.
  EXPECT_EQ(sortTableRows<int>(rows, state, value), rows);
  state.toggle(QStringLiteral("a"));
  state.toggle(QStringLiteral("a"));
  EXPECT_FALSE(state.isAscending(QStringLiteral("a")));
  state.toggle(QStringLiteral("a"));
  EXPECT_TRUE(state.isAscending(QStringLiteral("a")));
  state.toggle(QStringLiteral("b"));
  state.toggle(QStringLiteral("b"));
  state.toggle(QStringLiteral("c"));
  EXPECT_TRUE(state.isAscending(QStringLiteral("c")));
  EXPECT_FALSE(state.isSorted(QStringLiteral("b")));
  EXPECT_EQ(sortTableRows<int>(QList<int>{5}, state, value), QList<int>{5});
}

// Builds rows keyed k0, k1, k2 and so on by their place in the list. The key stays with its row
// through sorting and filtering, which lets a test name the original row. A row may give fewer
// cells than the three columns; many tests leave out the note.
std::shared_ptr<ManagementTextRows> rowsOf(const QList<QStringList>& cells) {
  auto rows = std::make_shared<ManagementTextRows>(QStringList{"name", "amount", "note"});
  for (int i = 0; i < cells.size(); ++i) rows->append(QStringLiteral("k%1").arg(i), cells[i]);
  return rows;
}

// Puts a 600 by 300 table in a shown host. The columns take 450 of that width, so there is spare
// room unless a test widens one, and the table starts in the classic look because no modern scope
// is installed on the host.
class TableEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    host_ = std::make_unique<QWidget>();
    host_->resize(600, 300);
    table_ = new ManagementTable(host_.get());
    table_->setGeometry(0, 0, 600, 300);
    table_->setColumns({{.id = "name", .label = "Name", .width = 200},
                        {.id = "amount", .label = "Amount", .width = 150, .rightAligned = true},
                        {.id = "note", .label = "Note", .width = 100}});
    // This is the lower stop that the resize test runs into.
    table_->setMinimumColumnWidth(48);
    host_->show();
  }

  // The body's own width W.
  int bodyWidth() const { return table_->view()->viewport()->width(); }

  // Owns the table through Qt's parent and child tree. Hosts that tests create for the modern look
  // are children of it too, so a table moved into one is still deleted with it.
  std::unique_ptr<QWidget> host_;
  ManagementTable* table_ = nullptr;
};

// Follows one set of rows through sort, filter and paging, each step building on the one before.
// Amounts "10", "9", "", "abc" sort ascending as k2, k1, k0, k3, and a second click reverses them.
// The filter is trimmed and ignores case, so "  E " finds the e in all four names. Pages are cut
// after sorting and count from 0, so with three rows a page, page 1 holds Tea, the last name.
TEST_F(TableEngineTest, SortsOnTapAndFiltersOnPreparedTexts) {
  table_->setSource(rowsOf({{"Tea", "10"}, {"coffee", "9"}, {"Juice", ""}, {"apple", "abc"}}));
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k0", "k1", "k2", "k3"}));
  // A spot near the leading side of the 150 wide section, away from the resize grip at its
  // trailing edge, so the click counts as a tap.
  const QRect amount(table_->header()->sectionViewportPosition(1) + 10, 5, 40, 10);
  QTest::mouseClick(table_->header()->viewport(), Qt::LeftButton, {}, amount.center());
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k2", "k1", "k0", "k3"}));
  QTest::mouseClick(table_->header()->viewport(), Qt::LeftButton, {}, amount.center());
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k3", "k0", "k1", "k2"}));
  table_->toggleSort(QStringLiteral("name"));
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k3", "k1", "k2", "k0"}));
  table_->setTextFilter(QStringLiteral("  E "));
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k3", "k1", "k2", "k0"}));
  table_->setTextFilter(QStringLiteral("co"));
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k1"}));
  // Limiting the search to the amount column leaves no match, since none of the amounts contains
  // an e.
  table_->setTextFilter(QStringLiteral("e"), {QStringLiteral("amount")});
  EXPECT_TRUE(table_->visibleKeys().isEmpty());
  table_->setTextFilter(QString());
  table_->setPageSize(3);
  EXPECT_EQ(table_->pageCount(), 2);
  table_->setPage(1);
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k0"}));
}

// Rows that count the cell texts asked of them, outside painting.
class CountingRows final : public ManagementTableSource {
public:
  explicit CountingRows(std::shared_ptr<ManagementTextRows> rows) : rows_(std::move(rows)) {}
  int rowCount() const override { return rows_->rowCount(); }
  QString rowKey(int row) const override { return rows_->rowKey(row); }
  QString cellText(int row, const QString& columnId) const override {
    ++reads;
    return rows_->cellText(row, columnId);
  }
  // Mutable because cellText is const in the source's interface. The test sets it back to 0
  // between steps, to tell the reads made at handover from those made by a filter.
  mutable int reads = 0;

private:
  std::shared_ptr<ManagementTextRows> rows_;
};

// A table with a search box makes its search texts when the rows are handed over, so the first keystroke
// reads no cell; they follow a new column set and a new list of searched columns.
TEST_F(TableEngineTest, SearchTextsAreMadeWithTheRowsAndFollowTheColumns) {
  auto rows = std::make_shared<CountingRows>(rowsOf({{"Tea", "10", "hot"}, {"coffee", "9", "iced"}, {"Juice", "", "cold"}}));
  // Asked for before the rows are set, so that the handover itself has to read the cells.
  table_->setSearchTextsAhead(true);
  table_->setSource(rows);
  EXPECT_GT(rows->reads, 0);
  rows->reads = 0;
  table_->setTextFilter(QStringLiteral("ICE"));
  EXPECT_EQ(rows->reads, 0);
  // "ICE" matches "iced" in the note of k1 and "Juice" in the name of k2, which is why the two
  // narrower searches below each find a different one of them.
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k1", "k2"}));
  table_->setTextFilter(QStringLiteral("ice"), {QStringLiteral("name")});
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k2"}));
  table_->setTextFilter(QStringLiteral("ice"), {QStringLiteral("note")});
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k1"}));
  // With no column list the search covers the whole column set again. The "o" is in hot, coffee
  // and cold; with the note as sole column it finds k0 and k2, and with the name as sole column
  // just coffee, k1.
  table_->setTextFilter(QStringLiteral("o"));
  table_->setColumns({{.id = "note", .label = "Note", .width = 100}});
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k0", "k2"}));
  table_->setColumns({{.id = "name", .label = "Name", .width = 100}});
  EXPECT_EQ(table_->visibleKeys(), (QStringList{"k1"}));
}

// A table whose natural width is at most 0.5 over the body does not scroll: the fill column takes the rest,
// and gives it back when the area narrows; 0.6 over, the columns keep their widths and the body scrolls.
TEST_F(TableEngineTest, OverflowsOnlyPastHalfAPixel) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  table_->setFillColumn(QStringLiteral("note"));
  // The body has no dependable width until it has been laid out, and the widths below are worked
  // out from it.
  ORVO_WAIT_TRUE(bodyWidth() > 0);
  const double w = bodyWidth();
  struct Case {
    double nameWidth;
    bool overflows;
  };
  // The other two columns take 150 + 100 = 250, so a name width of w - 250 + 0.5 makes the total w
  // + 0.5, which still counts as fitting. The third case totals w - 150, so the fill column is
  // shown 150 wider than its own 100.
  for (const Case& c : {Case{w - 250 + 0.5, false}, Case{w - 250 + 0.6, true}, Case{w - 400, false}}) {
    QList<ManagementTableColumn> columns = table_->columns();
    columns[0].width = c.nameWidth;
    table_->setColumns(columns);
    table_->setFillColumn(QStringLiteral("note"));
    EXPECT_EQ(table_->isOverflowing(), c.overflows) << c.nameWidth;
    EXPECT_EQ(table_->view()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.overflows);
    // Filling changes the shown width alone. The own width stays at 100, which is what lets the
    // column shrink back when space runs out.
    EXPECT_EQ(table_->ownWidth(QStringLiteral("note")), 100);
    if (!c.overflows) {
      EXPECT_GE(table_->shownWidth(QStringLiteral("note")), 100);
    }
  }
  EXPECT_GT(table_->shownWidth(QStringLiteral("note")), 200);  // the spare width of the last case
}

TEST_F(TableEngineTest, ResizeStartsFromTheOwnWidthAndStopsAtTheLimits) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  table_->setFillColumn(QStringLiteral("note"));
  ASSERT_GT(table_->shownWidth(QStringLiteral("note")), 100);
  // The numbers are pointer positions, not widths: a press at 500 and a move to 510 adds 10 to the
  // own width of 100, giving 110. Starting from the wider shown width would make the column jump
  // on the first move.
  table_->beginColumnResize(QStringLiteral("note"), 500);
  EXPECT_EQ(table_->resizingColumn(), QStringLiteral("note"));
  table_->updateColumnResize(QStringLiteral("note"), 510);
  EXPECT_EQ(table_->ownWidth(QStringLiteral("note")), 110);
  // Far moves in either direction stop at the limits, 48 from the table's minimum and 480 at the
  // top.
  table_->updateColumnResize(QStringLiteral("note"), -1000);
  EXPECT_EQ(table_->ownWidth(QStringLiteral("note")), 48);
  table_->updateColumnResize(QStringLiteral("note"), 5000);
  EXPECT_EQ(table_->ownWidth(QStringLiteral("note")), 480);
  table_->updateColumnResize(QStringLiteral("name"), 0);  // not the column being resized
  EXPECT_EQ(table_->ownWidth(QStringLiteral("name")), 200);
  table_->endColumnResize();
  EXPECT_TRUE(table_->resizingColumn().isEmpty());

  // Through the grip, with the mouse.
  ManagementTableHeader* header = table_->header();
  const QRect grip = header->gripRect(0);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, grip.center());
  // Built by hand to state that the left button is held during the move: the button field is
  // empty, as for any move, while the buttons field holds the left one. Moving 30 to the right
  // takes the column from 200 to 230.
  QMouseEvent move(QEvent::MouseMove, grip.center() + QPoint(30, 0), header->viewport()->mapToGlobal(grip.center() + QPoint(30, 0)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &move);
  EXPECT_EQ(table_->ownWidth(QStringLiteral("name")), 230);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, grip.center() + QPoint(30, 0));
  EXPECT_FALSE(table_->sortState().column);  // a grip drag is no tap
}

// In right to left the pointer's movement counts with the opposite sign: from 300 to 280 is -20 on
// screen and +20 in width, so 200 becomes 220.
TEST_F(TableEngineTest, RightToLeftResizeFollowsThePointerMirrored) {
  host_->setLayoutDirection(Qt::RightToLeft);
  table_->setSource(rowsOf({{"Tea", "10"}}));
  table_->beginColumnResize(QStringLiteral("name"), 300);
  table_->updateColumnResize(QStringLiteral("name"), 280);  // towards the left widens in right to left
  EXPECT_EQ(table_->ownWidth(QStringLiteral("name")), 220);
  table_->endColumnResize();
  // The first column stands at the right edge, its grip on its left side.
  ManagementTableHeader* header = table_->header();
  EXPECT_GT(header->sectionViewportPosition(0), header->sectionViewportPosition(2));
  EXPECT_EQ(header->gripRect(0).left(), header->sectionViewportPosition(0));
}

// The columns add up to 900 + 150 + 100 = 1150 in a body of at most 600, so there is a real range
// to scroll. Header and footer must take the same offset as the body, or their cells would no
// longer stand over and under their columns.
TEST_F(TableEngineTest, HeaderAndFooterFollowTheBodyAndTheWheelStaysInRange) {
  QList<QStringList> cells;
  for (int i = 0; i < 3; ++i) cells << QStringList{QStringLiteral("n%1").arg(i), QString::number(i)};
  table_->setSource(rowsOf(cells));
  table_->setFooterTexts({{QStringLiteral("amount"), QStringLiteral("3")}});
  QList<ManagementTableColumn> wide = table_->columns();
  wide[0].width = 900;
  table_->setColumns(wide);
  ASSERT_TRUE(table_->isOverflowing());
  QScrollBar* across = table_->view()->horizontalScrollBar();
  ORVO_WAIT_TRUE(across->maximum() > 0);
  across->setValue(120);
  EXPECT_EQ(table_->header()->offset(), 120);
  EXPECT_EQ(table_->footer()->offset(), 120);
  // A short list cannot scroll vertically: a vertical wheel moves it sideways, never past either end.
  QWheelEvent down(QPointF(20, 20), table_->view()->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // Forty notches are more than enough to reach the end, so the later ones test that the value
  // stays at the maximum.
  for (int i = 0; i < 40; ++i) QApplication::sendEvent(table_->view()->viewport(), &down);
  EXPECT_EQ(across->value(), across->maximum());
  EXPECT_EQ(table_->header()->offset(), across->maximum());
}

// The counterpart of the short list: this one overflows both ways, and a vertical wheel must then
// move the rows and leave the sideways position at 0.
TEST_F(TableEngineTest, AVerticalWheelStillScrollsALongList) {
  QList<QStringList> cells;
  for (int i = 0; i < 200; ++i) cells << QStringList{QStringLiteral("n%1").arg(i), QString::number(i)};
  table_->setSource(rowsOf(cells));
  QList<ManagementTableColumn> wide = table_->columns();
  wide[0].width = 900;
  table_->setColumns(wide);
  ORVO_WAIT_TRUE(table_->view()->verticalScrollBar()->maximum() > 0);
  QWheelEvent down(QPointF(20, 20), table_->view()->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(table_->view()->viewport(), &down);
  EXPECT_GT(table_->view()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(table_->view()->horizontalScrollBar()->value(), 0);
}

TEST_F(TableEngineTest, FollowsTheLookOfItsPlace) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  EXPECT_EQ(table_->header()->height(), ManagementTableStyle::classicStyle().headerHeight + 1);
  EXPECT_EQ(table_->view()->verticalHeader()->defaultSectionSize(), 29);
  auto* modernHost = new QWidget(host_.get());
  // The scope is in place before the table moves in, so the table meets the modern look as soon as
  // it gets its new parent.
  ManagementModernScope::install(modernHost);
  table_->setParent(modernHost);
  // Changing the parent hides a widget in Qt, so it has to be shown again.
  table_->show();
  EXPECT_EQ(table_->header()->height(), 41);
  EXPECT_EQ(table_->view()->verticalHeader()->defaultSectionSize(), 41);
}

// The width of the dark label pixels in the first header cell, short of its trailing edge.
int firstLabelInkWidth(ManagementTable* table) {
  QHeaderView* header = table->header();
  const QImage image = header->viewport()->grab().toImage();
  // Section positions are used directly as image pixels, which holds at a device pixel ratio of 1.
  const int end = header->sectionViewportPosition(0) + header->sectionSize(0) - ManagementTableHeader::kGripWidth;
  // These start values make a cell without dark pixels give a negative width, so a label that was
  // not drawn fails the callers' checks for more than 0.
  int first = image.width();
  int last = -1;
  // Leaves out the top and bottom rows of pixels, where the header's edges would be taken for ink.
  for (int y = 2; y < image.height() - 3; ++y) {
    for (int x = header->sectionViewportPosition(0); x < end; ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return last - first + 1;
}

// Header labels are 12 in both looks unless the table asks for other sizes for each look.
TEST_F(TableEngineTest, HeaderFontSizeFollowsTheTableAndItsLook) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  EXPECT_EQ(table_->headerFontSize(), 12);
  const int at12 = firstLabelInkWidth(table_);
  ASSERT_GT(at12, 0);
  // The first size is for the classic look and the second for the modern one, so the table shows
  // 11 now and 12 after it moves into the modern host. The ink is measured as well as the getter,
  // to prove that the size reaches the painting.
  table_->setHeaderFontSizes(11, 12);
  EXPECT_EQ(table_->headerFontSize(), 11);
  const int at11 = firstLabelInkWidth(table_);
  EXPECT_GT(at11, 0);
  EXPECT_LT(at11, at12);
  auto* modernHost = new QWidget(host_.get());
  ManagementModernScope::install(modernHost);
  table_->setParent(modernHost);
  table_->show();
  EXPECT_EQ(table_->headerFontSize(), 12);
}

// A column dragged over a header cell tints that cell with the look's drop-target colour over the header
// background; the other cells keep the header background.
TEST_F(TableEngineTest, TheCellUnderADraggedColumnShowsTheDropTargetColour) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  table_->setColumnsMovable(true);
  auto* modernHost = new QWidget(host_.get());
  modernHost->setGeometry(0, 0, 600, 300);
  ManagementModernScope::install(modernHost);
  // Classic has to come first, because the table is moved into the modern host on the second round
  // and stays there.
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    if (modern) {
      table_->setParent(modernHost);
      modernHost->show();
      table_->show();
    }
    const ManagementTableStyle& style = modern ? ManagementTableStyle::modernStyle() : ManagementTableStyle::classicStyle();
    table_->beginColumnDrag(QStringLiteral("name"));
    table_->hoverColumnDrag(QStringLiteral("note"));
    ManagementTableHeader* header = table_->header();
    EXPECT_TRUE(header->isDropTarget(2));
    EXPECT_FALSE(header->isDropTarget(0));
    const QImage image = header->viewport()->grab().toImage();
    // A blank spot near the bottom of each cell, clear of its label and edges.
    const auto blank = [&](int logical) {
      return image.pixelColor(header->sectionViewportPosition(logical) + 3, image.height() - 4);
    };
    QColor tint = style.dropTargetHeaderBackground;
    const QColor base = style.headerBackground;
    // Blends one colour channel by the tint's opacity. With an opacity of 0.25, 200 over 100 gives
    // 50 + 75 = 125. The checks below allow a difference of 2 for rounding in the painter.
    const auto mix = [&](int over, int under) { return qRound(over * tint.alphaF() + under * (1 - tint.alphaF())); };
    const QColor expected(mix(tint.red(), base.red()), mix(tint.green(), base.green()), mix(tint.blue(), base.blue()));
    const QColor target = blank(2);
    EXPECT_NEAR(target.red(), expected.red(), 2);
    EXPECT_NEAR(target.green(), expected.green(), 2);
    EXPECT_NEAR(target.blue(), expected.blue(), 2);
    EXPECT_EQ(blank(1), base);
    table_->endColumnDrag(false);
    EXPECT_FALSE(header->isDropTarget(2));
    // Needs a fresh grab, because the blank helper reads the image taken during the drag.
    EXPECT_EQ(header->viewport()->grab().toImage().pixelColor(header->sectionViewportPosition(2) + 3, image.height() - 4),
              base);
  }
}

TEST_F(TableEngineTest, AnEmptyListKeepsItsHeaderAndTrailingElement) {
  table_->setSource(rowsOf({}));
  auto* more = new QLabel(QStringLiteral("more"));
  table_->setTrailing(more);
  // The test never shows the label itself, so the table has to do that, even with no rows to put
  // it under.
  ORVO_WAIT_TRUE(more->isVisible());
  EXPECT_TRUE(table_->visibleKeys().isEmpty());
  EXPECT_TRUE(table_->header()->isVisible());
  EXPECT_EQ(table_->header()->count(), 3);
  table_->toggleSort(QStringLiteral("name"));  // nothing to sort, nothing breaks
  EXPECT_TRUE(table_->visibleKeys().isEmpty());
}

// A "load more" row belongs after the last row: it scrolls with the rows and takes nothing from the
// body's height, so a long list shows it only once scrolled to its end, and a short one right under it.
TEST_F(TableEngineTest, TheTrailingElementFollowsTheLastRowInsideTheScroll) {
  // Forty rows at the classic 29 make 1160, far more than the 300 high table, so the end of the
  // list starts out of sight.
  QList<QStringList> cells;
  for (int i = 0; i < 40; ++i) cells.append({QStringLiteral("Item %1").arg(i), QString::number(i)});
  table_->setSource(rowsOf(cells));
  auto* more = new QLabel(QStringLiteral("more"));
  more->setFixedHeight(36);
  table_->setTrailing(more);
  QTableView* body = table_->view();
  ORVO_WAIT_TRUE(more->isVisible());
  const int footer = table_->footer()->isVisible() ? table_->footer()->height() : 0;
  // QRect's bottom is the last pixel inside, so 1 is added to get the edge. The body must reach
  // down to the footer, or to the table's own edge when the footer is hidden, which shows that the
  // trailing element took none of its height.
  EXPECT_EQ(body->geometry().bottom() + 1, table_->height() - footer);
  EXPECT_TRUE(body->viewport()->isAncestorOf(more));
  // Gives the lower edge of a displayed row in viewport coordinates. It moves with the scrolling,
  // so it is asked for again at each check.
  const auto rowBottom = [&](int row) { return body->visualRect(table_->model()->index(row, 0)).bottom() + 1; };
  EXPECT_GE(more->geometry().top(), body->viewport()->height());  // out of sight below the rows
  QScrollBar* vertical = body->verticalScrollBar();
  vertical->setValue(vertical->maximum());
  ORVO_WAIT_EQ(more->geometry().bottom() + 1, body->viewport()->height());
  EXPECT_EQ(more->geometry().top(), rowBottom(39));
  EXPECT_EQ(more->width(), body->viewport()->width());

  // Hidden by its owner it takes no room: the scroll ends at the last row.
  more->hide();
  // Without the label the range is the rows' length less the viewport's height; showing it again
  // adds exactly its 36.
  ORVO_WAIT_EQ(vertical->maximum(), body->verticalHeader()->length() - body->viewport()->height());
  more->show();
  ORVO_WAIT_EQ(vertical->maximum(), body->verticalHeader()->length() + 36 - body->viewport()->height());

  // A short list shows it right under its rows.
  table_->setSource(rowsOf({{"Tea", "10"}, {"coffee", "9"}}));
  // Two rows and the label need less than 100 of the height, so nothing scrolls and the label sits
  // directly under the second row.
  ORVO_WAIT_EQ(more->geometry().top(), rowBottom(1));
  EXPECT_EQ(vertical->maximum(), 0);

  // A table wider than its body: as wide as the rows, and scrolled sideways with them.
  QList<ManagementTableColumn> columns = table_->columns();
  // Three columns of 400 give the 1200 that the trailing element is expected to span.
  for (ManagementTableColumn& column : columns) column.width = 400;
  table_->setColumns(columns);
  ORVO_WAIT_TRUE(table_->isOverflowing());
  ORVO_WAIT_EQ(more->width(), 1200);
  // Its sides are the row's sides, in either direction and wherever the body is scrolled.
  const auto rowSides = [&] {
    // Joins the three cell rectangles, starting from an empty one, so the result does not depend
    // on which column stands leftmost. That makes it usable in both directions.
    QRect row;
    for (int column = 0; column < 3; ++column) row |= body->visualRect(table_->model()->index(0, column));
    return std::pair(row.left(), row.right());
  };
  const auto trailingSides = [&] { return std::pair(more->geometry().left(), more->geometry().right()); };
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    host_->setLayoutDirection(direction);
    body->horizontalScrollBar()->setValue(0);
    ORVO_WAIT_EQ(trailingSides(), rowSides());
    body->horizontalScrollBar()->setValue(300);
    ORVO_WAIT_EQ(trailingSides(), rowSides());
  }
}

TEST_F(TableEngineTest, LabelsAreCutToTheColumnWidthWhereTheTableAsks) {
  table_->setSource(rowsOf({{"Tea", "10"}}));
  QList<ManagementTableColumn> columns = table_->columns();
  columns[1].label = QStringLiteral("Amount including tax");
  columns[1].width = 60;
  table_->setColumns(columns);
  EXPECT_EQ(table_->shownLabel(QStringLiteral("amount")), QStringLiteral("Amount including tax"));
  // Until this is set the full label is kept, however narrow the column. Afterwards the three dots
  // count towards the 8 characters that fit, leaving 5 letters, "Amoun".
  table_->setShortenLabels(true);
  EXPECT_EQ(table_->shownLabel(QStringLiteral("amount")), QStringLiteral("Amoun..."));  // n = floor(52 / 6.5) = 8
}

// In a right-to-left screen a cell reads in the direction of its own text: a date keeps its day first and
// a negative amount its sign in front, drawn as the same text led by a left-to-right mark; an Arabic cell is
// drawn as before, as when led by a right-to-left mark.
TEST(TableEngineCells, ACellReadsInTheDirectionOfItsOwnText) {
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  // The layout direction belongs to the whole application, so it is put back when the test ends,
  // even on an early return, or later tests would run right to left.
  const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
  QWidget window;
  window.resize(600, 200);
  window.setLayoutDirection(Qt::RightToLeft);
  auto* table = new ManagementTable(&window);
  table->setGeometry(0, 0, 600, 200);
  table->setColumns({{.id = "name", .label = "Name", .width = 200}, {.id = "amount", .label = "Amount", .width = 250}});
  window.show();
  ORVO_WAIT_TRUE(window.isVisible());
  // The marks take no space and draw nothing, so two pictures can differ only if the text was laid
  // out in another direction.
  const QString ltrMark(QChar(0x200E));
  const QString rtlMark(QChar(0x200F));
  const struct {
    QString text;
    QString marked;
  } cases[] = {
      {QStringLiteral("5 Mar 2024, 06:00"), ltrMark + QStringLiteral("5 Mar 2024, 06:00")},
      {QStringLiteral("-30.00"), ltrMark + QStringLiteral("-30.00")},
      {QStringLiteral("سارة 5"), rtlMark + QStringLiteral("سارة 5")},
  };
  // Replaces the rows with a single one and grabs just its amount cell, so both texts of a case
  // are drawn in the same place and can be compared pixel by pixel.
  const auto cellPicture = [table](const QString& text) {
    table->setSource(rowsOf({{QStringLiteral("x"), text}}));
    const QRect cell = table->view()->visualRect(table->model()->index(0, 1));
    return table->view()->viewport()->grab(cell).toImage();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(cellPicture(c.text), cellPicture(c.marked));
  }
}

TEST_F(TableEngineTest, ClickSelectsTheRowByKey) {
  table_->setSource(rowsOf({{"Tea", "10"}, {"Milk", "3"}}));
  QString clicked;
  QObject::connect(table_, &ManagementTable::rowClicked, [&](const QString& key) { clicked = key; });
  const QRect second = table_->view()->visualRect(table_->model()->index(1, 0));
  QTest::mouseClick(table_->view()->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(clicked, QStringLiteral("k1"));
  EXPECT_EQ(table_->selectedKey(), QStringLiteral("k1"));
  // Sorting by name puts Milk before Tea, so the row with key k1 moves from display row 1 to 0
  // while its key stays the same.
  table_->toggleSort(QStringLiteral("name"));
  EXPECT_EQ(table_->model()->displayRowOf(QStringLiteral("k1")), 0);
}

}  // namespace
}  // namespace orvo

namespace orvo::test {
namespace {

// Pictures of a sorted, selected table with a footer in both looks and both directions.
TEST(TableEnginePictures, BothLooksBothDirections) {
  // Compares no pixels: it waits for each window to show and saves one picture for each of the
  // four combinations, to be looked at by eye.
  for (bool modern : {false, true}) {
    for (bool rtl : {false, true}) {
      QWidget window;
      window.resize(900, 420);
      window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
      if (modern) ManagementModernScope::install(&window);
      auto* table = new ManagementTable(&window);
      table->setGeometry(0, 0, 900, 420);
      table->setColumns({{.id = "name", .label = rtl ? QStringLiteral("الاسم") : QStringLiteral("Name"), .width = 220},
                         {.id = "amount", .label = rtl ? QStringLiteral("المبلغ") : QStringLiteral("Amount"), .width = 140,
                          .rightAligned = true},
                         {.id = "status", .label = rtl ? QStringLiteral("الحالة") : QStringLiteral("Status"), .width = 120,
                          .centred = true},
                         {.id = "note", .label = rtl ? QStringLiteral("ملاحظة") : QStringLiteral("Note"), .width = 160,
                          .sortable = false, .muted = true}});
      auto rows = std::make_shared<ManagementTextRows>(QStringList{"name", "amount", "status", "note"});
      for (int i = 0; i < 30; ++i) {
        // Multiplying by 37 and keeping the last two digits gives mixed, distinct amounts, 0, 37,
        // 74, 11, 48, so the sort visibly reorders the rows. Every third row is "Off", starting
        // with the first.
        rows->append(QString::number(i), {(rtl ? QStringLiteral("منتج %1") : QStringLiteral("Product %1")).arg(i),
                                          QStringLiteral("%1.50").arg((i * 37) % 100), i % 3 ? QStringLiteral("On") : QStringLiteral("Off"),
                                          QStringLiteral("—")});
      }
      table->setSource(rows);
      table->toggleSort(QStringLiteral("amount"));
      table->setSelectedKey(QStringLiteral("4"));
      table->setFooterTexts({{QStringLiteral("amount"), QStringLiteral("1,515.00")}});
      window.show();
      ORVO_WAIT_TRUE(window.isVisible());
      // Look and direction are both part of the name, as in table_classic_ltr, so no picture
      // overwrites another.
      saveWindowPicture(&window, QStringLiteral("management/table_%1_%2").arg(modern ? "modern" : "classic", rtl ? "rtl" : "ltr"));
    }
  }
}

}  // namespace
}  // namespace orvo::test
