#pragma once

// A toolbar row must not be rebuilt while one of its own tools is still running its action (the rebuild
// would delete the pressed button under it). Actions wrapped here count as running; a rebuild asked for
// meanwhile is put off and runs once, queued on the owner, after the action has returned.
#include <functional>

class QObject;

namespace orvo {

class DeferredToolbarRebuild {
public:
  // `rebuild` is the owner's rebuild; the queued call is dropped when the owner is gone.
  DeferredToolbarRebuild(QObject* owner, std::function<void()> rebuild);

  // The action made into a tool's action that counts as running; none stays none.
  std::function<void()> wrap(std::function<void()> action);
  // True while a wrapped action runs: the rebuild is queued (once) and the caller returns without it.
  // False otherwise, and a rebuild still queued is dropped, as the caller's rebuild now takes its place.
  bool deferWhileRunning();

private:
  QObject* owner_;
  std::function<void()> rebuild_;
  int depth_ = 0;
  bool queued_ = false;
};

}  // namespace orvo
