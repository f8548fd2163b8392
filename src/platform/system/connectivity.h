#pragma once

// The platform's connectivity facility: the list of connection kinds the device has now (Wi-Fi,
// Ethernet, ...), and each change of that list. A list that holds `none` means no connection, whatever
// else it holds; an empty list counts as connected.
#include <QList>
#include <QObject>

namespace orvo {

class Connectivity : public QObject {
  Q_OBJECT

 public:
  enum class Kind { none, wifi, ethernet, mobile, bluetooth, vpn, other };
  Q_ENUM(Kind)
  using Kinds = QList<Kind>;

  using QObject::QObject;

  virtual Kinds kinds() const = 0;

  // False when the list holds `none`.
  static bool isConnected(const Kinds& kinds) { return !kinds.contains(Kind::none); }

 Q_SIGNALS:
  void kindsChanged(const orvo::Connectivity::Kinds& kinds);
};

}  // namespace orvo
