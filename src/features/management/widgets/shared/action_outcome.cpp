/*
 * Picks the toast from the exception pointer alone: a null pointer means success, and doneText is
 * used only then.
 */
#include "features/management/widgets/shared/action_outcome.h"

#include "core/widgets/pos_notifications.h"

namespace orvo {

bool showActionOutcome(const QWidget* context, const std::exception_ptr& failure, const QString& doneText) {
  if (failure) {
    showApiErrorNotification(context, failure);
    return false;
  }
  showPosSuccessNotification(context, doneText);
  return true;
}

}  // namespace orvo
