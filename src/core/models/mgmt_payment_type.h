#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace orvo {

// A payment type as the back office lists it, with its fixed properties.
struct MgmtPaymentType {
  QString name;
  qint64 position = 0;
  QString code;
  bool enabled = true;
  bool quickPayment = true;
  bool customerRequired = false;
  bool changeAllowed = false;
  bool markTransactionAsPaid = true;
  bool printReceipt = true;
  QString shortcutKey;

  bool operator==(const MgmtPaymentType&) const = default;
};

}  // namespace orvo
