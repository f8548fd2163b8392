#include "features/pos/checkout/sale_attempts.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/config/api_config.h"
#include "core/models/api_exception.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/checkout/invoice_listing.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "platform/async/clock.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcAttempts, "orvo.checkout.attempts")

using namespace std::chrono_literals;

constexpr auto kNewestInvoiceLimit = 3000ms;
// A record of the signed-in user younger than this is settled at the start and at the next press; an older
// one is shown and settled by the cashier's choice.
constexpr auto kWorkingDay = std::chrono::hours(12);

// Event names and ids only.
void attemptLog(const QString& text) { qCInfo(lcAttempts).noquote() << text; }

SaleFate unreachableFate(const std::exception_ptr& error) {
  SaleFate fate;
  fate.unreachable = true;
  fate.error = saleFailureText(error);
  fate.errorDetail = saleFailureLogText(error);
  return fate;
}

SaleFate storedFate(const InvoiceRecord& invoice, bool storedNow) {
  SaleFate fate;
  fate.kind = SaleFate::Kind::stored;
  fate.invoice = invoice;
  fate.storedNow = storedNow;
  return fate;
}

bool neverLeft(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.requestNeverLeft();
  } catch (...) {
    return false;
  }
}

SaleFate notStoredFate() {
  SaleFate fate;
  fate.kind = SaleFate::Kind::notStored;
  return fate;
}

}  // namespace

SaleCandidate saleCandidateOf(const InvoiceRecord& invoice) {
  rememberInvoiceListing(invoice.id, invoice.raw);
  SaleCandidate candidate;
  candidate.id = invoice.id;
  const QString at = readTrimmedText(invoice.raw, "created_at");
  candidate.at = QDateTime::fromString(at, Qt::ISODateWithMs);
  if (!candidate.at.isValid()) candidate.at = QDateTime::fromString(at, Qt::ISODate);
  candidate.total = resolveInvoiceTotalInclVat(invoice.raw);
  candidate.terminal = readTrimmedText(invoice.raw, "pos_terminal_id");
  return candidate;
}

QString saleCandidatesText(const QList<SaleCandidate>& candidates) {
  // Each named as Transactions lists it.
  QList<InvoiceListing> listings;
  for (const SaleCandidate& candidate : candidates) {
    InvoiceListing listing = rememberedInvoiceListing(candidate.id).value_or(InvoiceListing{});
    if (listing.name.isEmpty()) listing.name = QLatin1Char('#') + candidate.id;
    listing.at = candidate.at.isValid() ? std::optional<QDateTime>(candidate.at.toLocalTime()) : std::nullopt;
    listing.total = candidate.total;
    listing.terminal = candidate.terminal;
    listings << listing;
  }
  return invoiceListingsText(listings);
}

QString saleLookedSinceText(const QDateTime& since) {
  if (!since.isValid()) return QStringLiteral("—");
  return QChar(0x200E) + since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QChar(0x200E);
}

SaleAttempts::SaleAttempts(Ref ref) : ref_(std::move(ref)) {}

std::optional<SaleAttempts::Till> SaleAttempts::till() {
  const std::optional<QString> sessionKey = ref_.read(posCatalogSessionKeyProvider);
  const std::optional<CatalogScope> tenant = catalogScopeFromSessionKey(sessionKey);
  if (!tenant) return std::nullopt;
  const QString userId = sessionKey->section(QLatin1Char(':'), 0, 0);
  if (userId.isEmpty()) return std::nullopt;
  return Till{userId, SaleScope{ApiConfig::baseUrl(), tenant->companyId, tenant->branchId}};
}

bool SaleAttempts::isOwnYoung(const SaleInFlight& sale, const Till& till) const {
  return !sale.environment.isEmpty() && sale.userId == till.userId.trimmed() &&
         sale.startedAt.secsTo(systemClock().now().toUTC()) <
             std::chrono::duration_cast<std::chrono::seconds>(kWorkingDay).count();
}

std::optional<SaleInFlight> SaleAttempts::own() {
  const std::optional<Till> here = till();
  if (!here) return std::nullopt;
  std::optional<SaleInFlight> sale = ref_.read(saleInFlightStoreProvider)->read(here->scope, here->userId);
  if (sale && (!isOwnYoung(*sale, *here) || dropIfSettled(*sale))) return std::nullopt;
  return sale;
}

