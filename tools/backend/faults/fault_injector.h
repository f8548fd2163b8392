#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "backend/http/http_response.h"
#include "backend/routing/path_pattern.h"

namespace orvo::backend {

// Answers tests ask for instead of the real ones: "fail the next n calls of this route" and "answer this
// route slowly". Patterns use the router's syntax and match the request's path.
class FaultInjector {
 public:
  // The next `times` matching requests get this answer instead of going to their route. With `namesKey`, a
  // request carrying an "Idempotency-Key" gets it named back, as the back end's own answers do.
  void failNext(const QByteArray& method, const QString& pathPattern, HttpResponse response, int times = 1,
                bool namesKey = false);
  // Every matching request is answered after at least `ms` milliseconds; 0 removes the delay.
  void setDelay(const QByteArray& method, const QString& pathPattern, int ms);
  // Only the next `times` matching requests are answered after at least `ms` milliseconds (a slow answer
  // that a later, quick one overtakes).
  void delayNext(const QByteArray& method, const QString& pathPattern, int ms, int times = 1);
  void clear();

  // Uses up one pending failure of the first matching rule; `namesKey` tells whether it names the key back.
  std::optional<HttpResponse> takeFailure(const QByteArray& method, const QString& encodedPath,
                                          bool* namesKey = nullptr);
  int delayFor(const QByteArray& method, const QString& encodedPath) const;
  // delayFor, with one use of the first matching one-shot delay.
  int takeDelay(const QByteArray& method, const QString& encodedPath);

 private:
  struct Failure {
    QByteArray method;
    PathPattern pattern;
    HttpResponse response;
    int remaining;
    bool namesKey;
  };
  struct Delay {
    QByteArray method;
    PathPattern pattern;
    int ms;
  };

  struct OneShotDelay {
    QByteArray method;
    PathPattern pattern;
    int ms;
    int remaining;
  };

  std::vector<Failure> failures_;
  std::vector<Delay> delays_;
  std::vector<OneShotDelay> oneShotDelays_;
};

}  // namespace orvo::backend
