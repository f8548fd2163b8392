/*
 * Defines the single provider object through which the sign-in draft is shared.
 */
#include "features/auth/providers/login_draft.h"

namespace orvo {

const NotifierProvider<LoginDraftNotifier> loginDraftProvider{{.name = QStringLiteral("loginDraftProvider")}};

}  // namespace orvo
