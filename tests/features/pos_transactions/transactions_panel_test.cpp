// The transactions panel on screen against the local back end with 45 issued invoices, in English and
// Arabic: paging, the search pause, the date and status filters, an invoice's lines with a return, the
// receipt preview, sending by SMS, and the modern twin on a narrow screen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <tuple>

#include "core/models/pos_template_preview.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "features/pos/transactions/pos_invoice_receipt_preview_panel.h"
#include "features/pos/transactions/pos_return_line_qty_dialog.h"
#include "features/pos/transactions/send_invoice_sms_dialog.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/pos_toast.h"
#include "support/widget_probe.h"
#include "transactions_fixture.h"

namespace orvo {
namespace {

using test::TransactionsFixture;

// Runs every test once in English and once in Arabic. Widgets are found by object name or invoice
// id and texts are compared through tr, so most checks hold in both languages unchanged.
class TransactionsPanelTest : public TransactionsFixture, public ::testing::WithParamInterface<const char*> {
protected:
  // The language can be set only on a window that exists, so a failed base set-up stops here.
  void SetUp() override {
    TransactionsFixture::SetUp();
    if (HasFatalFailure()) return;
    useLanguage(QString::fromLatin1(GetParam()));
  }

  // Null once the button is gone, which is how the tests see that the last page has been loaded.
  QPushButton* loadMore() const { return shown<QPushButton>(QStringLiteral("loadMore")); }
  // The ids follow the order on screen, since rows() sorts by position; tests compare them
  // directly with the order expected.
  QStringList shownIds() const {
    QStringList ids;
    for (PosInvoiceRow* row : rows()) ids << row->model().invoice.id;
    return ids;
  }
  // True when no load of the issued list is running. It is also true during the pause before a
  // reload starts, so a test must first wait for a sign of the new request and only then for this;
  // otherwise it would look at the old list.
  bool listSettled() {
    const PosTransactionsState& state = container().read(posTransactionsProvider);
    return !state.initialLoading && !state.isRefreshing && !state.isLoadingMore;
  }
  // Null while the invoice is not listed, so the row must be on screen before the result is
  // clicked.
  QPushButton* action(const QString& invoiceId, InvoiceRowAction which) {
    PosInvoiceRow* listed = row(invoiceId);
    return listed ? listed->actionButton(which) : nullptr;
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, TransactionsPanelTest, ::testing::Values("en", "ar"));

// The pages are 20, 20 and 5 invoices: 45 down to 26, then 25 down to 6, then 5 down to 1.
TEST_P(TransactionsPanelTest, ShowsTwentyAndLoadsMoreUntilAllFortyFiveAreListed) {
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  EXPECT_EQ(shownIds().first(), QStringLiteral("45"));  // newest first
  EXPECT_EQ(shownIds().last(), QStringLiteral("26"));
  screenshot(QStringLiteral("issued_list"));

  click(loadMore());
  ORVO_WAIT_EQ(rows().size(), 40);
  // The 40 rows can be there before the button takes a press again, so both are awaited.
  ORVO_WAIT_TRUE(loadMore() != nullptr && loadMore()->isEnabled());
  click(loadMore());
  ORVO_WAIT_EQ(rows().size(), 45);
  ORVO_WAIT_TRUE(loadMore() == nullptr);
  EXPECT_EQ(shownIds().last(), QStringLiteral("1"));
  // removeDuplicates returns how many entries it removed; zero means that no invoice was listed
  // twice where two pages meet.
  EXPECT_EQ(shownIds().removeDuplicates(), 0);
}

// "Customer 4" is ten key presses. Without the pause they could cause up to ten requests; with it
// there must be exactly one, carrying the whole text.
TEST_P(TransactionsPanelTest, TypingQuicklySendsOneFilteredRequestAfterThePause) {
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  // Opening the panel has already asked for the list, so the requests are counted from here.
  const size_t before = listRequests().size();
  typeInto(shown<QLineEdit>(QStringLiteral("searchIssuedName")), QStringLiteral("Customer 4"));
  // Nothing is asked while the cashier types.
  EXPECT_EQ(listRequests().size(), before);
  // Shows that the typing did schedule a reload, so the unchanged count above means waiting and
  // not that the text was ignored.
  EXPECT_TRUE(panelController()->reloadPending());
  // The request is awaited first because the list still counts as settled during the pause.
  ORVO_WAIT_TRUE(listRequests().size() > before);
  ORVO_WAIT_TRUE(listSettled());
  const std::vector<backend::HttpRequest> after = listRequests();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().queryValue(QStringLiteral("customer_name")), QStringLiteral("Customer 4"));
  // Customer 4 and Customer 40 to 45.
  ORVO_WAIT_EQ(rows().size(), 7);
}

// The date filter asks the back end again, while the status filter works on the rows already
// loaded; the test tells them apart by counting requests.
TEST_P(TransactionsPanelTest, YesterdayAndUnpaidNarrowTheListAndClearRestoresIt) {
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  click(shown<QPushButton>(QStringLiteral("dateChip_yesterday")));
  // Settled alone would hold before the reload has begun, so the last request must also carry a
  // from_date.
  ORVO_WAIT_TRUE(listSettled() && listRequests().back().queryValue(QStringLiteral("from_date")).has_value());
  // The current date is that of the fixture's UTC zone, the same day by which the back end files
  // its invoices.
  const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(listRequests().back().queryValue(QStringLiteral("from_date")), yesterday);
  EXPECT_EQ(listRequests().back().queryValue(QStringLiteral("to_date")), yesterday);
  // Yesterday's nine invoices: 30 down to 22.
  ORVO_WAIT_EQ(rows().size(), 9);
  EXPECT_EQ(shownIds().first(), QStringLiteral("30"));

  // Taken after the date's reload has finished, so that its request is not put down to the status
  // chip.
  const size_t requestsBefore = listRequests().size();
  click(shown<QPushButton>(QStringLiteral("statusChip_unpaid")));
  // The status narrows the listed invoices at once, without a request: the open ones, 28 and 24.
  ORVO_WAIT_EQ(shownIds(), (QStringList{QStringLiteral("28"), QStringLiteral("24")}));
  EXPECT_EQ(listRequests().size(), requestsBefore);
  screenshot(QStringLiteral("filtered"));

  // One press drops both filters: the two rows left become the full first page of 20 again.
  click(shown<QPushButton>(QStringLiteral("filtersClear")));
  ORVO_WAIT_TRUE(listSettled() && rows().size() == 20);
  EXPECT_EQ(shownIds().first(), QStringLiteral("45"));
  // With no filter in force there is nothing to clear, and the button itself goes.
  EXPECT_EQ(shown<QPushButton>(QStringLiteral("filtersClear")), nullptr);
  ORVO_WAIT_TRUE(loadMore() != nullptr);
}

// Follows a custom field's value from the invoices' records to the select box, into the request's
// query and back to the two matching rows.
TEST_P(TransactionsPanelTest, ACustomFieldNarrowsTheListAfterThePauseAndClearTakesItAway) {
  backend::Json& invoices = records("invoices");
  for (backend::Json& invoice : invoices) {
    const qint64 id = invoice["id"].get<qint64>();
    // Only these two invoices carry the value. Both stand on the first page, 45 to 26, so without
    // the filter they would be listed among eighteen others.
    if (id == 45 || id == 40) {
      // The inner braces make one object of three pairs and the array holds that single object.
      // Its id, 2, is the one the request must name.
      invoice["custom_fields"] = backend::Json::array({{{"id", 2}, {"name", "Delivery zone"}, {"value", "North"}}});
    }
  }
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  auto* filter = shown<PosInvoiceCustomFieldsFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_FALSE(filter->isExpanded());  // nothing in force: folded
  QTest::mouseClick(shown<QWidget>(QStringLiteral("customFieldsHeader")), Qt::LeftButton);
  ORVO_WAIT_TRUE(filter->isExpanded());
  QComboBox* zone = nullptr;
  // The select boxes share one object name, so the right one is known by its choices: findData
  // gives -1 where North is not offered.
  for (QComboBox* box : filter->findChildren<QComboBox*>(QStringLiteral("customFieldSelect"))) {
    if (box->isVisible() && box->findData(QStringLiteral("North")) >= 0) zone = box;
  }
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->currentIndex(), 0);  // any value
  const size_t before = listRequests().size();
  // Changing the index in code does not emit activated, so the signal of a person's choice is sent
  // by hand on the next line.
  zone->setCurrentIndex(zone->findData(QStringLiteral("North")));
  Q_EMIT zone->activated(zone->currentIndex());
  // The reload comes after a pause, so the new request is awaited before the settled state.
  ORVO_WAIT_TRUE(listRequests().size() > before);
  ORVO_WAIT_TRUE(listSettled());
  // The filter travels as an indexed pair of id and value; the single field in force has index 0.
  EXPECT_EQ(listRequests().back().queryValue(QStringLiteral("custom_fields[0][id]")), QStringLiteral("2"));
  EXPECT_EQ(listRequests().back().queryValue(QStringLiteral("custom_fields[0][value]")), QStringLiteral("North"));
  ORVO_WAIT_EQ(shownIds(), (QStringList{QStringLiteral("45"), QStringLiteral("40")}));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customFieldsCount"))->text(), QStringLiteral("1"));
  screenshot(QStringLiteral("custom_field_filter"));

