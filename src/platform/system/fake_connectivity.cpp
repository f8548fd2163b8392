#include "platform/system/fake_connectivity.h"

namespace orvo {

FakeConnectivity::FakeConnectivity(bool online, QObject* parent) : Connectivity(parent), online_(online) {}

void FakeConnectivity::setOnline(bool online) {
  if (online == online_) return;
  online_ = online;
  Q_EMIT onlineChanged(online_);
}

}  // namespace orvo
