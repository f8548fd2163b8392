#pragma once

// The yes-or-no question asked before a destructive or irreversible step, in the classic look (the session
// dialog frame, a footer in the confirm colour) or the modern one (an alert with an outline "Cancel" and a
// destructive or primary confirm button). True only when the cashier confirmed; cancel, the close control
// and a tap outside answer false.
#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace orvo {

// `cancelLabel`, when given, is the cancel button's text in either look (a question that asks with the
// translated cancel in both); when empty each look keeps its own.
QCoro::Task<bool> showPosConfirmDialog(const QWidget* context, QColor confirmColor, QString confirmLabel,
                                       QString message, QString title, bool modern = false,
                                       QString cancelLabel = QString());

}  // namespace orvo
