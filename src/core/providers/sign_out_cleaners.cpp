#include "core/providers/sign_out_cleaners.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

#include "core/providers/catalog_cache_providers.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSignOut, "orvo.auth")

std::vector<SignOutCleaner>& registry() {
  static std::vector<SignOutCleaner> cleaners;
  return cleaners;
}

}  // namespace

// The catalogue cache's cleaner is registered here rather than beside its provider: the program may
// sign out before anything reads that provider, and this file is part of every program that signs out.
const SignOutCleanerRegistration kCatalogCacheCleaner{QStringLiteral("catalogCache"), sign_out_order::kCatalogCache,
                                                      clearCatalogCacheOnSignOut};

void SignOutCleaners::add(SignOutCleaner cleaner) { registry().push_back(std::move(cleaner)); }

std::vector<SignOutCleaner> SignOutCleaners::all() {
  std::vector<SignOutCleaner> cleaners = registry();
  std::stable_sort(cleaners.begin(), cleaners.end(),
                   [](const SignOutCleaner& a, const SignOutCleaner& b) { return a.order < b.order; });
  return cleaners;
}

QCoro::Task<> SignOutCleaners::runAll(Ref ref) {
  for (const SignOutCleaner& cleaner : all()) {
    bool failed = false;
    QString reason;
    try {
      co_await cleaner.clean(ref);
    } catch (const std::exception& e) {
      failed = true;
      reason = QString::fromUtf8(e.what());
    } catch (...) {
      failed = true;
    }
    if (failed) qCWarning(lcSignOut) << "auth.sign_out_cleaner_failed" << cleaner.name << reason;
  }
}

SignOutCleanerRegistration::SignOutCleanerRegistration(QString name, int order,
                                                       std::function<QCoro::Task<>(Ref)> clean) {
  SignOutCleaners::add(SignOutCleaner{std::move(name), order, std::move(clean)});
}

}  // namespace orvo
