// The back office's invoices section against the local back end (45 generated invoices): paging by
// twenty, the search pause, unfolding an invoice's lines, a partial return and its badge, paying without
// a cashier session; the table's status texts, actions and sort by value; pictures in both languages and
// looks.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QUrlQuery>

#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/invoices/invoices_table.h"
#include "features/management/widgets/invoices/management_invoices_view.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/transactions/pos_invoice_expand_lines.h"
#include "features/pos/transactions/pos_return_line_qty_dialog.h"
#include "mgmt_invoices_fixture.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"
#include "support/scoped_time_zone.h"
#include "support/widget_probe.h"

namespace orvo::test {
namespace {

using backend::Json;

class InvoicesSectionTest : public MgmtInvoicesFixture {
protected:
  ManagementInvoicesView* openInvoices(const QString& language = QStringLiteral("en"), bool modern = false,
                                       QSize size = {1280, 800}) {
    auto* view = show<ManagementInvoicesView>([this] { return new ManagementInvoicesView(container()); }, language,
                                              modern, size);
    [&] { ORVO_WAIT_EQ(view->table()->table()->visibleKeys().size(), 20); }();
    return view;
  }
  QStringList invoiceKeys(ManagementInvoicesView* view) const {
    QStringList keys;
    for (const QString& key : view->table()->table()->visibleKeys()) {
      if (!key.startsWith(QChar(0x1F))) keys << key;
    }
    return keys;
  }
  QWidget* body(ManagementInvoicesView* view) const { return view->table()->table()->view()->viewport(); }
  std::vector<backend::HttpRequest> listRequests() const { return getRequests(branchPath("invoices")); }
  QString invoicePath(const char* id, const char* action = nullptr) const {
    QString path = branchPath("invoices") + QLatin1Char('/') + QLatin1String(id);
    if (action) path += QLatin1Char('/') + QLatin1String(action);
    return path;
  }
  bool listIdle() {
    const PosTransactionsState& state = container().read(posTransactionsProvider);
    return !state.initialLoading && !state.isRefreshing && !state.isLoadingMore;
  }
};

TEST_F(InvoicesSectionTest, ListsTwentyThenFortyThenAllFortyFive) {
  ManagementInvoicesView* view = openInvoices();
  EXPECT_EQ(invoiceKeys(view).first(), QStringLiteral("45"));
  EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Invoices: 20"));
  picture(QStringLiteral("invoices_classic_en_1280"));

  const struct {
    int rows;
    bool more;
  } steps[] = {{40, true}, {45, false}};
  for (const auto& step : steps) {
    ASSERT_TRUE(view->loadMoreButton()->isVisibleTo(view));
    // The button follows the last row: scrolled to, as a user would.
    ASSERT_TRUE(clickWhenReady(view->loadMoreButton(), 15000, scrollIntoView));
    ORVO_WAIT_EQ(invoiceKeys(view).size(), step.rows);
    ORVO_WAIT_TRUE(listIdle());
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Invoices: %1").arg(step.rows));
    EXPECT_EQ(view->loadMoreButton()->isVisibleTo(view), step.more) << step.rows;
  }
  EXPECT_EQ(invoiceKeys(view).last(), QStringLiteral("1"));
  const std::vector<backend::HttpRequest> pages = listRequests();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[pages.size() - 2].queryValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_EQ(pages.back().queryValue(QStringLiteral("page")), QStringLiteral("3"));
}

// "Load more" adds the next page under the rows read so far and leaves the reader where they were, in
// both looks.
TEST_F(InvoicesSectionTest, LoadMoreKeepsThePlaceInTheList) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    ManagementInvoicesView* view = openInvoices(QStringLiteral("en"), modern, {1024, 600});
    ORVO_WAIT_TRUE(listIdle());
    QTableView* rows = view->table()->table()->view();
    ASSERT_TRUE(clickWhenReady(view->loadMoreButton(), 15000, scrollIntoView));
    ORVO_WAIT_EQ(invoiceKeys(view).size(), 40);
    ORVO_WAIT_TRUE(listIdle());
    settle();
    // Still at the end of the first page: the rows at the top are the first page's last ones.
    const int top = rows->verticalScrollBar()->value();
    EXPECT_GT(top, 0);
    const int firstShown = rows->rowAt(0);
    ASSERT_GE(firstShown, 0);
    EXPECT_GT(firstShown, 0) << "the list went back to its first row";
    const QModelIndex index = rows->model()->index(firstShown, 0);
    const int invoice = view->table()->table()->visibleKeys().at(index.row()).toInt();
    EXPECT_LE(invoice, 45);
    EXPECT_GE(invoice, 26) << "the first page ends with invoice 26";
    delete page_.data();
    window_.reset();
  }
}

