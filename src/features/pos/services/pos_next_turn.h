#pragma once

// PosNextTurn: runs its work once, on the next event-loop turn, however often it is asked before then; a
// view that watches several providers draws once for all the changes of one turn.
//
//   PosNextTurn redraw_{this, [this] { render(); }};
//   consumer_->watch(cartProvider, [this](const CartState&) { redraw_.request(); });
//
// Nothing runs once `context` is gone: keep it a member of the object that `context` is.
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace orvo {

class PosNextTurn {
public:
  PosNextTurn(QObject* context, std::function<void()> work) : context_(context), work_(std::move(work)) {}
  PosNextTurn(const PosNextTurn&) = delete;
  PosNextTurn& operator=(const PosNextTurn&) = delete;

  void request() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, context_, [this] {
      pending_ = false;
      work_();
    });
  }

private:
  QObject* context_;
  std::function<void()> work_;
  bool pending_ = false;
};

}  // namespace orvo
