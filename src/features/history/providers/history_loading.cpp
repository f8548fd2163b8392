/*
 * Turns a period into query dates, checks that a company and a branch are chosen, and words a
 * failed load for the screen; the history providers call these around their requests.
 */
#include "features/history/providers/history_loading.h"

#include "core/models/api_exception.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"

namespace orvo {

HistoryQueryPeriod historyQueryPeriod(const std::optional<HistoryDateRange>& range) {
  if (!range) return {};
  return {.from = historyQueryDate(range->start), .to = historyQueryDate(range->end)};
}

std::optional<QString> historyTenantError(const SessionStorage& storage) {
  const std::optional<QString> company = storage.companyId();
  const std::optional<QString> branch = storage.branchId();
  if (company && !company->isEmpty() && branch && !branch->isEmpty()) return std::nullopt;
  return QStringLiteral("Company and branch must be selected.");
}

// Rethrowing is how the stored exception's type is found. ApiException is caught first, so its own
// message wins over the general wording. The pointer must not be null.
QString historyLoadFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.message();
  } catch (const std::exception& other) {
    return ApiJson::messageFor(other, QStringLiteral("load_failed"));
  } catch (...) {
    return QStringLiteral("load_failed");
  }
}

}  // namespace orvo
