// A named task that not every path awaits: an early return, a branch, other work first (a declaration that
// may throw, a second task), one side of an `or` leaves it running on unowned.
#include "probes/probe_panel.h"

namespace probe {

QCoro::Task<> earlyReturn(Panel* panel, bool cancelled) {
  auto saving = panel->save();  // expect: unawaited-task
  if (cancelled) co_return;
  co_await std::move(saving);
}

QCoro::Task<> awaitedInABranch(Panel* panel, bool wanted) {
  auto saving = panel->save();  // expect: unawaited-task
  if (wanted) co_await std::move(saving);
}

QCoro::Task<int> awaitedAfterOtherWork(Panel* panel) {
  auto counting = panel->count();  // expect: unawaited-task
  co_await panel->save();
  co_return co_await std::move(counting);
}

QCoro::Task<> awaitedOnOneSideOfAnOr(Panel* panel, bool done) {
  auto saving = panel->save();  // expect: unawaited-task
  done || (co_await std::move(saving), true);
}

QCoro::Task<> awaitedTwice(Panel* panel) {
  auto saving = panel->save();  // expect: unawaited-task
  co_await saving;
  co_await saving;
}

QCoro::Task<> declarationThatMayThrowFirst(Panel* panel, int copies) {
  auto saving = panel->save();  // expect: unawaited-task
  const QString label = QStringLiteral("copies: ") + QString::number(copies);
  co_await std::move(saving);
}

QCoro::Task<> startedTogether(Panel* panel) {
  auto first = panel->save();   // expect: unawaited-task
  auto second = panel->save();  // expect: unawaited-task
  co_await std::move(first);
  co_await std::move(second);
}

QCoro::Task<> awaitedInTheBranchOfAnIf(Panel* panel, bool wanted) {
  auto saving = panel->save();  // expect: unawaited-task
  if (wanted) {
    co_await std::move(saving);
  } else {
    co_await std::move(saving);
  }
}

QCoro::Task<> parameterAfterAReturn(QCoro::Task<> work, bool cancelled) {  // expect: unawaited-task
  if (cancelled) co_return;
  co_await std::move(work);
}

}  // namespace probe
