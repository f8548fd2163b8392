/*
 * Holds a list of connection kinds set by hand.
 */
#include "platform/system/fake_connectivity.h"

namespace orvo {

FakeConnectivity::FakeConnectivity(Kinds kinds, QObject* parent) : Connectivity(parent), kinds_(std::move(kinds)) {}

void FakeConnectivity::setKinds(const Kinds& kinds) {
  // Order counts: {wifi, vpn} after {vpn, wifi} is a change and emits.
  if (kinds == kinds_) return;
  kinds_ = kinds;
  Q_EMIT kindsChanged(kinds_);
}

}  // namespace orvo
