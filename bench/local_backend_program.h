#pragma once

// What the benchmarks that talk to the local back end share: the program pointed at it, and a task run to
// its end from outside any event loop.
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

#include "backend/local_backend.h"
#include "core/config/api_config.h"
#include "core/config/deployment_config.h"

namespace orvo::bench {

// Points the program's API (its "www" environment) at the running `backend`.
inline void useLocalBackend(const backend::LocalBackend& backend) {
  DeploymentConfig deployment = DeploymentConfig::current();
  deployment.wwwHost = backend.origin();
  DeploymentConfig::install(deployment);
  ApiConfig::applyEnvironment(QStringLiteral("www"));
}

template <typename T>
T wait(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}

inline void wait(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

}  // namespace orvo::bench
