#pragma once

// A yes-or-cancel question over a back-office section, its message shown as plain text. The question lives
// on the heap: a section that goes while it is open (the session ended) takes it along, and the question
// then counts as unanswered. Answers whether `yes` was pressed.
#include <QString>

class QWidget;

namespace orvo {

// A record's name as a question names it: a name too long for one line of a question over `over`'s window
// (names may hold 255 characters) is cut with "…", so the question never grows wider than the window.
QString questionName(const QString& name, const QWidget* over);

bool askManagementQuestion(QWidget* parent, const QString& title, const QString& message, const QString& yes);

}  // namespace orvo