  // Takes the value away and reloads the list; the count beside the heading goes with it.
  click(shown<QPushButton>(QStringLiteral("customFieldsClear")));
  ORVO_WAIT_TRUE(listSettled() && rows().size() == 20);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customFieldsCount")), nullptr);
  EXPECT_TRUE(filter->isExpanded());  // clearing leaves the block as it was
}

// Measures the boxes as they are laid out, in the classic and the modern dialog, against the width
// and gaps listed for each.
TEST_P(TransactionsPanelTest, TheCustomFieldBoxesKeepTheirLooksGapsBetweenBoxesAndBetweenRows) {
  // Enough fields for at least two rows of boxes in either dialog.
  backend::Json& fields = records("custom_fields");
  // Adds eight fields. Eleven boxes are awaited below, so at least three must come from the fields
  // already on record.
  for (int id = 11; id <= 18; ++id) {
    fields.push_back(backend::Json{{"id", id}, {"name", "Field " + std::to_string(id)}, {"name_ar", "حقل"},
                                   {"type", "text"}, {"options", backend::Json::array()}, {"disabled_at", nullptr}});
  }
  // Has the fields loaded again, in case they were read before the new ones were added.
  container().invalidate(posCustomFieldsProvider);
  const struct {
    bool modern;
    int boxWidth;
    int boxGap;
    int rowGap;
  } looks[] = {{false, 160, 8, 8}, {true, 180, 8, 10}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.modern ? "modern" : "classic");
    openPanel(look.modern);
    ORVO_WAIT_EQ(rows().size(), 20);
    auto* filter = shown<PosInvoiceCustomFieldsFilter>();
    ASSERT_NE(filter, nullptr);
    filter->setExpanded(true);
    QList<QWidget*> boxes;
    // Each poll fills the list again and then tests it, so boxes built late are caught. The extra
    // parentheses keep the macro from taking the comma as the start of another argument.
    ORVO_WAIT_TRUE((boxes = filter->findChildren<QWidget*>(QStringLiteral("customFieldBox")), boxes.size() >= 11 &&
                                                                                                 boxes.first()->isVisible()));
    // Delivers the layout requests still waiting, so that the positions read next are final.
    QCoreApplication::sendPostedEvents();
    // The boxes by row, each row in reading order.
    QMap<int, QList<QRect>> byRow;
    // Boxes with the same top edge form one row. The map keeps its keys in rising order, so its
    // first entry is the top row.
    for (QWidget* box : boxes) byRow[box->y()] << box->geometry();
    ASSERT_GE(byRow.size(), 2);
    QList<QRect> first = byRow.first();
    // Sorted from left to right in Arabic too, so that the gap between the first two boxes is
    // never measured backwards.
    std::sort(first.begin(), first.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first[0].width(), look.boxWidth);
    // QRect::right() is the last pixel inside the box, hence the extra one. A box at 0 with a
    // width of 160 has its right at 159; the next starts at 168, and 168 - 159 - 1 is 8.
    EXPECT_EQ(first[1].left() - first[0].right() - 1, look.boxGap);
    const QList<int> tops = byRow.keys();
    // From the bottom of the top row to the top of the second. With tops at 0 and 58 and boxes 50
    // high, the gap would be 8.
    EXPECT_EQ(tops[1] - (tops[0] + first[0].height()), look.rowGap);
    screenshot(QStringLiteral("custom_field_rows_%1").arg(look.modern ? "modern" : "classic"));
    // The panel must be gone before the next look opens, or the lookups could find the old one.
    click(shown<QPushButton>(QStringLiteral("transactionsClose")));
    ORVO_WAIT_TRUE(shown<PosTransactionsPanel>() == nullptr);
  }
}

