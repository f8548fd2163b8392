/*
 * Each call passes through record, which notes the method name before throwing the chosen failure,
 * so failed calls are listed too.
 */
#include "platform/system/fake_touch_keyboard_channel.h"

#include "platform/system/platform_error.h"

namespace orvo {

void FakeTouchKeyboardChannel::record(const QString& method) {
  calls_.append(method);
  if (failure_) throw PlatformError(*failure_);
}

QCoro::Task<void> FakeTouchKeyboardChannel::showOsk() {
  record(QStringLiteral("showOsk"));
  // Makes this body a coroutine, so a failure from record surfaces when the task is awaited.
  co_return;
}

QCoro::Task<void> FakeTouchKeyboardChannel::hideOsk() {
  record(QStringLiteral("hideOsk"));
  co_return;
}

QCoro::Task<double> FakeTouchKeyboardChannel::getOskInset() {
  record(QStringLiteral("getOskInset"));
  co_return inset_;
}

QCoro::Task<bool> FakeTouchKeyboardChannel::hasExternalKeyboard() {
  record(QStringLiteral("hasExternalKeyboard"));
  co_return true;
}

}  // namespace orvo
