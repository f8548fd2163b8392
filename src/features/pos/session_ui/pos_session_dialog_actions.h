#pragma once

// The session flows of the selling screens with their dialogs (see PosSessionActions): the program puts
// this in place of the stand-in through posSessionActionsProvider.
#include <optional>

#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"

namespace orvo {

class CashierSessionCloseBlockedException;

class PosSessionDialogActions final : public PosSessionActions {
public:
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                            bool modern = false) override;
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                             bool modern = false) override;
  QCoro::Task<> showSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                            bool modern = false) override;

  // The toast after a close: "pos.session.closed_success", with the summary print's outcome (amber when
  // it did not print).
  static void showCloseSuccess(PosViewContext& view, const std::optional<SessionCloseResult>& result);

private:
  static QCoro::Task<> handleOpenInvoicesBlocker(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                 CashierSessionCloseBlockedException error, bool modern,
                                                 double countedCash);
  static QCoro::Task<> maybeLogoutAfterClose(std::shared_ptr<PosViewContext> view, ProviderContainer& container);
};

}  // namespace orvo
