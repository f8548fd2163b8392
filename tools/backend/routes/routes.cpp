/*
 * Brings all route registration together: installRoutes() passes the same backend to each
 * resource's register function in turn, and those add their own paths, so a new resource needs its
 * call added to that list.
 */
#include "backend/routes/routes.h"

#include "backend/local_backend.h"

namespace orvo::backend {

void installRoutes(LocalBackend& backend) {
  // One call per resource file.
  registerAuthRoutes(backend);
  registerTenantRoutes(backend);
  registerSaleRoutes(backend);
  registerSessionRoutes(backend);
  registerBranchSettingsRoutes(backend);
  registerWaiterRoutes(backend);
  registerCatalogueRoutes(backend);
  registerCustomerRoutes(backend);
  registerCustomFieldRoutes(backend);
  registerInvoiceRoutes(backend);
  registerAccessRoutes(backend);
  registerPrintTemplateRoutes(backend);
  registerReportRoutes(backend);
  registerUpdateRoutes(backend);
  registerRealtimeRoutes(backend);
}

}  // namespace orvo::backend
