/*
 * Builds the sales history page and redraws it from SalesHistoryState whenever
 * salesHistoryProvider reports a change. The page owns what the user set (period, user switch,
 * typed document number), and currentFilters() gathers these for each notifier call that takes
 * filters. Those filters return inside the state, and render() picks the rows by the returned
 * ones. A handler that changes a setting must therefore store it before it calls the notifier.
 */
#include "features/history/screens/sales_history_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/utils/invoice_readers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/history/models/history_period.h"
#include "features/history/screens/history_screen_parts.h"
#include "features/history/widgets/sales_history_footer.h"
#include "features/history/widgets/sales_history_period_dialog.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "features/history/widgets/sales_history_vertical_split.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/reactive/consumer.h"

namespace orvo {
namespace {

// Takes the ref, or the irn when there is no ref, or the record's id when that result is empty.
// With no ref and an irn of "A7" the label is "#A7". A ref that is present but empty goes straight
// to the id.
QString invoiceLabel(const InvoiceRecord& record) {
  QString ref = resolveInvoiceRef(record.raw).value_or(resolveInvoiceIrn(record.raw).value_or(QString()));
  if (ref.isEmpty()) ref = record.id;
  return QStringLiteral("#") + ref;
}

}  // namespace

SalesHistoryScreen::SalesHistoryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("salesHistoryScreen"));
  const QDate today = historyToday();
  dateRange_ = {today, today};
  // Decides the frame for the life of the page; the settings watch further down updates just the
  // print button.
  modern_ = container.read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;

  // Made under the page so that its sizes follow the window; placed in the frame below.
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("salesHistoryBody"));
  if (modern_) ManagementModernScope::install(body);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The callbacks reach toolbar_ through currentFilters(), and toolbar_ is assigned after they are
  // made, so they may run only once the toolbar exists.
  SalesHistoryToolbarActions actions;
  actions.onShowAllUsersChanged = [this](bool value) { spawn(this, [&] { return onShowAllUsersChanged(value); },
                                                             "sales history users"); };
  // Refresh is spawned on the container and the two handlers below and above it on the page,
  // because those are coroutines of the page itself.
  actions.onRefresh = [this] {
    spawn(container_, [&] { return container_->notifier(salesHistoryProvider).refresh(currentFilters()); },
          "sales history refresh");
  };
  actions.onPickPeriod = [this] { spawn(this, [&] { return pickDateRange(); }, "sales history period"); };
  // The text passed in is dropped because currentFilters() reads the field itself.
  actions.onDocumentNumberChanged = [this](const QString&) { onDocumentNumberChanged(); };
  toolbar_ = new SalesHistoryToolbar(std::move(actions), body);
  column->addWidget(toolbar_);
  invoicesError_ = historyErrorLine(QStringLiteral("salesHistoryInvoicesError"), body);
  column->addWidget(invoicesError_);

  auto* panes = new QWidget(body);
  auto* panesLayout = new QVBoxLayout(panes);
  panesLayout->setContentsMargins(12, 10, 12, 10);
  documents_ = new SalesHistorySection(salesHistoryLabel(QStringLiteral("invoices")), body);
  documents_->setObjectName(QStringLiteral("salesHistoryDocuments"));
  items_ = new SalesHistorySection(salesHistoryLabel(QStringLiteral("document_items")), body);
  items_->setObjectName(QStringLiteral("salesHistoryItems"));
  split_ = new SalesHistoryVerticalSplit(documents_, items_, 220, 100, 100, panes);
  panesLayout->addWidget(split_);
  column->addWidget(panes, 1);

  itemsError_ = historyErrorLine(QStringLiteral("salesHistoryItemsError"), body);
  column->addWidget(itemsError_);
  footer_ = new SalesHistoryFooter(QStringLiteral("sales_history.documents_count"), QStringLiteral("sales_history.total"),
                                   std::nullopt, [this] { Q_EMIT closeRequested(); }, body);
  column->addWidget(footer_);

  // The two frames get different icons: the double tick for the modern shell, the clock for the
  // classic title bar.
  placeHistoryPageBody(this, body, modern_, salesHistoryLabel(QStringLiteral("title")), LineIcon::doubleTick,
                       LineIcon::clock, [this] { Q_EMIT closeRequested(); });

  // Set up after all the widgets, since render() writes to the toolbar, both sections, both error
  // lines and the footer.
  consumer_->watch(salesHistoryProvider, [this](const SalesHistoryState& state) { render(state); });
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    toolbar_->setPrintEnabled(isPrintJobEnabled(settings.printJobs, QStringLiteral("receipt")));
  });

  afterFirstFrame(this, [this] {
    // Keeps the first load to one per page, even if the callback should run again.
    if (started_) return;
    started_ = true;
    spawn(container_, [&] { return container_->notifier(salesHistoryProvider).initialize(currentFilters()); },
          "sales history start");
  });
}

SalesHistoryScreen::~SalesHistoryScreen() = default;

QString SalesHistoryScreen::dateRangeLabel() const { return historyRangeLabel(dateRange_); }

// Reads the live field and members rather than the provider's state, so it includes a change the
// provider has not been told about yet.
SalesHistoryFilters SalesHistoryScreen::currentFilters() const {
  return SalesHistoryFilters{.documentNumber = toolbar_->documentNumberField()->text(),
                             .dateRange = dateRange_,
                             .showAllUsers = showAllUsers_};
}

