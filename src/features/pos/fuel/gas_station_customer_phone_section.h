#pragma once

// The customer block of the fuel checkout: a Saudi mobile number typed behind a fixed "+966" (digits
// only, at most nine) that the checkout turns into a "Cash Customer" guest carrying the number, or the
// card of a registered customer picked through the "full customer" button, with a button to take that
// customer off. Under it the checkbox that sends the invoice by SMS after the sale.
//
// The block keeps no state of its own: it follows the sale's customer and the send-by-SMS switch, and
// hands every phone change, in the back end's form ("" when cleared), to its opener.
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class Consumer;
class ProviderContainer;

class GasStationCustomerPhoneSection : public QWidget {
  Q_OBJECT

public:
  GasStationCustomerPhoneSection(ProviderContainer& container, QString initialPhone,
                                 std::function<void(const QString& apiPhone)> onPhoneChanged,
                                 std::function<void()> onFullCustomer, QWidget* parent = nullptr);

  QLineEdit* phoneField() const { return phone_; }
  QCheckBox* smsBox() const { return sms_; }
  QPushButton* fullCustomerButton() const { return fullCustomer_; }
  QPushButton* removeButton() const { return remove_; }
  bool showsRegisteredCard() const;
  bool showsLinkedHint() const;
  // Writes the phone field (as a paste would be kept: its first nine digits) without reporting it.
  void setPhoneText(const QString& text);

private:
  void onEdited(const QString& text);
  void clearRegistered();
  void refresh();

  ProviderContainer& container_;
  Consumer* consumer_;
  std::function<void(const QString&)> onPhoneChanged_;
  QPushButton* fullCustomer_;
  QWidget* card_;
  QLabel* cardName_;
  QLabel* cardPhone_;
  QPushButton* remove_;
  QWidget* field_;
  QLineEdit* phone_;
  QString held_;  // the digits the field held after its last change
  QLabel* linkedHint_;
  QCheckBox* sms_;
};

}  // namespace orvo
