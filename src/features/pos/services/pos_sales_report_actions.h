#pragma once

// The branch's sales report of the day, printed on the receipt printers from the desktop selling
// screens without a dialog. Every outcome is a toast over the calling view:
//
//   auto actions = container.read(posSalesReportActionsProvider);
//   auto printing = actions->printDailySummary(posViewContextOf(this), container);
//   co_await std::move(printing);
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

// The header of the printed report.
struct DailySalesSummaryLabels {
  QString date;     // today's local date, "yyyy-MM-dd"
  QString branch;   // the stored branch's name, else "Branch " + its id
  QString cashier;  // the session's cashier, else the signed-in user's name, else "Cashier"
  QString shift;    // the session's shift, else "Full Day"

  bool operator==(const DailySalesSummaryLabels&) const = default;
};

// The labels for the selected branch (the branch id is the one of the session storage; none of the
// values is blank). Reads the process clock for the date.
DailySalesSummaryLabels dailySalesSummaryLabels(ProviderContainer& container, const QString& branchId);

class PosSalesReportActions {
public:
  virtual ~PosSalesReportActions() = default;

  // Needs a selected company and branch (else the red toast
  // "pos.session.sales_report_select_company_branch", nothing asked); fetches today's report in the
  // interface's language and prints it: "pos.session.sales_report_print_sent", else the print's own
  // message or "pos.session.sales_report_print_failed" in red; a failed request in red with its
  // message. Nothing is shown once the view is gone.
  virtual QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) = 0;
};

// Through the reports client and the print service.
class DailySalesReportActions final : public PosSalesReportActions {
public:
  QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
};

extern const Provider<std::shared_ptr<PosSalesReportActions>> posSalesReportActionsProvider;

}  // namespace orvo
