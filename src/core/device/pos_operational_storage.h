#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core/models/business_shift.h"
#include "core/models/terminal_record.h"

namespace orvo {

class PreferenceStore;

// Operational facts this device keeps per company and branch: the terminal it is bound to, the open
// cashier session and a local copy of the branch's business shifts. Each kind lives under one
// preference as one JSON object keyed by company id + "_" + branch id (the ids as given).
//
// Nothing is held in memory: every call reads the preference afresh, every change rewrites its whole
// text. Reads never throw (unreadable text reads as nothing stored); a write the preference store
// refuses throws PreferenceWriteError.
class PosOperationalStorage {
public:
  static constexpr auto kTerminalKey = "pos_ops_terminal_v1";
  static constexpr auto kBusinessShiftsKey = "pos_ops_business_shifts_v1";
  static constexpr auto kSessionKey = "pos_ops_session_v1";

  explicit PosOperationalStorage(std::shared_ptr<PreferenceStore> preferences);

  static QString scopeKey(const QString& companyId, const QString& branchId);

  // The terminal bound for the scope; only records with an id of 1 or more count.
  std::optional<TerminalRecord> getTerminal(const QString& companyId, const QString& branchId) const;
  void setTerminal(const QString& companyId, const QString& branchId, const TerminalRecord& record);
  // Writes only when the scope had a terminal.
  void clearTerminal(const QString& companyId, const QString& branchId);

  // The cached shifts of the scope (possibly an empty list), or nothing when the scope has no entry.
  std::optional<QList<BusinessShift>> getBusinessShifts(const QString& companyId, const QString& branchId) const;
  void setBusinessShifts(const QString& companyId, const QString& branchId, const QList<BusinessShift>& shifts);
  // Drops the shift cache of every scope.
  void clearBusinessShiftCaches();

  std::optional<qint64> getSessionId(const QString& companyId, const QString& branchId) const;
  // Stores the id when it is given and at least 1, otherwise removes the scope's entry; writes either way.
  void setSessionId(const QString& companyId, const QString& branchId, std::optional<qint64> sessionId);

private:
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
