#pragma once

// A modal bottom sheet for phone-sized windows: the content rises from the bottom edge over a black
// barrier at 54 %, kept above the on-screen keyboard; a tap on the barrier closes it without a value.
// The content closes it through the shell as a blurred dialog's content does:
//
//   auto answer = co_await showPosBottomSheet<int>(view, [](PosBlurredDialogShell& sheet) { ... });
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/widgets/pos_blurred_dialog.h"

namespace orvo {

// The sheet's frame: the barrier over the window and the content at the bottom, at most `maxHeight`
// of the window's height (a fraction).
class PosBottomSheetFrame : public QWidget {
  Q_OBJECT

public:
  PosBottomSheetFrame(PosBlurredDialogShell& shell, QWidget* content, qreal maxHeight = 0.9);
  QWidget* content() const { return content_; }
  // The share of the height the content may take, and the height that share is taken of (the window
  // above the on-screen keyboard).
  qreal maxHeight() const { return maxHeight_; }
  void setMaxHeight(qreal maxHeight);
  int room() const;
  void dismiss();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void place();

  PosBlurredDialogShell* shell_;
  QWidget* content_;
  qreal maxHeight_;
};

// Opens `builder`'s content as a bottom sheet over the window of `context`.
PosDialogBuilder bottomSheetBuilder(PosDialogBuilder builder);

template <typename T>
QCoro::Task<std::optional<T>> showPosBottomSheet(const QWidget* context, PosDialogBuilder builder) {
  return showPosBlurredDialog<T>(context, bottomSheetBuilder(std::move(builder)),
                                 PosDialogOptions{.barrierDismissible = false, .centerChild = false});
}

}  // namespace orvo