QList<SaleInFlight> SaleAttempts::waiting() {
  const std::optional<Till> here = till();
  if (!here) return {};
  QList<SaleInFlight> others;
  for (const SaleInFlight& sale : ref_.read(saleInFlightStoreProvider)->readBranch(here->scope)) {
    if (!isOwnYoung(sale, *here) && !dropIfSettled(sale)) others.append(sale);
  }
  return others;
}

QList<SaleInFlight> SaleAttempts::unsaved() {
  // The disk may take the marks now.
  const QList<SaleInFlight> marks = std::exchange(marksToWrite_, {});
  for (const SaleInFlight& sale : marks) markSettled(sale);
  QList<SaleInFlight> open;
  for (const SaleInFlight& sale : ref_.read(saleInFlightStoreProvider)->heldInMemory()) {
    if (!isSettled(sale)) open.append(sale);
  }
  return open;
}

QList<SaleInFlight> SaleAttempts::settledOnlyInMemory() {
  const QList<SaleInFlight> marks = std::exchange(marksToWrite_, {});
  for (const SaleInFlight& sale : marks) markSettled(sale);
  if (marksToWrite_.isEmpty()) return {};
  // A record the disk has removed since (tried again here) cannot come back: its mark is not needed.
  QSet<QString> stillOnDisk;
  try {
    for (const SaleInFlight& held : ref_.read(saleInFlightStoreProvider)->heldInMemory()) {
      stillOnDisk.insert(held.idempotencyKey.trimmed());
    }
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] held records not tried again: ") + QString::fromUtf8(e.what()));
    return marksToWrite_;
  }
  QList<SaleInFlight> unmarked;
  for (const SaleInFlight& sale : marksToWrite_) {
    if (stillOnDisk.contains(sale.idempotencyKey.trimmed())) unmarked.append(sale);
  }
  return unmarked;
}

namespace {

QString settledMarkKey(const SaleInFlight& sale) {
  return QStringLiteral("pos_sale_settled_v1|") + sale.scope().text() + QLatin1Char('|') + sale.userId.trimmed();
}

// The settled keys a mark keeps at most: the newest.
constexpr qsizetype kSettledMarksKept = 20;

}  // namespace

bool SaleAttempts::isSettled(const SaleInFlight& sale) {
  const QString key = sale.idempotencyKey.trimmed();
  if (key.isEmpty()) return false;
  if (settledKeys_.contains(key)) return true;
  try {
    return ref_.read(sharedPreferencesProvider)->getStringList(settledMarkKey(sale)).value_or(QStringList()).contains(key);
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] settled marks not read: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

void SaleAttempts::markSettled(const SaleInFlight& sale) {
  const QString key = sale.idempotencyKey.trimmed();
  if (key.isEmpty()) return;
  settledKeys_.insert(key);
  try {
    const std::shared_ptr<PreferenceStore> preferences = ref_.read(sharedPreferencesProvider);
    QStringList marks = preferences->getStringList(settledMarkKey(sale)).value_or(QStringList());
    if (marks.contains(key)) return;
    marks.append(key);
    while (marks.size() > kSettledMarksKept) marks.removeFirst();
    if (preferences->setStringList(settledMarkKey(sale), marks)) return;
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] settled mark not written: ") + QString::fromUtf8(e.what()));
  }
  // Tried again before the program closes.
  marksToWrite_.append(sale);
}

bool SaleAttempts::dropIfSettled(const SaleInFlight& sale) {
  if (!isSettled(sale)) return false;
  try {
    ref_.read(saleInFlightStoreProvider)->clear(sale);
    attemptLog(QStringLiteral("[attempts] settled record removed: ") + sale.idempotencyKey);
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] settled record kept by the disk: ") + QString::fromUtf8(e.what()));
  }
  return true;
}