TEST_F(InvoicesSectionTest, FastTypingSendsOneSearchWithTheWholeTextAfterThePause) {
  ManagementInvoicesView* view = openInvoices();
  ORVO_WAIT_TRUE(listIdle());
  const size_t before = listRequests().size();
  view->nameField()->setFocus();
  for (const QChar key : QStringLiteral("Customer 7")) {
    QTest::keyClick(view->nameField(), key.toLatin1());
    // Each key starts the pause again: the search is still waiting, nothing was sent.
    EXPECT_TRUE(view->searchTimer()->isActive());
    EXPECT_EQ(view->searchTimer()->interval(), ManagementInvoicesView::kSearchDelayMs);
    EXPECT_GT(view->searchTimer()->remainingTime(), ManagementInvoicesView::kSearchDelayMs / 2);
    EXPECT_EQ(listRequests().size(), before);
  }
  ORVO_WAIT_EQ(listRequests().size(), before + 1);
  EXPECT_EQ(listRequests().back().queryValue(QStringLiteral("customer_name")), QStringLiteral("Customer 7"));
  ORVO_WAIT_EQ(invoiceKeys(view), QStringList{QStringLiteral("7")});
  EXPECT_FALSE(view->searchTimer()->isActive());
  EXPECT_EQ(listRequests().size(), before + 1);
  EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Invoices: 1"));

  // Only surrounding spaces changed: the filters are stored, nothing is asked again.
  QTest::keyClick(view->nameField(), ' ');
  ORVO_WAIT_TRUE(!view->searchTimer()->isActive());
  settle();
  EXPECT_EQ(listRequests().size(), before + 1);

  view->nameField()->setText(QStringLiteral("nobody"));
  ORVO_WAIT_EQ(view->frame()->stateText(), QStringLiteral("No invoices match your search."));
}

TEST_F(InvoicesSectionTest, UnfoldingFetchesTheLinesOnceAndShowsThemAgainWithoutAsking) {
  backend().setDelay("GET", invoicePath("45"), 300);
  ManagementInvoicesView* view = openInvoices();
  InvoicesTable* table = view->table();
  clickAt(body(view), table->toggleRect(QStringLiteral("45")).center());
  EXPECT_TRUE(table->isExpanded(QStringLiteral("45")));
  ORVO_WAIT_TRUE(table->linesOf(QStringLiteral("45")) &&
                 table->linesOf(QStringLiteral("45"))->findChild<PosInvoiceLinesSkeleton*>() != nullptr);
  ORVO_WAIT_TRUE(table->linesOf(QStringLiteral("45")) &&
                 table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size() == 3);
  EXPECT_FALSE(table->isLoadingLines(QStringLiteral("45")));
  EXPECT_EQ(getRequests(invoicePath("45")).size(), 1u);
  // The lines row follows its invoice.
  const QStringList keys = table->table()->visibleKeys();
  EXPECT_EQ(keys.indexOf(QChar(0x1F) + QStringLiteral("lines:45")), keys.indexOf(QStringLiteral("45")) + 1);
  picture(QStringLiteral("invoices_lines_en"));

  clickAt(body(view), table->toggleRect(QStringLiteral("45")).center());
  EXPECT_FALSE(table->isExpanded(QStringLiteral("45")));
  ORVO_WAIT_TRUE(table->linesOf(QStringLiteral("45")) == nullptr);
  clickAt(body(view), table->toggleRect(QStringLiteral("45")).center());
  ASSERT_TRUE(table->linesOf(QStringLiteral("45")) != nullptr);
  EXPECT_EQ(table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size(), 3);
  settle();
  EXPECT_EQ(getRequests(invoicePath("45")).size(), 1u);

  // Sorting keeps the lines right under their invoice.
  table->table()->toggleSort(QStringLiteral("irn"));
  const QStringList sorted = table->table()->visibleKeys();
  EXPECT_EQ(sorted.indexOf(QChar(0x1F) + QStringLiteral("lines:45")), sorted.indexOf(QStringLiteral("45")) + 1);
  EXPECT_EQ(sorted.last(), QChar(0x1F) + QStringLiteral("lines:45"));
}

