#pragma once

// The workspace bootstrap: after sign-in, the tenant choice, the settings and the layout choice, it fills
// what the selling screens need first under hard time limits, then declares the workspace ready and
// refreshes the rest behind the open screen.
//
// Step 1 loads the products and categories (at most 4 seconds); step 2 loads the order types, waiters, tax
// rates and payment methods side by side (4 seconds each); the workspace is then ready (step 9 of 9, 100 %).
// Behind the screen, one after the other and 12 seconds each: the payment methods when none are known,
// this device's terminal, the cashier session, the table board and the user's access. A loading step that
// fails or runs late only leaves a "[POS bootstrap] step failed: " line; only a missing tenant fails the
// bootstrap. Limits are measured on the process clock (systemClock()), so tests drive them with a FakeClock.
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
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
  int step = 0;  // 0, 1 or 2 while running, 9 when ready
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
  static constexpr std::chrono::seconds kStepLimit{4};
  static constexpr std::chrono::seconds kCatalogueListsLimit{2};
  static constexpr std::chrono::seconds kBackgroundLimit{12};

  // The initial state; watches nothing (the tenant reset discards it).
  PosWorkspaceBootstrapState build(Ref& ref) override;

  // Done at once when ready; the run under way when there is one; otherwise a new run. The run ends at
  // ready, at failed, or when a newer run has replaced it; it never fails.
  SharedTask<void> ensureStarted();
  // Forgets the run under way (it stops at its next step), goes back to the initial state and starts anew.
  SharedTask<void> retry();

  // How many runs were started.
  int runNumber() const { return generation_; }
  // The refreshes behind the open screen of the last run that got the workspace ready (empty before).
  SharedTask<void> behindThePos() const { return behind_; }

private:
  QCoro::Task<void> run(int generation);
  QCoro::Task<void> loadCatalogue(Ref ref, QString companyId, QString branchId);
  QCoro::Task<void> finishBehindPos(Ref ref, int generation, QString companyId, QString branchId);
  bool isCurrent(const Ref& ref, int generation) const { return ref.mounted() && generation_ == generation; }
  void enterStep(int step, const QString& title);

  SharedTask<void> run_;
  SharedTask<void> behind_;
  int generation_ = 0;
};

// Reset with the rest of the tenant's state when the company or branch changes.
extern const NotifierProvider<PosWorkspaceBootstrapNotifier> posWorkspaceBootstrapProvider;
// The progress the loading screen shows: the same provider.
inline const NotifierProvider<PosWorkspaceBootstrapNotifier>& posWorkspaceBootstrapProgressProvider =
    posWorkspaceBootstrapProvider;

// Runs the action under a time limit on the process clock. A failure (also one thrown while starting it)
// or the time-out leaves one "[POS bootstrap] step failed: " line; it always completes normally, and an
// action that ran late goes on behind it.
QCoro::Task<> guardedBootstrapStep(std::function<QCoro::Task<>()> action, std::chrono::milliseconds limit);

}  // namespace orvo
