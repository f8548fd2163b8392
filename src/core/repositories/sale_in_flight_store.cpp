/*
 * Keeps sales in flight as JSON text in the preference store, one entry per scope and user, and
 * goes on knowing them when the disk refuses a change. Two maps lie over the disk: writing_ holds
 * changes on their way and held_ holds refused ones; recordText asks them in that order, then the
 * disk. Writes and removals of such entries end in settleEntry, which updates held_ and throws on
 * a refusal. Text that does not read is moved by keepAside to a note, listed by unreadable until
 * markTold. Smaller facts about a scope have keys of their own.
 */
#include "core/repositories/sale_in_flight_store.h"

#include <algorithm>
#include <cstring>

#include "core/repositories/preference_write_error.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

QString olderKey() { return QString::fromLatin1(SaleInFlightStore::kOlderPreferenceKey); }

// For environment "live", company "7", branch "3" and user " 12 " the key is the prefix followed
// by "live|7|3|12". readBranch relies on the user coming last, since it searches by everything
// before it.
QString recordKey(const SaleScope& scope, const QString& userId) {
  return QString::fromLatin1(SaleInFlightStore::kPreferencePrefix) + scope.text() + QLatin1Char('|') +
         userId.trimmed();
}

QString keysHeardKey(const SaleScope& scope) {
  return QString::fromLatin1(SaleInFlightStore::kKeysHeardPreferencePrefix) + scope.text();
}

QString newestInvoiceKey(const SaleScope& scope) {
  return QString::fromLatin1(SaleInFlightStore::kNewestInvoicePreferencePrefix) + scope.text();
}

QString knownInvoicesKey(const SaleScope& scope) {
  return QString::fromLatin1(SaleInFlightStore::kKnownInvoicesPreferencePrefix) + scope.text();
}

// The older form is one JSON object for all its sales, with member names such as "7_3_12". The
// environment is not part of the name.
std::string olderEntry(const QString& companyId, const QString& branchId, const QString& userId) {
  return (companyId.trimmed() + QLatin1Char('_') + branchId.trimmed() + QLatin1Char('_') + userId.trimmed())
      .toStdString();
}

Json saleTextOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

// A missing entry, an empty one and one that holds something other than an object all give an
// empty object, so callers can search and erase without further checks.
Json storedObject(const PreferenceStore& preferences, const QString& key) {
  const std::optional<QString> text = preferences.getString(key);
  if (!text || text->isEmpty()) return Json::object();
  Json decoded = readJson(text->toStdString());
  return decoded.is_object() ? decoded : Json::object();
}

void storeText(PreferenceStore& preferences, const QString& key, const QString& text) {
  if (!preferences.setString(key, text)) throw PreferenceWriteError(key);
}

void removeKey(PreferenceStore& preferences, const QString& key) {
  if (!preferences.remove(key)) throw PreferenceWriteError(key);
}

// Every request a record kept is an object; a record that lists none (or something else) lost what it sent,
// which says nothing of whether its sale was stored. A record of the older form lists none at all.
bool requestsReadable(const Json& json) {
  // Something that is not an object passes here because fromJson refuses it next. Of the objects,
  // one without "bodies_sent" passes, while [] and [{}, 5] fail.
  if (!json.is_object()) return true;
  const auto sent = json.find("bodies_sent");
  if (sent == json.end()) return true;
  if (!sent->is_array() || sent->empty()) return false;
  return std::all_of(sent->begin(), sent->end(), [](const Json& one) { return one.is_object(); });
}

// The record an entry holds; none when it cannot be read whole.
std::optional<SaleInFlight> recordOf(const QString& text) {
  const Json json = readJson(text.toStdString());
  // Checked before fromJson, which skips elements that are not objects and would return the record
  // with fewer requests than were sent.
  if (!requestsReadable(json)) return std::nullopt;
  return SaleInFlight::fromJson(json);
}

// An absent or empty entry is not unreadable: it holds nothing worth keeping aside.
bool unreadableText(const std::optional<QString>& text) { return text && !text->isEmpty() && !recordOf(*text); }

