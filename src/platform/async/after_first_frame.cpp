#include "platform/async/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <utility>

#include "platform/async/post_to_event_loop.h"

namespace orvo {

namespace {

bool _shownOnScreen(const QWidget* widget) {
  if (!widget->isVisible()) return false;
  const QWindow* window = widget->window()->windowHandle();
  return window && window->isExposed();
}

// Lives as a child of the widget, so it goes away with it (and takes any queued call with it). Watches
// paint events application-wide because a widget fully covered by opaque children gets none itself.
class FirstFrameWatcher final : public QObject {
public:
  FirstFrameWatcher(QWidget* widget, std::function<void()> fn)
      : QObject(widget), widget_(widget), fn_(std::move(fn)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  ~FirstFrameWatcher() override {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (fired_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* painted = static_cast<QWidget*>(watched);
    if (painted != widget_ && !widget_->isAncestorOf(painted)) return false;
    fired_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    postToEventLoop(this, [this] {
      auto fn = std::move(fn_);
      deleteLater();
      fn();  // may destroy the widget (and this watcher): touch nothing after it
    });
    return false;
  }

private:
  QWidget* widget_;
  std::function<void()> fn_;
  bool fired_ = false;
};

}  // namespace

void afterFirstFrame(QWidget* widget, std::function<void()> fn) {
  if (!widget || !fn) return;
  if (_shownOnScreen(widget)) {
    postToEventLoop(widget, std::move(fn));
    return;
  }
  new FirstFrameWatcher(widget, std::move(fn));
}

}  // namespace orvo
