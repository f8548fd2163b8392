#pragma once

// The provider of the reports client: built from the API client's HTTP client and the session store.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ReportsApi;

namespace providers {
std::shared_ptr<ReportsApi> buildReportsApi(Ref& ref);
}  // namespace providers

inline const Provider<std::shared_ptr<ReportsApi>> reportsApiProvider{
    providers::buildReportsApi, {.name = QStringLiteral("reportsApiProvider")}};

}  // namespace orvo
