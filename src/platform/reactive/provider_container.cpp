/*
 * Runs the dependency graph of one container. Elements move from Dirty through Building to Built;
 * invalidation sends them and their dependents back to Dirty and ends their current builds. That
 * step only queues rebuilds and notifications, and drain() carries them out once no build is on
 * the stack. Public operations therefore collect failures while they mark and build, drain, and
 * only then rethrow or log what went wrong.
 */
#include "platform/reactive/provider_container.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <unordered_set>

namespace orvo {

// Overrides are keyed by the provider's address, so two providers with the same name don't clash.
ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides) {
  for (auto& override : overrides) {
    const ProviderBase* provider = &override.provider();
    if (overrides_.contains(provider)) {
      throw ProviderError(provider->name() + QStringLiteral(" is overridden twice"));
    }
    overrides_.emplace(provider, std::move(override));
  }
}

ProviderContainer::~ProviderContainer() {
  // From here on elementFor() refuses new elements, build() throws and drain() returns at once, so
  // onDispose callbacks can't bring providers back to life.
  disposing_ = true;
  alive_.end();
  rebuildQueue_.clear();
  notifications_.clear();

  // Dependents before what they depend on: a dependent's onDispose may still use what its
  // dependency built (the way members are destroyed before the object they point into).
  std::vector<Element*> order;
  std::unordered_set<Element*> visited;
  // Depth-first, adding an element after its dependents: if C watches B and B watches A, visiting
  // A yields C, B, A. The visited set keeps an element reached by two paths from being disposed
  // twice.
  std::function<void(Element*)> visit = [&](Element* element) {
    if (!visited.insert(element).second) return;
    for (Element* dependent : element->dependents_) visit(dependent);
    order.push_back(element);
  };
  for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) visit(*it);

  Failures failures;
  for (Element* element : order) {
    // A Dirty element has no build left to dispose: markDirty() already did it, or none ever ran.
    if (element->phase_ != Element::Phase::Dirty) disposeBuild(*element, failures);
  }
  for (Element* element : order) element->containerDisposing();
  logFailures(failures);
  // Elements go in reverse creation order; each detaches its remaining listeners.
  while (!creationOrder_.empty()) {
    Element* element = creationOrder_.back();
    creationOrder_.pop_back();
    elements_.erase(&element->provider());
  }
}

ProviderContainer::Element* ProviderContainer::existing(const ProviderBase& provider) const {
  auto it = elements_.find(&provider);
  return it == elements_.end() ? nullptr : it->second.get();
}

bool ProviderContainer::exists(const ProviderBase& provider) const { return existing(provider) != nullptr; }

// Creates the element when missing but doesn't build it; callers follow up with ensureBuilt(). An
// existing element is still returned during disposal, so callbacks can read values that are
// already built.
ProviderContainer::Element& ProviderContainer::elementFor(const ProviderBase& provider) {
  if (Element* element = existing(provider)) return *element;
  if (disposing_) {
    throw ProviderDisposedError(provider.name() + QStringLiteral(" was read while the container was disposed"));
  }
  auto override = overrides_.find(&provider);
  std::unique_ptr<Element> created =
      override != overrides_.end() ? override->second.createElement(*this) : provider.createElement(*this);
  Element* element = created.get();
  elements_.emplace(&provider, std::move(created));
  creationOrder_.push_back(element);
  return *element;
}

void ProviderContainer::ensureBuilt(Element& element, Failures& failures) {
  switch (element.phase_) {
    case Element::Phase::Built:
      return;
    // Reaching an element that is still building means its own build led back to it.
    case Element::Phase::Building:
      throw ProviderCycleError(cycleMessage(element));
    case Element::Phase::Dirty:
      build(element, failures);
      return;
  }
}

void ProviderContainer::build(Element& element, Failures& failures) {
  if (disposing_) {
    throw ProviderDisposedError(element.name() + QStringLiteral(" was read while the container was disposed"));
  }
  element.phase_ = Element::Phase::Building;
  element.staleBuild_ = false;
  // Each build gets its own state object, so disposeBuild() can cut off the copies of an old ref
  // without touching the ref of a later build.
  element.ref_ = Ref(std::make_shared<detail::RefState>(detail::RefState{this, &element, alive_.lifetime()}));
  Ref ref = element.ref_;
  buildStack_.push_back(&element);
  // A build and what it starts belong to this container, whoever asked for the value.
  const detail::ChainScope chain(std::make_shared<detail::ChainContext>(lifetime()));
  try {
    element.performBuild(ref, failures);
  } catch (...) {
    // performBuild keeps build errors itself; this is a fault of the element.
    buildStack_.pop_back();
    // Left in Building, the element would report a false cycle on the next read.
    element.phase_ = Element::Phase::Built;
    throw;
  }
  buildStack_.pop_back();
  element.phase_ = Element::Phase::Built;
  // An invalidation that arrived during the build was only flagged. It takes effect now, when the
  // build's dependencies and callbacks are complete and can be disposed together.
  if (element.staleBuild_) {
    element.staleBuild_ = false;
    markDirty(element, failures);
  }
}

