#pragma once

// Who is signed in. This first form only reports the user the session store holds; signing in and out
// through the back end is added with the sign-in screen.
#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/auth_user.h"
#include "platform/reactive/async_notifier.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class AuthNotifier : public AsyncNotifier<std::optional<AuthUser>> {
public:
  // The stored user (watches the session store); nothing when nobody is signed in.
  QCoro::Task<std::optional<AuthUser>> build(Ref& ref) override;
};

inline const AsyncNotifierProvider<AuthNotifier> authProvider{{.name = QStringLiteral("authProvider")}};

}  // namespace orvo
