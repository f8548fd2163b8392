/*
 * Builds the reports client from two watched providers; the HTTP client is reached through the API
 * client, so replacing the API client also replaces what this client sends with.
 */
#include "core/providers/reports_api_provider.h"

#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/reports_api.h"

namespace orvo::providers {

std::shared_ptr<ReportsApi> buildReportsApi(Ref& ref) {
  return std::make_shared<ReportsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<ReportsApi>> reportsApiProvider{
    providers::buildReportsApi, {.name = QStringLiteral("reportsApiProvider")}};

}  // namespace orvo