QString unreadablePrefix() { return QString::fromLatin1(SaleInFlightStore::kUnreadablePreferencePrefix); }

// "file|" stands where other notes have their scope, because a lost file belongs to no single
// scope; unreadable lists these notes for whichever scope asks.
QString fileNoteKey(const QString& file) { return unreadablePrefix() + QStringLiteral("file|") + file; }

QString isoText(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

// A note that lacks "told" counts as not told yet, so it is reported and not passed over.
std::optional<UnreadableSaleRecord> untoldOf(const QString& key, const Json& note) {
  if (!note.is_object() || note.value("told", false) == true) return std::nullopt;
  UnreadableSaleRecord record;
  record.key = key;
  record.foundAt = QDateTime::fromString(readTrimmedText(note, "found_at"), Qt::ISODateWithMs).toUTC();
  record.file = readTrimmedText(note, "file");
  return record;
}

}  // namespace

// Missing items, or items that are not a list, give an empty array, so a caller can loop over the
// result directly.
Json SaleInFlight::items() const {
  const auto found = body.find("items");
  if (found == body.end() || !found->is_array()) return Json::array();
  return *found;
}

Json SaleInFlight::toJson() const {
  Json json = Json::object();
  json["environment"] = environment.toStdString();
  json["company_id"] = companyId.toStdString();
  json["branch_id"] = branchId.toStdString();
  json["user_id"] = userId.toStdString();
  json["user_name"] = userName.toStdString();
  // fromJson parses this same format and refuses a record whose start does not read, so the two
  // must stay in step.
  json["started_at"] = startedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
  json["draft_id"] = saleTextOrNull(draftId);
  json["previous_invoice_id"] = saleTextOrNull(previousInvoiceId);
  json["newest_known_invoice_id"] = saleTextOrNull(newestKnownInvoiceId);
  json["device"] = device.toStdString();
  json["clock_offset_s"] = clockOffsetSecs ? Json(*clockOffsetSecs) : Json();
  json["idempotency_key"] = idempotencyKey.toStdString();
  json["keys_heard"] = keysHeard;
  json["body"] = body;
  // Left out when null; fromJson then leaves the field at its default.
  if (!issueBody.is_null()) json["issue_body"] = issueBody;
  // A record needs at least one sent body to be read back: an empty list is written as [], which
  // requestsReadable refuses.
  Json sent = Json::array();
  for (const Json& one : bodiesSent) sent.push_back(one);
  json["bodies_sent"] = std::move(sent);
  json["payment_method"] = paymentMethod.toStdString();
  json["payment_status"] = paymentStatus.toStdString();
  json["cash_paid"] = cashPaid ? Json(*cashPaid) : Json();
  json["table_name"] = saleTextOrNull(tableName);
  json["waiter_name"] = saleTextOrNull(waiterName);
  json["order_type_name"] = saleTextOrNull(orderTypeName);
  json["print_receipt"] = printReceipt;
  json["print_kitchen"] = printKitchen;
  json["open_cash_drawer"] = openCashDrawer;
  json["kitchen_wanted"] = kitchenWanted;
  json["kitchen_key"] = kitchenKey.toStdString();
  // The pairs become members of an object, so a signature listed twice keeps only its last
  // quantity. The sold lines below follow the same rule.
  Json kitchen = Json::object();
  for (const auto& [signature, quantity] : kitchenSent) kitchen[signature.toStdString()] = quantity;
  json["kitchen_sent"] = std::move(kitchen);
  Json sold = Json::object();
  for (const auto& [signature, quantity] : soldLines) sold[signature.toStdString()] = quantity;
  json["sold_lines"] = std::move(sold);
  return json;
}

