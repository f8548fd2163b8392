#pragma once

// The back office's products and product groups. Each call chooses its mode afresh: online (a sign-in
// token with a selected company and branch) the records are the selling catalogue's, read from the
// catalogue cache and written through the products client; otherwise the device-local stores.
//
// A product saved online is fetched again by its id into the cache (that product only) and the selling
// lists are rebuilt; the catalogue is not synchronised again for each save.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/database/catalog_scope.h"
#include "core/models/mgmt_product.h"
#include "core/models/new_product_draft.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/future_provider.h"

namespace orvo {

class PosCatalogRepository;
class PrinterFacade;
class SessionStorage;

// The company and branch when online (see above), else nothing.
std::optional<CatalogScope> mgmtOnlineScope(const SessionStorage& session);

// The scope's cached products as back-office records, in the cache's order: each under the name of its
// active category, else under the root. `stillWanted`, when given, is asked between the two reads.
QCoro::Task<QList<MgmtProduct>> loadMgmtProductsFromCatalog(std::shared_ptr<PosCatalogRepository> cache,
                                                            CatalogScope scope, std::function<bool()> stillWanted = {});

inline const QString kMgmtRootGroup = QStringLiteral("Products");
inline const QString kMgmtUngroupedKey = QStringLiteral("__ungrouped__");

class MgmtProductsNotifier : public AsyncNotifier<QList<MgmtProduct>> {
public:
  QCoro::Task<QList<MgmtProduct>> build(Ref& ref) override;
  // Reloads (online: the whole catalogue from the back end); a failure becomes the error state.
  QCoro::Task<> refresh();
  QCoro::Task<> syncWithCloud();
  // Creates (no code) or changes the product; ends once the list shows it. Failures reach the caller.
  QCoro::Task<MgmtProduct> saveProduct(NewProductDraft draft, std::optional<qint64> editedCode);
  // Online only: "Connect online to reorder products." otherwise.
  QCoro::Task<> reorderProducts(QList<MgmtProduct> products);

private:
  QCoro::Task<> reloadList();
  // The list after one product was saved and fetched again into the cache; `cached` is that product as the
  // cache now holds it, when already read (else it is read here).
  QCoro::Task<> reloadSavedProduct(CatalogScope scope, qint64 savedCode, std::optional<qint64> editedCode,
                                   std::optional<Product> cached = std::nullopt);
  int generation_ = 0;
};
extern const AsyncNotifierProvider<MgmtProductsNotifier> mgmtProductsProvider;

class MgmtProductGroupsNotifier : public AsyncNotifier<QStringList> {
public:
  QCoro::Task<QStringList> build(Ref& ref) override;
  QCoro::Task<> saveCategoryDetails(std::optional<QString> previousName, std::optional<QString> kotPrinterId,
                                    QString newName);
  QCoro::Task<> reorderGroups(QStringList names);
  QCoro::Task<> setGroupActive(QString name, bool active);
  bool isGroupActive(const QString& name) const { return !inactive_.contains(name); }
  const QSet<QString>& inactiveNames() const { return inactive_; }
  QCoro::Task<> deleteGroup(QString name);
  QCoro::Task<bool> nameExists(QString name, std::optional<QString> excluding);
  QCoro::Task<std::optional<PosCategory>> findCategoryByName(QString name);

private:
  QCoro::Task<QStringList> loadGroupNames(Ref ref, CatalogScope scope);
  QCoro::Task<> reloadList();
  QSet<QString> inactive_;
};
extern const AsyncNotifierProvider<MgmtProductGroupsNotifier> mgmtProductGroupsProvider;

// The label that stands for every kitchen printer: the names of the kitchen targets (the kitchen printers,
// else the receipt printers) joined by ", ", "—" when there is none.
QString allKotPrintersLabel(const PrinterFacade& printers);

// The kitchen printer label of each cached category, online only (empty otherwise): "__all__" holds the
// all-printers label; each category's label stands under its name, under "id:" + its normalised id and
// under "id:" + its trimmed id. A category without a saved printer of its own shows the all-printers label.
extern const FutureProvider<QHash<QString, QString>> categoryKotPrinterLabelsProvider;

// The kitchen printer label of a product's row: the label under the product's category or group in the
// map, else the all-printers label "__all__", else `defaultLabel`.
QString kotPrinterLabelForProduct(const std::optional<QString>& categoryId, const QString& group,
                                  const QHash<QString, QString>& labels, const QString& defaultLabel);

}  // namespace orvo