QList<DroppedSaleNotice> SaleAttempts::takeDroppedNotices() {
  const std::optional<Till> here = till();
  if (!here) return {};
  try {
    return ref_.read(saleInFlightStoreProvider)->takeDropped(here->scope, here->userId);
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] dropped sale notices not taken: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

std::optional<QString> SaleAttempts::newestKnownInvoice(const SaleScope& scope) {
  if (std::optional<QString> kept = ref_.read(saleInFlightStoreProvider)->newestInvoice(scope)) return kept;
  const PosTransactionsState listed = ref_.read(posTransactionsProvider);
  if (!listed.invoices.isEmpty() && !listed.invoices.first().id.trimmed().isEmpty()) {
    return listed.invoices.first().id.trimmed();
  }
  return std::nullopt;
}

std::optional<SaleInFlight> SaleAttempts::begin(SaleInFlight attempt) {
  const std::optional<Till> here = till();
  if (!here) return std::nullopt;
  attempt.environment = here->scope.environment;
  attempt.companyId = here->scope.companyId;
  attempt.branchId = here->scope.branchId;
  attempt.userId = here->userId;
  if (const std::optional<AuthState> auth = ref_.read(authProvider).valueOrNull().value_or(std::nullopt)) {
    attempt.userName = auth->user.name.trimmed();
  }
  attempt.startedAt = systemClock().now().toUTC();
  // One attempt, one key: nothing another attempt sent is ever under it.
  attempt.idempotencyKey = newSaleKey();
  attempt.bodiesSent.clear();
  try {
    attempt.newestKnownInvoiceId = newestKnownInvoice(here->scope);
    attempt.previousInvoiceId = ref_.read(lastInvoiceStorageProvider)->read();
    attempt.keysHeard = ref_.read(saleInFlightStoreProvider)->keysHeard(here->scope);
    attempt.clockOffsetSecs = ref_.read(saleInFlightStoreProvider)->clockOffset(here->scope);
    attempt.device = thisTill();
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] context not read: ") + QString::fromUtf8(e.what()));
  }
  // Written by its first send, together with that request's entry, before the request leaves.
  return attempt;
}

void SaleAttempts::write(const SaleInFlight& attempt) {
  try {
    ref_.read(saleInFlightStoreProvider)->write(attempt);
    lastWriteRefused_ = false;
  } catch (const std::exception& e) {
    writeRefused(e);
  }
}

QCoro::Task<> SaleAttempts::writeOffThread(SaleInFlight attempt) {
  try {
    const std::shared_ptr<SaleInFlightStore> store = ref_.read(saleInFlightStoreProvider);
    co_await store->writeOffThread(std::move(attempt));
    lastWriteRefused_ = false;
  } catch (const std::exception& e) {
    writeRefused(e);
  }
}

void SaleAttempts::writeRefused(const std::exception& e) {
  // The store holds it in memory for the run; the cashier is told, and asked before the program closes.
  lastWriteRefused_ = true;
  attemptLog(QStringLiteral("[attempts] record held in memory: ") + QString::fromUtf8(e.what()));
}

void SaleAttempts::close(const SaleInFlight& attempt, const QString& why) {
  attemptLog(QStringLiteral("[attempts] closed ") + attempt.idempotencyKey + QStringLiteral(": ") + why);
  noteCandidatesOfClosed(attempt);
  try {
    ref_.read(saleInFlightStoreProvider)->clear(attempt);
  } catch (const std::exception& e) {
    removalRefused(attempt, e);
  }
}

QCoro::Task<> SaleAttempts::closeOffThread(SaleInFlight attempt, QString why) {
  attemptLog(QStringLiteral("[attempts] closed ") + attempt.idempotencyKey + QStringLiteral(": ") + why);
  noteCandidatesOfClosed(attempt);
  try {
    const std::shared_ptr<SaleInFlightStore> store = ref_.read(saleInFlightStoreProvider);
    co_await store->clearOffThread(attempt);
  } catch (const std::exception& e) {
    removalRefused(attempt, e);
  }
}

void SaleAttempts::removalRefused(const SaleInFlight& attempt, const std::exception& e) {
  // The removal is held for the run, and the record marked settled: neither the close question nor the
  // next start takes it for a sale whose answer never came.
  attemptLog(QStringLiteral("[attempts] removal held in memory: ") + QString::fromUtf8(e.what()));
  markSettled(attempt);
}

void SaleAttempts::dropOneRequest(SaleInFlight& attempt, const Json& body) {
  for (qsizetype i = attempt.bodiesSent.size() - 1; i >= 0; --i) {
    if (attempt.bodiesSent.at(i) == body) {
      attempt.bodiesSent.removeAt(i);
      break;
    }
  }
  if (!attempt.bodiesSent.isEmpty()) attempt.body = attempt.bodiesSent.last();
}

void SaleAttempts::noteKeysHeard(bool heard) {
  const std::optional<Till> here = till();
  if (!here) return;
  try {
    ref_.read(saleInFlightStoreProvider)->rememberKeysHeard(here->scope, heard);
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] idempotency keys not remembered: ") + QString::fromUtf8(e.what()));
  }
}