std::optional<SaleInFlight> SaleInFlight::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  SaleInFlight sale;
  sale.environment = readTrimmedText(json, "environment");
  sale.companyId = readTrimmedText(json, "company_id");
  sale.branchId = readTrimmedText(json, "branch_id");
  sale.userId = readTrimmedText(json, "user_id");
  sale.userName = readText(json, "user_name");
  sale.startedAt = QDateTime::fromString(readTrimmedText(json, "started_at"), Qt::ISODateWithMs);
  const auto body = json.find("body");
  // The least a record must have: company, branch, a valid start and a body that is an object.
  // User and environment may be blank here; read compares them with what was asked for.
  if (sale.companyId.isEmpty() || sale.branchId.isEmpty() || !sale.startedAt.isValid() || body == json.end() ||
      !body->is_object()) {
    return std::nullopt;
  }
  sale.startedAt = sale.startedAt.toUTC();
  sale.body = *body;
  if (const auto issue = json.find("issue_body"); issue != json.end() && issue->is_object()) sale.issueBody = *issue;
  const auto sentBodies = json.find("bodies_sent");
  if (sentBodies != json.end() && sentBodies->is_array()) {
    for (const Json& one : *sentBodies) {
      if (one.is_object()) sale.bodiesSent.append(one);
    }
  }
  // A record of the older form knew only its last body.
  if (json.find("bodies_sent") == json.end()) sale.bodiesSent.append(sale.body);
  sale.draftId = readNonBlankText(json, "draft_id");
  sale.previousInvoiceId = readNonBlankText(json, "previous_invoice_id");
  sale.newestKnownInvoiceId = readNonBlankText(json, "newest_known_invoice_id");
  sale.device = readTrimmedText(json, "device");
  // Only a whole number is taken. Anything else leaves the offset unset, which means unknown and
  // is not the same as an offset of 0.
  if (const auto offset = json.find("clock_offset_s"); offset != json.end() && offset->is_number_integer()) {
    sale.clockOffsetSecs = offset->get<qint64>();
  }
  sale.idempotencyKey = readTrimmedText(json, "idempotency_key");
  sale.keysHeard = json.value("keys_heard", false) == true;
  sale.paymentMethod = readText(json, "payment_method");
  sale.paymentStatus = readText(json, "payment_status");
  sale.cashPaid = numberOf(json, "cash_paid");
  sale.tableName = readNonBlankText(json, "table_name");
  sale.waiterName = readNonBlankText(json, "waiter_name");
  sale.orderTypeName = readNonBlankText(json, "order_type_name");
  // The defaults for missing fields differ: receipt and cash drawer are on, kitchen printing and
  // kitchen wanted are off.
  sale.printReceipt = json.value("print_receipt", true) == true;
  sale.printKitchen = json.value("print_kitchen", false) == true;
  sale.openCashDrawer = json.value("open_cash_drawer", true) == true;
  sale.kitchenWanted = json.value("kitchen_wanted", false) == true;
  sale.kitchenKey = readText(json, "kitchen_key");
  const auto sent = json.find("kitchen_sent");
  if (sent != json.end() && sent->is_object()) {
    for (const auto& [signature, quantity] : sent->items()) {
      // A quantity that is not a number drops its own line only; the others are kept.
      if (quantity.is_number()) sale.kitchenSent.emplace_back(QString::fromStdString(signature), quantity.get<double>());
    }
  }
  const auto sold = json.find("sold_lines");
  if (sold != json.end() && sold->is_object()) {
    for (const auto& [signature, quantity] : sold->items()) {
      if (quantity.is_number()) sale.soldLines.emplace_back(QString::fromStdString(signature), quantity.get<double>());
    }
  }
  return sale;
}

// Serves both as part of the preference keys and as the test for two scopes being equal. A blank
// environment still leaves its separator, as in "|7|3", so the parts do not shift.
QString SaleScope::text() const {
  return environment.trimmed() + QLatin1Char('|') + companyId.trimmed() + QLatin1Char('|') + branchId.trimmed();
}

SaleInFlightStore::SaleInFlightStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {
  // A non-empty name means the store has set a file aside, and the note made below lets unreadable
  // report it.
  const QString aside = preferences_->keptAside();
  if (aside.isEmpty()) return;
  // Whatever the file held is out of reach now, a sale whose answer never came among it perhaps.
  const QString key = fileNoteKey(aside);
  // The note for this file exists already; writing it again would reset its "told" mark.
  if (preferences_->getString(key)) return;
  const Json note{{"file", aside.toStdString()}, {"found_at", isoText(QDateTime::currentDateTimeUtc()).toStdString()},
                  {"told", false}};
  // When the disk refuses the note it is held in memory, so this run can still report it.
  if (!preferences_->setString(key, QString::fromStdString(note.dump()))) notesHeld_[key] = note;
}

