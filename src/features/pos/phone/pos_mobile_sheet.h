#pragma once

// The bottom sheets of the phone layout: white, top corners rounded, a drag handle on top, over a dimmed
// barrier whose tap closes the sheet without a value. A sheet takes a fixed share of the window's height
// (what it may take above the on-screen keyboard), or, given a drag range, the share its handle is
// dragged to; its content closes it through the shell:
//
//   co_await showPosMobileSheet<bool>(view, 0.82, [](PosBlurredDialogShell& sheet) -> QWidget* { ... });
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/widgets/pos_blurred_dialog.h"

namespace orvo {

// The shares of the height a sheet may be dragged between by its handle. Let go further down than the
// lower share by a fifth of it, the sheet closes without a value.
struct PosMobileSheetDrag {
  double min = 0.5;
  double max = 0.95;
};

// The builder wrapped into the sheet's box and frame; with a drag range the handle resizes the sheet.
PosDialogBuilder posMobileSheetBuilder(double heightFraction, PosDialogBuilder content,
                                       std::optional<PosMobileSheetDrag> drag = std::nullopt);

template <typename T>
QCoro::Task<std::optional<T>> showPosMobileSheet(const QWidget* context, double heightFraction,
                                                 PosDialogBuilder content,
                                                 std::optional<PosMobileSheetDrag> drag = std::nullopt) {
  return showPosBlurredDialog<T>(context, posMobileSheetBuilder(heightFraction, std::move(content), drag),
                                 PosDialogOptions{.barrierDismissible = false, .centerChild = false});
}

}  // namespace orvo
