#pragma once

// The toasts every screen uses to report the outcome of an action: neutral, red for errors, green for
// success. They show over the window of `context` (nothing when it has no overlay host), replace the
// visible toast at once and go away after three seconds.
#include <QColor>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace orvo {

inline const QColor kPosToastNeutral{0x33, 0x33, 0x33};
inline const QColor kPosToastError{0xD9, 0x53, 0x4F};
inline const QColor kPosToastSuccess{0x5C, 0xB8, 0x5C};
inline const QColor kPosToastWarning{0xF0, 0xAD, 0x4E};

void showPosNotification(const QWidget* context, const QString& message,
                         std::optional<QColor> backgroundColor = std::nullopt);
void showPosErrorNotification(const QWidget* context, const QString& message);
void showPosSuccessNotification(const QWidget* context, const QString& message);
// The error toast with the user-facing text of a caught failure; "Something went wrong. Please try
// again." when it has no readable message.
void showApiErrorNotification(const QWidget* context, const std::exception_ptr& error);
void showApiErrorNotification(const QWidget* context, const std::exception& error);

}  // namespace orvo
