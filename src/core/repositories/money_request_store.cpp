/*
 * Keeps keyed money requests in the preference store, one entry for each, so they can be found
 * again by scope and subject until they are dropped. A read looks first at changes still being
 * written, then at changes the store refused, and last at the store itself. The off-thread methods
 * record their change before they suspend, and settle then either clears the held copy or keeps
 * the change in memory and throws. A separate function judges from an error whether a request was
 * refused for certain.
 */
#include "core/repositories/money_request_store.h"

#include <algorithm>

#include "core/models/api_exception.h"
#include "core/repositories/preference_write_error.h"
#include "core/services/cashier_sessions_api.h"
#include "core/utils/json_readers.h"
#include "platform/json/json_text.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

// Serves both directions, writing and reading. The names are part of the stored text, so after
// changing one, requests stored under the old name would no longer read.
const std::pair<MoneyRequestKind, const char*> kKindNames[] = {
    {MoneyRequestKind::invoiceReturn, "return"},
    {MoneyRequestKind::invoiceCancel, "cancel"},
    {MoneyRequestKind::cashMovement, "cash_movement"},
    {MoneyRequestKind::sessionClose, "close"},
};

const char* kindName(MoneyRequestKind kind) {
  for (const auto& [known, name] : kKindNames) {
    if (known == kind) return name;
  }
  return "return";
}

std::optional<MoneyRequestKind> kindNamed(const QString& name) {
  for (const auto& [kind, known] : kKindNames) {
    if (name == QLatin1String(known)) return kind;
  }
  return std::nullopt;
}

bool onInvoice(MoneyRequestKind kind) {
  return kind == MoneyRequestKind::invoiceReturn || kind == MoneyRequestKind::invoiceCancel;
}

// The closing bar ends the scope text; without it, the prefix of one scope would also match a
// longer scope that begins with the same text.
QString scopePrefix(const SaleScope& scope) {
  return QString::fromLatin1(MoneyRequestStore::kPreferencePrefix) + scope.text() + QLatin1Char('|');
}

// The key is trimmed here as it is in fromJson, so a request read back leads to the same entry it
// came from.
QString recordKey(const MoneyRequest& request) { return scopePrefix(request.scope) + request.key.trimmed(); }

bool isKeyUsedForAnother(const ApiException& api) {
  return !api.fieldMessages(QStringLiteral("idempotency_key")).isEmpty();
}

}  // namespace

// The leading word keeps the two kinds of id apart: invoice 7 is "invoice|7", session 7 is
// "session|7".
QString MoneyRequest::invoiceSubject(const QString& invoiceId) {
  return QStringLiteral("invoice|") + invoiceId.trimmed();
}

QString MoneyRequest::sessionSubject(const QString& sessionId) {
  return QStringLiteral("session|") + sessionId.trimmed();
}

QString MoneyRequest::subject() const {
  return onInvoice(kind) ? invoiceSubject(invoiceId) : sessionSubject(sessionId);
}

Json MoneyRequest::toJson() const {
  Json json = Json::object();
  json["kind"] = kindName(kind);
  json["environment"] = scope.environment.toStdString();
  json["company_id"] = scope.companyId.toStdString();
  json["branch_id"] = scope.branchId.toStdString();
  json["user_id"] = userId.toStdString();
  json["invoice_id"] = invoiceId.toStdString();
  json["line_id"] = lineId.toStdString();
  json["session_id"] = sessionId.toStdString();
  json["body"] = body;
  json["idempotency_key"] = key.toStdString();
  // fromJson parses this same format. The milliseconds matter because kept sorts by this time.
  json["started_at"] = startedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
  return json;
}

std::optional<MoneyRequest> MoneyRequest::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const std::optional<MoneyRequestKind> kind = kindNamed(readTrimmedText(json, "kind"));
  const auto body = json.find("body");
  if (!kind || body == json.end() || !body->is_object()) return std::nullopt;
  MoneyRequest request;
  request.kind = *kind;
  request.scope = SaleScope{readTrimmedText(json, "environment"), readTrimmedText(json, "company_id"),
                            readTrimmedText(json, "branch_id")};
  request.userId = readTrimmedText(json, "user_id");
  request.invoiceId = readTrimmedText(json, "invoice_id");
  request.lineId = readTrimmedText(json, "line_id");
  request.sessionId = readTrimmedText(json, "session_id");
  request.body = *body;
  request.key = readTrimmedText(json, "idempotency_key");
  request.startedAt = QDateTime::fromString(readTrimmedText(json, "started_at"), Qt::ISODateWithMs).toUTC();
  // A return needs an invoice and a line, a cancel just the invoice, and the two other kinds a
  // session.
  const bool target = onInvoice(*kind) ? !request.invoiceId.isEmpty() &&
                                             (*kind != MoneyRequestKind::invoiceReturn || !request.lineId.isEmpty())
                                       : !request.sessionId.isEmpty();
  if (!target || request.key.isEmpty() || !request.startedAt.isValid() || request.scope.companyId.isEmpty() ||
      request.scope.branchId.isEmpty()) {
    return std::nullopt;
  }
  return request;
}

