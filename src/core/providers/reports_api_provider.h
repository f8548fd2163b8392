#pragma once

// The provider of the reports client: built from the API client's HTTP client and the session store.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ReportsApi;

namespace providers {
std::shared_ptr<ReportsApi> buildReportsApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<ReportsApi>> reportsApiProvider;

}  // namespace orvo
