#pragma once

// The providers of the sale resource clients. Each watches the API client and the session store, so a
// new API client (after an environment switch) or a new session store rebuilds it; the client reads
// the company and branch from the session at each call.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class OrderTypesApi;

namespace providers {
std::shared_ptr<OrderTypesApi> buildOrderTypesApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<OrderTypesApi>> orderTypesApiProvider;

}  // namespace orvo
