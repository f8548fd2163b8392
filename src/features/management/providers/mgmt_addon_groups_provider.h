#pragma once

// The back office's add-on groups: online those of the catalogue cache, changed through the add-on
// groups client; otherwise the device-local store. A save answers the group the back end (or the store)
// saved, and counts as done once the back end took it, even when the refresh that follows fails.
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/addon_group.h"
#include "core/models/addon_group_draft.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class MgmtAddonGroupsNotifier : public AsyncNotifier<QList<AddonGroup>> {
public:
  QCoro::Task<QList<AddonGroup>> build(Ref& ref) override;
  QCoro::Task<> refresh();
  QCoro::Task<> syncWithCloud();
  QCoro::Task<AddonGroup> saveGroup(AddonGroupDraft draft, std::optional<qint64> editedId);
  QCoro::Task<> deleteGroup(qint64 id);
  QCoro::Task<bool> nameExists(QString name, std::optional<QString> excluding);

private:
  QCoro::Task<> reloadList();
};
extern const AsyncNotifierProvider<MgmtAddonGroupsNotifier> mgmtAddonGroupsProvider;

// The first group named exactly `name`.
std::optional<AddonGroup> mgmtAddonGroupByName(const QList<AddonGroup>& groups, const QString& name);
// The groups' names in order, blank ones left out.
QStringList mgmtAddonChildGroupNames(const QList<AddonGroup>& groups);

}  // namespace orvo