// A row with a Returned or Partly returned badge keeps its IRN, Reference, Date and Amount cells under their
// column heads, as a row without a badge does, in both looks and at a phone's, a tablet's and a desktop's
// width (wherever the list is a table with heads).
TEST_P(TransactionsPanelTest, ARowWithAReturnBadgeKeepsItsCellsUnderTheirHeads) {
  backend::Json& invoices = records("invoices");
  for (backend::Json& invoice : invoices) {
    // An id may be stored as a string or as a number; both are turned into text before they are
    // compared.
    const std::string id = invoice["id"].is_string() ? invoice["id"].get<std::string>() : std::to_string(invoice["id"].get<long long>());
    if (id != "45" && id != "44") continue;
    bool first = true;
    for (backend::Json& item : invoice["items"]) {
      const int quantity = item["quantity"].get<int>();
      // 45 wholly returned; 44 one piece of its first line.
      const int returned = id == "45" ? quantity : (first ? 1 : 0);
      // The two counts are changed together so that they still add up to the quantity: of three
      // pieces with one returned, two stay returnable.
      item["returned_quantity"] = returned;
      item["returnable_quantity"] = quantity - returned;
      first = false;
    }
  }
  const struct {
    bool modern;
    QSize size;
  } cases[] = {{false, {1366, 768}}, {true, {1366, 768}}, {false, {1024, 600}}, {true, {1024, 600}},
               {false, {420, 860}},  {true, {420, 860}}};
  for (const auto& c : cases) {
    const QString name = QStringLiteral("return_badges_%1_%2").arg(c.modern ? "modern" : "classic").arg(c.size.width());
    SCOPED_TRACE(name.toStdString());
    resizeWindow(c.size);
    openPanel(c.modern);
    ORVO_WAIT_EQ(rows().size(), 20);
    // Positions are compared to the pixel below, so the layout has to come to rest first.
    test::waitUntilStill(window_.get());
    auto* head = shown<QWidget>(QStringLiteral("transactionsTableHead"));
    // From 1024 on a table is required. At 420 the heads may be missing, and then the checks on
    // columns are left out.
    if (c.size.width() >= 1024) {
      ASSERT_NE(head, nullptr);
    }
    // A table (the cards of the modern look's narrow list show no badge and have no heads).
    if (head) {
      ORVO_WAIT_TRUE(row(QStringLiteral("45")) && row(QStringLiteral("45"))->findChild<PosInvoiceReturnBadge*>() &&
                     row(QStringLiteral("44")) && row(QStringLiteral("44"))->findChild<PosInvoiceReturnBadge*>());
      EXPECT_EQ(row(QStringLiteral("45"))->findChild<PosInvoiceReturnBadge*>()->state(), InvoiceReturnState::full);
      EXPECT_EQ(row(QStringLiteral("44"))->findChild<PosInvoiceReturnBadge*>()->state(), InvoiceReturnState::partial);
      // 43 was left unchanged and serves as the row without a badge.
      EXPECT_EQ(row(QStringLiteral("43"))->findChild<PosInvoiceReturnBadge*>(), nullptr);
      // A column's span across the window.
      const auto span = [&](QWidget* w) {
        // A cell and its heading have different parents, so both are measured in the window's
        // coordinates; the pair holds the left and the right edge.
        const QPoint at = w->mapTo(window_.get(), QPoint(0, 0));
        return std::pair{at.x(), at.x() + w->width()};
      };
      // Finds a heading by its translated text, which works in both languages. Null when no label
      // matches, which the assertion in the loop below reports by column.
      const auto headOf = [&](const char* key) -> QWidget* {
        const QString text = tr(QLatin1String("pos.transactions.") + QLatin1String(key));
        for (QLabel* label : head->findChildren<QLabel*>()) {
          if (label->text() == text) return label;
        }
        return nullptr;
      };
      const struct {
        const char* head;
        const char* cell;
      } columns[] = {{"col_irn", "rowIrn"}, {"col_ref", "rowRef"}, {"col_date", "rowDate"}, {"col_amount", "rowAmount"}};
      for (const char* id : {"45", "44", "43"}) {
        PosInvoiceRow* listed = row(QString::fromLatin1(id));
        ASSERT_NE(listed, nullptr);
        for (const auto& column : columns) {
          QWidget* heading = headOf(column.head);
          QWidget* cell = listed->findChild<QWidget*>(QString::fromLatin1(column.cell));
          ASSERT_TRUE(heading && cell) << column.head;
          // Both edges must match exactly: a badge that widened its cell by one pixel would fail
          // here.
          EXPECT_EQ(span(cell), span(heading)) << "invoice " << id << " " << column.head;
        }
        if (c.size.width() < 1024) continue;
        // Wide, the total reads whole and the badge stands inside the amount's column.
        auto* total = listed->findChild<ElidedLabel*>(QStringLiteral("rowTotal"));
        ASSERT_NE(total, nullptr);
        // The label shortens its text when space is lacking, so equal texts mean that nothing of
        // the total was cut off.
        EXPECT_EQ(total->shownText(), total->text()) << "invoice " << id;
        // 43 has no badge, so this check applies to 44 and 45.
        if (auto* badge = listed->findChild<PosInvoiceReturnBadge*>()) {
          QWidget* amount = listed->findChild<QWidget*>(QStringLiteral("rowAmount"));
          // The badge's rectangle is moved into the amount cell's coordinates, and the whole of it
          // must lie inside.
          EXPECT_TRUE(amount->rect().contains(QRect(badge->mapTo(amount, QPoint(0, 0)), badge->size()))) << "invoice " << id;
        }
      }
    }
    screenshot(name);
    click(shown<QPushButton>(QStringLiteral("transactionsClose")));
    ORVO_WAIT_TRUE(shown<PosTransactionsPanel>() == nullptr);
  }
}

