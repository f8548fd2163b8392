/*
 * Builds the page once in the constructor and afterwards redraws it from CashierViewState in
 * render(), which the watch on cashierViewProvider calls. Row taps, the refresh button and the
 * period dialog leave the tables alone: they call the provider's notifier, and the outcome comes
 * back through render(). The page itself holds the period in dateRange_, so a new period is stored
 * there before the notifier hears of it. The widgets are made first, then the watch, then the
 * first load, because render() writes to widgets that must exist by then.
 */
#include "features/history/screens/cashier_view_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/history/models/history_period.h"
#include "features/history/screens/history_screen_parts.h"
#include "features/history/widgets/sales_history_footer.h"
#include "features/history/widgets/sales_history_period_dialog.h"
#include "features/history/widgets/sales_history_section.h"
#include "features/history/widgets/sales_history_toolbar.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

// The column fills from top to bottom in the order of the addWidget calls: bar, sessions error,
// the two panes, movements error, footer. Moving a block here moves it on screen.
CashierViewScreen::CashierViewScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("cashierViewScreen"));
  const QDate today = historyToday();
  // Both ends are today, so the page opens on a one-day period.
  dateRange_ = {today, today};
  // Read once: a page that is already open keeps its frame when the layout setting changes.
  modern_ = container.read(appSettingsProvider).screenLayout() == PosScreenLayout::modern;

  // Made under the page so that its sizes follow the window; placed in the frame below.
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("cashierViewBody"));
  // This goes before the lines below, since the table style, the sizes and the button border are
  // all looked up through body.
  if (modern_) ManagementModernScope::install(body);
  const ManagementTableStyle& style = ManagementTableStyle::of(body);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The bar: the period label, the period button and an outlined refresh button.
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  auto* periodLabel = new QLabel(cashierViewLabel(QStringLiteral("period")), line);
  periodLabel->setStyleSheet(QStringLiteral("color: %1;").arg(style.mutedText.name()));
  row->addWidget(periodLabel);
  // The handler passes the page to spawn because pickDateRange() still uses the page's members
  // after the dialog closes. The refresh handler passes the container instead: once started, that
  // work belongs to the notifier and needs nothing of the page.
  period_ = new SalesHistoryFilterButton(LineIcon::calendar, dateRangeLabel(),
                                         qRound(AppAdaptive::scale(body, 210, 180)),
                                         [this] { spawn(this, [&] { return pickDateRange(); }, "cashier view period"); }, body);
  // The bar has no parent yet, so the button is built under body, which already hangs under the
  // page, and is moved into the bar afterwards.
  period_->setParent(line);
  period_->setObjectName(QStringLiteral("cashierViewPeriodButton"));
  // The border style is built with the object name, so the name has to be set first.
  period_->setStyleSheet(SalesHistoryFilterControls::borderDecoration(body, period_->objectName()));
  row->addWidget(period_);
  refresh_ = new QPushButton(cashierViewLabel(QStringLiteral("refresh")), line);
  refresh_->setObjectName(QStringLiteral("cashierViewRefresh"));
  refresh_->setIcon(lineIconSet(LineIcon::refresh, style.accent, 16));
  refresh_->setFixedHeight(qRound(AppAdaptive::fieldHeight(body)));
  refresh_->setCursor(Qt::PointingHandCursor);
  // Each arg() fills the lowest marker left, wherever it occurs: the accent goes into both %1
  // places, the radius (10 modern, 2 otherwise) into %2 and the muted colour into both %3 places.
  // The order of the calls therefore matters.
  refresh_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1; "
                                         "border-radius: %2px; padding: 0 14px; } QPushButton:disabled { color: %3; "
                                         "border-color: %3; }")
                              .arg(style.accent.name())
                              .arg(style.modern ? 10 : 2)
                              .arg(style.mutedText.name()));
  refreshSpinner_ = new BusySpinner(16, style.accent, 2, refresh_);
  // No layout manages the spinner, so it is placed by hand from the height fixed above: a 36-pixel
  // button gives y = (36 - 16) / 2 = 10.
  refreshSpinner_->move(10, (refresh_->height() - 16) / 2);
  refreshSpinner_->hide();
  connect(refresh_, &QPushButton::clicked, this,
          [this] { spawn(container_, [&] { return container_->notifier(cashierViewProvider).refresh(); },
                         "cashier view refresh"); });
  row->addWidget(refresh_);
  row->addStretch(1);
  column->addWidget(salesHistoryFilterBand(line, body));
  sessionsError_ = historyErrorLine(QStringLiteral("cashierViewSessionsError"), body);
  column->addWidget(sessionsError_);

  auto* panes = new QWidget(body);
  auto* panesLayout = new QVBoxLayout(panes);
  panesLayout->setContentsMargins(12, 10, 12, 10);
  panesLayout->setSpacing(6);
  sessions_ = new SalesHistorySection(cashierViewLabel(QStringLiteral("cashier_sessions")), body);
  sessions_->setObjectName(QStringLiteral("cashierViewSessions"));
  transactions_ = new SalesHistorySection(cashierViewLabel(QStringLiteral("transactions")), body);
  transactions_->setObjectName(QStringLiteral("cashierViewTransactions"));
  sessions_->setParent(panes);
  transactions_->setParent(panes);
  // Equal stretch factors share the height evenly: panes 426 pixels high lose 20 to margins and 6
  // to spacing, leaving 200 for each section if their minimum sizes allow it.
  panesLayout->addWidget(sessions_, 1);
  panesLayout->addWidget(transactions_, 1);
  column->addWidget(panes, 1);

  movementsError_ = historyErrorLine(QStringLiteral("cashierViewMovementsError"), body);
  column->addWidget(movementsError_);
  footer_ = new SalesHistoryFooter(QStringLiteral("cashier_view.transactions_count"),
                                   QStringLiteral("cashier_view.running_total"), QStringLiteral("cashier_view.close"),
                                   [this] { Q_EMIT closeRequested(); }, body);
  column->addWidget(footer_);

  // The frame's close button and the footer's end in the same signal. The page does not close
  // itself; whoever opened it reacts to closeRequested.
  placeHistoryPageBody(this, body, modern_, cashierViewLabel(QStringLiteral("title")), LineIcon::till,
                       LineIcon::till, [this] { Q_EMIT closeRequested(); });

  consumer_->watch(cashierViewProvider, [this](const CashierViewState& state) { render(state); });
  // The lambda reads dateRange_ when it runs, not when it is made, so the load starts with the
  // period held at that moment.
  afterFirstFrame(this, [this] {
    spawn(container_, [&] { return container_->notifier(cashierViewProvider).initialize(dateRange_); },
          "cashier view start");
  });
}

