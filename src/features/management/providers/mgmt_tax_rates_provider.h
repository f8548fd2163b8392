#pragma once

// The branch's tax rates (VAT codes) for the back office and the selling side, read from the catalogue
// cache first: the back end is asked only when the cache was never filled for the company and branch, or
// when a fresh sync is asked for. Loads of one branch share one fetch.
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

#include "core/database/catalog_scope.h"
#include "core/models/mgmt_tax_rate.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosTaxCodesRepository;

namespace providers {
std::shared_ptr<PosTaxCodesRepository> buildPosTaxCodesRepository(Ref& ref);
}  // namespace providers

// Over the one catalogue database.
extern const Provider<std::shared_ptr<PosTaxCodesRepository>> posTaxCodesRepositoryProvider;

class MgmtTaxRatesNotifier : public AsyncNotifier<QList<MgmtTaxRate>> {
public:
  static constexpr std::chrono::seconds kFetchLimit{12};
  static constexpr std::chrono::seconds kCacheWriteLimit{5};

  // Signed in with a company and a branch: the cached rates, or the fetched ones when the cache was never
  // filled (the cache again, so usually nothing, when that fetch fails). Empty otherwise.
  QCoro::Task<QList<MgmtTaxRate>> build(Ref& ref) override;
  // Loads the branch's rates local-first and shows them; nothing for an empty id. Failures of the cache
  // itself reach the caller.
  QCoro::Task<> ensureCachedFor(QString companyId, QString branchId);
  // Always fetches afresh; the state becomes the list or the failure. Never throws.
  QCoro::Task<> syncWithCloud();

private:
  struct Sync {
    int id = 0;
    SharedTask<QList<MgmtTaxRate>> task;
  };
  struct Bookkeeping {
    QHash<QString, Sync> inFlight;  // by company id + ":" + branch id
    int nextId = 0;
  };

  QCoro::Task<QList<MgmtTaxRate>> loadLocalFirst(CatalogScope scope);
  SharedTask<QList<MgmtTaxRate>> syncAndPublish(CatalogScope scope);
  QCoro::Task<QList<MgmtTaxRate>> runSync(CatalogScope scope);
  static QCoro::Task<QList<MgmtTaxRate>> forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                        QCoro::Task<QList<MgmtTaxRate>> sync);

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
};

extern const AsyncNotifierProvider<MgmtTaxRatesNotifier> mgmtTaxRatesProvider;

}  // namespace orvo
