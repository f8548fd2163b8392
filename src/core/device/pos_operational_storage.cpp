/*
 * Keeps three kinds of per-branch facts, each as one JSON object in its own preference. A call
 * parses the whole object into a list of scope and value pairs, looks up or changes one pair, and
 * a change turns the list back into JSON and writes it. The readers filter as they parse, so an
 * entry they skip is also gone from the preference after the next write of that kind. Callers that
 * change the same kind at once must be serialised, since each writes back everything it read.
 */
#include "core/device/pos_operational_storage.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/device/stored_json_object.h"
#include "core/repositories/preference_write_error.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

// The entries of one stored map, in stored order.
template <typename T>
using Entries = std::vector<std::pair<QString, T>>;

// The pointer refers into the list, so it is valid only while that list lives and is not changed.
// The getters copy the value out before their local list goes away.
template <typename T>
const T* findEntry(const Entries<T>& entries, const QString& scope) {
  for (const auto& [key, value] : entries) {
    if (key == scope) return &value;
  }
  return nullptr;
}

// Replaces in place when the scope is present and appends otherwise, so a list with unique scopes
// keeps them unique.
template <typename T>
void setEntry(Entries<T>& entries, const QString& scope, T value) {
  for (auto& [key, existing] : entries) {
    if (key == scope) {
      existing = std::move(value);
      return;
    }
  }
  entries.emplace_back(scope, std::move(value));
}

// Tells whether something was removed, which lets clearTerminal skip a needless write.
template <typename T>
bool removeEntry(Entries<T>& entries, const QString& scope) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == scope) {
      entries.erase(it);
      return true;
    }
  }
  return false;
}

QString key(const char* name) { return QString::fromLatin1(name); }

Entries<TerminalRecord> readTerminals(const PreferenceStore& preferences) {
  Entries<TerminalRecord> terminals;
  const std::optional<Json> stored = readStoredObject(preferences, key(PosOperationalStorage::kTerminalKey));
  if (!stored) return terminals;
  for (const auto& [scope, value] : stored->items()) {
    const TerminalRecord record = value.is_object() ? TerminalRecord::fromJson(value) : TerminalRecord{};
    // Enforces the lower bound on terminal ids for every reader, so the getter needs no check of
    // its own.
    if (record.id >= 1) terminals.emplace_back(QString::fromStdString(scope), record);
  }
  return terminals;
}

Entries<QList<BusinessShift>> readShifts(const PreferenceStore& preferences) {
  Entries<QList<BusinessShift>> scopes;
  const std::optional<Json> stored = readStoredObject(preferences, key(PosOperationalStorage::kBusinessShiftsKey));
  if (!stored) return scopes;
  for (const auto& [scope, value] : stored->items()) {
    // A value that is not an array leaves the scope without an entry, so it reads as not cached.
    // An array whose elements are all skipped still gives an entry with an empty list, which reads
    // as cached.
    if (!value.is_array()) continue;
    QList<BusinessShift> shifts;
    for (const Json& element : value) {
      if (!element.is_object()) continue;
      BusinessShift shift = BusinessShift::fromApi(element);
      // A shift without an id is dropped, while the rest of its list is kept.
      if (!shift.id.isEmpty()) shifts.append(std::move(shift));
    }
    scopes.emplace_back(QString::fromStdString(scope), std::move(shifts));
  }
  return scopes;
}

Entries<qint64> readSessions(const PreferenceStore& preferences) {
  Entries<qint64> sessions;
  const std::optional<Json> stored = readStoredObject(preferences, key(PosOperationalStorage::kSessionKey));
  if (!stored) return sessions;
  for (const auto& [scope, value] : stored->items()) {
    qint64 id = 0;
    // The integer test is also true for unsigned values, so those are excluded here and
    // range-checked in the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      id = value.get<qint64>();
    } else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<qint64>::max()) {
      id = static_cast<qint64>(value.get<std::uint64_t>());
    } else if (value.is_number_float() && std::abs(value.get<double>()) < 9.2e18) {
      id = static_cast<qint64>(std::trunc(value.get<double>()));
    } else {
      return {};  // one value that is not a usable number spoils the whole record
    }
    sessions.emplace_back(QString::fromStdString(scope), id);
  }
  return sessions;
}

template <typename T, typename ToJson>
Json toObject(const Entries<T>& entries, ToJson toJson) {
  Json object = Json::object();
  for (const auto& [scope, value] : entries) object[scope.toStdString()] = toJson(value);
  return object;
}