// Moves unreadable text out of a record's place into a note and returns whether the text is now
// kept there. On false the original entry has not been touched.
bool SaleInFlightStore::keepAside(const QString& key, const QString& text) {
  // Cutting off the record prefix leaves scope and user, so the note's key begins with the scope
  // text that unreadable searches by. The key passed in must therefore start with
  // kPreferencePrefix.
  const QString notes = unreadablePrefix() + key.mid(static_cast<qsizetype>(std::strlen(kPreferencePrefix))) +
                        QLatin1Char('|');
  // The same text is noted once. This matters after a refused removal: the entry is still in place
  // and comes through here again on the next look.
  bool kept = false;
  for (const QString& other : preferences_->keys()) {
    if (!other.startsWith(notes)) continue;
    const Json note = readJson(preferences_->getString(other).value_or(QString()).toStdString());
    if (note.is_object() && readText(note, "text") == text) kept = true;
  }
  if (!kept) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Two notes for one record in the same millisecond would share a key, so the second gets "+"
    // at its end, a third "++".
    QString asideKey = notes + now.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    while (preferences_->getString(asideKey)) asideKey += QLatin1Char('+');
    const Json note{{"record_key", key.toStdString()}, {"text", text.toStdString()},
                    {"found_at", isoText(now).toStdString()}, {"told", false}};
    if (!preferences_->setString(asideKey, QString::fromStdString(note.dump()))) return false;
  }
  // Kept aside first, then taken out of the record's place: never lost between the two. A removal the disk
  // refuses leaves it in its place too, kept aside once.
  (void)preferences_->remove(key);
  return true;
}

// Works in two passes: the first moves unreadable entries of this scope into notes, the second
// lists the notes not told yet. An entry moved in the first pass is thus reported by the second.
QList<UnreadableSaleRecord> SaleInFlightStore::unreadable(const SaleScope& scope) {
  const QString recordPrefix = QString::fromLatin1(kPreferencePrefix) + scope.text() + QLatin1Char('|');
  const QString scopeNotes = unreadablePrefix() + scope.text() + QLatin1Char('|');
  const QString fileNotes = unreadablePrefix() + QStringLiteral("file|");
  QList<UnreadableSaleRecord> records;
  for (const QString& key : preferences_->keys()) {
    // A key with a held or pending change is skipped, because memory has a later word on it than
    // the disk.
    if (!key.startsWith(recordPrefix) || held_.count(key) != 0 || writing_.count(key) != 0) continue;
    const std::optional<QString> text = preferences_->getString(key);
    if (!unreadableText(text) || keepAside(key, *text)) continue;
    // The disk refused to keep it aside: told from its place (again at the next start).
    UnreadableSaleRecord here;
    here.key = key;
    here.foundAt = QDateTime::currentDateTimeUtc();
    records.append(here);
  }
  // The keys are asked for again, since the first pass may have added notes.
  for (const QString& key : preferences_->keys()) {
    if (!key.startsWith(scopeNotes) && !key.startsWith(fileNotes)) continue;
    // Held notes are read from memory below; skipping them here keeps one from being listed twice.
    if (notesHeld_.count(key) != 0) continue;
    const Json note = readJson(preferences_->getString(key).value_or(QString()).toStdString());
    if (std::optional<UnreadableSaleRecord> record = untoldOf(key, note)) records.append(*record);
  }
  for (const auto& [key, note] : notesHeld_) {
    if (std::optional<UnreadableSaleRecord> record = untoldOf(key, note)) records.append(*record);
  }
  // Oldest first; records found at the same instant stay in the order they were collected.
  std::stable_sort(records.begin(), records.end(),
                   [](const UnreadableSaleRecord& a, const UnreadableSaleRecord& b) { return a.foundAt < b.foundAt; });
  return records;
}

