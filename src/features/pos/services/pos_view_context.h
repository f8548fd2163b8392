#pragma once

// What a selling action needs of the view that started it: whether the view is still shown (an action
// that awaited ends silently once it is gone), where its dialogs and toasts appear, and the toasts
// themselves.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace orvo {

// warning: amber, for an action that succeeded with a part that did not (a closed session whose summary did
// not print).
enum class PosNotificationKind { neutral, error, success, warning };

class PosViewContext {
public:
  virtual ~PosViewContext() = default;

  virtual bool isMounted() const = 0;
  // The view's widget, over whose window dialogs and toasts show; null when it has none.
  virtual QWidget* widget() const = 0;
  virtual void showNotification(const QString& message, PosNotificationKind kind) = 0;
};

// A view shown as a widget: mounted while the widget exists; toasts over its window (one slot, three
// seconds).
class PosWidgetViewContext final : public PosViewContext {
public:
  explicit PosWidgetViewContext(QWidget* view) : view_(view) {}

  bool isMounted() const override { return !view_.isNull(); }
  QWidget* widget() const override { return view_.data(); }
  void showNotification(const QString& message, PosNotificationKind kind) override;

private:
  QPointer<QWidget> view_;
};

inline std::shared_ptr<PosViewContext> posViewContextOf(QWidget* view) {
  return std::make_shared<PosWidgetViewContext>(view);
}

}  // namespace orvo
