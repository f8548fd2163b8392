#include "platform/reactive/provider_base.h"

#include "platform/reactive/provider_element.h"

namespace orvo {

namespace {

std::uint64_t nextSequence() {
  // Providers are declared as globals; a function-local counter is ready whatever the order of
  // their initialisation.
  static std::uint64_t counter = 0;
  return ++counter;
}

}  // namespace

ProviderBase::ProviderBase(ProviderOptions options)
    : sequence_(nextSequence()), name_(std::move(options.name)), tag_(std::move(options.tag)) {
  if (name_.isEmpty()) name_ = QStringLiteral("provider #") + QString::number(sequence_);
}

std::unique_ptr<detail::ProviderElementBase> ProviderOverride::createElement(ProviderContainer& container) const {
  return factory_(container);
}

}  // namespace orvo