void SaleInFlightStore::markTold(const QList<UnreadableSaleRecord>& records) {
  const QString told = isoText(QDateTime::currentDateTimeUtc());
  for (const UnreadableSaleRecord& record : records) {
    if (const auto held = notesHeld_.find(record.key); held != notesHeld_.end()) {
      // Only the copy in memory is marked, and unreadable reads that copy for held notes.
      held->second["told"] = true;
      continue;
    }
    if (!record.key.startsWith(unreadablePrefix())) continue;  // still in the record's place: told again
    Json note = readJson(preferences_->getString(record.key).value_or(QString()).toStdString());
    if (!note.is_object()) continue;
    note["told"] = true;
    note["told_at"] = told.toStdString();
    // A refusal only means it is told again at the next start.
    (void)preferences_->setString(record.key, QString::fromStdString(note.dump()));
  }
}

// A pending change outranks a refused one, and both outrank the disk. The text inside either map
// may itself be empty of value, which stands for a removal: the caller then sees no record
// although the disk may still have one.
std::optional<QString> SaleInFlightStore::recordText(const QString& key) const {
  if (const auto writing = writing_.find(key); writing != writing_.end()) return writing->second.first;
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  return preferences_->getString(key);
}

// No entry, an unreadable entry and an entry of someone else all give nothing here; unreadable is
// the method that reports the second case.
std::optional<SaleInFlight> SaleInFlightStore::read(const SaleScope& scope, const QString& userId) const {
  const std::optional<QString> text = recordText(recordKey(scope, userId));
  if (!text || text->isEmpty()) return std::nullopt;
  std::optional<SaleInFlight> sale = recordOf(*text);
  // An entry that names another scope or user than its key is not this one's.
  if (!sale || sale->scope().text() != scope.text() || sale->userId != userId.trimmed()) return std::nullopt;
  return sale;
}

QList<SaleInFlight> SaleInFlightStore::readBranch(const SaleScope& scope) const {
  QList<SaleInFlight> sales;
  const QString prefix = QString::fromLatin1(kPreferencePrefix) + scope.text() + QLatin1Char('|');
  QStringList keys = preferences_->keys();
  // Entries the disk refused or has not received yet may be missing from its keys, so they are
  // added from both maps, each once.
  for (const auto& [key, text] : held_) {
    if (!keys.contains(key)) keys.append(key);
  }
  for (const auto& [key, writing] : writing_) {
    if (!keys.contains(key)) keys.append(key);
  }
  for (const QString& key : keys) {
    if (!key.startsWith(prefix)) continue;
    const std::optional<QString> text = recordText(key);
    // A removal that is pending or held ends here, since recordText gives no text for it.
    if (!text || text->isEmpty()) continue;
    const std::optional<SaleInFlight> sale = recordOf(*text);
    if (sale && sale->scope().text() == scope.text()) sales.append(*sale);
  }
  const Json older = storedObject(*preferences_, olderKey());
  for (const auto& [name, entry] : older.items()) {
    std::optional<SaleInFlight> sale = SaleInFlight::fromJson(entry);
    if (!sale || sale->companyId != scope.companyId.trimmed() || sale->branchId != scope.branchId.trimmed()) continue;
    // The blank environment marks the sale as one of the older form; clear and clearOffThread go
    // by it to find the right place to remove it from.
    sale->environment.clear();
    sales.append(*sale);
  }
  std::stable_sort(sales.begin(), sales.end(),
                   [](const SaleInFlight& a, const SaleInFlight& b) { return a.startedAt < b.startedAt; });
  return sales;
}

// Builds key and text for both ways of writing, and moves unreadable text out of the way first.
// The check is made only while the disk has the latest word on the key.
std::pair<QString, QString> SaleInFlightStore::entryToWrite(const SaleInFlight& sale) {
  const QString key = recordKey(sale.scope(), sale.userId);
  const QString text = QString::fromStdString(sale.toJson().dump());
  // An entry the till could not read is not written over: its sale may be stored.
  if (held_.count(key) == 0 && writing_.count(key) == 0) {
    if (const std::optional<QString> before = preferences_->getString(key); unreadableText(before)) {
      (void)keepAside(key, *before);
    }
  }
  return {key, text};
}

