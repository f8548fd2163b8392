#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <string>

#include "core/models/open_invoice_blocker.h"

namespace orvo {

// A close of a cashier session refused by the back end because invoices of the session are still
// open. The close dialogs recognise it by its kind and offer, for each blocker, to pay it, release it
// (a draft) or close the session anyway.
class CashierSessionCloseBlockedException : public std::exception {
public:
  CashierSessionCloseBlockedException(QString message, QList<OpenInvoiceBlocker> blockers);

  const QString& message() const { return message_; }
  // In the back end's order; may be empty.
  const QList<OpenInvoiceBlocker>& blockers() const { return blockers_; }

  const char* what() const noexcept override { return what_.c_str(); }

private:
  QString message_;
  QList<OpenInvoiceBlocker> blockers_;
  std::string what_;
};

}  // namespace orvo
