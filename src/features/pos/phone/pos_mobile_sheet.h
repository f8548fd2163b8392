#pragma once

// The bottom sheets of the phone layout: white, top corners rounded, a drag handle on top, over a dimmed
// barrier whose tap closes the sheet without a value. A sheet takes a fixed share of the window's height
// (what it may take above the on-screen keyboard); its content closes it through the shell:
//
//   co_await showPosMobileSheet<bool>(view, 0.82, [](PosBlurredDialogShell& sheet) -> QWidget* { ... });
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/widgets/pos_blurred_dialog.h"

namespace orvo {

// The builder wrapped into the sheet's box and frame.
PosDialogBuilder posMobileSheetBuilder(double heightFraction, PosDialogBuilder content);

template <typename T>
QCoro::Task<std::optional<T>> showPosMobileSheet(const QWidget* context, double heightFraction,
                                                 PosDialogBuilder content) {
  return showPosBlurredDialog<T>(context, posMobileSheetBuilder(heightFraction, std::move(content)),
                                 PosDialogOptions{.barrierDismissible = false, .centerChild = false});
}

}  // namespace orvo