// The number of requests is checked after each step, so a load too many or too few shows at the
// step that caused it.
TEST_P(TransactionsPanelTest, TheDraftsTabLoadsDraftsEachTimeItIsChosenAndSearchesAfterThePause) {
  backend::Json& invoices = records("invoices");
  // 101 belongs to no table, while 102 has a tag_id of 3 and is listed only when table drafts are
  // included.
  for (const auto& [id, name, table] : {std::tuple{101, "Alice", false}, std::tuple{102, "Bob", true}}) {
    invoices.push_back(backend::Json{{"id", id}, {"draft", true}, {"status", "draft"}, {"payment_status", "open"},
                                     {"ref", std::string("D").append(std::to_string(id))}, {"tag_id", table ? backend::Json(3) : backend::Json()},
                                     {"customer_name", name}, {"customer_phone", "0551112233"},
                                     {"customer", {{"name", name}}}, {"created_at", "2025-01-01T10:00:00Z"},
                                     {"total", 23.0}, {"items", backend::Json::array()}});
  }
  const QString drafts = branchPath("invoices/drafts");
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  EXPECT_TRUE(requestsTo(drafts).empty());  // not loaded at opening
  click(shown<QPushButton>(QStringLiteral("tabDrafts")));
  ORVO_WAIT_EQ(requestsTo(drafts).size(), 1u);
  ORVO_WAIT_EQ(shownIds(), QStringList{QStringLiteral("101")});  // the table's draft is left out
  // A press on the tab already chosen must not load again: after this press, the change to the
  // issued list and the return, the count is 2 and not 3.
  click(shown<QPushButton>(QStringLiteral("tabDrafts")));
  click(shown<QPushButton>(QStringLiteral("tabIssued")));
  ORVO_WAIT_EQ(rows().size(), 20);
  click(shown<QPushButton>(QStringLiteral("tabDrafts")));
  ORVO_WAIT_EQ(requestsTo(drafts).size(), 2u);
  // The load has to end before the next step, so that the third request can only come from the
  // check box.
  ORVO_WAIT_TRUE(!container().read(posDraftInvoicesProvider).isRefreshing);

  click(shown<QCheckBox>(QStringLiteral("includeTableDrafts")));
  ORVO_WAIT_EQ(requestsTo(drafts).size(), 3u);
  EXPECT_EQ(requestsTo(drafts).back().queryValue(QStringLiteral("include_table_drafts")), QStringLiteral("true"));
  ORVO_WAIT_EQ(rows().size(), 2);
  screenshot(QStringLiteral("drafts"));

  // The query and then the phone, typed within the pause: one load with both.
  typeInto(shown<QLineEdit>(QStringLiteral("searchDraftQuery")), QStringLiteral("Bob"));
  // Typed while the first field's reload is still waiting, so the two changes end up in one
  // request.
  typeInto(shown<QLineEdit>(QStringLiteral("searchDraftPhone")), QStringLiteral("055"));
  ORVO_WAIT_EQ(requestsTo(drafts).size(), 4u);
  ORVO_WAIT_TRUE(!container().read(posDraftInvoicesProvider).isRefreshing);
  // Counted again once the load is over, since the wait above would already be content with the
  // first moment at which there were four.
  EXPECT_EQ(requestsTo(drafts).size(), 4u);
  EXPECT_EQ(requestsTo(drafts).back().queryValue(QStringLiteral("customer_name")), QStringLiteral("Bob"));
  EXPECT_EQ(requestsTo(drafts).back().queryValue(QStringLiteral("customer_phone")), QStringLiteral("055"));
  ORVO_WAIT_EQ(shownIds(), QStringList{QStringLiteral("102")});
}

