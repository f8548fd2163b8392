// A coroutine Qt calls by name (a slot, an invokable): the caller, moc's code, drops its task.
#include "probes/probe_panel.h"

namespace probe {

class ReloadingScreen : public QObject {
 public Q_SLOTS:
  QCoro::Task<> reload();  // expect: task-callable
  void refresh();

 public:
  Q_INVOKABLE QCoro::Task<int> count();  // expect: task-callable
  Q_SLOT QCoro::Task<> save();           // expect: task-callable
  QCoro::Task<> load();
};

}  // namespace probe
