#pragma once

// The table, waiter and waiter-call views against the local back end (with its realtime service): the
// selling state signed in at the demo restaurant with its catalogue, a window with its overlay host and a
// screen the pickers open over, the passcode pad in place, and pictures saved for a person to look at
// (<build>/screenshots/pos_tables_ui).
//
// The board: six tables; tables 2 and 5 hold an open draft each, saved through checkout with a waiter, a
// customer and a custom-field value on the dine-in order type.
#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "core/models/pos_table.h"
#include "core/models/pos_waiter.h"
#include "features/pos/selling_fixture.h"
#include "features/settings/models/app_settings.h"
#include "platform/async/spawn.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/wait_until.h"

namespace orvo::test {

// A task started in the background and what it ended with.
template <typename T>
struct Running {
  std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
  bool done() const { return result->has_value(); }
  const T& value() const { return **result; }
};

template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
  *result = co_await std::move(task);
}

inline QCoro::Task<> keepDone(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> result) {
  co_await std::move(task);
  *result = true;
}

class TablesUiFixture : public SellingFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // The window in `language` (the shipped translations) with the screen the views open over.
  void openWindow(const QString& language = QStringLiteral("en"), QSize size = {1280, 800});
  // The realtime service of the local back end as the deployment's (before signing in).
  void useRealtime();
  // Six tables, tables 2 and 5 with an open draft (see above); the cart is empty afterwards.
  void fillBoard();
  // The passcode 1234 on and asked before releasing a table.
  void requirePasscode();
  void setSettings(const std::function<void(AppSettings&)>& change);

  PosTable table(const QString& id);
  PosWaiter waiter(const QString& id);
  MgmtCustomer customer(const QString& id);

  template <typename T>
  Running<T> start(QCoro::Task<T> task) {
    Running<T> running;
    spawn(keepResult(std::move(task), running.result), "test task");
    settle();
    return running;
  }
  Running<bool> start(QCoro::Task<> task) {
    Running<bool> running;
    spawn(keepDone(std::move(task), running.result), "test task");
    settle();
    return running;
  }

  // The first visible widget of that type and name over the window (dialogs and panels included).
  template <typename T>
  T* shown(const QString& name = {}) const {
    for (T* widget : window_->findChildren<T*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  static bool canTakeClick(QWidget* widget);
  // Clicks once the target can take it (and any panel in front has slid into place).
  void click(QWidget* target);
  void typePasscode(const QString& code);
  QString toast() const { return PosToast::current() ? PosToast::current()->message() : QString(); }
  static void settle();
  void saveScreenshot(const QString& name);

  std::shared_ptr<PosViewContext> screenView() { return posViewContextOf(screen_); }

  QString language_ = QStringLiteral("en");
  std::unique_ptr<QWidget> window_;
  OverlayHost* host_ = nullptr;
  QWidget* screen_ = nullptr;
  QString draftOnTable2_;
  QString draftOnTable5_;
};

}  // namespace orvo::test
