#pragma once

// Errors raised by the provider container, and the readable message of any caught exception.
#include <QString>

#include <exception>
#include <stdexcept>
#include <vector>

namespace orvo {

// Misuse of the container: a ref used after its provider was disposed, a notifier read before its
// first build, a provider overridden twice, and the like.
class ProviderError : public std::runtime_error {
public:
  explicit ProviderError(const QString& message);
};

// A provider that (directly or through others) reads itself while it is being built.
// The message names the chain, e.g. "Dependency cycle: aProvider -> bProvider -> aProvider".
class ProviderCycleError : public ProviderError {
public:
  using ProviderError::ProviderError;
};

// The container was disposed while something was still waiting for a provider.
class ProviderDisposedError : public ProviderError {
public:
  using ProviderError::ProviderError;
};

// One provider that failed during a container operation, by name.
struct ProviderFailure {
  QString provider;
  std::exception_ptr error;
};

// Thrown by ProviderContainer::invalidateTagged after every tagged provider was invalidated, when at
// least one of them (its disposal, the rebuild it caused or a listener told of it) failed.
class TaggedInvalidationError : public ProviderError {
public:
  TaggedInvalidationError(const QString& tag, std::vector<ProviderFailure> failures);
  const std::vector<ProviderFailure>& failures() const { return failures_; }

private:
  std::vector<ProviderFailure> failures_;
};

// The text of a caught exception: what() for std::exception, a fixed text otherwise.
QString exceptionMessage(const std::exception_ptr& error);

}  // namespace orvo
