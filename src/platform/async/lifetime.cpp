#include "platform/async/lifetime.h"

#include <QObject>

namespace orvo {

namespace {

// A child of the object it watches: Qt destroys it with its parent, which ends the lifetime.
class LifetimeAnchor final : public QObject {
 public:
  explicit LifetimeAnchor(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("orvo_lifetime_anchor")); }
  Lifetime lifetime() const { return source_.lifetime(); }

 private:
  LifetimeSource source_;
};

}  // namespace

Lifetime lifetimeOf(QObject* object) {
  if (!object) {
    LifetimeSource ended;
    ended.end();
    return ended.lifetime();
  }
  for (QObject* child : object->children()) {
    if (auto* anchor = dynamic_cast<LifetimeAnchor*>(child)) return anchor->lifetime();
  }
  return (new LifetimeAnchor(object))->lifetime();
}

}  // namespace orvo
