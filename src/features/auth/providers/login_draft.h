#pragma once

// What was typed on the sign-in form, kept beside the screen: a change of language builds every screen
// afresh, and the form comes back with the same e-mail, password and password visibility. Held in memory
// only, and emptied once a sign-in succeeds.
#include <QString>

#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct LoginDraft {
  QString email;
  QString password;
  bool passwordShown = false;

  bool operator==(const LoginDraft&) const = default;
};

class LoginDraftNotifier : public Notifier<LoginDraft> {
public:
  LoginDraft build(Ref&) override { return {}; }
  void set(LoginDraft draft) { setState(std::move(draft)); }
  void clear() { setState({}); }
};

extern const NotifierProvider<LoginDraftNotifier> loginDraftProvider;

}  // namespace orvo
