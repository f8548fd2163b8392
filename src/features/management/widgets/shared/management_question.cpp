#include "features/management/widgets/shared/management_question.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/localization/labels.h"

namespace orvo {

bool askManagementQuestion(QWidget* parent, const QString& title, const QString& message, const QString& yes) {
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
  box->setTextFormat(Qt::PlainText);
  QPushButton* yesButton = box->addButton(yes, QMessageBox::AcceptRole);
  box->addButton(commonLabel(QStringLiteral("cancel")), QMessageBox::RejectRole);
  box->exec();
  if (!box) return false;
  const bool accepted = box->clickedButton() == yesButton;
  delete box;
  return accepted;
}

}  // namespace orvo