void SaleAttempts::noteNewestInvoice(const QString& invoiceId) {
  const std::optional<Till> here = till();
  if (!here || invoiceId.trimmed().isEmpty()) return;
  ref_.read(saleInFlightStoreProvider)->rememberNewestInvoice(here->scope, invoiceId);
}

QCoro::Task<> SaleAttempts::learnNewestInvoice() {
  const std::optional<Till> here = till();
  if (!here) co_return;
  try {
    if (newestKnownInvoice(here->scope)) co_return;
    auto reading = withTimeout(ref_.read(invoicesApiProvider)->listInvoices(1, 1), kNewestInvoiceLimit,
                               QStringLiteral("newest invoice"), systemClock());
    const QList<InvoiceRecord> newest = co_await std::move(reading);
    if (!newest.isEmpty()) noteNewestInvoice(newest.first().id);
  } catch (...) {
    attemptLog(QStringLiteral("[attempts] newest invoice not read: ") + saleFailureLogText(std::current_exception()));
  }
}

QCoro::Task<InvoicesApi::KeyedAnswer> SaleAttempts::send(SaleInFlight& attempt, Json body, KeyedSend request) {
  // The request's entry is on the record before it leaves: a crash or a lost answer leaves it open.
  attempt.bodiesSent.append(body);
  attempt.body = body;
  // On the disk before the request leaves, without holding the screen while the disk works.
  co_await writeOffThread(attempt);
  InvoicesApi::KeyedAnswer answer;
  try {
    auto sending = request(attempt.idempotencyKey);
    answer = co_await std::move(sending);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (isKeyUsedForAnotherRequest(failure)) {
      // This request was refused; the key holds another one of this attempt.
      noteKeysHeard(true);
      dropOneRequest(attempt, body);
      write(attempt);
      throw SaleKeyHoldsEarlierRequest{};
    }
    if (isDefinitelyNotStored(failure)) {
      // This request was not stored; an earlier one whose answer never came still may be.
      dropOneRequest(attempt, body);
      if (attempt.bodiesSent.isEmpty()) {
        close(attempt, QStringLiteral("every request refused or never sent"));
      } else {
        write(attempt);
      }
    }
    throw;
  }
  noteKeysHeard(answer.keyHeard || answer.replayed);
  noteServerTime(answer.serverTime);
  // Every answer's invoice is checked against the sale, a fresh one too: a cache or a proxy may answer
  // another one.
  if (!answer.replayed && !replayIsSaleInFlight(attempt, body, answer.record)) {
    // This request may or may not be stored: its entry stays open.
    throw SaleAnswerNamesOtherInvoice{answer.record.id};
  }
  if (answer.replayed && !replayIsSaleInFlight(attempt, body, answer.record)) {
    // The back end keeps another invoice under the key: this request stored nothing of this sale.
    dropOneRequest(attempt, body);
    if (attempt.bodiesSent.isEmpty()) {
      close(attempt, QStringLiteral("the key holds another invoice: ") + answer.record.id);
    } else {
      write(attempt);
    }
    rememberInvoiceListing(answer.record.id, answer.record.raw);
    throw SaleKeyHoldsOtherInvoice{answer.record.id};
  }
  noteKnownInvoice(answer.record);
  co_await closeOffThread(attempt, QStringLiteral("stored as ") + answer.record.id);
  noteNewestInvoice(answer.record.id);
  co_return answer;
}

bool SaleAttempts::keySettles(const SaleInFlight& sale) {
  const std::optional<Till> here = till();
  // Another user's key is theirs at the back end, and a record of the older form names no back end: only the
  // user's own, where keys are kept, can be asked by sending under it.
  // A key lives only so long at any back end: an older attempt is never sent again.
  const bool young = sale.startedAt.isValid() &&
                     sale.startedAt.secsTo(systemClock().now().toUTC()) <
                         std::chrono::duration_cast<std::chrono::seconds>(kSaleKeyLifetime).count();
  return here && young && !sale.environment.isEmpty() && sale.userId == here->userId.trimmed() &&
         sale.scope().text() == here->scope.text() && !sale.idempotencyKey.trimmed().isEmpty() &&
         (sale.keysHeard || ref_.read(saleInFlightStoreProvider)->keysHeard(sale.scope()));
}