// Starts at the first occurrence of the element on the stack: with A, B, C building and B read
// again, the message shows B -> C -> B and leaves out A.
QString ProviderContainer::cycleMessage(const Element& element) const {
  QStringList chain;
  auto start = std::find(buildStack_.begin(), buildStack_.end(), &element);
  for (auto it = start; it != buildStack_.end(); ++it) chain << (*it)->name();
  chain << element.name();
  return QStringLiteral("Dependency cycle: ") + chain.join(QStringLiteral(" -> "));
}

void ProviderContainer::markDirty(Element& element, Failures& failures) {
  switch (element.phase_) {
    case Element::Phase::Dirty:
      return;
    case Element::Phase::Building:
      element.staleBuild_ = true;
      return;
    case Element::Phase::Built:
      break;
  }
  // Set before visiting dependents, so an element reached again by another path returns early.
  element.phase_ = Element::Phase::Dirty;
  rebuildQueue_.push_back(&element);
  // A copy, because each dependent's disposeBuild() erases itself from the original list.
  // Dependents go first, so their onDispose callbacks run before those of this element.
  const std::vector<Element*> dependents = element.dependents_;
  for (Element* dependent : dependents) markDirty(*dependent, failures);
  disposeBuild(element, failures);
}

void ProviderContainer::disposeBuild(Element& element, Failures& failures) {
  if (element.ref_.state_) element.ref_.state_->element = nullptr;
  {
    // Moved to a local so the subscriptions end at this brace, before any onDispose callback runs.
    auto subscriptions = std::move(element.ownedSubscriptions_);
    element.ownedSubscriptions_.clear();
  }
  // The next build records its dependencies afresh, so a provider it no longer watches stops
  // invalidating it.
  for (Element* dependency : element.dependencies_) std::erase(dependency->dependents_, &element);
  element.dependencies_.clear();
  auto callbacks = std::move(element.onDispose_);
  element.onDispose_.clear();
  // Callbacks run last registered first. One that throws is recorded and the rest still run.
  for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      failures.push_back({element.name(), std::current_exception()});
    }
  }
}

void ProviderContainer::addDependency(Element& dependent, Element& dependency) {
  // A Dirty dependent has no current build to attach the edge to; its next build adds its own.
  if (&dependent == &dependency || dependent.phase_ == Element::Phase::Dirty) return;
  if (std::find(dependent.dependencies_.begin(), dependent.dependencies_.end(), &dependency) !=
      dependent.dependencies_.end()) {
    return;
  }
  dependent.dependencies_.push_back(&dependency);
  dependency.dependents_.push_back(&dependent);
}

// Only queues: the listeners' delivery waits for drain(), which empties the rebuild queue first,
// so listeners run after rebuilds of the dependents marked here.
void ProviderContainer::elementChanged(Element& element, std::function<void(Failures&)> deliver,
                                       Failures& failures) {
  if (deliver) notifications_.push_back({std::move(deliver)});
  const std::vector<Element*> dependents = element.dependents_;
  for (Element* dependent : dependents) markDirty(*dependent, failures);
}

void ProviderContainer::drain(Failures& failures) {
  if (draining_ || disposing_ || !buildStack_.empty()) return;
  draining_ = true;
  // Clears the flag on every way out; if it stayed set after an exception, later drains would do
  // nothing.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{draining_};

  for (;;) {
    if (!rebuildQueue_.empty()) {
      Element* element = rebuildQueue_.front();
      rebuildQueue_.pop_front();
      // Entries may be outdated. An element queued twice, or read since it was queued, is already
      // Built and is skipped; one without listeners stays Dirty until somebody reads it.
      if (element->phase_ != Element::Phase::Dirty || !element->hasListeners()) continue;
      try {
        ensureBuilt(*element, failures);
      } catch (...) {
        failures.push_back({element->name(), std::current_exception()});
        continue;
      }
      // performBuild() stores a build's error instead of throwing, so it has to be collected here.
      if (std::exception_ptr error = element->buildError()) failures.push_back({element->name(), error});
      continue;
    }
    if (!notifications_.empty()) {
      // Taken off the queue before the call, since a listener may queue more work. Only one is
      // delivered per round, so rebuilds it causes run before the next listener.
      Notification notification = std::move(notifications_.front());
      notifications_.pop_front();
      notification.deliver(failures);
      continue;
    }
    break;
  }
}