// Goes through a whole return: the lines are unfolded, a quantity and a treatment chosen, the
// passcode entered, the request posted and the line shown anew.
TEST_P(TransactionsPanelTest, UnfoldingShowsAPlaceholderThenTheLinesAndAReturnOfTwoOfThreeIsPosted) {
  requirePasscodeForReturns();
  // Without the 400 ms the lines could arrive before the placeholder was ever seen.
  backend().setDelay("GET", invoicePath(QStringLiteral("45")), 400);
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  click(row(QStringLiteral("45"))->findChild<QPushButton*>(QStringLiteral("expandToggle")));
  ORVO_WAIT_TRUE(shown<PosInvoiceLinesSkeleton>() != nullptr);
  ORVO_WAIT_EQ(row(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size(), 3);
  EXPECT_EQ(shown<PosInvoiceLinesSkeleton>(), nullptr);
  // Later reads of this invoice are answered without the delay.
  backend().setDelay("GET", invoicePath(QStringLiteral("45")), 0);
  screenshot(QStringLiteral("lines"));

  // The first line is the one returned. Its id, 1, is checked here because the posted body must
  // name it.
  QFrame* tea = row(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).first();
  ASSERT_EQ(tea->property("lineId").toLongLong(), 1);
  click(tea->findChild<QPushButton*>(QStringLiteral("returnLineButton")));
  ORVO_WAIT_TRUE(shown<PosReturnLineQtyPanel>() != nullptr);
  auto* dialog = shown<PosReturnLineQtyPanel>();
  auto* plus = shown<QPushButton>(QStringLiteral("returnPlus"));
  // Two presses bring the quantity to 3, and the minus further down takes it back to 2, the number
  // posted.
  click(plus);
  click(plus);
  // Three is all that is returnable: the plus stops there.
  EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("3"));
  EXPECT_FALSE(plus->isEnabled());
  click(shown<QPushButton>(QStringLiteral("returnMinus")));
  auto* treatment = shown<QComboBox>(QStringLiteral("returnTreatment"));
  ASSERT_NE(treatment, nullptr);
  // Set without emitting activated; the posted body must carry "damaged" all the same.
  treatment->setCurrentIndex(treatment->findData(QStringLiteral("damaged")));
  screenshot(QStringLiteral("return_dialog"));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));

  ORVO_WAIT_EQ(requestsTo(invoicePath(QStringLiteral("45"), "return")).size(), 1u);
  // The pad counts how often it is asked: one return, one passcode.
  EXPECT_EQ(passcode_->asked, 1);
  const backend::Json body = *requestsTo(invoicePath(QStringLiteral("45"), "return")).front().json;
  ASSERT_EQ(body["items"].size(), 1u);
  EXPECT_EQ(body["items"][0]["line_id"], 1);
  EXPECT_EQ(body["items"][0]["quantity"], 2);
  // The JSON library treats 2 and 2.0 as equal, so the check above would also pass for a decimal;
  // this one makes sure that a whole number was sent.
  EXPECT_TRUE(body["items"][0]["quantity"].is_number_integer());
  EXPECT_EQ(body["items"][0]["inventory_treatment"], "damaged");

  // The line comes back partly returned, with one still returnable.
  ORVO_WAIT_TRUE(row(QStringLiteral("45")) &&
                 row(QStringLiteral("45"))->findChild<QWidget*>(QStringLiteral("returnBadgePartial")) != nullptr);
  // Looked up again and not taken from tea, since the row may have been rebuilt after the return.
  QFrame* returned = row(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).first();
  EXPECT_EQ(returned->property("lineCard").toString(), QStringLiteral("partial"));
  // Three sold less two returned leaves one, which is what the line's text must say.
  QVariantMap meta{{QStringLiteral("qty"), QStringLiteral("3")},
                   {QStringLiteral("returned"), QStringLiteral("2")},
                   {QStringLiteral("returnable"), QStringLiteral("1")}};
  EXPECT_EQ(returned->findChild<QLabel*>(QStringLiteral("lineQuantities"))->text(),
            tr(QStringLiteral("pos.transactions.line_qty_meta"), meta));
  screenshot(QStringLiteral("returned_line"));
}

