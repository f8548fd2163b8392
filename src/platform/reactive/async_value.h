#pragma once

// The state of an asynchronous provider: loading, data or error. A reload keeps what was there
// before: while loading again (or after a failed load) the previous data stays readable, so a view
// can keep showing it with a busy mark.
#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

#include "platform/reactive/provider_error.h"

namespace orvo {

template <typename T>
class AsyncValue {
public:
  using ValueType = T;

  // Loading, with nothing from before.
  AsyncValue() = default;

  static AsyncValue loading() { return AsyncValue(); }
  static AsyncValue data(T value) {
    AsyncValue result;
    result.value_.emplace(std::move(value));
    result.loading_ = false;
    return result;
  }
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue result;
    result.error_ = std::move(error);
    result.loading_ = false;
    return result;
  }

  // A load is in flight (the first one, or a reload that may still show older data or an error).
  bool isLoading() const { return loading_; }
  // Loading again while a value or an error from before is still shown.
  bool isRefreshing() const { return loading_ && (value_.has_value() || error_ != nullptr); }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }

  // The data, also the previous data kept while reloading or after an error. Without data it rethrows
  // the error, or throws ProviderError while still loading.
  const T& value() const& {
    requireValue();
    return *value_;
  }
  T value() && {
    requireValue();
    return std::move(*value_);
  }
  // A copy of the data when there is any (see value()), else nothing.
  std::optional<T> valueOrNull() const { return value_; }

  std::exception_ptr error() const { return error_; }
  // The error's text, empty without an error.
  QString errorMessage() const { return exceptionMessage(error_); }

  // This state on top of `previous`: loading keeps the previous data and error, an error keeps the
  // previous data, data replaces everything.
  AsyncValue copyWithPrevious(const AsyncValue& previous) const {
    AsyncValue result = *this;
    if (loading_) {
      if (!result.value_) result.value_ = previous.value_;
      if (!result.error_) result.error_ = previous.error_;
    } else if (error_ && !result.value_) {
      result.value_ = previous.value_;
    }
    return result;
  }

  bool operator==(const AsyncValue& other) const
    requires std::equality_comparable<T>
  {
    return loading_ == other.loading_ && error_ == other.error_ && value_ == other.value_;
  }

private:
  void requireValue() const {
    if (value_) return;
    if (error_) std::rethrow_exception(error_);
    throw ProviderError(QStringLiteral("The value is still loading"));
  }

  std::optional<T> value_;
  std::exception_ptr error_;
  bool loading_ = true;
};

}  // namespace orvo
