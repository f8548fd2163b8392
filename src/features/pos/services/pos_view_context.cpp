/*
 * Turns each notification kind into the matching toast call over the view.
 */
#include "features/pos/services/pos_view_context.h"

#include "core/widgets/pos_notifications.h"

namespace orvo {

void PosWidgetViewContext::showNotification(const QString& message, PosNotificationKind kind) {
  // Actions report after waits, so a view destroyed by then is an ordinary case and its message is
  // dropped.
  if (view_.isNull()) return;
  switch (kind) {
    case PosNotificationKind::neutral:
      showPosNotification(view_, message);
      break;
    case PosNotificationKind::error:
      showPosErrorNotification(view_, message);
      break;
    case PosNotificationKind::success:
      showPosSuccessNotification(view_, message);
      break;
    // Uses the neutral toast call with a colour of its own.
    case PosNotificationKind::warning:
      showPosNotification(view_, message, kPosToastWarning);
      break;
  }
}

}  // namespace orvo