// Rethrows the error to sort it by type. True means the back end did not act on the request; every
// doubtful case answers false. For example, a 422 in the back end's own words with the key named
// back is a refusal, unless it complains about the key itself, while a 409 or a 503 is not.
bool moneyRequestRefused(const std::exception_ptr& error) {
  if (!error) return false;
  std::optional<int> status;
  try {
    std::rethrow_exception(error);
  } catch (const KeyedCloseBlockedException& blocked) {
    // The open invoices the back end listed, under the key it named back: the session stayed open.
    return blocked.keyNamedBack();
  } catch (const ApiException& api) {
    // Comes before the checks on the answer, since a request that never left has none.
    if (api.requestNeverLeft()) return true;
    // The key holds another request: that one was acted on.
    if (isKeyUsedForAnother(api)) return false;
    // The back end names the key back on every answer to a keyed request: anything else is another server's.
    if (!api.answerInOwnWords() || !api.keyNamedBack()) return false;
    status = api.httpStatus();
  } catch (...) {
    return false;
  }
  // A time-out, a request still being handled, too early or too many: the back end did not say what it did.
  if (!status || *status == 408 || *status == 409 || *status == 425 || *status == 429) return false;
  return *status >= 400 && *status < 500;
}

MoneyRequestStore::MoneyRequestStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences)) {}

// The order matters: the newest change wins over what the store still says. An entry without a
// text stands for a removal, so a dropped request reads as absent even while its old text is still
// stored.
std::optional<QString> MoneyRequestStore::textOf(const QString& key) const {
  if (const auto writing = writing_.find(key); writing != writing_.end()) return writing->second.first;
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  return preferences_->getString(key);
}

QList<MoneyRequest> MoneyRequestStore::kept(const SaleScope& scope, const QString& subject) const {
  const QString prefix = scopePrefix(scope);
  // The store's keys alone would miss a request whose first write is still running or was refused,
  // so the keys known in memory are added.
  QStringList keys = preferences_->keys();
  for (const auto& [key, text] : held_) {
    if (!keys.contains(key)) keys.append(key);
  }
  for (const auto& [key, writing] : writing_) {
    if (!keys.contains(key)) keys.append(key);
  }
  QList<MoneyRequest> requests;
  for (const QString& key : keys) {
    if (!key.startsWith(prefix)) continue;
    const std::optional<QString> text = textOf(key);
    if (!text || text->isEmpty()) continue;
    const std::optional<MoneyRequest> request = MoneyRequest::fromJson(readJson(text->toStdString()));
    // The prefix test covers only the key, so the scope inside the record is compared as well.
    if (request && request->scope.text() == scope.text() && request->subject() == subject) requests.append(*request);
  }
  std::stable_sort(requests.begin(), requests.end(),
                   [](const MoneyRequest& a, const MoneyRequest& b) { return a.startedAt < b.startedAt; });
  return requests;
}

// A missing text means a removal. After a refusal the change is held before the throw, so textOf
// already answers with it while the caller deals with the error.
void MoneyRequestStore::settle(const QString& key, const std::optional<QString>& text, bool stored) {
  if (stored) {
    held_.erase(key);
    return;
  }
  // This run knows the request whatever the disk does: held in memory while the disk refuses it.
  held_[key] = text;
  throw PreferenceWriteError(key);
}

// The request is taken by value because the coroutine may go on after the caller's own object is
// gone.
QCoro::Task<> MoneyRequestStore::keepOffThread(MoneyRequest request) {
  const QString key = recordKey(request);
  const QString text = QString::fromStdString(request.toJson().dump());
  const quint64 writing = ++writings_;
  // Set before the wait, so that kept finds the request while the write is still running.
  writing_[key] = {text, writing};
  const bool stored = co_await preferences_->changeOffThread(key, text);
  // Only the latest change of a key clears its entry: if change 6 replaced change 5 during the
  // wait, the end of 5 finds number 6 and leaves it.
  if (const auto it = writing_.find(key); it != writing_.end() && it->second.second == writing) writing_.erase(it);
  settle(key, text, stored);
}

QCoro::Task<> MoneyRequestStore::dropOffThread(MoneyRequest request) {
  const QString key = recordKey(request);
  bool removed = true;
  // A write still under way may not show in the store yet, so it also calls for a removal;
  // otherwise it could leave the request behind. With neither, there is nothing to remove and
  // settle just clears the held entry.
  if (preferences_->getString(key) || writing_.count(key) != 0) {
    const quint64 writing = ++writings_;
    writing_[key] = {std::nullopt, writing};
    removed = co_await preferences_->changeOffThread(key, std::nullopt);
    if (const auto it = writing_.find(key); it != writing_.end() && it->second.second == writing) writing_.erase(it);
  }
  settle(key, std::nullopt, removed);
}

// Does more than list: it first tries again to store each held change, synchronously, and returns
// the requests the store still refuses.
QList<MoneyRequest> MoneyRequestStore::heldInMemory() {
  QList<MoneyRequest> requests;
  for (auto held = held_.begin(); held != held_.end();) {
    // Removing a key that is already gone counts as done.
    const bool stored = held->second ? preferences_->setString(held->first, *held->second)
                                     : (!preferences_->getString(held->first) || preferences_->remove(held->first));
    // A removal that is refused again stays held but is not reported, since it has no request to
    // return.
    if (!stored && held->second) {
      if (std::optional<MoneyRequest> request = MoneyRequest::fromJson(readJson(held->second->toStdString()))) {
        requests.append(*request);
      }
    }
    // Erasing gives the next entry, which is why the loop header has no step of its own.
    held = stored ? held_.erase(held) : std::next(held);
  }
  return requests;
}

}  // namespace orvo