CashierViewScreen::~CashierViewScreen() = default;

QString CashierViewScreen::dateRangeLabel() const { return historyRangeLabel(dateRange_); }

// Sets every input afresh from the state and keeps nothing from the previous call, so it can run
// any number of times.
void CashierViewScreen::render(const CashierViewState& state) {
  const bool busy = state.isRefreshing || state.loadingSessions;
  // The label comes from the page's own dateRange_, not from the state.
  period_->setText(dateRangeLabel());
  refresh_->setEnabled(!busy);
  refreshSpinner_->setVisible(busy);
  // The icon is taken away while busy because the spinner sits at the left edge of the button,
  // where the icon is drawn.
  refresh_->setIcon(busy ? QIcon() : lineIconSet(LineIcon::refresh, ManagementTableStyle::of(this).accent, 16));
  showHistoryError(sessionsError_, state.sessionsError);
  showHistoryError(movementsError_, state.movementsError);

  // The tap handler is handed to the section and runs later, so it holds a guarded pointer that
  // turns null once the page is destroyed.
  QPointer<CashierViewScreen> self(this);
  SalesHistoryTableInputs sessions;
  sessions.columns = CashierViewColumns::sessions();
  sessions.rows = state.sessionRows();
  sessions.fillColumnId = QStringLiteral("cashier");
  sessions.selectedRowId = state.selectedSessionId;
  sessions.onRowTap = [self](const HistoryRow& row) {
    if (!self) return;
    const QString id = SalesHistoryMapper::sessionRowId(row);
    // A row without an id is ignored. The inner lambda borrows the local id by reference, so it
    // has to be called before this handler returns.
    if (!id.isEmpty()) spawn(self->container_, [&] { return self->container_->notifier(cashierViewProvider).selectSession(id); },
                             "cashier view select");
  };
  sessions.loading = state.loadingSessions;
  sessions.emptyText = cashierViewLabel(QStringLiteral("no_sessions"));
  sessions_->setInputs(std::move(sessions), std::nullopt);

  SalesHistoryTableInputs transactions;
  transactions.columns = CashierViewColumns::transactions();
  transactions.rows = state.transactionRows();
  transactions.fillColumnId = QStringLiteral("note");
  transactions.loading = state.loadingMovements;
  // An empty table has two meanings: a session without ledger rows, or no session tapped yet. The
  // selected id tells them apart.
  transactions.emptyText =
      cashierViewLabel(state.selectedSessionId ? QStringLiteral("no_transactions") : QStringLiteral("select_session"));
  const std::optional<CashierSession> selected = state.selectedSession();
  // The caption needs the session record, not just its id; while the record cannot be found the
  // section goes without one.
  transactions_->setInputs(std::move(transactions),
                           selected ? std::optional<QString>(SalesHistoryMapper::sessionLabel(selected->id))
                                    : std::nullopt);

  // Without a selected session the footer shows 0 and 0, whatever the state's transactions hold.
  const bool chosen = state.selectedSessionId.has_value();
  footer_->setSummary(chosen ? static_cast<int>(state.transactions.size()) : 0,
                      chosen ? state.transactionsTotal() : 0);
}

QCoro::Task<> CashierViewScreen::pickDateRange() {
  QPointer<CashierViewScreen> self(this);
  auto asking = showSalesHistoryPeriodDialog(this, dateRange_);
  const std::optional<HistoryDateRange> chosen = co_await std::move(asking);
  // The page may be destroyed while the dialog is open, so self is tested before any member is
  // touched. A dialog that yields no period leaves everything as it was.
  if (!self || !chosen) co_return;
  // Stored before the notifier is called, since render() takes the label from this member and may
  // run while the new period loads.
  dateRange_ = *chosen;
  period_->setText(dateRangeLabel());
  // Nothing of the page is used after this await, so no second test of self is needed.
  co_await container_->notifier(cashierViewProvider).applyDateRange(*chosen);
}

}  // namespace orvo
