#pragma once

// Where PosScreen gets the phone selling screen. The phone screen lives in a library above the selling
// screens (it embeds the invoice browser, the session block and the bottom sheets), so the program hands
// its maker in by overriding the provider at start. Without one (`nullptr`, or a maker that answers
// nothing) the classic screen stands in for it.
#include <QWidget>

#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

class PosMobileScreenFactory {
public:
  virtual ~PosMobileScreenFactory() = default;
  virtual QWidget* create(ProviderContainer& container, QWidget* parent) = 0;
};

extern const Provider<std::shared_ptr<PosMobileScreenFactory>> posMobileScreenFactoryProvider;

}  // namespace orvo
