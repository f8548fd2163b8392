#pragma once

// The selling state against the local back end: a provider container as the program builds it, over
// in-memory preferences and secrets and a catalogue cache in a temporary folder, with the demo cashier
// signed in at the demo restaurant (company 1, branch 1) and the dialogs of product entry answered by
// the test.
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "core/config/deployment_config.h"
#include "core/database/catalog_scope.h"
#include "core/models/product.h"
#include "core/repositories/catalog_database_fixture.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/qt_print.h"

namespace orvo {
class CartNotifier;
struct CartState;
}  // namespace orvo

namespace orvo::test {

inline const QString kCashierEmail = QStringLiteral("cashier@orvo.test");
inline const QString kCashierPassword = QStringLiteral("demo1234");
inline const QString kOwnerEmail = QStringLiteral("owner@orvo.test");
inline const QString kOwnerPassword = QStringLiteral("owner1234");
inline const CatalogScope kDemoBranch{QStringLiteral("1"), QStringLiteral("1")};

// A view whose mounted state the test sets, keeping every toast it is shown.
class RecordingView final : public PosViewContext {
public:
  struct Toast {
    QString message;
    PosNotificationKind kind;
  };

  bool mounted = true;
  std::vector<Toast> toasts;

  bool isMounted() const override { return mounted; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind kind) override { toasts.push_back({message, kind}); }

  QStringList messages() const {
    QStringList out;
    for (const Toast& toast : toasts) out << toast.message;
    return out;
  }
};

// Answers the dialogs with what the test queued; every call is kept.
class ScriptedDialogs final : public PosProductEntryDialogs {
public:
  struct PackagingCall {
    std::vector<ProductPackaging> packagings;
    QString productId;
    bool strictInventory = false;
  };
  struct AddonCall {
    std::optional<ProductPackaging> packaging;
    QString productId;
    double baseUnitPrice = 0;
  };

  // Picks the packaging with this id (nothing: dismissed).
  std::deque<std::optional<qint64>> packagingAnswers;
  std::deque<std::optional<ProductAddonSelection>> addonAnswers;
  // Called before answering (e.g. to unmount the view while the dialog is open).
  std::function<void()> whileOpen;
  std::vector<PackagingCall> packagingCalls;
  std::vector<AddonCall> addonCalls;

  QCoro::Task<std::optional<ProductPackaging>> pickPackaging(std::shared_ptr<PosViewContext>,
                                                             std::vector<ProductPackaging> packagings,
                                                             Product product, bool strictInventory) override;
  QCoro::Task<std::optional<ProductAddonSelection>> chooseAddons(std::shared_ptr<PosViewContext>,
                                                                 std::optional<ProductPackaging> packaging,
                                                                 Product product, double baseUnitPrice,
                                                                 std::optional<ProductAddonSelection>, bool,
                                                                 bool) override;
};

class SellingFixture : public LocalBackendFixture {
public:
  void SetUp() override;
  void TearDown() override;

  // A fresh container over the same preferences, secrets and catalogue cache.
  ProviderContainer& restart();
  // A new, empty catalogue cache, and a fresh container over it.
  ProviderContainer& restartWithEmptyCache();
  ProviderContainer& container() { return *container_; }

  void signIn(const QString& email = kCashierEmail, const QString& password = kCashierPassword);
  // Signs the demo cashier in and fills the catalogue cache of the demo branch.
  void signInWithCatalogue();
  // The products of the loaded catalogue (posAllProductsProvider), waiting for its load.
  std::vector<Product> catalogue();
  // The cached product with this English name; fails the test when there is none.
  Product product(const QString& englishName);

  CartNotifier& cart();
  CartState cartState();

  // The branch's records in the back end.
  backend::Json& records(const char* resource, const char* company = "1", const char* branch = "1");
  // Sets a selling switch of the demo branch ("product_packaging_enabled", "strict_inventory").
  void setBranchSwitch(const char* key, bool on);

  // Requests the back end received on this path (query left out).
  std::vector<backend::HttpRequest> requestsTo(const QString& path) const;
  static QString branchPath(const char* resource, const char* company = "1", const char* branch = "1");

  std::shared_ptr<PreferenceStore> prefs_ = PreferenceStore::inMemory();
  std::shared_ptr<InMemorySecretStore> secrets_ = std::make_shared<InMemorySecretStore>();
  std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::unique_ptr<CatalogDatabaseFixture> cache_ = std::make_unique<CatalogDatabaseFixture>();
  // Further overrides of every container restart() builds (set before calling it).
  std::vector<ProviderOverride> extraOverrides_;

private:
  std::unique_ptr<ProviderContainer> container_;
  std::optional<ScopedDeployment> deployment_;
};

}  // namespace orvo::test
