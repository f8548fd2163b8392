#pragma once

// StreamProvider<T>: values pushed over time; readers get AsyncValue<T> (loading until the first
// value). The build function sets up the source and pushes through an emitter; the source is torn
// down in ref.onDispose, and pushes after the build ended are ignored.
//
//   inline const StreamProvider<bool> isOnlineProvider{
//       [](Ref& ref, StreamEmitter<bool> emitter) {
//         auto* monitor = new ConnectivityMonitor;
//         QObject::connect(monitor, &ConnectivityMonitor::changed, monitor,
//                          [emitter](bool online) { emitter.add(online); });
//         ref.onDispose([monitor] { delete monitor; });
//       },
//       {.name = "isOnlineProvider"}};
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/reactive/async_element.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

template <typename T>
class StreamEmitter {
public:
  explicit StreamEmitter(Ref ref) : ref_(std::move(ref)) {}

  // Pushes a value (becomes the data).
  void add(T value) const { push(AsyncValue<T>::data(std::move(value))); }
  // Pushes an error (the previous data stays readable).
  void addError(std::exception_ptr error) const { push(AsyncValue<T>::error(std::move(error))); }
  // The build this emitter belongs to is still current.
  bool active() const { return ref_.mounted(); }

private:
  void push(AsyncValue<T> next) const {
    auto* element = static_cast<detail::AsyncElement<T>*>(detail::RefAccess::element(ref_));
    if (element) element->pushState(std::move(next));
  }

  Ref ref_;
};

namespace detail {

template <typename T>
class StreamElement : public AsyncElement<T> {
public:
  StreamElement(ProviderContainer& container, const ProviderBase& provider,
                std::function<void(Ref&, StreamEmitter<T>)> start)
      : AsyncElement<T>(container, provider), start_(std::move(start)) {}

protected:
  void startLoad(Ref& ref) override { start_(ref, StreamEmitter<T>(ref)); }

private:
  std::function<void(Ref&, StreamEmitter<T>)> start_;
};

}  // namespace detail

template <typename T>
class StreamProvider : public AsyncProviderBase<T> {
public:
  using Start = std::function<void(Ref&, StreamEmitter<T>)>;

  explicit StreamProvider(Start start, ProviderOptions options = {})
      : AsyncProviderBase<T>(std::move(options)), start_(std::move(start)) {}

  std::unique_ptr<detail::ProviderElementBase> createElement(ProviderContainer& container) const override {
    return std::make_unique<detail::StreamElement<T>>(container, *this, start_);
  }

  // In the container this override goes to, the provider pushes `value` once per build.
  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref&, StreamEmitter<T> emit) { emit.add(value); });
  }

  // In the container this override goes to, `start` sets up the source.
  ProviderOverride overrideWith(Start start) const {
    return ProviderOverride(*this, [this, start = std::move(start)](ProviderContainer& container) {
      return std::make_unique<detail::StreamElement<T>>(container, *this, start);
    });
  }

private:
  Start start_;
};

}  // namespace orvo
