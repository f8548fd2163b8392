// A task kept in a member outlives nothing: when its object goes, the task runs on unowned.
#include <optional>
#include <vector>

#include "probes/probe_panel.h"

namespace probe {

class SavingPanel : public QObject {
 public:
  void start(Panel* panel) {
    pending_ = panel->save();
    maybe_.emplace(panel->save());
    all_.push_back(panel->save());
  }

 private:
  QCoro::Task<> pending_;               // expect: task-member
  std::optional<QCoro::Task<>> maybe_;  // expect: task-member
  std::vector<QCoro::Task<>> all_;      // expect: task-member
};

struct Holder {
  QCoro::Task<int> counting;  // expect: task-member
};

void keepInAggregate(Panel* panel) { Holder holder{panel->count()}; }

}  // namespace probe
