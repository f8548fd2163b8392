// A coroutine type of the program's own is a task to the check like QCoro's when it starts at once: dropped,
// kept unawaited or handed to Qt, it runs on with no owner. One that waits to be awaited before it starts
// (its promise suspends first) never runs unless something awaits it.
#include <coroutine>
#include <exception>

#include "probes/probe_panel.h"

namespace probe {

// Starts at once and runs to its end, awaited or not.
struct Started {
  struct promise_type {
    Started get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

// Suspends before its first step: nothing runs until it is awaited.
struct Deferred {
  struct promise_type {
    Deferred get_return_object() { return {}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
};

Started saveInTheBackground(Panel* panel) { co_await panel->save(); }
Deferred saveWhenAwaited(Panel* panel);

class Screen : public QObject {
 public:
  void wire(Panel* panel, QTimer* timer) {
    saveInTheBackground(panel);                                                       // expect: dropped-task
    auto running = saveInTheBackground(panel);                                        // expect: unawaited-task
    connect(timer, &QTimer::timeout, this, [panel]() -> Started { co_await panel->save(); });  // expect: task-callable
    saveWhenAwaited(panel);
  }

 private:
  Started kept_;  // expect: task-member
};

}  // namespace probe
