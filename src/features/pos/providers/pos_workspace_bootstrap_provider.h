#pragma once

// The workspace bootstrap: loads what the selling screen needs (products and categories, then order
// types, waiters, tax rates and payment methods) in nine numbered steps, and reports its progress.
//
// This first form holds the state, its progress figures and the run bookkeeping that the start-up gate
// drives; the loading steps themselves come with the selling logic, so a run here announces itself at
// step 0 and goes no further.
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

enum class PosWorkspaceBootstrapPhase { idle, running, ready, failed };

struct PosWorkspaceBootstrapState {
  static constexpr int kTotalSteps = 9;

  PosWorkspaceBootstrapPhase phase = PosWorkspaceBootstrapPhase::idle;
  int step = 0;  // 0 to 9
  int totalSteps = kTotalSteps;
  QString title = QStringLiteral("Preparing workspace…");
  std::optional<QString> error;

  // 1 once ready, else step / 9 limited to 0..1.
  double fraction() const {
    if (phase == PosWorkspaceBootstrapPhase::ready) return 1.0;
    return std::clamp(static_cast<double>(step) / kTotalSteps, 0.0, 1.0);
  }
  // The fraction in percent, rounded half away from zero, limited to 0..100.
  int percent() const { return std::clamp(static_cast<int>(std::round(fraction() * 100)), 0, 100); }

  bool operator==(const PosWorkspaceBootstrapState&) const = default;
};

class PosWorkspaceBootstrapNotifier : public Notifier<PosWorkspaceBootstrapState> {
public:
  PosWorkspaceBootstrapState build(Ref&) override {
    run_ = {};
    return {};
  }

  // Done at once when ready; the run under way when there is one; otherwise a new run.
  SharedTask<void> ensureStarted() {
    if (state().phase == PosWorkspaceBootstrapPhase::ready) return SharedTask<void>(done());
    if (run_.isValid() && !run_.isDone()) return run_;
    ++runNumber_;
    run_ = SharedTask<void>(runSteps(runNumber_));
    return run_;
  }

  // Forgets the run under way, starts again from step 0.
  SharedTask<void> retry() {
    run_ = {};
    setState({});
    return ensureStarted();
  }

  int runNumber() const { return runNumber_; }

private:
  static QCoro::Task<void> done() { co_return; }

  QCoro::Task<void> runSteps(int) {
    PosWorkspaceBootstrapState running;
    running.phase = PosWorkspaceBootstrapPhase::running;
    setState(running);
    co_return;
  }

  SharedTask<void> run_;
  int runNumber_ = 0;
};

// Reset with the rest of the tenant's state when the company or branch changes.
inline const NotifierProvider<PosWorkspaceBootstrapNotifier> posWorkspaceBootstrapProvider{
    {.name = QStringLiteral("posWorkspaceBootstrapProvider"), .tag = tenantScope(TenantScoped::posWorkspaceBootstrap)}};
// The progress the loading screen shows: the same provider.
inline const NotifierProvider<PosWorkspaceBootstrapNotifier>& posWorkspaceBootstrapProgressProvider =
    posWorkspaceBootstrapProvider;

}  // namespace orvo