void writeTerminals(PreferenceStore& preferences, const Entries<TerminalRecord>& terminals) {
  writeStoredJson(preferences, key(PosOperationalStorage::kTerminalKey),
                  toObject(terminals, [](const TerminalRecord& r) { return r.toJson(); }));
}

void writeShifts(PreferenceStore& preferences, const Entries<QList<BusinessShift>>& scopes) {
  writeStoredJson(preferences, key(PosOperationalStorage::kBusinessShiftsKey),
                  toObject(scopes, [](const QList<BusinessShift>& shifts) {
                    Json list = Json::array();
                    for (const BusinessShift& shift : shifts) list.push_back(shift.toJson());
                    return list;
                  }));
}

void writeSessions(PreferenceStore& preferences, const Entries<qint64>& sessions) {
  writeStoredJson(preferences, key(PosOperationalStorage::kSessionKey),
                  toObject(sessions, [](qint64 id) { return Json(id); }));
}

}  // namespace

PosOperationalStorage::PosOperationalStorage(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

QString PosOperationalStorage::scopeKey(const QString& companyId, const QString& branchId) {
  // The ids are joined untrimmed, so "3" and "12" give "3_12" while " 3" would name another scope.
  // Changing this format would orphan the entries already stored.
  return companyId + QLatin1Char('_') + branchId;
}

std::optional<TerminalRecord> PosOperationalStorage::getTerminal(const QString& companyId,
                                                                 const QString& branchId) const {
  const auto terminals = readTerminals(*preferences_);
  const TerminalRecord* record = findEntry(terminals, scopeKey(companyId, branchId));
  return record ? std::optional<TerminalRecord>(*record) : std::nullopt;
}

void PosOperationalStorage::setTerminal(const QString& companyId, const QString& branchId,
                                        const TerminalRecord& record) {
  auto terminals = readTerminals(*preferences_);
  // The id is not checked here: after storing a record with id 0, getTerminal answers nothing for
  // the scope.
  setEntry(terminals, scopeKey(companyId, branchId), record);
  writeTerminals(*preferences_, terminals);
}

void PosOperationalStorage::clearTerminal(const QString& companyId, const QString& branchId) {
  auto terminals = readTerminals(*preferences_);
  if (removeEntry(terminals, scopeKey(companyId, branchId))) writeTerminals(*preferences_, terminals);
}

std::optional<QList<BusinessShift>> PosOperationalStorage::getBusinessShifts(const QString& companyId,
                                                                            const QString& branchId) const {
  const auto scopes = readShifts(*preferences_);
  const QList<BusinessShift>* shifts = findEntry(scopes, scopeKey(companyId, branchId));
  return shifts ? std::optional<QList<BusinessShift>>(*shifts) : std::nullopt;
}

void PosOperationalStorage::setBusinessShifts(const QString& companyId, const QString& branchId,
                                              const QList<BusinessShift>& shifts) {
  auto scopes = readShifts(*preferences_);
  setEntry(scopes, scopeKey(companyId, branchId), shifts);
  writeShifts(*preferences_, scopes);
}

void PosOperationalStorage::clearBusinessShiftCaches() {
  const QString shiftsKey = key(kBusinessShiftsKey);
  // Removes the preference without parsing it, so unreadable text goes as well. An absent key
  // counts as done, and only a failed removal of a present one throws.
  if (preferences_->contains(shiftsKey) && !preferences_->remove(shiftsKey)) throw PreferenceWriteError(shiftsKey);
}

std::optional<qint64> PosOperationalStorage::getSessionId(const QString& companyId, const QString& branchId) const {
  const auto sessions = readSessions(*preferences_);
  const qint64* id = findEntry(sessions, scopeKey(companyId, branchId));
  // No lower bound is applied on reading: a stored 0 would be returned as it stands.
  return id ? std::optional<qint64>(*id) : std::nullopt;
}

void PosOperationalStorage::setSessionId(const QString& companyId, const QString& branchId,
                                         std::optional<qint64> sessionId) {
  auto sessions = readSessions(*preferences_);
  const QString scope = scopeKey(companyId, branchId);
  // An absent id, 0 and negative ids all mean that no session is open, so callers end a session by
  // passing nothing.
  if (sessionId && *sessionId >= 1) {
    setEntry(sessions, scope, *sessionId);
  } else {
    removeEntry(sessions, scope);
  }
  writeSessions(*preferences_, sessions);
}

}  // namespace orvo
