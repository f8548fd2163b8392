/*
 * Asks a modal yes-or-cancel question and shortens record names to a width that suits its message.
 */
#include "features/management/widgets/shared/management_question.h"

#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <QPointer>
#include <QPushButton>

#include "core/localization/labels.h"

namespace orvo {

QString questionName(const QString& name, const QWidget* over) {
  // Room for the question's margins and icon on either side; never more than a comfortable line.
  const int room = std::clamp(over->window()->width() - 160, 80, 360);
  return over->fontMetrics().elidedText(name, Qt::ElideRight, room);
}

bool askManagementQuestion(QWidget* parent, const QString& title, const QString& message, const QString& yes) {
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
  box->setTextFormat(Qt::PlainText);
  QPushButton* yesButton = box->addButton(yes, QMessageBox::AcceptRole);
  box->addButton(commonLabel(QStringLiteral("cancel")), QMessageBox::RejectRole);
  box->exec();
  // exec() runs its own event loop, in which the parent may be destroyed together with the box.
  // The QPointer is then null, and reading the button or deleting the box would reach freed
  // memory.
  if (!box) return false;
  const bool accepted = box->clickedButton() == yesButton;
  delete box;
  return accepted;
}

}  // namespace orvo
