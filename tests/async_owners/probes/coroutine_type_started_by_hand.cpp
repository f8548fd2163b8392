// A coroutine type of the program's own runs like a task when it can start without being awaited: its promise
// comes from a base class and starts at once, or the type waits to be awaited but its own code resumes it (a
// start(), its destructor, a handle handed to Qt or to code out of sight). Dropped, any of them runs on with
// no owner. A type that only ever destroys its handle never runs unless something awaits it.
#include <QMetaObject>
#include <QTimer>
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

#include "probes/probe_panel.h"

namespace probe {

// The promise lives in a base class, and starts at once.
struct InheritsPromise;
struct EagerPromiseHolder {
  struct promise_type {
    InheritsPromise get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};
struct InheritsPromise : EagerPromiseHolder {};
inline InheritsPromise EagerPromiseHolder::promise_type::get_return_object() { return {}; }

// The same through a class template that names the type it makes.
template <typename Made>
struct EagerBase {
  struct promise_type {
    Made get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};
struct InheritsTemplatePromise : EagerBase<InheritsTemplatePromise> {};

// Waits to be awaited, but start() resumes it.
class StartedByHand {
 public:
  struct promise_type {
    StartedByHand get_return_object() {
      return StartedByHand(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  void start() { handle_.resume(); }

 private:
  explicit StartedByHand(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Waits to be awaited, but its destructor starts it, through a handle kept without its promise's type.
class StartedWhenDropped {
 public:
  struct promise_type {
    StartedWhenDropped get_return_object() {
      return StartedWhenDropped(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  ~StartedWhenDropped() {
    if (handle_) handle_.resume();
  }

 private:
  explicit StartedWhenDropped(std::coroutine_handle<> handle) : handle_(handle) {}
  std::coroutine_handle<> handle_;
};

// Waits to be awaited, but calls its handle (a call resumes it).
class StartedByACall {
 public:
  struct promise_type {
    StartedByACall get_return_object() {
      return StartedByACall(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  void start() { handle_(); }

 private:
  explicit StartedByACall(std::coroutine_handle<> handle) : handle_(handle) {}
  std::coroutine_handle<> handle_;
};

// Waits to be awaited, but hands its handle to Qt, which calls it later.
class StartedByQt {
 public:
  struct promise_type {
    StartedByQt get_return_object() { return StartedByQt(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  void later(QObject* context) { QMetaObject::invokeMethod(context, handle_, Qt::QueuedConnection); }

 private:
  explicit StartedByQt(std::coroutine_handle<> handle) : handle_(handle) {}
  std::coroutine_handle<> handle_;
};

// Waits to be awaited, but keeps its handle as a callable that anyone may call once it is armed.
class StartedThroughAFunction {
 public:
  struct promise_type {
    StartedThroughAFunction get_return_object() {
      return StartedThroughAFunction(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  void arm() { start_ = handle_; }
  void fire() const { start_(); }

 private:
  explicit StartedThroughAFunction(std::coroutine_handle<> handle) : handle_(handle) {}
  std::coroutine_handle<> handle_;
  std::function<void()> start_;
};

// Waits to be awaited, but a lambda it gives a timer resumes it.
template <typename Result>
class StartedByATimer {
 public:
  struct promise_type {
    StartedByATimer get_return_object() {
      return StartedByATimer(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_value(Result) {}
    void unhandled_exception() {}
  };
  void soon() {
    QTimer::singleShot(0, [handle = handle_] { handle.resume(); });
  }

 private:
  explicit StartedByATimer(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Waits to be awaited, but its start is defined out of sight of this unit.
class StartedElsewhere {
 public:
  struct promise_type {
    StartedElsewhere get_return_object() {
      return StartedElsewhere(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  void start();

 private:
  explicit StartedElsewhere(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Waits to be awaited, and lets anyone reach its handle.
struct OpenHandle {
  struct promise_type {
    OpenHandle get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

// Waits to be awaited and only ever destroys its frame: it never runs unless something awaits it.
class OnlyDestroyed {
 public:
  struct promise_type {
    OnlyDestroyed get_return_object() {
      return OnlyDestroyed(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  OnlyDestroyed(OnlyDestroyed&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ~OnlyDestroyed() {
    if (handle_ && !handle_.done()) handle_.destroy();
  }

 private:
  explicit OnlyDestroyed(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

InheritsPromise saveFromABase(Panel* panel) { co_await panel->save(); }
InheritsTemplatePromise saveFromATemplateBase(Panel* panel) { co_await panel->save(); }
StartedByHand saveByHand(Panel* panel) { co_await panel->save(); }
StartedWhenDropped saveWhenDropped(Panel* panel) { co_await panel->save(); }
StartedByACall saveByACall(Panel* panel) { co_await panel->save(); }
StartedByQt saveByQt(Panel* panel) { co_await panel->save(); }
StartedThroughAFunction saveThroughAFunction(Panel* panel) { co_await panel->save(); }
StartedByATimer<int> countByATimer(Panel* panel) { co_return co_await panel->count(); }
StartedElsewhere saveElsewhere(Panel* panel) { co_await panel->save(); }
OpenHandle saveInTheOpen(Panel* panel) { co_await panel->save(); }
OnlyDestroyed saveNever(Panel* panel) { co_await panel->save(); }

class Screen : public QObject {
 public:
  void wire(Panel* panel) {
    saveFromABase(panel);               // expect: dropped-task
    saveFromATemplateBase(panel);       // expect: dropped-task
    saveByHand(panel).start();          // expect: dropped-task
    saveWhenDropped(panel);             // expect: dropped-task
    saveByACall(panel).start();         // expect: dropped-task
    saveByQt(panel).later(this);        // expect: dropped-task
    auto armed = saveThroughAFunction(panel);  // expect: unawaited-task
    armed.arm();
    armed.fire();
    countByATimer(panel).soon();        // expect: dropped-task
    saveElsewhere(panel).start();       // expect: dropped-task
    saveInTheOpen(panel).handle.resume();  // expect: dropped-task
    saveNever(panel);
  }
};

}  // namespace probe
