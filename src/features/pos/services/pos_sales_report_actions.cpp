/*
 * Prints the day's sales summary in one run: check the stored company and branch, build the header
 * labels, fetch the report, send it to the print service, show a toast. The labels draw on the
 * clock, the session storage, the cashier session and the signed-in user, with a fallback where a
 * value is blank. They are built before the first wait, and the same date string goes into both
 * the request and the printed header. The view is checked again after each wait.
 */
#include "features/pos/services/pos_sales_report_actions.h"

#include <QDate>

#include "core/models/branch.h"
#include "core/models/daily_sales_summary_payload.h"
#include "core/printing/print_result.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/global_providers.h"
#include "core/providers/printing_providers.h"
#include "core/providers/reports_api_provider.h"
#include "core/services/reports_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "platform/async/clock.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

const QString kNoValue = QStringLiteral("—");

// A session label worth printing: not blank and not the placeholder of an unknown value.
std::optional<QString> sessionLabel(const QString& value) {
  // Trimming comes first, so a dash padded with spaces also counts as no value.
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty() || trimmed == kNoValue) return std::nullopt;
  return trimmed;
}

QString signedInUserName(ProviderContainer& container) {
  const auto auth = container.read(authProvider).valueOrNull();
  // Two layers to pass: the provider may hold no value at all, or hold one with no sign-in in it.
  // Both give an empty name, which the caller replaces.
  if (!auth || !auth->has_value()) return {};
  return (*auth)->user.name.trimmed();
}

}  // namespace

DailySalesSummaryLabels dailySalesSummaryLabels(ProviderContainer& container, const QString& branchId) {
  DailySalesSummaryLabels labels;
  labels.date = systemClock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));

  const std::optional<Branch> branch = container.read(sessionStorageProvider)->branchData();
  const QString branchName = branch ? branch->name.trimmed() : QString();
  // A missing branch and one whose name is only spaces end alike: for id 7 the header reads
  // "Branch 7".
  labels.branch = branchName.isEmpty() ? QStringLiteral("Branch ") + branchId : branchName;

  const PosSessionInfo info = container.read(posSessionProvider).info;
  // The session's cashier wins over the signed-in user, who is looked up only when the session
  // names nobody.
  if (const auto cashier = sessionLabel(info.cashier)) {
    labels.cashier = *cashier;
  } else {
    const QString user = signedInUserName(container);
    labels.cashier = user.isEmpty() ? QStringLiteral("Cashier") : user;
  }
  labels.shift = sessionLabel(info.shift).value_or(QStringLiteral("Full Day"));
  return labels;
}

QCoro::Task<> DailySalesReportActions::printDailySummary(std::shared_ptr<PosViewContext> view,
                                                         ProviderContainer& container) {
  const std::shared_ptr<SessionStorage> storage = container.read(sessionStorageProvider);
  const std::optional<QString> companyId = storage->companyId();
  const std::optional<QString> branchId = storage->branchId();
  // The company id is only checked here and not passed on; the branch id goes on into the label
  // fallback.
  if (!companyId || companyId->isEmpty() || !branchId || branchId->isEmpty()) {
    view->showNotification(tr(QStringLiteral("pos.session.sales_report_select_company_branch")),
                           PosNotificationKind::error);
    co_return;
  }
  // Taken once, ahead of the waits: if midnight passes during the fetch, the header still shows
  // the day that was asked for.
  const DailySalesSummaryLabels labels = dailySalesSummaryLabels(container, *branchId);
  const std::shared_ptr<ReportsApi> reports = container.read(reportsApiProvider);
  const std::shared_ptr<PosPrintService> printing = container.read(posPrintServiceProvider);

  // Declared outside the try block because the outcome is read after it.
  PrintResult result;
  try {
    auto fetching = reports->fetchDailySalesSummary(labels.date, TranslationLoader::instance().language());
    DailySalesSummaryPayload report = co_await std::move(fetching);
    // A view closed during the fetch stops the run before anything is sent to the printers.
    if (!view->isMounted()) co_return;
    auto sending = printing->printDailySalesSummary(labels.branch, labels.cashier, labels.date, labels.shift,
                                                    std::move(report));
    result = co_await std::move(sending);
  } catch (const std::exception& error) {
    if (view->isMounted()) view->showNotification(ApiJson::messageFor(error), PosNotificationKind::error);
    co_return;
  }
  // By now the print service has answered, so a closed view costs only the toast, not the
  // printout.
  if (!view->isMounted()) co_return;
  if (result.success) {
    view->showNotification(tr(QStringLiteral("pos.session.sales_report_print_sent")), PosNotificationKind::neutral);
  } else {
    // A failed print may carry no message or a blank one; both fall back to the general failure
    // text.
    const QString message = result.message.value_or(QString()).trimmed();
    view->showNotification(message.isEmpty() ? tr(QStringLiteral("pos.session.sales_report_print_failed")) : message,
                           PosNotificationKind::error);
  }
}

const Provider<std::shared_ptr<PosSalesReportActions>> posSalesReportActionsProvider{
    [](Ref&) -> std::shared_ptr<PosSalesReportActions> { return std::make_shared<DailySalesReportActions>(); },
    {.name = QStringLiteral("posSalesReportActionsProvider")}};

}  // namespace orvo
