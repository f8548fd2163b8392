#pragma once

// The back office's waiters, business shifts and invoice custom fields (kept on the back end), and the
// device's own void reasons and promotions.
//
// The back-end lists are empty unless a token is stored and a company and branch are selected. Every
// change calls the back end first; its failure reaches the caller unchanged and nothing local changes.
// After a success the list is loaded again and handed to the selling side (waiters: the selling list is
// rebuilt from the cache; custom fields: the selling list is invalidated; shifts: the device's shift list
// is rewritten).
//
// Reloads keep the shown list: the state never goes back to loading once a list is held, so a page keeps
// its table and an open editor while a reload runs. Of overlapping loads the one started last decides the
// list; an older answer that arrives later is dropped.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/business_shift.h"
#include "core/models/business_shift_payload.h"
#include "core/models/custom_field.h"
#include "core/models/custom_field_payload.h"
#include "core/models/mgmt_promotion.h"
#include "core/models/pos_waiter.h"
#include "core/models/void_reason.h"
#include "core/models/waiter_payload.h"
#include "core/providers/tenant_scope.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

// The branch's waiters, active and disabled, by sort order, then name, read from the device's waiter cache
// (filled from the back end when it never was for the branch).
class MgmtWaitersNotifier : public AsyncNotifier<QList<PosWaiter>> {
public:
  QCoro::Task<QList<PosWaiter>> build(Ref& ref) override;
  // Fetches every waiter into the cache, then publishes the cache; a failure becomes the error state
  // (over no list) or is dropped (the held list stays). Never throws.
  QCoro::Task<> refresh();
  // ApiException "Company and branch must be selected." when not signed in with both.
  QCoro::Task<PosWaiter> create(WaiterPayload payload);
  QCoro::Task<PosWaiter> edit(QString id, WaiterPayload payload);
  // Nothing without a company and branch.
  QCoro::Task<> enable(QString id);
  QCoro::Task<> disable(QString id);
  // Sends (id, position) for each waiter whose id is a whole number above 0 (positions from 1, counting
  // every waiter), then stores every position in the cache. Saves run one after the other in the order
  // they were asked for. ApiException "Connect online to reorder waiters." when not signed in.
  QCoro::Task<> reorderWaiters(QList<PosWaiter> waiters);

private:
  QCoro::Task<> setActive(QString id, bool active);
  QCoro::Task<> runReorder(SharedTask<void> previous, QList<PosWaiter> waiters);
  QCoro::Task<> publishCache();

  int generation_ = 0;
  SharedTask<void> lastReorder_;
};

// The branch's business shifts, disabled ones included, in the back end's order: the device's copy when it
// has one, else fetched (and stored).
class MgmtShiftsNotifier : public AsyncNotifier<QList<BusinessShift>> {
public:
  QCoro::Task<QList<BusinessShift>> build(Ref& ref) override;
  // Fetches, stores the device's copy and publishes; without a company and branch the error "Company and
  // branch must be selected.". A failure over a held list keeps the list. Never throws.
  QCoro::Task<> refresh();
  QCoro::Task<BusinessShift> create(BusinessShiftPayload payload);
  QCoro::Task<BusinessShift> edit(QString id, BusinessShiftPayload payload);
  QCoro::Task<> remove(QString id);

private:
  int generation_ = 0;
};

// The branch's invoice custom fields, disabled ones included.
class MgmtCustomFieldsNotifier : public AsyncNotifier<QList<CustomField>> {
public:
  QCoro::Task<QList<CustomField>> build(Ref& ref) override;
  // Fetches again; always ends by invalidating the selling side's custom fields. Never throws.
  QCoro::Task<> refresh();
  QCoro::Task<CustomField> create(CustomFieldPayload payload);
  QCoro::Task<CustomField> edit(qint64 id, CustomFieldPayload payload);
  QCoro::Task<> enable(qint64 id);
  QCoro::Task<> disable(qint64 id);

private:
  int generation_ = 0;
};

// The device's void reasons ("void_reasons_v1"), newest first. A change is published, then written; when
// the write fails the state goes back to the stored list and the failure reaches the caller.
class VoidReasonsNotifier : public AsyncNotifier<QList<VoidReason>> {
public:
  QCoro::Task<QList<VoidReason>> build(Ref& ref) override;
  // Puts a reason with the trimmed name first ("vr-" and the milliseconds since the epoch); a blank name
  // changes nothing.
  void add(const QString& name);
  void remove(const QString& id);
  // Stores the held list as it is.
  void save();
  // Reads the store again.
  void refresh();

private:
  void store(const QList<VoidReason>& reasons);
};

// The device's promotions ("mgmt_promotions_v1"); no screen reads them.
class MgmtPromotionsNotifier : public AsyncNotifier<QList<MgmtPromotion>> {
public:
  QCoro::Task<QList<MgmtPromotion>> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<MgmtWaitersNotifier> mgmtWaitersProvider;
extern const AsyncNotifierProvider<MgmtShiftsNotifier> mgmtShiftsProvider;
extern const AsyncNotifierProvider<MgmtCustomFieldsNotifier> mgmtCustomFieldsProvider;
extern const AsyncNotifierProvider<VoidReasonsNotifier> voidReasonsProvider;
extern const AsyncNotifierProvider<MgmtPromotionsNotifier> mgmtPromotionsProvider;

}  // namespace orvo
