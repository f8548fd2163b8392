#pragma once

// Which company and branch the signed-in user works in. Built from the stored choice when there is one,
// resolved through the back end otherwise (a single company or branch, or the stored one, is picked by
// itself), and asked of the user through the choice screen when that is not enough.
//
// The start-up gate reads it: the provider loading (isLoading(): its previous value may still be
// readable) or phase loading show "Loading workspace…"; ready with a company and a branch opens the
// workspace; needsSelection, noAlternatives and error show the choice screen; a provider error shows an
// error view whose "Retry" calls TenantNotifier::retry.
//
// When the back end refuses the stored token (401) while the companies or branches load, the state stays
// loading and the session is ended (AuthNotifier::endRefusedSession): the sign-in screen comes back with
// a notice instead of an error nobody can get past.
#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <optional>

#include "core/models/branch.h"
#include "core/models/company.h"
#include "features/auth/providers/live_ref.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

enum class TenantPhase {
  loading,         // nothing resolved (also while nobody is signed in)
  ready,           // a company and a branch are chosen and stored
  needsSelection,  // the user must pick a company, a branch or both
  noAlternatives,  // a switch on an account with one company of one branch: nothing to switch to
  error,           // the choice cannot go on; errorMessage says why
};

// What TenantState::copyWith changes besides the phase.
struct TenantStateChanges {
  std::optional<QList<Branch>> branches = std::nullopt;
  std::optional<Company> selectedCompany = std::nullopt;
  std::optional<Branch> selectedBranch = std::nullopt;
  std::optional<QString> errorMessage = std::nullopt;
  std::optional<bool> switchingWorkspace = std::nullopt;
  bool clearSelectedBranch = false;  // wins over selectedBranch
  bool clearError = false;           // wins over errorMessage
};

struct TenantState {
  QList<Company> companies;
  QList<Branch> branches;  // of the selected (or being chosen) company
  std::optional<Company> selectedCompany;
  std::optional<Branch> selectedBranch;
  TenantPhase phase = TenantPhase::loading;
  std::optional<QString> errorMessage;
  bool switchingWorkspace = false;  // opened to switch from a running workspace

  using Changes = TenantStateChanges;
  // The phase is always given; the companies are always kept; a change not given keeps the old value.
  TenantState copyWith(TenantPhase phase, Changes changes = {}) const;

  bool operator==(const TenantState&) const = default;
};

class TenantNotifier : public LiveRefNotifier<TenantState> {
public:
  // Watches authProvider. Signed out: the default state. Stored company and branch ids: the stored
  // choice, without a request. Otherwise a resolution through the back end.
  QCoro::Task<TenantState> build(Ref& ref) override;

  // Resolves again from scratch (the provider shows loading meanwhile).
  QCoro::Task<> retry();
  // Opens a switch of workspace: resolves with a forced selection. Ends in needsSelection,
  // noAlternatives or error; never stays loading.
  QCoro::Task<> requestSelection();
  // Selects the company and loads its branches (needsSelection, or error when they cannot be loaded).
  // Branches that arrive after another company was selected are dropped.
  QCoro::Task<> loadBranchesForCompany(Company company);
  // Stores the choice and makes the state ready. When the company or the branch differs from the
  // state's, every tenant-scoped provider is reset first. A failure reaches the caller and leaves the
  // state unchanged; a branch that names another company is refused (std::invalid_argument).
  QCoro::Task<> confirmSelection(Company company, Branch branch);
  // Leaves a switch: the stored choice again, or a new resolution when none is stored.
  QCoro::Task<> cancelSwitch();
};

extern const AsyncNotifierProvider<TenantNotifier> tenantProvider;

}  // namespace orvo
