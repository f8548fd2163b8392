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

Lifetime Lifetime::ended() {
  LifetimeSource source;
  source.end();
  return source.lifetime();
}

LifetimeSubscription Lifetime::onEnd(std::function<void()> ended) const {
  if (!state_ || !state_->alive || !ended) return {};
  const int id = ++state_->lastSubscription;
  state_->endSubscribers.emplace_back(id, std::move(ended));
  return LifetimeSubscription(state_, id);
}

void LifetimeSubscription::reset() {
  if (const std::shared_ptr<Lifetime::State> state = state_.lock()) {
    std::erase_if(state->endSubscribers, [this](const auto& subscriber) { return subscriber.first == id_; });
  }
  state_.reset();
  id_ = 0;
}

void LifetimeSource::end() {
  if (!state_->alive) return;
  state_->alive = false;
  // Taken out first: a call may drop subscriptions (its own among them).
  const std::vector<std::pair<int, std::function<void()>>> subscribers = std::exchange(state_->endSubscribers, {});
  for (const auto& subscriber : subscribers) subscriber.second();
}

Lifetime lifetimeOf(QObject* object) {
  if (!object) return Lifetime::ended();
  for (QObject* child : object->children()) {
    if (auto* anchor = dynamic_cast<LifetimeAnchor*>(child)) return anchor->lifetime();
  }
  return (new LifetimeAnchor(object))->lifetime();
}

}  // namespace orvo