TEST_F(InvoicesSectionTest, APartialReturnShowsThePartlyReturnedBadge) {
  ManagementInvoicesView* view = openInvoices();
  InvoicesTable* table = view->table();
  EXPECT_EQ(table->returnBadgeOf(QStringLiteral("45")), InvoiceReturnState::none);
  clickAt(body(view), table->toggleRect(QStringLiteral("45")).center());
  ORVO_WAIT_TRUE(table->linesOf(QStringLiteral("45")) &&
                 table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).size() == 3);
  QFrame* tea = table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).first();
  click(tea->findChild<QPushButton*>(QStringLiteral("returnLineButton")));
  ORVO_WAIT_TRUE(shown<PosReturnLineQtyPanel>() != nullptr);
  click(shown<QPushButton>(QStringLiteral("dialogPrimary")));

  ORVO_WAIT_EQ(requestsTo(invoicePath("45", "return")).size(), 1u);
  const Json body = *requestsTo(invoicePath("45", "return")).front().json;
  EXPECT_EQ(body["items"][0]["line_id"], 1);
  EXPECT_EQ(body["items"][0]["quantity"], 1);
  // Read while it shows: on a loaded machine the reload below can outlast the toast.
  ORVO_WAIT_TRUE(toast().startsWith(tr(QStringLiteral("pos.transactions.return_line_refunded")).section(QStringLiteral("{"), 0, 0)));
  ORVO_WAIT_EQ(table->returnBadgeOf(QStringLiteral("45")), InvoiceReturnState::partial);
  ORVO_WAIT_TRUE(table->linesOf(QStringLiteral("45")) &&
                 !table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).isEmpty());
  QFrame* returned = table->linesOf(QStringLiteral("45"))->findChildren<QFrame*>(QStringLiteral("invoiceLine")).first();
  EXPECT_EQ(returned->property("lineCard").toString(), QStringLiteral("partial"));
  picture(QStringLiteral("invoices_partial_return_en"));
}

TEST_F(InvoicesSectionTest, PayWithoutACashierSessionAsksToOpenOneFirst) {
  ManagementInvoicesView* view = openInvoices();
  InvoicesTable* table = view->table();
  // Every fourth generated invoice is still open.
  ASSERT_TRUE(table->actionsOf(QStringLiteral("44")).contains(InvoiceTableAction::pay));
  EXPECT_FALSE(table->actionsOf(QStringLiteral("45")).contains(InvoiceTableAction::pay));
  clickAt(body(view), table->actionRect(QStringLiteral("44"), InvoiceTableAction::pay).center());
  ORVO_WAIT_EQ(toast(), tr(QStringLiteral("pos.session.open_first")));
  settle();
  EXPECT_TRUE(requestsTo(invoicePath("44", "pay")).empty());
}

