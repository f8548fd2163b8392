// A coroutine handed to Qt: the signal, the timer or the queued call drops the task of each call.
#include <QMetaObject>
#include <functional>

#include "probes/probe_panel.h"

namespace probe {

class Screen : public QObject {
 public:
  void wire(Panel* panel, QTimer* timer) {
    auto onTick = [panel]() -> QCoro::Task<> { co_await panel->save(); };
    connect(timer, &QTimer::timeout, this, onTick);                                           // expect: task-callable
    connect(timer, &QTimer::timeout, panel, &Panel::save);                                    // expect: task-callable
    connect(timer, &QTimer::timeout, this, [panel]() -> QCoro::Task<> { co_await panel->save(); });  // expect: task-callable
    QTimer::singleShot(0, std::bind(&Panel::save, panel));                                    // expect: task-callable
    QTimer::singleShot(0, this, [panel] { return panel->save(); });                           // expect: task-callable
    QTimer::singleShot(0, &saveAll);                                                          // expect: task-callable
    timer->callOnTimeout(panel, &Panel::save);                                                // expect: task-callable
    QMetaObject::invokeMethod(this, onTick, Qt::QueuedConnection);                            // expect: task-callable
    const std::function<void()> later = onTick;                                               // expect: task-callable
    std::function<QCoro::Task<>()> stored = onTick;
    connect(timer, &QTimer::timeout, this, stored);                                           // expect: task-callable
    connect(timer, &QTimer::timeout, this, onSave_);                                          // expect: task-callable
  }

 private:
  std::function<QCoro::Task<>()> onSave_;
};

// A template that hands on whatever it is given is checked where it is instantiated.
template <typename Callback>
void onTimeout(QTimer* timer, QObject* context, Callback callback) {
  QObject::connect(timer, &QTimer::timeout, context, callback);  // expect: task-callable
}

void wireThroughTemplate(Panel* panel, QTimer* timer) {
  onTimeout(timer, panel, [panel]() -> QCoro::Task<> { co_await panel->save(); });
}

}  // namespace probe
