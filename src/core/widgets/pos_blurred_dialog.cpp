/*
 * Builds a dialog shell, fills it through the caller's builder and lays it over the window's
 * overlay host.
 */
#include "core/widgets/pos_blurred_dialog.h"

#include "platform/ui/overlay_host.h"

namespace orvo {

PosBlurredDialogShell* openPosBlurredDialog(const QWidget* context, const PosDialogBuilder& builder,
                                            const PosDialogOptions& options,
                                            std::function<void(const std::any&)> onFinished) {
  OverlayHost* host = OverlayHost::of(context);
  if (!host) return nullptr;
  auto* shell = new PosBlurredDialogShell(options.barrierDismissible, options.centerChild);
  // Set before the builder runs, because the builder gets the shell and could already finish it.
  shell->onFinished(std::move(onFinished));
  shell->setLayoutDirection(host->layoutDirection());
  if (builder) shell->setContent(builder(*shell));
  host->showOverlay(shell, OverlayHost::Layer::Dialog);
  return shell;
}

}  // namespace orvo
