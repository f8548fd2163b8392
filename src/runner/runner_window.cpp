/*
 * Carries the window from a hidden native handle to its close. The handle is made before the
 * window is shown, so the title bar can be coloured and the input channel bound first. Later
 * native messages lead back to the same title bar colouring. Closing may first go through a
 * question, and the channel is released on an accepted close, on replacement or in the destructor,
 * whichever comes first.
 */
#include "runner/runner_window.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>


#include "platform/l10n/translation_loader.h"
#include "platform/system/input_method_channel.h"
#include "runner/runner_system.h"

namespace orvo::runner {

void applyTitleBarTheme(RunnerSystem& system, std::uintptr_t window) {
  const std::optional<std::uint32_t> light = system.appsUseLightTheme();
  if (!light) return;
  system.setDarkTitleBar(window, *light == 0);
}

RunnerWindow::RunnerWindow(RunnerSystem& system, QWidget* parent) : QMainWindow(parent), system_(system) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("OrvoPos"));
  move(kOrigin);
  resize(kSize);
}

RunnerWindow::~RunnerWindow() { releaseInputChannel(); }

std::uintptr_t RunnerWindow::createNativeWindow() {
  // winId() makes Qt create the native window if it does not exist yet, without showing it.
  const auto handle = static_cast<std::uintptr_t>(winId());
  applyTitleBarTheme(system_, handle);
  return handle;
}

void RunnerWindow::setInputChannel(std::shared_ptr<InputMethodChannel> channel) {
  // The old channel is released before the new one takes its place, as dropping the pointer alone
  // would not call release().
  releaseInputChannel();
  inputChannel_ = std::move(channel);
}

bool RunnerWindow::showMaximizedOnce() {
  if (shown_) return false;
  shown_ = true;
  showMaximized();
  return true;
}

void RunnerWindow::handleNativeMessage(std::uint32_t message) {
  if (message == kColorizationColorChanged) applyTitleBarTheme(system_, static_cast<std::uintptr_t>(winId()));
}

bool RunnerWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (eventType == "windows_generic_MSG") handleNativeMessage(system_.messageId(message));
  // The message still goes to Qt, whose answer is returned; the theme check only listens in.
  return QMainWindow::nativeEvent(eventType, message, result);
}

// Runs twice when there is something to lose. The first pass ignores the event and opens the
// question; Yes sets closeConfirmed_ and calls close(), and the second pass skips the question.
// Without a warning the first pass closes directly.
void RunnerWindow::closeEvent(QCloseEvent* event) {
  if (!closeConfirmed_ && closeWarning_) {
    if (const std::optional<QString> warning = closeWarning_()) {
      // Asked first; the window closes once the cashier confirms.
      event->ignore();
      auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("OrvoPos"), *warning,
                                       QMessageBox::Yes | QMessageBox::Cancel, this);
      question->setObjectName(QStringLiteral("closeWarning"));
      question->setAttribute(Qt::WA_DeleteOnClose);
      // Enter then keeps the window open, so closing takes a deliberate choice.
      question->setDefaultButton(QMessageBox::Cancel);
      question->button(QMessageBox::Yes)->setText(orvo::tr(QStringLiteral("common.close")));
      question->button(QMessageBox::Cancel)->setText(orvo::tr(QStringLiteral("common.cancel")));
      connect(question, &QMessageBox::finished, this, [this](int answer) {
        if (answer != QMessageBox::Yes) return;
        // Must be set before close(), which comes straight back into closeEvent() and would ask
        // again.
        closeConfirmed_ = true;
        close();
      });
      question->open();
      return;
    }
  }
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) releaseInputChannel();
}

// Clearing the pointer makes a repeated call harmless, such as the destructor's after an accepted
// close.
void RunnerWindow::releaseInputChannel() {
  if (inputChannel_) inputChannel_->release();
  inputChannel_.reset();
}

}  // namespace orvo::runner
