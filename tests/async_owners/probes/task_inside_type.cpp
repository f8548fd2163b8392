// A task inside another type: whoever holds it may await one and leave the others running on unowned.
#include <optional>
#include <utility>
#include <vector>

#include "probes/probe_panel.h"

namespace probe {

std::optional<QCoro::Task<>> maybeSave(Panel* panel, bool wanted) {  // expect: task-storage
  if (wanted) return panel->save();
  return std::nullopt;
}

std::pair<int, QCoro::Task<>> numberedSave(Panel* panel);  // expect: task-storage

void dropTheResults(Panel* panel) {
  maybeSave(panel, true);
  numberedSave(panel);
}

QCoro::Task<> firstOfTwo(Panel* panel) {
  std::vector<QCoro::Task<>> both;  // expect: task-storage
  both.push_back(panel->save());
  both.push_back(panel->save());
  co_await std::move(both.front());
}

QCoro::Task<> eachInTurn(Panel* panel, bool both) {
  std::optional<QCoro::Task<>> first;  // expect: task-storage
  std::optional<QCoro::Task<>> second;  // expect: task-storage
  first.emplace(panel->save());
  if (both) second.emplace(panel->save());
  co_await std::move(*first);
  if (second) co_await std::move(*second);
}

}  // namespace probe