QCoro::Task<SaleFate> SaleAttempts::settle(SaleInFlight attempt) {
  // No request of it may be stored: each left was refused, or none ever left.
  if (attempt.bodiesSent.isEmpty()) co_return notStoredFate();
  if (attempt.draftId) {
    auto reading = settleDraft(attempt);
    co_return co_await std::move(reading);
  }
  // Looked for first: a candidate is the cashier's to check, even where keys are kept (the back end may
  // have forgotten the key, or a proxy dropped it, and a resend would store it twice).
  auto looking = candidatesOf(attempt);
  const SaleFate looked = co_await std::move(looking);
  if (looked.unreachable || !looked.candidates.isEmpty() || !looked.looked || !keySettles(attempt)) co_return looked;
  auto sending = settleByKey(attempt, looked);
  co_return co_await std::move(sending);
}

QCoro::Task<SaleFate> SaleAttempts::settleDraft(SaleInFlight attempt) {
  const std::shared_ptr<InvoicesApi> invoices = ref_.read(invoicesApiProvider);
  InvoiceRecord draft;
  try {
    auto reading = invoices->getInvoice(*attempt.draftId);
    draft = co_await std::move(reading);
  } catch (...) {
    // A 404 too: a proxy's page, or an answer from something else than the back end, says nothing.
    co_return unreachableFate(std::current_exception());
  }
  if (isInvoiceDraft(draft.raw) && !isInvoiceCancelled(draft.raw)) {
    // The back end's own read: the draft was not issued.
    co_return notStoredFate();
  }
  SaleFate fate;
  fate.looked = true;
  if (isInvoiceCancelled(draft.raw)) co_return fate;
  if (keySettles(attempt) && attempt.issueBody.is_object()) {
    // The issue's own answer under its key tells whether this sale issued it.
    try {
      auto issuing = invoices->issueInvoiceOnce(*attempt.draftId, attempt.issueBody, attempt.idempotencyKey);
      const InvoicesApi::KeyedAnswer answer = co_await std::move(issuing);
      noteServerTime(answer.serverTime);
      if (answer.replayed && replayIsSaleInFlight(attempt, attempt.body, answer.record)) {
        noteKnownInvoice(answer.record);
        co_return storedFate(answer.record, false);
      }
    } catch (...) {
      attemptLog(QStringLiteral("[attempts] draft issue not replayed: ") + saleFailureLogText(std::current_exception()));
    }
  }
  // Issued, by this sale or by another till: the cashier checks.
  fate.candidates << saleCandidateOf(draft);
  co_return fate;
}

QCoro::Task<SaleFate> SaleAttempts::settleByKey(SaleInFlight attempt, SaleFate looked) {
  const std::shared_ptr<InvoicesApi> invoices = ref_.read(invoicesApiProvider);
  // Each body whose request is open, newest first, once: the back end answers what it keeps under the key,
  // or stores it now.
  QList<Json> bodies;
  for (auto body = attempt.bodiesSent.crbegin(); body != attempt.bodiesSent.crend(); ++body) {
    if (!bodies.contains(*body)) bodies.append(*body);
  }
  for (const Json& body : bodies) {
    try {
      auto sending = send(attempt, body, [invoices, body](QString key) { return invoices->createInvoiceOnce(body, key); });
      const InvoicesApi::KeyedAnswer answer = co_await std::move(sending);
      co_return storedFate(answer.record, !answer.replayed);
    } catch (const SaleKeyHoldsEarlierRequest&) {
      continue;  // another body of this attempt is what the key holds
    } catch (const SaleKeyHoldsOtherInvoice&) {
      continue;
    } catch (const SaleAnswerNamesOtherInvoice& other) {
      // An answer that is not this sale: what the resend did cannot be told.
      attemptLog(QStringLiteral("[attempts] resend answered with another invoice: ") + other.invoiceId);
      SaleFate unseen;
      unseen.lookedSince = looked.lookedSince;
      co_return unseen;
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      // No connection, no answer, a server error or a proxy's page: the back end could not be asked.
      if (neverLeft(failure) || !isDefinitelyNotStored(failure)) co_return unreachableFate(failure);
      // Refused in its own words: this later request says nothing of the earlier one, which stays open.
    }
  }
  if (attempt.bodiesSent.isEmpty()) co_return notStoredFate();
  // Each open request was refused in its own words and an earlier one is still open: what the look saw.
  co_return looked;
}

