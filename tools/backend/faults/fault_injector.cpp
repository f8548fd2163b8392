/*
 * Keeps three rule lists: failures and one-shot delays, which are used up by matching requests,
 * and standing delays, which stay until replaced or cleared. Rules are stored with upper-case
 * methods and looked up by exact comparison, so the lookups need the method in upper case too.
 */
#include "backend/faults/fault_injector.h"

#include <algorithm>

namespace orvo::backend {

void FaultInjector::failNext(const QByteArray& method, const QString& pathPattern, HttpResponse response, int times,
                             bool namesKey) {
  if (times <= 0) return;
  failures_.push_back(Failure{method.toUpper(), PathPattern(pathPattern), std::move(response), times, namesKey});
}

void FaultInjector::setDelay(const QByteArray& method, const QString& pathPattern, int ms) {
  const QByteArray upper = method.toUpper();
  // Dropping the old rule first makes a second call for the same method and pattern text replace
  // the delay; with 0 nothing is put back.
  std::erase_if(delays_, [&](const Delay& d) { return d.method == upper && d.pattern.text() == pathPattern; });
  if (ms > 0) delays_.push_back(Delay{upper, PathPattern(pathPattern), ms});
}

void FaultInjector::delayNext(const QByteArray& method, const QString& pathPattern, int ms, int times) {
  if (times <= 0 || ms <= 0) return;
  oneShotDelays_.push_back(OneShotDelay{method.toUpper(), PathPattern(pathPattern), ms, times});
}

void FaultInjector::clear() {
  failures_.clear();
  delays_.clear();
  oneShotDelays_.clear();
}

std::optional<HttpResponse> FaultInjector::takeFailure(const QByteArray& method, const QString& encodedPath,
                                                       bool* namesKey) {
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->method != method || !it->pattern.match(encodedPath)) continue;
    // Copied before the erase below, which destroys the rule; returning at once keeps the
    // invalidated iterator from being used.
    HttpResponse response = it->response;
    if (namesKey) *namesKey = it->namesKey;
    if (--it->remaining == 0) failures_.erase(it);
    return response;
  }
  return std::nullopt;
}

// Overlapping rules don't add up: delays of 100 and 300 ms give 300.
int FaultInjector::delayFor(const QByteArray& method, const QString& encodedPath) const {
  int ms = 0;
  for (const Delay& delay : delays_) {
    if (delay.method == method && delay.pattern.match(encodedPath)) ms = std::max(ms, delay.ms);
  }
  return ms;
}

int FaultInjector::takeDelay(const QByteArray& method, const QString& encodedPath) {
  int ms = delayFor(method, encodedPath);
  for (auto it = oneShotDelays_.begin(); it != oneShotDelays_.end(); ++it) {
    if (it->method != method || !it->pattern.match(encodedPath)) continue;
    ms = std::max(ms, it->ms);
    // A use is spent even when a standing delay is longer and decides the result.
    if (--it->remaining == 0) oneShotDelays_.erase(it);
    break;
  }
  return ms;
}

}  // namespace orvo::backend