// Two rules in one run: which template the receipt is asked with, and that a slow answer does not
// replace the receipt of an invoice chosen later.
TEST_P(TransactionsPanelTest, ThePreviewUsesTheDefaultActiveTemplateAndOnlyTheLastInvoicesAnswer) {
  backend::Json& templates = records("pos_templates");
  // 11 is active but not the default, 12 is the default but not active; only 13 is both, so it is
  // the one the request must name.
  templates = backend::Json::array({
      backend::Json{{"id", 11}, {"name", "Plain"}, {"code", "A"}, {"is_default", false}, {"is_active", true}, {"layout", "standard"}},
      backend::Json{{"id", 12}, {"name", "Old default"}, {"code", "B"}, {"is_default", true}, {"is_active", false}, {"layout", "standard"}},
      backend::Json{{"id", 13}, {"name", "Default"}, {"code", "C"}, {"is_default", true}, {"is_active", true}, {"layout", "bordered"}},
  });
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  // The first invoice's receipt answers late; the second is asked meanwhile.
  backend().delayNext("GET", invoicePath(QStringLiteral("45"), "print-json"), 800);
  click(action(QStringLiteral("45"), InvoiceRowAction::preview));
  // Shows that the request for 45 is under way before 44 is pressed; otherwise the two answers
  // would not cross.
  ORVO_WAIT_TRUE(panelController()->preview().loading);
  click(action(QStringLiteral("44"), InvoiceRowAction::preview));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("previewSections")) != nullptr);
  // Reached while 45 is held back for 800 ms, so 44's receipt does not wait for it.
  EXPECT_EQ(*panelController()->preview().invoiceId, QStringLiteral("44"));
  // When the late answer for 45 has come, 44's receipt is still the one shown.
  ORVO_WAIT_TRUE(row(QStringLiteral("45")) && !row(QStringLiteral("45"))->model().busy.contains(InvoiceRowAction::preview));
  EXPECT_EQ(*panelController()->preview().invoiceId, QStringLiteral("44"));
  QVariantMap title{{QStringLiteral("irn"), QStringLiteral("1044")}};
  EXPECT_EQ(shown<QLabel>(QStringLiteral("previewTitle"))->text(), tr(QStringLiteral("pos.transactions.preview_for"), title));
  EXPECT_TRUE(row(QStringLiteral("44"))->model().previewed);

  // One press, one request for 44's receipt, although another invoice's answer came in between.
  const auto printRequests = requestsTo(invoicePath(QStringLiteral("44"), "print-json"));
  ASSERT_EQ(printRequests.size(), 1u);
  EXPECT_EQ(printRequests.front().queryValue(QStringLiteral("pos_template_id")), QStringLiteral("13"));
  EXPECT_EQ(panelController()->preview().error, std::nullopt);
  screenshot(QStringLiteral("preview"));

  // A second press on the shown invoice closes the preview.
  click(action(QStringLiteral("44"), InvoiceRowAction::preview));
  ORVO_WAIT_TRUE(shown<PosInvoiceReceiptPreviewPanel>() == nullptr);
}