void SaleAttempts::noteServerTime(const std::optional<QDateTime>& serverTime) {
  const std::optional<Till> here = till();
  if (!here || !serverTime || !serverTime->isValid()) return;
  ref_.read(saleInFlightStoreProvider)->rememberClockOffset(here->scope, clockOffsetOf(*serverTime, systemClock().now().toUTC()));
}

void SaleAttempts::noteKnownInvoice(const InvoiceRecord& invoice) {
  const std::optional<Till> here = till();
  if (!here || invoice.id.trimmed().isEmpty()) return;
  ref_.read(saleInFlightStoreProvider)
      ->rememberKnownInvoices(here->scope, {KnownSaleInvoice{invoice.id.trimmed(), readTrimmedText(invoice.raw, "created_at")}});
}

void SaleAttempts::noteCandidatesOfClosed(const SaleInFlight& attempt) {
  const auto named = lastCandidates_.find(attempt.idempotencyKey.trimmed());
  if (named == lastCandidates_.end()) return;
  const QList<InvoiceRecord> candidates = named->second;
  lastCandidates_.erase(named);
  if (candidates.isEmpty()) return;
  try {
    const std::shared_ptr<SaleInFlightStore> store = ref_.read(saleInFlightStoreProvider);
    // Each was stored before any later attempt began; one that a record still open fits may be that
    // record's sale, and stays a candidate.
    const QList<SaleInFlight> open = store->readBranch(attempt.scope());
    QList<KnownSaleInvoice> known;
    for (const InvoiceRecord& candidate : candidates) {
      const bool fitsAnother = std::any_of(open.begin(), open.end(), [&](const SaleInFlight& other) {
        return other.idempotencyKey.trimmed() != attempt.idempotencyKey.trimmed() &&
               invoiceIsSaleInFlight(other, candidate.raw);
      });
      if (!fitsAnother) known.append({candidate.id.trimmed(), readTrimmedText(candidate.raw, "created_at")});
    }
    store->rememberKnownInvoices(attempt.scope(), known);
  } catch (const std::exception& e) {
    attemptLog(QStringLiteral("[attempts] candidates of a closed attempt not noted: ") + QString::fromUtf8(e.what()));
  }
}

QString SaleAttempts::thisTill() {
  try {
    return ref_.read(thisTillProvider);
  } catch (...) {
    return {};
  }
}

bool SaleAttempts::owesPrints(const SaleInFlight& attempt) {
  if (!attempt.device.isEmpty() && attempt.device != thisTill()) return false;
  // Marked settled in this run: by this very settling (its removal refused on the way), which still prints. Only
  // a mark an earlier run left says the prints were made then.
  const QString key = attempt.idempotencyKey.trimmed();
  if (!key.isEmpty() && settledKeys_.contains(key)) return true;
  return !isSettled(attempt);
}

QCoro::Task<SaleFate> SaleAttempts::candidatesOf(SaleInFlight attempt) {
  SaleFate fate;
  try {
    const std::shared_ptr<SaleInFlightStore> store = ref_.read(saleInFlightStoreProvider);
    auto looking = lookUpSaleInFlight(ref_.read(invoicesApiProvider), attempt, store->knownInvoices(attempt.scope()));
    const SaleInFlightLookup found = co_await std::move(looking);
    if (found.clockOffsetSecs) store->rememberClockOffset(attempt.scope(), *found.clockOffsetSecs);
    fate.looked = found.sawAllSince;
    fate.lookedSince = found.since;
    for (const InvoiceRecord& fit : found.fits) fate.candidates << saleCandidateOf(fit);
    if (!attempt.idempotencyKey.trimmed().isEmpty()) lastCandidates_[attempt.idempotencyKey.trimmed()] = found.fits;
  } catch (...) {
    co_return unreachableFate(std::current_exception());
  }
  co_return fate;
}

namespace {

QString machineTill() {
  const QByteArray machine = QSysInfo::machineUniqueId().trimmed();
  if (machine.isEmpty()) return {};
  const QByteArray digest = QCryptographicHash::hash(QByteArrayLiteral("orvopos-till:") + machine, QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(32));
}

}  // namespace

const Provider<QString> thisTillProvider{[](Ref&) { return machineTill(); }, {.name = QStringLiteral("thisTillProvider")}};

}  // namespace orvo
