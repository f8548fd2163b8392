#pragma once

// The dialog that asks the back end to send an issued invoice to a customer's phone by SMS or WhatsApp,
// in the classic look (an alert) and the modern one (a card with a header and a footer), and the offer of
// the SMS right after a sale.
#include <QFrame>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/transactions/send_invoice_share_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class BusySpinner;
class ProviderContainer;

class SendInvoiceSmsDialog : public QFrame {
  Q_OBJECT

public:
  SendInvoiceSmsDialog(ProviderContainer& container, InvoiceShareChannel channel, QString invoiceId,
                       std::optional<QString> initialPhone, std::optional<QString> initialCountry, bool useModern,
                       std::function<void(std::any)> close, QWidget* parent = nullptr);

  const SendInvoiceShareForm& form() const { return form_; }
  bool isSending() const { return sending_; }
  QString errorText() const;
  QLineEdit* phoneField() const { return phone_; }
  // The send button: nothing while a send runs; "enter a phone number" without digits; else the request.
  void send();

private:
  static QCoro::Task<> sendRequest(QPointer<SendInvoiceSmsDialog> self, ProviderContainer* container,
                                   InvoiceShareChannel channel, bool attachPdf, QString country, QString invoiceId,
                                   QString phone, QString fallback);
  void chooseCountry(const QString& iso);
  void syncPhoneField();
  void setSending(bool sending);
  void showError(const std::optional<QString>& text);

  ProviderContainer* container_;
  SendInvoiceShareForm form_;
  QString invoiceId_;
  bool modern_;
  std::function<void(std::any)> close_;
  bool sending_ = false;
  QComboBox* countryBox_;
  QLabel* prefix_;
  QLineEdit* phone_;
  QLabel* error_;
  QCheckBox* attachPdf_ = nullptr;
  QPushButton* cancel_;
  QPushButton* closeIcon_ = nullptr;
  QPushButton* send_;
  BusySpinner* spinner_;
};

// True once the back end accepted the request; false when the cashier cancelled or closed the dialog. A tap
// outside the dialog does nothing.
QCoro::Task<bool> showSendInvoiceSmsDialog(const QWidget* context, ProviderContainer& container,
                                           std::optional<QString> country, std::optional<QString> phone,
                                           QString invoiceId, bool useModern = false);
QCoro::Task<bool> showSendInvoiceWhatsappDialog(const QWidget* context, ProviderContainer& container,
                                                std::optional<QString> country, std::optional<QString> phone,
                                                QString invoiceId, bool useModern = false);

// After a successful sale: offers the SMS dialog when the settings ask for it after a sale, show the SMS
// button, the branch does not switch the button off (branch settings still loading or failed do not hold
// it back) and the sale issued an invoice. Completes when the offer is declined or the dialog closed; its
// answer is not shown.
QCoro::Task<> maybeShowPostCheckoutInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                              PosCheckoutResult result, bool useModern = false);

}  // namespace orvo