// The field holds the nine digits behind the prefix, and the request adds the leading zero:
// 512345678 is sent as 0512345678.
TEST_P(TransactionsPanelTest, AnSmsGoesToTheSaudiNumberInItsTenDigitForm) {
  openPanel();
  ORVO_WAIT_EQ(rows().size(), 20);
  click(action(QStringLiteral("45"), InvoiceRowAction::sms));
  ORVO_WAIT_TRUE(shown<SendInvoiceSmsDialog>() != nullptr);
  QLineEdit* phone = shown<QLineEdit>(QStringLiteral("sendPhone"));
  EXPECT_EQ(phone->text(), QStringLiteral("500000045"));  // the customer's number behind +966
  EXPECT_EQ(shown<QLabel>(QStringLiteral("sendPrefix"))->text(), QStringLiteral("+966"));
  // Typing adds to what the field holds, so the customer's number is removed first.
  phone->clear();
  typeInto(phone, QStringLiteral("5123456789"));  // a tenth digit is not taken
  EXPECT_EQ(phone->text(), QStringLiteral("512345678"));
  screenshot(QStringLiteral("send_sms"));
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));

  ORVO_WAIT_EQ(requestsTo(invoicePath(QStringLiteral("45"), "send-sms")).size(), 1u);
  const backend::Json body = *requestsTo(invoicePath(QStringLiteral("45"), "send-sms")).front().json;
  EXPECT_EQ(body["phone"], "0512345678");
  EXPECT_EQ(body["country"], "SA");
  // The dialog closes by itself once the message has been sent; no press is needed.
  ORVO_WAIT_TRUE(shown<SendInvoiceSmsDialog>() == nullptr);
  // While no toast is shown the text compared is empty, so the wait goes on until the success
  // message appears.
  ORVO_WAIT_EQ(PosToast::current() ? PosToast::current()->message() : QString(), tr(QStringLiteral("pos.sms.send_success")));
}