TEST_F(InvoicesSectionTest, PicturesInBothLanguagesAndLooks) {
  const struct {
    const char* language;
    bool modern;
    QSize size;
  } cases[] = {{"en", false, {1280, 800}}, {"ar", false, {1280, 800}}, {"en", true, {1024, 600}}, {"ar", true, {1024, 600}},
               {"en", true, {420, 860}},   {"ar", true, {420, 860}},   {"en", false, {1366, 768}}, {"ar", false, {1366, 768}}};
  for (const auto& c : cases) {
    const QString language = QString::fromLatin1(c.language);
    ManagementInvoicesView* view = openInvoices(language, c.modern, c.size);
    if (language == u"ar") {
      EXPECT_EQ(view->countLabel()->text(), QStringLiteral("عدد الفواتير: 20"));
      EXPECT_EQ(view->table()->table()->shownLabel(QStringLiteral("amount")), QStringLiteral("المبلغ"));
    }
    picture(QStringLiteral("invoices_%1_%2_%3").arg(c.modern ? "modern" : "classic", language).arg(c.size.width()));
    delete page_.data();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  }
}

// The filter bar: fields without a border of their own; wide, the name takes the free width and the phone and
// IRN fields are 160 wide between upright dividers; on a phone the three are stacked, 160 wide each, with
// dividers across between them and a rule over the count. The IRN field's icon is a tag.
TEST_F(InvoicesSectionTest, TheFilterFieldsAreBorderlessAndStackAt160OnAPhone) {
  const struct {
    const char* name;
    QSize size;
    bool stacked;
  } cases[] = {{"wide", {1280, 800}, false}, {"phone", {420, 860}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagementInvoicesView* view = openInvoices(QStringLiteral("en"), c.stacked, c.size);
    auto* name = view->findChild<QLineEdit*>(QStringLiteral("invoicesFilterName"));
    auto* phone = view->findChild<QLineEdit*>(QStringLiteral("invoicesFilterPhone"));
    auto* irn = view->findChild<QLineEdit*>(QStringLiteral("invoicesFilterIrn"));
    ASSERT_TRUE(name && phone && irn);
    for (QLineEdit* field : {name, phone, irn}) {
      // Its top edge is drawn as the bar behind it, not as a border line.
      const QImage drawn = field->grab().toImage();
      EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 0), drawn.pixelColor(drawn.width() / 2, 3))
          << field->objectName().toStdString();
      EXPECT_EQ(field->height(), 36);
    }
    EXPECT_EQ(phone->width(), 160);
    EXPECT_EQ(irn->width(), 160);
    if (c.stacked) {
      EXPECT_EQ(name->width(), 160);
      EXPECT_LT(name->geometry().bottom(), phone->geometry().top());
      EXPECT_LT(phone->geometry().bottom(), irn->geometry().top());
    } else {
      EXPECT_GT(name->width(), 160);
    }
    int dividers = 0;
    for (QFrame* line : view->findChildren<QFrame*>(QStringLiteral("invoicesFilterDivider"))) {
      if (line->isHidden()) continue;
      ++dividers;
      EXPECT_EQ(line->frameShape(), c.stacked ? QFrame::HLine : QFrame::VLine);
    }
    EXPECT_EQ(dividers, c.stacked ? 2 : 3);
    // A rule over the count on a phone: its top row is darker than the row under it.
    QLabel* count = view->countLabel();
    auto* bar = view->findChild<QWidget*>(QStringLiteral("invoicesFilterBar"));
    ASSERT_NE(bar, nullptr);
    const QImage drawnBar = bar->grab().toImage();
    const QRect counted = count->geometry();
    const int x = counted.right() - 2;
    if (c.stacked) {
      EXPECT_LT(drawnBar.pixelColor(x, counted.top() - 1).lightness(), drawnBar.pixelColor(x, counted.top() + 3).lightness());
    }
    EXPECT_EQ(irn->actions().size(), 1);
    EXPECT_EQ(irn->actions().front()->icon().pixmap(16).toImage(),
              lineIconSet(LineIcon::priceTag, QColor(0x9E, 0x9E, 0x9E), 16).pixmap(16).toImage());
    delete page_.data();
  }
}

