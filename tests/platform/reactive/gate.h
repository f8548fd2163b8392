#pragma once

// A hand-opened awaitable for tests: a coroutine awaiting a Gate stays suspended until the test opens
// (or fails) it, and then resumes right inside open(). Loads chains one gate per started load, so a
// test decides in which order the loads of several builds finish.
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvo::test {

template <typename T>
class Gate {
public:
  // The compiler may copy an awaiter, so the one handed to co_await only points at the gate.
  class Awaiter {
  public:
    explicit Awaiter(Gate* gate) : gate_(gate) {}
    bool await_ready() const noexcept { return gate_->value_.has_value() || gate_->error_ != nullptr; }
    void await_suspend(std::coroutine_handle<> waiter) { gate_->waiter_ = waiter; }
    T await_resume() const {
      if (gate_->error_) std::rethrow_exception(gate_->error_);
      return *gate_->value_;
    }

  private:
    Gate* gate_;
  };

  void open(T value) {
    value_ = std::move(value);
    resume();
  }
  void fail(const char* message) {
    error_ = std::make_exception_ptr(std::runtime_error(message));
    resume();
  }

private:
  void resume() {
    if (auto waiter = std::exchange(waiter_, nullptr)) waiter.resume();
  }

  std::optional<T> value_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

template <typename T>
QCoro::Task<T> awaitGate(std::shared_ptr<Gate<T>> gate) {
  co_return co_await typename Gate<T>::Awaiter(gate.get());
}

// One gate per load started: loads.gate(0) is the first load's.
template <typename T>
class Loads {
public:
  QCoro::Task<T> next() {
    gates_.push_back(std::make_shared<Gate<T>>());
    return awaitGate(gates_.back());
  }
  Gate<T>& gate(std::size_t index) { return *gates_.at(index); }
  std::size_t started() const { return gates_.size(); }

private:
  std::vector<std::shared_ptr<Gate<T>>> gates_;
};

}  // namespace orvo::test
