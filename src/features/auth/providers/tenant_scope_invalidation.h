#pragma once

// The one reset of everything that belongs to a tenant: the products client's in-memory category list is
// emptied, then every provider tagged tenantScope(...) (core/providers/tenant_scope.h) that was built in
// the container is invalidated, in the tag order.
#include "platform/reactive/ref.h"

class QObject;

namespace orvo {

class ProviderContainer;

// Resets the tenant scope. A step that fails does not stop the others; after all were reset the failure
// reaches the caller (a TaggedInvalidationError names the providers that failed).
void invalidateTenantScopedProviders(Ref& ref);
void invalidateTenantScopedProviders(ProviderContainer& container);

// Runs the reset on the next turn of the event loop, when the ref's build is still current; returns at
// once and never fails (a failure is logged).
void scheduleTenantScopeInvalidation(Ref ref);

// The same for a screen: runs on the next turn when `screen` still exists. The container must outlive
// the screen.
void scheduleTenantScopeInvalidation(ProviderContainer& container, QObject* screen);

}  // namespace orvo
