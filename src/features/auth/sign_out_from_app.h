#pragma once

// The one sign-out the screens call (the side menus, the session close): signs out through the sign-in
// state and then leaves whatever was opened over the screens, so the start-up gate's sign-in screen is
// what the user sees.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

namespace orvo {

class ProviderContainer;

// Awaits AuthNotifier::logout (which never fails); then, when `context` still exists, closes every side
// panel, bottom sheet and dialog of its window. The container may go while the sign-out runs.
QCoro::Task<> signOutFromApp(ProviderContainer* container, QPointer<QWidget> context);

}  // namespace orvo
