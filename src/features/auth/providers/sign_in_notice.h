#pragma once

// What the sign-in screen tells the user when it opens: set when the program ended a session by itself
// (the back end refused the stored token), so the user learns why the sign-in form is back. It holds a
// translation key; a sign-in that starts clears it.
#include <QString>

#include <exception>
#include <optional>

#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

class SignInNoticeNotifier : public Notifier<std::optional<QString>> {
public:
  std::optional<QString> build(Ref&) override { return std::nullopt; }
  void show(const QString& key) { setState(key); }
  void clear() { setState(std::nullopt); }
};

extern const NotifierProvider<SignInNoticeNotifier> signInNoticeProvider;

// The notice of a session the back end no longer accepts.
inline constexpr auto kSessionEndedNotice = "pos.login.session_ended";

// A failure that says the back end refused the stored token (an answer with status 401).
bool isRefusedSession(const std::exception_ptr& failure);

}  // namespace orvo