// Shared end of writes and removals; no text means a removal. On success the key leaves both maps
// and the disk is the source again. On a refusal memory is updated first and the error thrown
// after, so a caller that catches it can still read the state it asked for.
void SaleInFlightStore::settleEntry(const QString& key, const std::optional<QString>& text, bool stored,
                                    const std::optional<QString>& onDisk) {
  if (stored) {
    held_.erase(key);
    removalsHeld_.erase(key);
    return;
  }
  // Whatever the disk does, this run knows the sale and its key: held in memory while the disk refuses it.
  // A removal the disk refused leaves the record there: closing the program now would bring it back.
  if (!text && onDisk) removalsHeld_[key] = *onDisk;
  held_[key] = text;
  throw PreferenceWriteError(key);
}

// The number tells apart several changes of one key that are under way together; the latest one
// owns the entry.
quint64 SaleInFlightStore::beginWriting(const QString& key, const std::optional<QString>& text) {
  writing_[key] = {text, ++writings_};
  return writings_;
}

void SaleInFlightStore::endWriting(const QString& key, quint64 writing) {
  // Suppose write 5 is followed by removal 6 on the same key. When 5 ends, its number no longer
  // matches, so the entry of 6 stays and readers go on seeing the removal.
  if (const auto it = writing_.find(key); it != writing_.end() && it->second.second == writing) writing_.erase(it);
}

void SaleInFlightStore::write(const SaleInFlight& sale) {
  const auto [key, text] = entryToWrite(sale);
  settleEntry(key, text, preferences_->setString(key, text));
}

QCoro::Task<> SaleInFlightStore::writeOffThread(SaleInFlight sale) {
  const std::pair<QString, QString> entry = entryToWrite(sale);
  const QString key = entry.first;
  const QString text = entry.second;
  // Entered before the first suspension, so that code running while the disk works already reads
  // the new text.
  const quint64 writing = beginWriting(key, text);
  const bool stored = co_await preferences_->changeOffThread(key, text);
  // Taken out before settleEntry, which may throw. Left behind, the entry would go on hiding both
  // the held text and the disk.
  endWriting(key, writing);
  settleEntry(key, text, stored);
}

void SaleInFlightStore::clearOlder(const SaleInFlight& sale) {
  Json older = storedObject(*preferences_, olderKey());
  // Nothing was stored under this name, so the disk is left alone. Otherwise the object is written
  // back with its other sales intact.
  if (older.erase(olderEntry(sale.companyId, sale.branchId, sale.userId)) == 0) return;
  storeText(*preferences_, olderKey(), QString::fromStdString(older.dump()));
}

void SaleInFlightStore::clear(const SaleInFlight& sale) {
  // Sales read from the older form carry no environment, and they live in the shared object
  // instead of a key of their own.
  if (sale.environment.trimmed().isEmpty()) {
    clearOlder(sale);
    return;
  }
  const QString key = recordKey(sale.scope(), sale.userId);
  const std::optional<QString> onDisk = preferences_->getString(key);
  // A write still on its way is removed too.
  const bool there = onDisk || writing_.count(key) != 0;
  // With nothing on disk and nothing on its way, the removal counts as done without asking the
  // store; settleEntry then also drops a held write the disk never took.
  settleEntry(key, std::nullopt, !there || preferences_->remove(key), onDisk);
}

QCoro::Task<> SaleInFlightStore::clearOffThread(SaleInFlight sale) {
  if (sale.environment.trimmed().isEmpty()) {
    clearOlder(sale);
    co_return;
  }
  const QString key = recordKey(sale.scope(), sale.userId);
  const std::optional<QString> onDisk = preferences_->getString(key);
  bool removed = true;
  // A write still on its way is removed too: the removal reaches the disk after it.
  if (onDisk || writing_.count(key) != 0) {
    // The empty text makes the sale read as gone from here on, before the disk has answered.
    const quint64 writing = beginWriting(key, std::nullopt);
    removed = co_await preferences_->changeOffThread(key, std::nullopt);
    endWriting(key, writing);
  }
  // The text read before the removal goes along, so a refusal can record what is still on disk.
  settleEntry(key, std::nullopt, removed, onDisk);
}

