#pragma once

// A touch keyboard that only records what was asked of it: the stand-in where the platform has no
// touch keyboard to drive, and the recording double of tests (which can set the inset or make every
// call fail as a missing handler would).
#include <QStringList>

#include <optional>
#include <utility>

#include "platform/system/touch_keyboard_channel.h"

namespace orvo {

class FakeTouchKeyboardChannel : public TouchKeyboardChannel {
 public:
  QCoro::Task<void> showOsk() override;
  QCoro::Task<void> hideOsk() override;
  QCoro::Task<double> getOskInset() override;
  QCoro::Task<bool> hasExternalKeyboard() override;

  // Method names in call order: "showOsk", "hideOsk", "getOskInset", "hasExternalKeyboard".
  const QStringList& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  void setInset(double inset) { inset_ = inset; }
  // Every later call throws PlatformError with this message (std::nullopt: calls succeed again).
  void setFailure(std::optional<QString> message) { failure_ = std::move(message); }

 private:
  void record(const QString& method);

  QStringList calls_;
  double inset_ = 0.0;
  std::optional<QString> failure_;
};

}  // namespace orvo
