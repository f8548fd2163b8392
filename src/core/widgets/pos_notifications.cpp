/*
 * Sends each toast through showPosNotification with the colour of its outcome, and turns a caught
 * failure into text for the error toast.
 */
#include "core/widgets/pos_notifications.h"

#include "core/utils/api_json.h"
#include "platform/ui/pos_toast.h"

namespace orvo {

void showPosNotification(const QWidget* context, const QString& message, std::optional<QColor> backgroundColor) {
  PosToast::show(context, message, backgroundColor.value_or(kPosToastNeutral));
}

void showPosErrorNotification(const QWidget* context, const QString& message) {
  showPosNotification(context, message, kPosToastError);
}

void showPosSuccessNotification(const QWidget* context, const QString& message) {
  showPosNotification(context, message, kPosToastSuccess);
}

void showApiErrorNotification(const QWidget* context, const std::exception_ptr& error) {
  QString text = ApiJson::messageFor(error, ApiJson::defaultFailureMessage());
  // The fallback is applied a second time here so that a message made only of blanks doesn't give
  // an empty toast.
  if (text.trimmed().isEmpty()) text = ApiJson::defaultFailureMessage();
  showPosErrorNotification(context, text);
}

// Takes the same steps for a handler that holds the exception itself rather than an exception_ptr.
void showApiErrorNotification(const QWidget* context, const std::exception& error) {
  QString text = ApiJson::messageFor(error, ApiJson::defaultFailureMessage());
  if (text.trimmed().isEmpty()) text = ApiJson::defaultFailureMessage();
  showPosErrorNotification(context, text);
}

}  // namespace orvo
