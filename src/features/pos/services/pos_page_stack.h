#pragma once

// The full-screen pages opened over the selling screen (the settings page, and the customer screens, the
// back office, the history and the profile as they come): one stack per window, laid over the window's
// content just under its overlay host, so that the dialogs, panels and toasts a page opens show above it.
// Only the top page is shown. Each push answers, once its page is closed, the value the page was closed
// with; the selling screens' route observer (posRouteObserver) hears every push and pop.
//
//   auto opening = PosPageStack::of(view->widget())->push(new SettingsScreen(...));
//   const std::any result = co_await std::move(opening);      // inside the page: PosPageStack::close(this, value)
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>

#include "platform/async/completer.h"

namespace orvo {

class PosPageStack : public QWidget {
  Q_OBJECT

public:
  // The stack of `widget`'s window, made on first use; nullptr when the window has no overlay host.
  static PosPageStack* of(const QWidget* widget);
  // Whether an open page lies over `widget`: true for the content under the stack and for the widgets of
  // a page below the top one.
  static bool covers(const QWidget* widget);
  // Closes the open page that is or holds `pageOrChild` with `result` (with the pages above it, which
  // answer nothing); nothing when no stack holds it.
  static void close(const QWidget* pageOrChild, std::any result = {});

  ~PosPageStack() override;

  // Shows `page` over everything the stack holds, takes ownership of it, and completes once the page is
  // closed, with the value it was closed with (an empty value when it closed without one or was deleted).
  QCoro::Task<std::any> push(QWidget* page);
  // Closes the top page with `result`; nothing when no page is open.
  void pop(std::any result = {});

  int depth() const { return static_cast<int>(pages_.size()); }
  QWidget* top() const;

Q_SIGNALS:
  void pushed(QWidget* page);
  void popped();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit PosPageStack(QWidget* content);

  struct Entry {
    QPointer<QWidget> page;
    Completer<std::any> closed;
  };

  void closeAt(int index, std::any result);
  void forget(QWidget* page);
  void showTop();
  int indexHolding(const QWidget* widget) const;

  QList<Entry> pages_;
};

}  // namespace orvo