// Checks both sides of the limit, 599 and 600, on one open panel, so the change of layout must
// also work while the dialog is in use.
TEST_P(TransactionsPanelTest, TheModernDialogShowsCardsBelow600AndATableFrom600) {
  resizeWindow({599, 800});
  openPanel(true);
  ORVO_WAIT_TRUE(rows().size() == 20);
  // Cards and table rows are the same row class, told apart by a property set on them; property()
  // returns an invalid value where it was never set.
  EXPECT_TRUE(rows().first()->property("invoiceCard").isValid());
  EXPECT_EQ(shown<QWidget>(QStringLiteral("transactionsTableHead")), nullptr);
  // The header counts the invoices shown.
  EXPECT_EQ(shown<QLabel>(QStringLiteral("transactionsCount"))->text(), QStringLiteral("20 invoices"));
  screenshot(QStringLiteral("modern_compact"));

  // On a narrow screen the preview takes the whole dialog; closing it brings the list back.
  click(action(QStringLiteral("45"), InvoiceRowAction::preview));
  ORVO_WAIT_TRUE(shown<PosInvoiceReceiptPreviewPanel>() != nullptr);
  // The search field belongs to the list, so its absence shows that the preview has taken the
  // list's place.
  EXPECT_EQ(shown<QLineEdit>(QStringLiteral("searchIssuedName")), nullptr);
  screenshot(QStringLiteral("modern_compact_preview"));
  click(shown<QPushButton>(QStringLiteral("previewClose")));
  ORVO_WAIT_TRUE(shown<QLineEdit>(QStringLiteral("searchIssuedName")) != nullptr);

  resizeWindow({600, 800});
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("transactionsTableHead")) != nullptr);
  // The list may be empty for a moment during the change, and first() must not be called on an
  // empty list.
  ORVO_WAIT_TRUE(!rows().isEmpty() && rows().first()->property("invoiceRow").isValid());
  resizeWindow({1280, 800});
  screenshot(QStringLiteral("modern_wide"));
}


// The deletion must not depend on the panel that started it: the panel is destroyed while the
// request runs, and the shared list of drafts must still lose the entry.
TEST_P(TransactionsPanelTest, ADraftDeletedAsTheDialogClosesStillLeavesTheDraftList) {
  records("invoices").push_back(backend::Json{{"id", 101}, {"draft", true}, {"status", "draft"}, {"payment_status", "open"},
                                              {"ref", "D101"}, {"customer_name", "Alice"}, {"created_at", "2025-01-01T10:00:00Z"},
                                              {"total", 23.0}, {"items", backend::Json::array()}});
  // A QPointer turns null when its widget is destroyed, so the test can tell a destroyed panel
  // from a hidden one.
  QPointer<PosTransactionsPanel> panel = openPanel();
  ASSERT_NE(panel, nullptr);
  ORVO_WAIT_EQ(rows().size(), 20);
  click(shown<QPushButton>(QStringLiteral("tabDrafts")));
  ORVO_WAIT_TRUE(row(QStringLiteral("101")) != nullptr);
  // Holding the answer for 800 ms leaves time to close the dialog while the deletion is under way.
  backend().delayNext("DELETE", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}"), 800);
  click(row(QStringLiteral("101"))->actionButton(InvoiceRowAction::deleteDraft));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) != nullptr);
  // Several dialogs name their main button dialogPrimary, so it is looked up inside the
  // confirmation.
  click(shown<QWidget>(QStringLiteral("confirmDialog"))->findChild<QPushButton*>(QStringLiteral("dialogPrimary")));
  // The request must have reached the back end before the dialog closes, or the test would not
  // cover a deletion already begun.
  ORVO_WAIT_EQ(requestsTo(invoicePath(QStringLiteral("101"))).size(), 1u);
  // The dialog closes while the back end is still deleting: the draft is gone all the same.
  click(shown<QPushButton>(QStringLiteral("transactionsClose")));
  ORVO_WAIT_TRUE(panel.isNull());
  // With the panel gone there are no rows to look at, so the drafts are read from the provider's
  // state.
  const auto listed = [this] {
    for (const InvoiceRecord& invoice : container().read(posDraftInvoicesProvider).invoices) {
      if (invoice.id == QLatin1String("101")) return true;
    }
    return false;
  };
  ORVO_WAIT_TRUE(!listed());
}

}  // namespace
}  // namespace orvo