void SalesHistoryScreen::render(const SalesHistoryState& state) {
  // The toolbar shows the page's own period and switch, so a choice stays visible while its
  // invoices are still loading.
  toolbar_->setState(dateRangeLabel(), showAllUsers_, state.isRefreshing || state.loadingInvoices);
  showHistoryError(invoicesError_, state.invoicesError);
  showHistoryError(itemsError_, state.itemsError);

  // The rows and the footer as state.invoiceRows() and state.invoicesTotal() give them, from rows mapped
  // once per invoice.
  index_.update(state.invoices);
  // Holds positions in the index, which is why the index is brought up to date first. The filters
  // are the state's, so the table matches what the provider holds.
  const std::vector<int> shown = index_.matching(state.filters, state.currentUserId);
  QList<HistoryRow> rows;
  rows.reserve(static_cast<qsizetype>(shown.size()));
  double total = 0;
  // Rows and total come from the same positions, so the footer cannot disagree with the table.
  for (int i : shown) {
    rows.append(index_.row(i));
    total += index_.total(i);
  }
  // The tap and load-more handlers are kept by the table inputs and may run after the page is
  // gone; each tests self first.
  QPointer<SalesHistoryScreen> self(this);
  SalesHistoryTableInputs documents;
  documents.columns = SalesHistoryColumns::documents();
  documents.rows = rows;
  documents.fillColumnId = QStringLiteral("customer");
  documents.selectedRowId = state.selectedInvoiceId;
  documents.onRowTap = [self](const HistoryRow& row) {
    if (!self) return;
    const QString id = SalesHistoryMapper::invoiceRowId(row);
    // Rows without an id are not selectable.
    if (!id.isEmpty()) spawn(self->container_, [&] { return self->container_->notifier(salesHistoryProvider).selectInvoice(id); },
                             "sales history select");
  };
  documents.loading = state.loadingInvoices;
  documents.loadingMore = state.loadingMore;
  documents.hasMore = state.hasMore;
  documents.onLoadMore = [self] {
    if (self) spawn(self->container_, [&] { return self->container_->notifier(salesHistoryProvider).loadMore(); },
                    "sales history more");
  };
  // Tests the loaded invoices, not the filtered ones: with 40 loaded and none matching the typed
  // number, the end text is still set next to the empty text.
  if (!state.invoices.isEmpty()) documents.endText = salesHistoryLabel(QStringLiteral("all_loaded"));
  documents.emptyText = salesHistoryLabel(QStringLiteral("no_invoices"));
  documents_->setInputs(std::move(documents), std::nullopt);

  SalesHistoryTableInputs items;
  items.columns = SalesHistoryColumns::documentItems();
  items.rows = state.itemRows();
  items.fillColumnId = QStringLiteral("name");
  items.loading = state.loadingItems;
  // Tells an invoice without lines from no selection at all.
  items.emptyText = salesHistoryLabel(state.selectedInvoiceId ? QStringLiteral("no_items") : QStringLiteral("select_invoice"));
  const std::optional<InvoiceRecord> selected = state.selectedInvoice();
  // The caption waits for the invoice record itself; a selected id alone is not enough.
  items_->setInputs(std::move(items), selected ? std::optional<QString>(invoiceLabel(*selected)) : std::nullopt);

  // Covers the loaded invoices that pass the filters, not the whole period. With 250 invoices in
  // the period and one page of 100 loaded, the count is at most 100 and grows as further pages
  // arrive.
  footer_->setSummary(static_cast<int>(shown.size()), total);
}

// Typing does not go through applyFilters(), which would clear the selected invoice at each
// change.
void SalesHistoryScreen::onDocumentNumberChanged() {
  container_->notifier(salesHistoryProvider).updateFiltersLocally(currentFilters());
}

// The switch is stored first because both the toolbar and currentFilters() read it from the
// member.
QCoro::Task<> SalesHistoryScreen::onShowAllUsersChanged(bool value) {
  showAllUsers_ = value;
  // The third argument is the busy flag. Here it is read back from the refresh button, disabled
  // meaning busy, so that flipping the switch leaves the busy look unchanged until the next
  // render().
  toolbar_->setState(dateRangeLabel(), showAllUsers_, !toolbar_->refreshButton()->isEnabled());
  co_await container_->notifier(salesHistoryProvider).applyFilters(currentFilters());
}

QCoro::Task<> SalesHistoryScreen::pickDateRange() {
  QPointer<SalesHistoryScreen> self(this);
  auto asking = showSalesHistoryPeriodDialog(this, dateRange_);
  const std::optional<HistoryDateRange> chosen = co_await std::move(asking);
  // Resuming after the dialog, the page may no longer exist, so this test comes before any use of
  // its members.
  if (!self || !chosen) co_return;
  dateRange_ = *chosen;
  toolbar_->setState(dateRangeLabel(), showAllUsers_, !toolbar_->refreshButton()->isEnabled());
  // Picking the period already shown loads nothing new but still clears the selection, as
  // applyFilters() reloads on a changed period or user switch.
  co_await container_->notifier(salesHistoryProvider).applyFilters(currentFilters());
}

}  // namespace orvo
