#pragma once

// The one sign-out the screens call (the side menus, the session close): asks first what signing out now
// would leave behind, signs out through the sign-in state and then leaves whatever was opened over the
// screens, so the start-up gate's sign-in screen is what the user sees.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

// What signing out now would leave unsettled, asked before the sign-out. The selling side puts its question
// in place (the user's sales whose answer never came); without one, signing out goes on.
class SignOutQuestion {
public:
  virtual ~SignOutQuestion() = default;
  // True when signing out may go on; asked over the window of `context` without a nested event loop.
  virtual QCoro::Task<bool> mayGoOn(QPointer<QWidget> context) = 0;
};

// None unless the program provides one.
extern const Provider<std::shared_ptr<SignOutQuestion>> signOutQuestionProvider;

// Asks the sign-out question first (declined: nothing happens); then awaits AuthNotifier::logout (which
// never fails) and, when `context` still exists, closes every side panel, bottom sheet and dialog of its
// window. The container may go while the sign-out runs.
QCoro::Task<> signOutFromApp(ProviderContainer* container, QPointer<QWidget> context);

}  // namespace orvo