// With three failures the first is rethrown and the other two are logged. The list is empty
// afterwards, whichever way this ends.
void ProviderContainer::finish(Failures& failures) {
  drain(failures);
  if (failures.empty()) return;
  std::exception_ptr first = failures.front().error;
  if (failures.size() > 1) logFailures(Failures(failures.begin() + 1, failures.end()));
  failures.clear();
  std::rethrow_exception(first);
}

void ProviderContainer::finishDetached(Failures& failures) {
  drain(failures);
  logFailures(failures);
  failures.clear();
}

void ProviderContainer::logFailures(const Failures& failures) {
  // Names only: messages may carry data that does not belong in a log.
  for (const ProviderFailure& failure : failures) {
    qWarning().noquote() << "[providers] failure in" << failure.provider << "with nobody to report it to";
  }
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  // Looks up without creating, so invalidating a provider that was never read costs no element.
  Element* element = existing(provider);
  if (!element) return;
  Failures failures;
  markDirty(*element, failures);
  finish(failures);
}

void ProviderContainer::invalidateTagged(const QString& tag) { invalidateTaggedWhere(tag, [](int) { return true; }); }

void ProviderContainer::invalidateTagged(const QString& tag, const std::vector<int>& orders) {
  invalidateTaggedWhere(tag, [&orders](int order) { return std::find(orders.begin(), orders.end(), order) != orders.end(); });
}

void ProviderContainer::invalidateTaggedWhere(const QString& tag, const std::function<bool(int)>& includes) {
  std::vector<Element*> tagged;
  for (Element* element : creationOrder_) {
    const auto& providerTag = element->provider().tag();
    if (providerTag && providerTag->name == tag && includes(providerTag->order)) tagged.push_back(element);
  }
  // For example, order 2 with sequence 5, order 1 with sequence 9 and order 1 with sequence 3 are
  // handled as sequence 3, 9, 5.
  std::stable_sort(tagged.begin(), tagged.end(), [](const Element* a, const Element* b) {
    const int orderA = a->provider().tag()->order;
    const int orderB = b->provider().tag()->order;
    if (orderA != orderB) return orderA < orderB;
    return a->provider().sequence() < b->provider().sequence();
  });

  Failures failures;
  // An element already disposed as a dependent of an earlier one is passed over by markDirty().
  // Draining waits until all are marked, so no rebuild reads a tagged provider that is about to be
  // invalidated.
  for (Element* element : tagged) markDirty(*element, failures);
  drain(failures);
  if (!failures.empty()) throw TaggedInvalidationError(tag, std::move(failures));
}

// --- ProviderElementBase ---

namespace detail {

ProviderElementBase::ProviderElementBase(ProviderContainer& container, const ProviderBase& provider)
    : container_(&container), provider_(&provider) {}

ProviderElementBase::~ProviderElementBase() = default;

void ProviderElementBase::ensureBuilt(Failures& failures) { container_->ensureBuilt(*this, failures); }

void ProviderElementBase::publishChange(std::function<void(Failures&)> deliver, Failures& failures) {
  container_->elementChanged(*this, std::move(deliver), failures);
}

void ProviderElementBase::finishOperation(Failures& failures) { container_->finish(failures); }

void ProviderElementBase::finishDetached(Failures& failures) { container_->finishDetached(failures); }

}  // namespace detail

// --- Ref ---

detail::ProviderElementBase& Ref::element() const {
  if (!mounted()) {
    throw ProviderError(QStringLiteral(
        "This ref belongs to a build that has ended (its provider was invalidated or disposed); "
        "test ref.mounted() after an await"));
  }
  return *state_->element;
}

ProviderContainer& Ref::container() const { return *element().container_; }

void Ref::invalidate(const ProviderBase& provider) { container().invalidate(provider); }

void Ref::invalidateSelf() {
  // Both references are taken first, because markDirty() can end the build this ref belongs to,
  // after which element() would throw. Called inside the build itself, it only flags the build as
  // stale.
  auto& self = element();
  auto& owner = *self.container_;
  ProviderContainer::Failures failures;
  owner.markDirty(self, failures);
  owner.finish(failures);
}

void Ref::invalidateTagged(const QString& tag) { container().invalidateTagged(tag); }
void Ref::invalidateTagged(const QString& tag, const std::vector<int>& orders) {
  container().invalidateTagged(tag, orders);
}

// The callback belongs to the current build and is dropped once that build is disposed; a rebuild
// has to register it again.
void Ref::onDispose(std::function<void()> callback) { element().onDispose_.push_back(std::move(callback)); }

}  // namespace orvo
