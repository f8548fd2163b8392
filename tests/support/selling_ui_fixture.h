#pragma once

// The selling state of SellingFixture with a window its views are shown in: a screen widget
// ("testScreen") they open over with the overlay host laid over it, in the classic look, toasts kept
// until the test dismisses them; helpers to start a flow in the background, find and click what is shown,
// type on the passcode pad and save pictures for a person to look at. What it changes is put back after
// each test.
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "features/pos/services/pos_view_context.h"
#include "core/settings/models/app_settings.h"
#include "platform/async/spawn.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/selling_fixture.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo::test {

// A task started in the background and what it ended with (true once a task without a value ended).
template <typename T>
struct Running {
  std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
  bool done() const { return result->has_value(); }
  const T& value() const { return **result; }
};
// A flow started in the background; done once it ended.
using RunningFlow = Running<bool>;

template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
  *result = co_await std::move(task);
}

inline QCoro::Task<> keepDone(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> result) {
  co_await std::move(task);
  *result = true;
}

class SellingUiFixture : public SellingFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the window in `language` (the shipped translations, with its reading direction).
  void openWindow(const QString& language = QStringLiteral("en"), QSize size = {1280, 800});
  void setSettings(const std::function<void(AppSettings&)>& change);
  // Saves the passcode 1234 and asks for it where `ask` turns it on.
  void requirePasscodeFor(const std::function<void(AppSettings&)>& ask);

  template <typename T>
  Running<T> start(QCoro::Task<T> task) {
    Running<T> running;
    spawn(Lifetime::unowned(), [&] { return keepResult(std::move(task), running.result); }, "test task");
    return running;
  }
  RunningFlow start(QCoro::Task<> task) {
    RunningFlow running;
    spawn(Lifetime::unowned(), [&] { return keepDone(std::move(task), running.result); }, "test flow");
    return running;
  }

  // The first shown widget of that type and name over the window (dialogs and panels included).
  template <typename T>
  T* shown(const QString& name = {}) const {
    return firstShown<T>(window_.get(), name);
  }
  static bool canTakeClick(QWidget* widget) { return test::canTakeClick(widget); }
  // Clicks once the target can take it; fails the test otherwise.
  virtual void click(QWidget* target);
  // Waits for the passcode pad and types the code on its keys.
  void typePasscode(const QString& code);
  QString toast() const { return PosToast::current() ? PosToast::current()->message() : QString(); }
  int dialogsOpen() const { return static_cast<int>(host_->overlays(OverlayHost::Layer::Dialog).size()); }
  static void settle() { settleEvents(); }
  // A picture of the still window as <build>/screenshots/<path>.png.
  void saveWindowPicture(const QString& path) { test::saveWindowPicture(window_.get(), path); }

  std::shared_ptr<PosViewContext> screenView() { return posViewContextOf(screen_); }

  QString language_ = QStringLiteral("en");
  std::unique_ptr<QWidget> window_;
  OverlayHost* host_ = nullptr;
  QWidget* screen_ = nullptr;
};

}  // namespace orvo::test
