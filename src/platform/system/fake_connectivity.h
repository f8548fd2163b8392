#pragma once

// Connectivity that tests switch by hand.
#include "platform/system/connectivity.h"

namespace orvo {

class FakeConnectivity : public Connectivity {
  Q_OBJECT

 public:
  explicit FakeConnectivity(Kinds kinds = {Kind::ethernet}, QObject* parent = nullptr);

  Kinds kinds() const override { return kinds_; }
  // Emits kindsChanged when the list changes.
  void setKinds(const Kinds& kinds);

 private:
  Kinds kinds_;
};

}  // namespace orvo
