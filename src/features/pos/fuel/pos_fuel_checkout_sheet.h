#pragma once

// The payment step of a fuel sale, a bottom sheet over the filling-station screen: the fuel line, the
// payment choice (each payment method of the branch, or an open invoice), the total, and the customer
// phone block; the phone typed there makes the sale's customer a "Cash Customer" guest carrying it.
// Confirming closes the sheet and answers what to run; the opener runs the sale.
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace orvo {

class ProviderContainer;

struct FuelCheckoutRequest {
  QString paymentMethod;
  QString paymentStatus = QStringLiteral("close");  // "close" or "open"
  std::optional<double> cashPaid;                    // the total for a cash-like method
};

// Opens the sheet over the window of `context`; none when it was cancelled.
QCoro::Task<std::optional<FuelCheckoutRequest>> showPosFuelCheckoutSheet(const QWidget* context, ProviderContainer& container,
                                                                         bool busy);

// The sale's customer after the phone block reported `apiPhone`: a guest carrying it when it holds a
// digit; otherwise a guest is dropped and a registered customer stays.
void syncFuelGuestCustomerFromPhone(ProviderContainer& container, const QString& apiPhone);

}  // namespace orvo