// Tries each refused change once more, then returns the sales behind those still refused. Calling
// it is therefore also the way to retry, and an empty list can mean that the disk has caught up.
QList<SaleInFlight> SaleInFlightStore::heldInMemory() {
  // The disk may take them now.
  for (auto held = held_.begin(); held != held_.end();) {
    bool stored = false;
    if (held->second) {
      stored = preferences_->setString(held->first, *held->second);
    } else {
      // A key no longer on disk needs no removal and counts as settled.
      stored = !preferences_->getString(held->first) || preferences_->remove(held->first);
    }
    if (stored) removalsHeld_.erase(held->first);
    held = stored ? held_.erase(held) : std::next(held);
  }
  QList<SaleInFlight> records;
  for (const auto& [key, text] : held_) {
    // A refused write shows its own text, a refused removal the text the disk still has. A removal
    // without such text has nothing to show and is skipped.
    const std::optional<QString> kept = text ? text : (removalsHeld_.count(key) ? std::optional(removalsHeld_.at(key)) : std::nullopt);
    if (!kept) continue;
    if (std::optional<SaleInFlight> sale = SaleInFlight::fromJson(readJson(kept->toStdString()))) records.append(*sale);
  }
  return records;
}

namespace {

// Keyed by the sale's own user and not by who dropped it, so takeDropped finds the notices when
// asked for that user.
QString droppedKey(const SaleScope& scope, const QString& userId) {
  return QString::fromLatin1(SaleInFlightStore::kDroppedPreferencePrefix) + scope.text() + QLatin1Char('|') +
         userId.trimmed();
}

Json storedList(const PreferenceStore& preferences, const QString& key) {
  const std::optional<QString> text = preferences.getString(key);
  if (!text || text->isEmpty()) return Json::array();
  Json decoded = readJson(text->toStdString());
  return decoded.is_array() ? decoded : Json::array();
}

}  // namespace

void SaleInFlightStore::noteDropped(const SaleInFlight& sale, double total, const QString& droppedBy,
                                    const QDateTime& at) {
  // Without a user there is nobody to collect the notice.
  if (sale.userId.trimmed().isEmpty()) return;
  const QString key = droppedKey(sale.scope(), sale.userId);
  // Added to the notices not collected yet, so several dropped sales are all told.
  Json notices = storedList(*preferences_, key);
  notices.push_back(Json{{"started_at", sale.startedAt.toUTC().toString(Qt::ISODate).toStdString()},
                         {"total", total},
                         {"dropped_by", droppedBy.toStdString()},
                         {"dropped_at", at.toUTC().toString(Qt::ISODate).toStdString()}});
  storeText(*preferences_, key, QString::fromStdString(notices.dump()));
}

QList<DroppedSaleNotice> SaleInFlightStore::takeDropped(const SaleScope& scope, const QString& userId) {
  const QString key = droppedKey(scope, userId);
  QList<DroppedSaleNotice> notices;
  for (const Json& entry : storedList(*preferences_, key)) {
    if (!entry.is_object()) continue;
    DroppedSaleNotice notice;
    notice.startedAt = QDateTime::fromString(readText(entry, "started_at"), Qt::ISODate);
    // A missing total reads as 0, and the notice is still delivered.
    notice.total = numberOf(entry, "total").value_or(0);
    notice.droppedBy = readText(entry, "dropped_by");
    notice.droppedAt = QDateTime::fromString(readText(entry, "dropped_at"), Qt::ISODate);
    notices.append(notice);
  }
  // Removed only after reading. If the removal is refused the error replaces the result, and the
  // notices stay stored for another try.
  if (preferences_->getString(key)) removeKey(*preferences_, key);
  return notices;
}

