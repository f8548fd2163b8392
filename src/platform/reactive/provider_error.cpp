/*
 * Turns provider failures into readable text: a tagged invalidation's message joins each failed
 * provider's name with its exception's text, as in `aProvider (timeout), bProvider (Unknown
 * error)`.
 */
#include "platform/reactive/provider_error.h"

#include <QStringList>

namespace orvo {

ProviderError::ProviderError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

QString describeFailures(const QString& tag, const std::vector<ProviderFailure>& failures) {
  QStringList parts;
  for (const ProviderFailure& failure : failures) {
    parts << failure.provider + QStringLiteral(" (") + exceptionMessage(failure.error) + QStringLiteral(")");
  }
  return QStringLiteral("Invalidating the providers tagged \"") + tag + QStringLiteral("\" failed for: ") +
         parts.join(QStringLiteral(", "));
}

}  // namespace

// The base is initialised before the member, so the message is built from `failures` before the
// list is moved away.
TaggedInvalidationError::TaggedInvalidationError(const QString& tag, std::vector<ProviderFailure> failures)
    : ProviderError(describeFailures(tag, failures)), failures_(std::move(failures)) {}

QString exceptionMessage(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined, so no error gives an empty text.
  if (!error) return QString();
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace orvo
