#pragma once

// What a sign-out empties besides the session: every store that keeps the signed-out user's data on the
// device registers one cleaner here, from the source file that builds the store's provider, e.g.
//
//   const SignOutCleanerRegistration kShiftCacheCleaner{
//       QStringLiteral("businessShiftCache"), 20,
//       [](Ref ref) -> QCoro::Task<> { ref.read(posOperationalStorageProvider)->clearBusinessShiftCaches(); co_return; }};
//
// The sign-out runs the cleaners by ascending order (registration order on ties) after the session was
// cleared; a failing cleaner is logged and the rest still run. Cleaners get the signing-out notifier's ref
// to read the providers they need.
#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <vector>

#include "platform/reactive/ref.h"

namespace orvo {

struct SignOutCleaner {
  QString name;  // for the log
  int order = 0;
  std::function<QCoro::Task<>(Ref)> clean;
};

// The orders of the cleaners the program has, low first.
namespace sign_out_order {
inline constexpr int kCatalogCache = 10;
inline constexpr int kBusinessShiftCache = 20;
}  // namespace sign_out_order

class SignOutCleaners {
public:
  SignOutCleaners() = delete;

  static void add(SignOutCleaner cleaner);
  // The registered cleaners, sorted by order (registration order on ties).
  static std::vector<SignOutCleaner> all();
  // Runs every cleaner; failures are logged with the cleaner's name and never passed on.
  static QCoro::Task<> runAll(Ref ref);
};

// Registers a cleaner when constructed; meant for a namespace-scope constant.
struct SignOutCleanerRegistration {
  SignOutCleanerRegistration(QString name, int order, std::function<QCoro::Task<>(Ref)> clean);
};

}  // namespace orvo
