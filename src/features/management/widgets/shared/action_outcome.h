#pragma once

// The toast that ends a back-office save or change: the failure's red one (the back end's field messages
// when it gave any, else its message, else the readable text of the failure), or a green one with
// `doneText`. Answers whether the action went through.
#include <QString>

#include <exception>

class QWidget;

namespace orvo {

bool showActionOutcome(const QWidget* context, const std::exception_ptr& failure, const QString& doneText);

}  // namespace orvo
