#pragma once

// showPosBlurredDialog: opens a modal dialog over a blurred, darkened backdrop and gives the value the
// dialog closes with, or nothing when it is dismissed (a tap outside when `barrierDismissible`, or the
// dialog taken away). The builder makes the content and receives the dialog's shell, through which the
// content closes it:
//
//   auto choice = co_await showPosBlurredDialog<QString>(this, [](PosBlurredDialogShell& dialog) {
//     auto* button = new QPushButton(QStringLiteral("Cash"));
//     QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.finish(QStringLiteral("cash")); });
//     return button;
//   });
//
// No nested event loop: the awaiting coroutine resumes on the event-loop turn after the dialog closed.
#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>
#include <utility>

#include "platform/async/completer.h"
#include "platform/ui/pos_blurred_dialog_shell.h"

class QWidget;

namespace orvo {

struct PosDialogOptions {
  bool barrierDismissible = true;  // a tap on the blurred area closes the dialog without a value
  bool centerChild = true;         // false: the content is laid over the whole window and places itself
};

using PosDialogBuilder = std::function<QWidget*(PosBlurredDialogShell& dialog)>;

// Opens the dialog over the window of `context` and calls `onFinished` once with its outcome. Answers
// the shell, or nullptr (and calls nothing) when the window has no overlay host.
PosBlurredDialogShell* openPosBlurredDialog(const QWidget* context, const PosDialogBuilder& builder,
                                            const PosDialogOptions& options,
                                            std::function<void(const std::any&)> onFinished);

template <typename T>
QCoro::Task<std::optional<T>> showPosBlurredDialog(const QWidget* context, PosDialogBuilder builder,
                                                   PosDialogOptions options = {}) {
  Completer<std::any> outcome;
  const auto report = [outcome](const std::any& value) { outcome.complete(value); };
  if (!openPosBlurredDialog(context, builder, options, report)) co_return std::nullopt;
  auto waiting = outcome.future();
  const std::any value = co_await std::move(waiting);
  if (const T* typed = std::any_cast<T>(&value)) co_return T(*typed);
  co_return std::nullopt;
}

}  // namespace orvo
