#pragma once

// A shown window with the overlay host laid over it, in English or Arabic, where the dialog tests open
// their dialogs, with the outcome of a dialog kept for the test and pictures saved for a person to look
// at (<build>/screenshots/pos_dialogs).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_toast.h"
#include "support/program_setup.h"
#include "support/widget_probe.h"

namespace orvo::test {

class DialogWindow {
public:
  DialogWindow(const QString& language, QSize size = {1280, 800}) : language_(language) {
    useShippedTranslations(language);
    window_ = std::make_unique<QWidget>();
    window_->setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    window_->resize(size);
    content_ = new QPushButton(QStringLiteral("Selling screen"), window_.get());
    content_->setGeometry(QRect(QPoint(0, 0), size));
    host_ = new OverlayHost(window_.get());
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get())) << "the test window was never shown";
  }
  ~DialogWindow() {
    PosToast::dismissCurrent();
    window_.reset();
    settle();
  }

  QWidget* window() const { return window_.get(); }
  QWidget* content() const { return content_; }
  OverlayHost* host() const { return host_; }

  template <typename W>
  W* find(const QString& name) const {
    settle();
    return firstShown<W>(window_.get(), name);
  }
  static QString toast() {
    PosToast* toast = PosToast::current();
    return toast ? toast->message() : QString();
  }
  void screenshot(const QString& name) const {
    saveWindowPicture(window_.get(), QStringLiteral("pos_dialogs/") + name + QLatin1Char('_') + language_);
  }
  static void settle() { settleEvents(); }

private:
  QString language_;
  std::unique_ptr<QWidget> window_;
  QPushButton* content_ = nullptr;
  OverlayHost* host_ = nullptr;
};

// The outcome of a dialog the test opened: empty until the dialog closed.
template <typename T>
struct Outcome {
  std::optional<T> value;
  bool done() const { return value.has_value(); }
};

template <typename T>
QCoro::Task<> keepOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  out->value = co_await std::move(task);
}

// Opens the dialog the task shows and hands back where its outcome will land.
template <typename T>
std::shared_ptr<Outcome<T>> opened(QCoro::Task<T> task) {
  auto out = std::make_shared<Outcome<T>>();
  spawn(Lifetime::unowned(), [&] { return keepOutcome(std::move(task), out); }, "test dialog");
  DialogWindow::settle();
  return out;
}

inline QCoro::Task<> keepDone(QCoro::Task<void> task, std::shared_ptr<Outcome<bool>> out) {
  co_await std::move(task);
  out->value = true;
}

// A dialog that answers nothing: its outcome is true once it closed.
inline std::shared_ptr<Outcome<bool>> opened(QCoro::Task<void> task) {
  auto out = std::make_shared<Outcome<bool>>();
  spawn(Lifetime::unowned(), [&] { return keepDone(std::move(task), out); }, "test dialog");
  DialogWindow::settle();
  return out;
}

}  // namespace orvo::test
