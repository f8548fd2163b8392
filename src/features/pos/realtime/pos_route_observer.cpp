/*
 * Tells subscribers when a dialog, side panel or bottom sheet has been removed from an observed
 * overlay host. observe() passes the host's signals through isRoute to didPush, which does
 * nothing, and didPop, which calls the subscribers in the order they subscribed.
 */
#include "features/pos/realtime/pos_route_observer.h"

#include <algorithm>

#include "platform/ui/overlay_host.h"

namespace orvo {
namespace {

bool isRoute(OverlayHost::Layer layer) {
  return layer == OverlayHost::Layer::Dialog || layer == OverlayHost::Layer::SidePanel ||
         layer == OverlayHost::Layer::BottomSheet;
}

}  // namespace

PosRouteObserver::PosRouteObserver(QObject* parent) : QObject(parent) {}

void PosRouteObserver::subscribe(QObject* subscriber, std::function<void()> didPopNext) {
  if (!subscriber) return;
  for (Subscriber& entry : subscribers_) {
    // Subscribing again replaces the callback and keeps the place in the order, so one removal
    // calls a subscriber once.
    if (entry.object == subscriber) {
      entry.didPopNext = std::move(didPopNext);
      return;
    }
  }
  subscribers_.push_back({QPointer<QObject>(subscriber), std::move(didPopNext)});
}

void PosRouteObserver::unsubscribe(QObject* subscriber) {
  std::erase_if(subscribers_, [subscriber](const Subscriber& entry) { return entry.object == subscriber; });
}

bool PosRouteObserver::isSubscribed(const QObject* subscriber) const {
  return std::any_of(subscribers_.begin(), subscribers_.end(),
                     [subscriber](const Subscriber& entry) { return entry.object == subscriber; });
}

void PosRouteObserver::observe(OverlayHost* host) {
  connect(host, &OverlayHost::overlayShown, this, [this](QWidget*, OverlayHost::Layer layer) {
    if (isRoute(layer)) didPush();
  });
  connect(host, &OverlayHost::overlayRemoved, this, [this](OverlayHost::Layer layer) {
    if (isRoute(layer)) didPop();
  });
}

void PosRouteObserver::didPush() {}

void PosRouteObserver::didPop() {
  std::erase_if(subscribers_, [](const Subscriber& entry) { return entry.object.isNull(); });
  // A callback may subscribe or unsubscribe: call a copy.
  const std::vector<Subscriber> current = subscribers_;
  for (const Subscriber& entry : current) {
    // The copy holds weak pointers, so a subscriber destroyed by an earlier callback is passed
    // over; one that was merely unsubscribed meanwhile is still called.
    if (entry.object && entry.didPopNext) entry.didPopNext();
  }
}

PosRouteObserver& posRouteObserver() {
  static auto* observer = new PosRouteObserver();
  return *observer;
}

}  // namespace orvo
