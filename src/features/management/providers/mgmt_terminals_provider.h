#pragma once

// The branch's terminals (registers) and the one stored record that says which terminal this device is,
// kept in line with the back end: re-pointed when the terminal turns up under another id, cleared when it
// is gone, and filled in when the back end lists a terminal registered with this device's id. The cashier
// session of the selling side and the session fields of every invoice read that record.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/database/catalog_scope.h"
#include "core/models/pos_terminal.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class MgmtTerminalsNotifier : public AsyncNotifier<QList<PosTerminal>> {
public:
  // The branch's terminals after syncing the stored record with them (the session reloads when the
  // record changed); the stored terminal alone, or nothing, when the back end cannot be reached. Empty
  // without a token, company or branch. Starts again when the user, company or branch changes.
  QCoro::Task<QList<PosTerminal>> build(Ref& ref) override;
  // Loads the list again (the provider loads meanwhile). Never throws.
  QCoro::Task<> refresh();
  // Syncs the stored record with the back end's list (offline: as stored), fills this device's id into a
  // record that lacks one, and tells whether this device is bound to a terminal now. Never throws; leaves
  // the list as it is.
  QCoro::Task<bool> ensureLocalTerminalForDevice();
  // Registers this device as a terminal of the branch (under the given device id when it is not blank,
  // else this device's id) and binds it. The back end's refusal reaches the caller; nothing is stored then.
  QCoro::Task<PosTerminal> registerTerminal(QString deviceId, QString name);
  // Renames the terminal registered under the device id and stores the answer.
  QCoro::Task<PosTerminal> rename(QString deviceId, QString name);

private:
  QCoro::Task<QList<PosTerminal>> load(Ref ref);
  bool reconcileLocal(Ref& ref, const CatalogScope& scope, const QList<PosTerminal>& remote);
  bool bindMatchingDevice(Ref& ref, const CatalogScope& scope, const QList<PosTerminal>& remote);
  void persistLocal(Ref& ref, const PosTerminal& terminal, const QString& fallbackDeviceId);
  QList<PosTerminal> localTerminals(Ref& ref, const CatalogScope& scope);
  QString deviceId(Ref& ref);
};

extern const AsyncNotifierProvider<MgmtTerminalsNotifier> mgmtTerminalsProvider;

namespace providers {
bool computeHasPosTerminal(Ref& ref);
}  // namespace providers

// Whether this device is bound to a terminal of the selected company and branch (a stored record with an
// id above 0); recomputed whenever the terminal list changes. No back-end call.
extern const Provider<bool> hasPosTerminalProvider;

}  // namespace orvo
