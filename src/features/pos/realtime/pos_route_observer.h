#pragma once

// The selling screens' route observer: the application reports the routes it pushes and pops (the
// dialogs, side panels and bottom sheets of the overlay host, and screens), and a subscriber is told
// whenever a route above it is popped, so that it can take the barcode focus back.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace orvo {

class OverlayHost;

class PosRouteObserver : public QObject {
  Q_OBJECT

public:
  explicit PosRouteObserver(QObject* parent = nullptr);

  // `didPopNext` is called whenever a route above the subscriber is popped. Subscribing again replaces the
  // callback; a destroyed subscriber is forgotten.
  void subscribe(QObject* subscriber, std::function<void()> didPopNext);
  void unsubscribe(QObject* subscriber);
  bool isSubscribed(const QObject* subscriber) const;

  // Follows the dialogs, side panels and bottom sheets of the host as routes.
  void observe(OverlayHost* host);

  void didPush();
  void didPop();

private:
  struct Subscriber {
    QPointer<QObject> object;
    std::function<void()> didPopNext;
  };
  std::vector<Subscriber> subscribers_;
};

// The one observer of the program.
PosRouteObserver& posRouteObserver();

}  // namespace orvo