// The filter bar's lines (the dividers between the fields, the rule over a phone's count and the line under
// the bar) are drawn in the back office's border colour of the look, and the row count reads in the look's
// muted grey, in both looks, both languages and at a phone's, a tablet's and a desktop's width.
TEST_F(InvoicesSectionTest, TheFilterBarsLinesAreItsBorderColourAndTheCountIsGrey) {
  const struct {
    bool modern;
    int width;
    int height;
  } cases[] = {{false, 420, 860}, {true, 420, 860}, {false, 1024, 600}, {true, 1024, 600}, {false, 1366, 768}, {true, 1366, 768}};
  for (const char* language : {"en", "ar"}) {
    for (const auto& c : cases) {
      const QString name = QStringLiteral("%1_%2_%3").arg(c.modern ? "modern" : "classic", QString::fromLatin1(language)).arg(c.width);
      SCOPED_TRACE(name.toStdString());
      ManagementInvoicesView* view = openInvoices(QString::fromLatin1(language), c.modern, {c.width, c.height});
      waitUntilStill(window_.get());
      const QColor border = ManagementTableStyle::of(view).border;
      EXPECT_EQ(border, c.modern ? QColor(0xE2, 0xE8, 0xF0) : QColor(0xDC, 0xDC, 0xDC));
      const QImage drawn = view->grab().toImage();
      // The colour drawn at the middle of a line.
      const auto middleOf = [&](QWidget* line) {
        const QPoint at = line->mapTo(view, line->rect().center());
        return drawn.pixelColor(at).rgb();
      };
      QList<QWidget*> lines;
      for (QWidget* line : view->findChildren<QWidget*>()) {
        const QString id = line->objectName();
        if (line->isVisibleTo(view) &&
            (id == u"invoicesFilterDivider" || id == u"invoicesFilterUnderline" || id == u"invoicesCountRule")) {
          lines << line;
        }
      }
      // Wide: three dividers and the line under the bar; on a phone two dividers, the rule over the count and
      // the line under the bar.
      EXPECT_EQ(lines.size(), 4);
      for (QWidget* line : lines) {
        EXPECT_EQ(middleOf(line), border.rgb()) << line->objectName().toStdString();
      }
      QLabel* count = view->countLabel();
      const QColor muted = tokensOf(count).colors.muted;
      EXPECT_EQ(count->palette().color(QPalette::WindowText).rgb(), muted.rgb());
      // The darkest drawn pixel of the count is its text's own grey, not the near-black of other text.
      const QImage counted = drawn.copy(QRect(count->mapTo(view, QPoint(0, 0)), count->size()));
      int darkest = 255;
      for (int y = 0; y < counted.height(); ++y) {
        for (int x = 0; x < counted.width(); ++x) darkest = std::min(darkest, counted.pixelColor(x, y).lightness());
      }
      EXPECT_LT(darkest, 200);  // the text is drawn
      EXPECT_GE(darkest, muted.lightness() - 8);
      picture(QStringLiteral("filter_bar_") + name);
      delete page_.data();
      TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    }
  }
}

// ---- table values --------------------------------------------------------------------------------

Json invoiceJson(const char* id, Json fields) {
  Json raw = std::move(fields);
  raw["id"] = id;
  return raw;
}