bool SaleInFlightStore::keysHeard(const SaleScope& scope) const {
  // A scope nothing was remembered for counts as one whose back end does not keep keys.
  return preferences_->getBool(keysHeardKey(scope)).value_or(false);
}

void SaleInFlightStore::rememberKeysHeard(const SaleScope& scope, bool heard) {
  // An unchanged answer costs no write.
  if (keysHeard(scope) == heard) return;
  // That the back end keeps keys is a hint a crash may lose: the next start then looks a lost sale up instead
  // of sending it again. It is written soon, so the sale's answer waits on no disk. That it stopped keeping
  // them must not be lost (a request sent again would be stored twice): written before this returns.
  if (heard) {
    preferences_->setBoolSoon(keysHeardKey(scope), true);
    return;
  }
  if (!preferences_->setBool(keysHeardKey(scope), heard)) throw PreferenceWriteError(keysHeardKey(scope));
}

std::optional<QString> SaleInFlightStore::newestInvoice(const SaleScope& scope) const {
  const std::optional<QString> id = preferences_->getString(newestInvoiceKey(scope));
  if (!id || id->trimmed().isEmpty()) return std::nullopt;
  return id->trimmed();
}

QList<KnownSaleInvoice> SaleInFlightStore::knownInvoices(const SaleScope& scope) const {
  QList<KnownSaleInvoice> known;
  const std::optional<QString> text = preferences_->getString(knownInvoicesKey(scope));
  if (!text || text->isEmpty()) return known;
  const Json list = readJson(text->toStdString());
  if (!list.is_array()) return known;
  for (const Json& entry : list) {
    // An entry is a pair of texts, id and creation time. One of another shape is skipped without
    // losing the rest of the list.
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) continue;
    const QString id = QString::fromStdString(entry[0].get<std::string>()).trimmed();
    if (!id.isEmpty()) known.append({id, QString::fromStdString(entry[1].get<std::string>()).trimmed()});
  }
  return known;
}

void SaleInFlightStore::rememberKnownInvoices(const SaleScope& scope, const QList<KnownSaleInvoice>& invoices) {
  QList<KnownSaleInvoice> known = knownInvoices(scope);
  const QList<KnownSaleInvoice> before = known;
  for (const KnownSaleInvoice& invoice : invoices) {
    const QString id = invoice.id.trimmed();
    if (id.isEmpty()) continue;
    // An invoice seen again moves to the end: A, B and then A gives B, A, so B is the first to go
    // when the list is too long. The same id with another creation time is an entry of its own.
    known.removeIf([&](const KnownSaleInvoice& one) { return one.id == id && one.createdAt == invoice.createdAt.trimmed(); });
    known.append({id, invoice.createdAt.trimmed()});
  }
  while (known.size() > kKnownInvoicesKept) known.removeFirst();
  // Compared after trimming to length, so a list that comes out the same is not written.
  if (known == before) return;
  Json list = Json::array();
  for (const KnownSaleInvoice& one : known) list.push_back(Json::array({one.id.toStdString(), one.createdAt.toStdString()}));
  preferences_->setStringSoon(knownInvoicesKey(scope), QString::fromStdString(list.dump()));
}

// Offsets live in memory only, so after a start there is none for a scope until one is remembered.
std::optional<qint64> SaleInFlightStore::clockOffset(const SaleScope& scope) const {
  const auto found = clockOffsets_.find(scope.text());
  if (found == clockOffsets_.end()) return std::nullopt;
  return found->second;
}

void SaleInFlightStore::rememberClockOffset(const SaleScope& scope, qint64 seconds) { clockOffsets_[scope.text()] = seconds; }

void SaleInFlightStore::rememberNewestInvoice(const SaleScope& scope, const QString& invoiceId) {
  const QString id = invoiceId.trimmed();
  // A blank id does not overwrite a known one, and the same id again is not written twice.
  if (id.isEmpty() || newestInvoice(scope) == id) return;
  preferences_->setStringSoon(newestInvoiceKey(scope), id);
}

}  // namespace orvo
