/*
 * Lays a dialog's content over a scrim and sees that its outcome is reported once. A tap on the
 * scrim goes through dismiss(), which may be refused, and then finish(), which reports and removes
 * the shell. The destructor reports an empty value if neither closed it first. Resizes and the
 * content's layout requests both lead to placeContent().
 */
#include "platform/ui/pos_blurred_dialog_shell.h"

#include <QEvent>

#include <algorithm>

#include <utility>

#include "platform/ui/overlay_host.h"
#include "platform/ui/pos_blur_scrim.h"

namespace orvo {

PosBlurredDialogShell::PosBlurredDialogShell(bool barrierDismissible, bool centerChild, QWidget* parent)
    : QWidget(parent), barrierDismissible_(barrierDismissible), centerChild_(centerChild) {
  setObjectName(QStringLiteral("posBlurredDialog"));
  PosBlurScrim::Options options;
  if (barrierDismissible_) options.onTap = [this] { dismiss(); };
  // Created before any content, so content parented later stacks above it.
  scrim_ = new PosBlurScrim(std::move(options), this);
  scrim_->setGeometry(rect());
}

PosBlurredDialogShell::~PosBlurredDialogShell() {
  if (!finished_) {
    finished_ = true;
    report({});
  }
}

void PosBlurredDialogShell::setContent(QWidget* content) {
  if (content_) content_->deleteLater();
  content_ = content;
  if (!content) return;
  content->setParent(this);
  content->installEventFilter(this);  // follows the content's own size changes
  content->show();
  placeContent();
}

void PosBlurredDialogShell::finish(std::any value) {
  if (finished_) return;
  // Set before reporting, so a callback that calls finish() or dismiss() again returns early, and
  // the destructor stays silent.
  finished_ = true;
  report(value);
  if (OverlayHost* host = OverlayHost::of(this); host && host->layerOf(this)) {
    host->removeOverlay(this);
  } else {
    hide();
    deleteLater();
  }
}

bool PosBlurredDialogShell::dismiss() {
  if (finished_) return true;
  if (dismissGuard_ && !dismissGuard_()) return false;
  finish({});
  return true;
}

PosBlurredDialogShell* PosBlurredDialogShell::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* shell = qobject_cast<PosBlurredDialogShell*>(const_cast<QWidget*>(w))) return shell;
  }
  return nullptr;
}

void PosBlurredDialogShell::resizeEvent(QResizeEvent*) {
  scrim_->setGeometry(rect());
  placeContent();
}

bool PosBlurredDialogShell::eventFilter(QObject* watched, QEvent* event) {
  // Content that was replaced but not yet deleted still has this filter; comparing with content_
  // ignores it.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) placeContent();
  return false;
}

void PosBlurredDialogShell::placeContent() {
  if (!content_) return;
  if (!centerChild_) {
    content_->setGeometry(rect());
    return;
  }
  // Height for width replaces the hinted height: in an 800x600 shell, a 400x200 hint needing 260
  // at width 400 lands at (200, 170).
  QSize size = content_->sizeHint()
                   .expandedTo(content_->minimumSizeHint())
                   .expandedTo(content_->minimumSize())
                   .boundedTo(content_->maximumSize())
                   .boundedTo(this->size());
  if (content_->hasHeightForWidth()) size.setHeight(std::min(height(), content_->heightForWidth(size.width())));
  content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void PosBlurredDialogShell::report(const std::any& value) {
  // Emptied before the call, so a nested report finds no callback to run twice.
  if (auto callback = std::exchange(onFinished_, nullptr)) callback(value);
}

}  // namespace orvo