TEST(InvoicesTableValues, StatusTextsAndActionsFollowTheSameCancelledTest) {
  const struct {
    const char* name;
    Json raw;
    const char* statusKey;  // translation key, or the literal text after "=" 
    QList<InvoiceTableAction> actions;
  } cases[] = {
      {"cancelled", {{"status", "cancelled"}, {"payment_status", "close"}}, "management.invoices.status_cancelled",
       {InvoiceTableAction::print}},
      {"canceled (one l)", {{"status", "canceled"}, {"payment_status", "close"}}, "management.invoices.status_cancelled",
       {InvoiceTableAction::print}},
      {"payment canceled", {{"status", "issued"}, {"payment_status", "Canceled"}}, "management.invoices.status_cancelled",
       {InvoiceTableAction::print}},
      {"paid", {{"status", "issued"}, {"payment_status", "close"}}, "management.invoices.status_paid",
       {InvoiceTableAction::sms, InvoiceTableAction::whatsapp, InvoiceTableAction::print, InvoiceTableAction::cancel}},
      {"unsettled draft", {{"status", "draft"}, {"payment_status", "open"}}, "management.invoices.status_draft",
       {InvoiceTableAction::sms, InvoiceTableAction::whatsapp, InvoiceTableAction::print, InvoiceTableAction::cancel,
        InvoiceTableAction::pay}},
      {"open", {{"status", "issued"}, {"payment_status", "partial"}}, "=partial",
       {InvoiceTableAction::sms, InvoiceTableAction::whatsapp, InvoiceTableAction::print, InvoiceTableAction::cancel,
        InvoiceTableAction::pay}},
      {"nothing", {{"status", "issued"}}, "=—",
       {InvoiceTableAction::sms, InvoiceTableAction::whatsapp, InvoiceTableAction::print, InvoiceTableAction::cancel,
        InvoiceTableAction::pay}},
  };
  for (const auto& c : cases) {
    const QString key = QString::fromUtf8(c.statusKey);
    const QString expected = key.startsWith(QLatin1Char('=')) ? key.mid(1) : tr(key);
    EXPECT_EQ(invoiceStatusLabel(c.raw), expected) << c.name;
    EXPECT_EQ(invoiceTableActions(c.raw, true, true, true), c.actions) << c.name;
  }
  // Without the receipt job and the send switches a cancelled invoice shows nothing.
  EXPECT_TRUE(invoiceTableActions(cases[1].raw, false, false, false).isEmpty());
}

class InvoicesTableSortTest : public MgmtInvoicesFixture {};

TEST_F(InvoicesTableSortTest, DatesAndAmountsSortByValueAndMissingTextsComeFirst) {
  ScopedTimeZone zone("Asia/Riyadh");
  QList<InvoiceRecord> invoices;
  const struct {
    const char* id;
    const char* irn;
    const char* date;
    double total;
  } rows[] = {
      {"1", "1009", "2026-02-01T09:00:00Z", 100.0},
      {"2", "", "2026-01-31T09:00:00Z", 9.5},
      {"3", "1012", "2025-12-05T09:00:00Z", 12.0},
      {"4", "1010", "2026-01-09T09:00:00Z", 1250.5},
  };
  for (const auto& row : rows) {
    Json raw = invoiceJson(row.id, {{"created_at", row.date}, {"total", row.total}, {"payment_status", "close"}});
    if (*row.irn) raw["irn"] = row.irn;
    invoices.append({QString::fromLatin1(row.id), raw});
  }
  auto* table = show<InvoicesTable>([&] { return new InvoicesTable(container(), {}); });
  table->setInvoices(invoices);
  const struct {
    const char* column;
    QStringList ascending;
  } cases[] = {
      // As text "1 Feb 2026" < "31 Jan 2026" < "5 Dec 2025" < "9 Jan 2026"; by time the other way round.
      {"date", {"3", "4", "2", "1"}},
      // As text "SAR 100.00" < "SAR 12.00" < "SAR 1250.50" < "SAR 9.50".
      {"amount", {"2", "3", "1", "4"}},
      // The invoice without IRN first (it shows "—").
      {"irn", {"2", "1", "4", "3"}},
  };
  for (const auto& c : cases) {
    ManagementTable* grid = table->table();
    grid->toggleSort(QString::fromLatin1(c.column));
    if (!grid->sortState().isAscending(QString::fromLatin1(c.column))) grid->toggleSort(QString::fromLatin1(c.column));
    EXPECT_EQ(grid->visibleKeys(), c.ascending) << c.column;
    grid->toggleSort(QString::fromLatin1(c.column));
    QStringList descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(grid->visibleKeys(), descending) << c.column;
  }
  EXPECT_EQ(invoiceTableDate(invoices[0].raw), QStringLiteral("1 Feb 2026, 12:00"));
  const QModelIndex missing = table->table()->model()->index(table->table()->model()->displayRowOf(QStringLiteral("2")), 0);
  EXPECT_EQ(missing.data().toString(), QStringLiteral("—"));
}

}  // namespace
}  // namespace orvo::test
