#pragma once

// The OK / Cancel footer of the customer selection and new-customer pages: a row at the end side above a
// thin line. OK (a check icon) is green and reacts only while it is enabled and not busy, else grey; while
// busy a small white spinner takes the icon's place. Cancel (a close icon) is red and always reacts.
#include <QFrame>

#include <functional>

class QPushButton;

namespace orvo {

class BusySpinner;

class PosCustomerDialogFooter : public QFrame {
  Q_OBJECT

public:
  PosCustomerDialogFooter(std::function<void()> onOk, std::function<void()> onCancel, QWidget* parent = nullptr);

  void setOkEnabled(bool enabled);
  void setBusy(bool busy);
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

private:
  void refresh();

  QPushButton* ok_;
  QPushButton* cancel_;
  BusySpinner* spinner_;
  bool okEnabled_ = false;
  bool busy_ = false;
};

}  // namespace orvo
