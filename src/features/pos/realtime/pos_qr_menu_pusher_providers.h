#pragma once

// The realtime client's providers.
//
// posQrMenuPusherSyncProvider keeps the connection following the signed-in user, the token and the branch:
// on every rebuild, with a signed-in user, a stored token and a branch (the tenant state's, else the
// session store's) it syncs the service; otherwise it disconnects it. It answers whether it asked for a
// connection. Whoever watches it keeps the connection alive (the waiter-call intake does, from the moment
// the tenant is ready).
#include <memory>

#include "features/pos/realtime/pos_qr_menu_pusher_service.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/stream_provider.h"

namespace orvo {

namespace providers {
std::shared_ptr<PosQrMenuPusherService> buildPosQrMenuPusherService(Ref& ref);
bool syncPosQrMenuPusher(Ref& ref);
void startPosPusherStatusStream(Ref& ref, StreamEmitter<PosPusherStatus> emitter);
}  // namespace providers

// The one service, created on first read; disposed with the provider.
extern const Provider<std::shared_ptr<PosQrMenuPusherService>> posQrMenuPusherServiceProvider;

extern const Provider<bool> posQrMenuPusherSyncProvider;

// The service's status changes from the first one after the provider is first read; until then readers use
// the service's current status.
extern const StreamProvider<PosPusherStatus> posPusherStatusProvider;

}  // namespace orvo
