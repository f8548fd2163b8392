#pragma once

// The question signing out asks on the selling side: a sale of the signed-in user whose answer never came
// and that is not settled yet stays on this till when they sign out (settled at their next sign-in here, or
// by another cashier's choice), so they are told which, and asked before signing out, as closing the
// program asks; a record the device could not save is named as such, lost once the program closes.
#include <QList>

#include "core/repositories/sale_in_flight_store.h"
#include "features/auth/sign_out_from_app.h"
#include "platform/reactive/ref.h"

namespace orvo {

class PosSignOutQuestion final : public SignOutQuestion {
public:
  explicit PosSignOutQuestion(Ref ref) : ref_(std::move(ref)) {}

  // True at once when the user leaves no unsettled sale; otherwise what the cashier answers.
  QCoro::Task<bool> mayGoOn(QPointer<QWidget> context) override;

private:
  Ref ref_;
};

// The signed-in user's sales of this branch not settled yet (their own records, held in memory or kept on
// disk, of any age). Oldest first.
QList<SaleInFlight> unsettledSalesOfSignedInUser(Ref& ref);

}  // namespace orvo
