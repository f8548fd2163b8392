#pragma once

namespace orvo::backend {

class LocalBackend;

// Registers the routes of every resource the back end serves. Each resource keeps its routes in a file of
// its own (routes/<resource>_routes.cpp) with a `void register<Resource>Routes(LocalBackend&)` declared
// here and called from installRoutes().
void installRoutes(LocalBackend& backend);

void registerAuthRoutes(LocalBackend& backend);
void registerTenantRoutes(LocalBackend& backend);
void registerSaleRoutes(LocalBackend& backend);
void registerSessionRoutes(LocalBackend& backend);
void registerBranchSettingsRoutes(LocalBackend& backend);
void registerWaiterRoutes(LocalBackend& backend);
void registerCatalogueRoutes(LocalBackend& backend);
void registerCustomerRoutes(LocalBackend& backend);
void registerCustomFieldRoutes(LocalBackend& backend);
void registerInvoiceRoutes(LocalBackend& backend);
void registerAccessRoutes(LocalBackend& backend);
void registerPrintTemplateRoutes(LocalBackend& backend);
void registerReportRoutes(LocalBackend& backend);
void registerUpdateRoutes(LocalBackend& backend);
void registerRealtimeRoutes(LocalBackend& backend);

}  // namespace orvo::backend
