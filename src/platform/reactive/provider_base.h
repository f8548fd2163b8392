#pragma once

// What every provider is: a global identity with a name and an optional tag. Its state lives in a
// ProviderContainer, which builds it on its first read.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvo {

class ProviderContainer;

namespace detail {
class ProviderElementBase;
}

// Groups providers that are reset together, e.g. ProviderTag{"tenant", 12}; see
// ProviderContainer::invalidateTagged. Lower orders are invalidated first.
struct ProviderTag {
  QString name;
  int order = 0;
};

// Optional settings of a provider declaration:
//   inline const NotifierProvider<CartNotifier> cartProvider{{.name = "cartProvider",
//                                                             .tag = ProviderTag{"tenant", 1}}};
struct ProviderOptions {
  QString name = {};  // used in error messages; "provider #<n>" when empty
  std::optional<ProviderTag> tag = std::nullopt;
};

class ProviderBase {
public:
  explicit ProviderBase(ProviderOptions options);
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;

  const QString& name() const { return name_; }
  const std::optional<ProviderTag>& tag() const { return tag_; }
  // Declaration order: a running number given as providers are constructed.
  std::uint64_t sequence() const { return sequence_; }

  // The state holder of this provider in `container` (used by the container, or by an override).
  virtual std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const = 0;

private:
  std::uint64_t sequence_;
  QString name_;
  std::optional<ProviderTag> tag_;
};

// A provider whose readers get a V: T for Provider<T>, the state for NotifierProvider,
// AsyncValue<T> for the asynchronous kinds.
template <typename V>
class ValueProvider : public ProviderBase {
public:
  using Value = V;
  using ProviderBase::ProviderBase;
};

// Replaces how one provider is built in one container; made by a provider's overrideWith... methods
// and handed to the ProviderContainer constructor.
class ProviderOverride {
public:
  using Factory = std::function<std::unique_ptr<detail::ProviderElementBase>(ProviderContainer&)>;

  ProviderOverride(const ProviderBase& provider, Factory factory)
      : provider_(&provider), factory_(std::move(factory)) {}

  const ProviderBase& provider() const { return *provider_; }
  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const;

private:
  const ProviderBase* provider_;
  Factory factory_;
};

}  // namespace orvo
