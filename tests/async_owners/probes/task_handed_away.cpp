// A task given to something that does not await it: a container, a parameter that is never awaited.
#include <vector>

#include "probes/probe_panel.h"

namespace probe {

void keepParameter(QCoro::Task<> task) {}  // expect: unawaited-task

void handAway(Panel* panel) {
  keepParameter(panel->save());
  std::vector<QCoro::Task<int>> counts;  // expect: task-storage
  counts.push_back(panel->count());
}

static QCoro::Task<> kStarted = saveAll();  // expect: task-storage

void pushToOutsideContainer(Panel* panel, std::vector<QCoro::Task<>>& out) {  // expect: task-storage
  out.push_back(panel->save());
}

}  // namespace probe
