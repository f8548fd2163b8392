#pragma once

// Where PosScreen gets the phone selling screen and the filling-station screen. Both live in a library
// above the selling screens (they embed the invoice browser, the session block and the phone sheets), so
// the program hands their maker in by overriding the provider at start. Without one (`nullptr`, or a
// maker that answers nothing) the classic screen stands in for either.
#include <QWidget>

#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

class PosMobileScreenFactory {
public:
  virtual ~PosMobileScreenFactory() = default;
  // The phone selling screen.
  virtual QWidget* create(ProviderContainer& container, QWidget* parent) = 0;
  // The filling-station screen.
  virtual QWidget* createGasStation(ProviderContainer& container, QWidget* parent) = 0;
};

extern const Provider<std::shared_ptr<PosMobileScreenFactory>> posMobileScreenFactoryProvider;

}  // namespace orvo
