/*
 * Keeps the state of the cashier session at this device's terminal: reads it from the back end,
 * opens it, closes it and publishes the outcome with setState. A refresh takes the company and
 * branch from the session storage and the terminal from the operational storage, loads the shifts,
 * looks for an open session by up to three routes and hands the finding to setFromSession.
 * Refreshes that overlap share one task through inFlight_. A close first settles the money
 * requests kept on the session, then refreshes, caches the closed session and prints a summary if
 * the settings ask for one.
 */
#include "features/pos/providers/pos_session_provider.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>

#include "core/device/business_shifts_local_first.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/services/business_shifts_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/business_shift_clock.h"
#include "core/utils/session_totals.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_money_requests.h"
#include "features/pos/providers/watch_distinct.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/clock.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/async/spawn.h"
#include "platform/async/with_timeout.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcSession, "orvo.session")

MoneySend closeSend(std::shared_ptr<CashierSessionsApi> api, QString sessionId) {
  // The pointer and the id are captured by value because the returned function outlives this call;
  // body and key come from whoever runs the send.
  return [api, sessionId](Json body, QString key) { return api->closeOnce(sessionId, std::move(body), std::move(key)); };
}

MoneySend movementSendOf(std::shared_ptr<CashierSessionsApi> api, QString sessionId) {
  return [api, sessionId](Json body, QString key) {
    return api->createCashMovementOnce(sessionId, std::move(body), std::move(key));
  };
}

// Settles what is kept on the session before a close goes out: the answer of a kept close found made (the
// session is closed), none when the new close may go; throws ApiException with what the cashier is told when
// it may not (a request still not known, or one the cashier must look at first).
QCoro::Task<std::optional<Json>> settleKeptOnSession(std::shared_ptr<CashierSessionsApi> api,
                                                     std::shared_ptr<PosMoneyRequests> money, QString sessionId) {
  // Requests are settled one at a time, and the first that cannot be settled ends the close with
  // an exception. If a movement turns out not made and a kept close after it made, the loop passes
  // the first and returns the reply of the second.
  for (const MoneyRequest& kept : money->kept(MoneyRequest::sessionSubject(sessionId))) {
    const bool close = kept.kind == MoneyRequestKind::sessionClose;
    if (money->mayResend(kept)) {
      // The back end keeps keys: the same body under the same key is acted on once, whatever came before.
      MoneySend sending = close ? closeSend(api, sessionId) : movementSendOf(api, sessionId);
      auto sent = money->send(kept, std::move(sending));
      const MoneyOutcome outcome = co_await std::move(sent);
      // With the fate still unknown no new close may go out: the earlier request may yet have
      // taken effect.
      if (outcome.fate == MoneyFate::unknown) {
        throw ApiException(tr(close ? QStringLiteral("pos.money.unknown_close") : QStringLiteral("pos.money.close_waits_movement")));
      }
      if (outcome.fate == MoneyFate::made) {
        // The session is closed already, so this reply serves as the answer and closeSession sends
        // no close of its own.
        if (close) co_return outcome.reply.body;
        // The drawer's expected cash changed since it was counted.
        throw ApiException(tr(QStringLiteral("pos.money.made_cash_movement_count_again")));
      }
      continue;  // not made: nothing of it to ask about
    }
    // A movement that may not be resent cannot be settled here. Its record stays as it is and
    // holds the close back.
    if (!close) throw ApiException(tr(QStringLiteral("pos.money.close_waits_movement")));
    // The session's own state settles a close: closed, it was made; open, it was not.
    std::optional<CashierSessionWithRaw> read;
    try {
      auto reading = api->fetchSessionWithRaw(sessionId);
      read = co_await std::move(reading);
    } catch (const std::exception&) {
      // A failed read settles nothing, so the record is not dropped and the next close attempt
      // meets it again.
      throw ApiException(tr(QStringLiteral("pos.money.check_failed")));
    }
    const bool closed = !read->session.isOpen();
    // Either reading settles the kept close, so its record goes in both cases. A closed session
    // returns its raw data as the answer; an open one still throws, and the next attempt no longer
    // finds this record in its way.
    auto dropping = money->drop(kept, closed ? QStringLiteral("read: closed") : QStringLiteral("read: open"));
    co_await std::move(dropping);
    if (closed) co_return read->raw;
    throw ApiException(tr(QStringLiteral("pos.money.read_close_not_made")));
  }
  co_return std::nullopt;
}

// Sends the close under its own key, its record kept until its fate is known; the answer of the close.
QCoro::Task<Json> sendClose(std::shared_ptr<CashierSessionsApi> api, std::shared_ptr<PosMoneyRequests> money,
                            QString sessionId, Json body) {
  MoneyRequest request;
  request.kind = MoneyRequestKind::sessionClose;
  request.sessionId = sessionId;
  request.body = std::move(body);
  std::optional<MoneyRequest> started = money->begin(std::move(request));
  // Without a started record nothing is sent, since a close whose answer got lost could not be
  // settled later.
  if (!started) throw ApiException(tr(QStringLiteral("pos.money.no_till")));
  auto sent = money->send(*started, closeSend(api, sessionId));
  const MoneyOutcome outcome = co_await std::move(sent);
  if (outcome.fate == MoneyFate::made) co_return outcome.reply.body;
  // The back end's refusal in its words; a close refused for open invoices lists them (also when a proxy kept
  // the key from being named back: then the close stays kept, to be settled at the next try).
  bool blocked = false;
  // Rethrowing is the way to learn the type behind an exception_ptr. It needs a failure that is
  // set whenever the fate is not made, because rethrowing a null pointer is undefined.
  try {
    std::rethrow_exception(outcome.failure);
  } catch (const CashierSessionCloseBlockedException&) {
    blocked = true;
  } catch (...) {
  }
  // A close not made, or one blocked by open invoices, goes out with its original exception type.
  // Any other unknown fate becomes the general message below.
  if (outcome.fate == MoneyFate::notMade || blocked) std::rethrow_exception(outcome.failure);
  throw ApiException(tr(QStringLiteral("pos.money.unknown_close")));
}

const QString kDash = QStringLiteral("—");

// Both ids are needed: a missing id and an empty one count alike, and either one leaves the caller
// without a scope.
std::optional<CatalogScope> sessionScope(const SessionStorage& session) {
  const QString companyId = session.companyId().value_or(QString());
  const QString branchId = session.branchId().value_or(QString());
  if (companyId.isEmpty() || branchId.isEmpty()) return std::nullopt;
  return CatalogScope{companyId, branchId};
}

// A terminal with id 7 whose name is missing or only blanks is labelled "Register #7".
QString registerLabelOf(const TerminalRecord& terminal) {
  const QString name = terminal.name.value_or(QString()).trimmed();
  return name.isEmpty() ? QStringLiteral("Register #") + QString::number(terminal.id) : name;
}

// Returns a copy of the ApiException part only, so a derived type is lost in it. A caller that
// passes the error on must rethrow the original pointer, as openSession does. The pointer must not
// be null.
std::optional<ApiException> apiFailureOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e;
  } catch (...) {
  }
  return std::nullopt;
}

// " 12 " gives 12, while "0", "-3", "12a" and an empty text give nothing.
std::optional<qint64> positiveIdOf(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 id = text->trimmed().toLongLong(&ok);
  if (!ok || id < 1) return std::nullopt;
  return id;
}

// Stores the session's id for the scope (nothing, or an id that is not numeric, removes it).
void storeSessionId(PosOperationalStorage& storage, const CatalogScope& scope,
                    const std::optional<CashierSession>& session) {
  const qint64 id = session ? session->numericId() : 0;
  // Clearing matters as much as storing: resumeStoredSessionForTerminal asks the back end for
  // whatever id is left here.
  storage.setSessionId(scope.companyId, scope.branchId, id > 0 ? std::optional<qint64>(id) : std::nullopt);
}

// The cache write comes after the session has been opened or closed at the back end, so its
// failure is logged and does not make that operation fail. The arguments are taken by value so
// that they live in the coroutine across the wait.
QCoro::Task<> upsertQuietly(std::shared_ptr<PosCashierSessionsRepository> repository, CatalogScope scope,
                            CashierSession session) {
  try {
    co_await repository->upsertSession(scope, session);
  } catch (...) {
    qCDebug(lcSession).noquote() << "[PosSession] session cache write failed: " +
                                        ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

PosSessionState PosSessionState::loadingValue() {
  PosSessionState state;
  state.isLoading = true;
  return state;
}

// Keeps the info and the session while the flag is set. refreshOnce depends on that: when the back
// end cannot be reached it takes the session back from the state.
PosSessionState PosSessionState::asLoading() const {
  PosSessionState next = *this;
  next.isLoading = true;
  return next;
}

PosSessionState PosSessionNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // Drops the hold on a refresh begun before this build, so that the one posted below starts anew
  // instead of joining it.
  inFlight_ = {};
  // Posted so that it runs after build has returned its loading value, because refreshOnce reads
  // the state before its first wait. The provider may be gone by then, hence the mounted check.
  postToEventLoop(QCoreApplication::instance(), [this, self = ref] {
    if (self.mounted()) spawn(self, [&] { return refresh(); }, "session.refresh");
  });
  return PosSessionState::loadingValue();
}

// Reads the storage anew at each call, which lets refresh compare the terminal before and after a
// run. An id of 0 or less counts as no terminal.
std::optional<qint64> PosSessionNotifier::storedTerminalId(Ref& ref) {
  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  if (!scope) return std::nullopt;
  const std::optional<TerminalRecord> terminal =
      ref.read(posOperationalStorageProvider)->getTerminal(scope->companyId, scope->branchId);
  if (!terminal || terminal->id <= 0) return std::nullopt;
  return terminal->id;
}

QString PosSessionNotifier::cashierName(Ref& ref) {
  // The outer optional is empty while the provider has no value; the inner one can be empty even
  // when it has. Both, like a blank name, end in "Cashier".
  const std::optional<std::optional<AuthState>> auth = ref.read(authProvider).valueOrNull();
  if (auth && *auth && !(*auth)->user.name.trimmed().isEmpty()) return (*auth)->user.name.trimmed();
  return QStringLiteral("Cashier");
}

// Runs refreshOnce or joins the run in flight, and repeats until the result fits the terminal
// stored on the device. Say a caller joins a run for terminal 3 and terminal 5 is stored
// meanwhile: the state then names 3, so the caller goes round again for 5.
QCoro::Task<> PosSessionNotifier::refresh() {
  Ref ref = this->ref();
  for (;;) {
    if (inFlight_.isValid() && !inFlight_.isDone()) {
      // A copy of the task, because inFlight_ can be emptied or replaced during the wait.
      const SharedTask<void> running = inFlight_;
      try {
        co_await running;
      } catch (...) {
        // Its own caller hears of it.
      }
      if (!ref.mounted()) co_return;
      const std::optional<qint64> terminalId = storedTerminalId(ref);
      if (!terminalId) co_return;
      const PosSessionInfo info = state().info;
      // The joined run is good enough only if it published the terminal stored now. A run that
      // failed or belonged to another terminal leads to another round.
      if (info.hasTerminal && info.terminalId == terminalId) co_return;
      continue;
    }
    // Noted before the run starts, so that a terminal registered or changed during the run shows
    // up in the comparison below.
    const std::optional<qint64> noted = storedTerminalId(ref);
    const int id = ++inFlightId_;
    const SharedTask<void> mine(refreshOnce(ref));
    inFlight_ = mine;
    std::exception_ptr failure;
    try {
      co_await mine;
    } catch (...) {
      failure = std::current_exception();
    }
    // Empties the slot only if no later refresh has taken it: build can clear inFlight_ during the
    // wait, and a newer run may stand there by now. This comes before the rethrow so that a failed
    // run gives up its slot too.
    if (inFlightId_ == id) inFlight_ = {};
    if (failure) std::rethrow_exception(failure);
    if (!ref.mounted()) co_return;
    const std::optional<qint64> after = storedTerminalId(ref);
    // Noted 3 and now 3 ends the loop, and so does having no terminal now. Noted none and now 3
    // runs once more, because the finished run knew nothing of terminal 3.
    if (!after || after == noted) co_return;
  }
}

QCoro::Task<QList<BusinessShift>> PosSessionNotifier::loadShifts(Ref ref, CatalogScope scope) {
  const std::shared_ptr<BusinessShiftsApi> shiftsApi = ref.read(businessShiftsApiProvider);
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  FetchBusinessShifts fetch = [shiftsApi] { return shiftsApi->fetchShifts(true); };
  // The storage goes in by reference, so the shared pointer above must stay in this coroutine
  // until the call has finished.
  co_return co_await loadBusinessShiftsLocalFirst(std::move(fetch), scope.companyId, scope.branchId, *storage);
}

QCoro::Task<void> PosSessionNotifier::refreshOnce(Ref ref) {
  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  if (!scope) {
    setState(PosSessionState::withoutCompany());
    co_return;
  }
  setState(state().asLoading());
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  const QString cashier = cashierName(ref);
  const std::optional<TerminalRecord> terminal = storage->getTerminal(scope->companyId, scope->branchId);
  if (!terminal || terminal->id <= 0) {
    // Starts from a fresh state, so nothing of a session shown earlier remains once the device has
    // no terminal.
    PosSessionState next;
    next.info.cashier = cashier;
    setState(next);
    co_return;
  }
  // Terminal and label are fixed before the first wait, so the whole run speaks of one terminal;
  // refresh deals with a change made meanwhile.
  const qint64 terminalId = terminal->id;
  const QString label = registerLabelOf(*terminal);
  const QList<BusinessShift> shifts = co_await loadShifts(ref, *scope);
  if (!ref.mounted()) co_return;

  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  std::optional<CashierSession> session;
  std::exception_ptr failure;
  bool unreached = false;
  try {
    // Three routes, each tried only if the one before found nothing: the terminal's current
    // session, the latest open one in the list, the id stored on the device. Storing the result
    // must come last, because the third route reads the stored id that this overwrites.
    session = co_await api->current(terminalId);
    if (!session) session = co_await findOpenSessionForTerminal(ref, terminalId);
    if (!session) session = co_await resumeStoredSessionForTerminal(ref, *scope, terminalId);
    storeSessionId(*storage, *scope, session);
  } catch (...) {
    // The language allows no co_await inside a handler, so the failure is carried out and the
    // fallback runs after it.
    failure = std::current_exception();
  }
  if (failure) {
    qCDebug(lcSession).noquote() << "[PosSession] current refresh failed: " + ApiJson::messageFor(failure);
    std::exception_ptr fallbackFailure;
    try {
      // The failure may have come from the first route alone, so the other two are asked once
      // more. If they get through, the first failure has no further effect and the state is not
      // marked unreached, even when no session was found.
      session = co_await findOpenSessionForTerminal(ref, terminalId);
      if (!session) session = co_await resumeStoredSessionForTerminal(ref, *scope, terminalId);
      storeSessionId(*storage, *scope, session);
    } catch (...) {
      fallbackFailure = std::current_exception();
    }
    if (fallbackFailure) {
      qCDebug(lcSession).noquote() << "[PosSession] open-session list fallback failed: " +
                                          ApiJson::messageFor(fallbackFailure);
      if (!ref.mounted()) co_return;
      // The second round failed as well: the session already held stays on show, and the mark
      // tells refreshIfUnreached that it is worth reading again.
      unreached = true;
      session = state().session;
      if (!session) {
        try {
          storage->setSessionId(scope->companyId, scope->branchId, std::nullopt);
        } catch (...) {
        }
      }
    }
  }
  if (!ref.mounted()) co_return;
  setFromSession(cashier, session, label, shifts, terminalId, unreached);
}

QCoro::Task<std::optional<CashierSession>> PosSessionNotifier::findOpenSessionForTerminal(Ref ref, qint64 terminalId) {
  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  // Only the sessions in this one answer are considered; an open session outside it is not found
  // by this route.
  const QList<CashierSession> sessions = co_await api->listSessions(1, 50);
  std::optional<CashierSession> kept;
  for (const CashierSession& candidate : sessions) {
    if (!candidate.isOpen() || candidate.terminalId() != terminalId) continue;
    if (!kept) {
      kept = candidate;
      continue;
    }
    if (!candidate.openedAt) continue;
    // The latest opening time wins: of 08:00 and 09:30 the second is kept. A dated session
    // replaces an undated one, an undated one replaces nothing, and equal times keep the one
    // listed first.
    if (!kept->openedAt || *kept->openedAt < *candidate.openedAt) kept = candidate;
  }
  co_return kept;
}

// Asks for the session whose id the device stored and returns it only if it is still open and
// names no other terminal. A failed fetch is logged and counts as no session, so this route does
// not throw for it.
QCoro::Task<std::optional<CashierSession>> PosSessionNotifier::resumeStoredSessionForTerminal(Ref ref,
                                                                                             CatalogScope scope,
                                                                                             qint64 terminalId) {
  const std::optional<qint64> storedId =
      ref.read(posOperationalStorageProvider)->getSessionId(scope.companyId, scope.branchId);
  if (!storedId || *storedId < 1) co_return std::nullopt;
  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  std::exception_ptr failure;
  try {
    const CashierSession session = co_await api->fetchSession(QString::number(*storedId));
    if (!session.isOpen()) co_return std::nullopt;
    const std::optional<qint64> named = session.terminalId();
    // A session that names no terminal is accepted; only a different terminal rules it out.
    if (named && *named != terminalId) co_return std::nullopt;
    co_return session;
  } catch (...) {
    failure = std::current_exception();
  }
  qCDebug(lcSession).noquote() << "[PosSession] stored session resume failed: " + ApiJson::messageFor(failure);
  co_return std::nullopt;
}

void PosSessionNotifier::setFromSession(const QString& cashier, const std::optional<CashierSession>& session,
                                        const QString& registerLabel, const QList<BusinessShift>& shifts,
                                        qint64 terminalId, bool unreached) {
  // The shift shown is the session's own name, else the one found under its shift id, else the
  // shift current now, else a dash. A blank name on the session counts as missing and leads to the
  // lookup.
  std::optional<QString> shift;
  if (session) {
    shift = session->businessShiftName();
    if (!shift || shift->trimmed().isEmpty()) shift = shiftNameById(shifts, session->businessShiftId);
  }
  if (!shift) shift = currentBusinessShiftName(shifts);
  const QString shown = shift ? shift->trimmed() : QString();

  PosSessionState next;
  next.info.registerName = registerLabel;
  next.info.cashier = cashier;
  next.info.shift = shown.isEmpty() ? kDash : shown;
  // Being open takes an id of at least 1 as well as an open status. A session without such an id
  // can therefore be held below while the info says it is not open.
  next.info.isOpen = session && session->numericId() >= 1 && session->isOpen();
  next.info.openedAt = session ? session->openedAt : std::nullopt;
  next.info.hasTerminal = true;
  next.info.cashierSessionId = session ? std::optional<qint64>(session->numericId()) : std::nullopt;
  next.info.terminalId = terminalId >= 1 ? std::optional<qint64>(terminalId) : std::nullopt;
  // Only an open session is held. A closed one still fills the opening time and the id in the
  // info, but closeSession finds nothing to close.
  if (session && session->isOpen()) next.session = session;
  next.isLoading = false;
  next.unreached = unreached;
  setState(std::move(next));
}

// Publishes a session the caller already has, without asking the back end for it. Does nothing
// without a company and branch. The id is stored before the wait for the shifts, so it is kept
// even if the provider is gone afterwards.
QCoro::Task<> PosSessionNotifier::applySession(CashierSession session) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  if (!scope) co_return;
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  const std::optional<TerminalRecord> terminal = storage->getTerminal(scope->companyId, scope->branchId);
  const QString cashier = cashierName(ref);
  QString label;
  if (!terminal) {
    label = state().info.registerName;
  } else {
    label = registerLabelOf(*terminal);
  }
  storeSessionId(*storage, *scope, session);
  const QList<BusinessShift> shifts = co_await loadShifts(ref, *scope);
  if (!ref.mounted()) co_return;
  // Without a stored terminal the one on show is used; 0 stands for neither and becomes an empty
  // terminal id in setFromSession.
  const qint64 terminalId = terminal ? terminal->id : state().info.terminalId.value_or(0);
  setFromSession(cashier, session, label, shifts, terminalId);
}

// Opens a session at the stored terminal and tries a second time only if the back end refuses the
// shift. Throws before any request when the company, branch or terminal is missing; a failure of
// the second attempt reaches the caller.
QCoro::Task<> PosSessionNotifier::openSession(std::optional<QString> businessShiftId, double openingCash) {
  Ref ref = this->ref();
  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  if (!scope) throw ApiException(QStringLiteral("Company and branch must be selected."));
  const std::shared_ptr<PosOperationalStorage> storage = ref.read(posOperationalStorageProvider);
  const std::optional<TerminalRecord> terminal = storage->getTerminal(scope->companyId, scope->branchId);
  if (!terminal || terminal->id <= 0) throw ApiException(QStringLiteral("No terminal registered on this device."));
  const qint64 terminalId = terminal->id;
  std::optional<qint64> shiftId = positiveIdOf(businessShiftId);

  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  CashierSession session;
  std::exception_ptr refused;
  try {
    session = co_await api->open(shiftId, terminalId, openingCash);
  } catch (...) {
    refused = std::current_exception();
  }
  if (refused) {
    const std::optional<ApiException> failure = apiFailureOf(refused);
    // Any other failure goes out unchanged, with its original type, and the open is not repeated.
    if (!failure || !isInvalidBusinessShiftError(*failure)) std::rethrow_exception(refused);
    QList<BusinessShift> enabled;
    bool fetched = false;
    try {
      const std::shared_ptr<BusinessShiftsApi> shiftsApi = ref.read(businessShiftsApiProvider);
      enabled = co_await shiftsApi->fetchShifts(false);
      fetched = true;
    } catch (...) {
      qCDebug(lcSession).noquote() << "[PosSession] shifts reload failed: " +
                                          ApiJson::messageFor(std::current_exception());
      // The list stays empty after a failed read, yet the second attempt still follows, with
      // whatever shift id can be resolved from an empty list.
      enabled.clear();
    }
    // Shifts that could not be read replace nothing: the device keeps those it holds.
    if (fetched) {
      try {
        cacheBusinessShifts(scope->companyId, scope->branchId, enabled, *storage);
      } catch (const std::exception& e) {
        qCDebug(lcSession).noquote() << "[PosSession] shifts not cached:" << e.what();
      }
    }
    shiftId = positiveIdOf(resolveOpenSessionShiftId(enabled));
    session = co_await api->open(shiftId, terminalId, openingCash);
  }

  const qint64 sessionId = session.numericId();
  // Stored right after the open succeeded, ahead of the wait for the shifts: the early return
  // below must not lose the id of a session that now exists.
  if (sessionId > 0) storage->setSessionId(scope->companyId, scope->branchId, sessionId);

  const QList<BusinessShift> shifts = co_await loadShifts(ref, *scope);
  if (!ref.mounted()) co_return;
  std::optional<QString> shiftName = session.businessShiftName();
  if (!shiftName || shiftName->trimmed().isEmpty()) shiftName = shiftNameById(shifts, session.businessShiftId);
  // An answer that names no shift falls back to the shift id that was sent, which after a second
  // attempt is the newly resolved one, and only then to the shift current now.
  if (!shiftName && shiftId) shiftName = shiftNameById(shifts, QString::number(*shiftId));
  if (!shiftName) shiftName = currentBusinessShiftName(shifts);
  const QString shown = shiftName ? shiftName->trimmed() : QString();

  PosSessionState next;
  next.info.registerName = registerLabelOf(*terminal);
  next.info.cashier = cashierName(ref);
  next.info.shift = shown.isEmpty() ? kDash : shown;
  next.info.isOpen = true;
  // The open has succeeded, so the session is shown as open; if the answer lacks an opening time,
  // the clock's present time stands in for it.
  next.info.openedAt = session.openedAt ? session.openedAt : std::optional<QDateTime>(systemClock().now());
  next.info.hasTerminal = true;
  next.info.cashierSessionId = sessionId;
  next.info.terminalId = terminalId;
  next.session = session;
  next.isLoading = false;
  setState(std::move(next));

  // Comes after the state is set, so the screen does not wait for the cache write.
  co_await upsertQuietly(ref.read(posCashierSessionsRepositoryProvider), *scope, session);
}

QCoro::Task<SessionCloseResult> PosSessionNotifier::closeSession(double countedCash, bool confirm) {
  Ref ref = this->ref();
  // A copy, because the refresh below replaces the state while the rest of the close still needs
  // the session as it was. Without an open session nothing is sent and an empty result comes back.
  const std::optional<CashierSession> open = state().session;
  if (!open) co_return SessionCloseResult{};
  const std::optional<QList<CashMovement>> movements = open->embeddedCashMovements();
  const std::shared_ptr<CashierSessionsApi> api = ref.read(cashierSessionsApiProvider);
  const std::shared_ptr<PosMoneyRequests> money = ref.read(posMoneyRequestsProvider);
  // A close or a cash movement of this session whose answer never came is settled first.
  std::optional<Json> settled = co_await settleKeptOnSession(api, money, open->id);
  // A kept close found made answers for this one too; the cash counted now is then not sent.
  if (!settled) settled = co_await sendClose(api, money, open->id, CashierSessionsApi::closeBody(confirm, countedCash));
  const Json answer = *settled;

  const std::optional<CatalogScope> scope = sessionScope(*ref.read(sessionStorageProvider));
  // Removed ahead of the refresh, which could otherwise ask the back end for the closed session by
  // its stored id.
  if (scope) ref.read(posOperationalStorageProvider)->setSessionId(scope->companyId, scope->branchId, std::nullopt);
  co_await refresh();
  // A refresh that could not reach the back end keeps the session it had; the one just closed is not open
  // any more whatever the refresh read.
  if (ref.mounted() && state().session && state().session->id == open->id) {
    PosSessionState next = state();
    next.session.reset();
    next.info.isOpen = false;
    next.info.openedAt.reset();
    next.info.cashierSessionId.reset();
    setState(std::move(next));
  }

  // The session held here is the one read at its last reload: the sales and movements since then are only in
  // the close's answer, when it carries the session. Its figures and movements win; a figure it lacks keeps
  // the one held.
  CashierSession latest = *open;
  std::optional<QList<CashMovement>> latestMovements = movements;
  const CashierSession answered = CashierSession::fromApi(ApiJson::unwrapRecord(answer));
  // An answer without an id, or with that of another session, is left out, and the held figures
  // and movements stand.
  if (!answered.id.isEmpty() && answered.id == open->id) {
    latest = preserveSessionSummaryTotals(answered, *open);
    if (std::optional<QList<CashMovement>> embedded = latest.embeddedCashMovements()) {
      latestMovements = std::move(embedded);
    }
  }

  const QDateTime closedAt = systemClock().now();
  CashierSession closed;
  closed.id = open->id;
  closed.openingCash = open->openingCash;
  closed.businessShiftId = open->businessShiftId;
  closed.openedAt = open->openedAt;
  closed.closedAt = closedAt;
  closed.status = QStringLiteral("closed");
  // The raw data must be an object because two keys are written into it next; anything else gives
  // way to an empty object. Status and closing time are set there as well as in the fields, so
  // that both tell the same.
  closed.raw = latest.raw.is_object() ? latest.raw : Json::object();
  closed.raw["status"] = "closed";
  // Written in UTC with milliseconds: 14:05 at two hours ahead of UTC becomes 12:05:00.000Z.
  closed.raw["closed_at"] = closedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
  if (scope && !closed.id.isEmpty() && ref.mounted()) {
    co_await upsertQuietly(ref.read(posCashierSessionsRepositoryProvider), *scope, closed);
  }

  SessionCloseResult result;
  if (!ref.mounted()) co_return result;
  const AppSettings settings = ref.read(appSettingsProvider);
  // Both must be on, the automatic summary and the "receipt" print job; otherwise the result
  // carries no print result although the close went through.
  if (!settings.autoPrintSessionSummaryOnClose || !isPrintJobEnabled(settings.printJobs, QStringLiteral("receipt"))) {
    co_return result;
  }
  const std::shared_ptr<PosSessionSummaryPrinting> printing = ref.read(posSessionSummaryPrintingProvider);
  // The print payload in the close's answer is preferred. Without one the summary is made from the
  // closed record and the movements picked above.
  if (const std::optional<Json> payload = printing->extractCloseSessionPrintPayload(answer)) {
    result.printResult = co_await printing->printSessionSummaryFromClosePayload(*payload, open->numericId());
  } else {
    result.printResult =
        co_await printing->printSessionSummaryFromSession(latestMovements.value_or(QList<CashMovement>()), closed);
  }
  co_return result;
}

QCoro::Task<bool> PosSessionNotifier::syncExistingOpenSession() {
  co_await refresh();
  const PosSessionState current = state();
  // Both are asked for because they can differ: a session whose id is below 1 is held while the
  // info is not open.
  co_return current.info.isOpen && current.session.has_value();
}

QCoro::Task<> PosSessionNotifier::refreshIfUnreached(std::chrono::milliseconds limit) {
  if (!state().unreached) co_return;
  try {
    // Bounds how long the caller waits. A timeout or a failed refresh is only logged, and the
    // caller goes on with the state as it is.
    auto reading = withTimeout(refresh(), limit, QStringLiteral("session re-read"), systemClock());
    co_await std::move(reading);
  } catch (...) {
    qCDebug(lcSession).noquote() << "[PosSession] session not read again: " +
                                        ApiJson::messageFor(std::current_exception());
  }
}

// Goes by the wording of the message in lower case, so "Terminal Already Has An Open Session"
// matches. A back end that words it differently is not recognised.
bool PosSessionNotifier::isAlreadyOpenError(std::exception_ptr error) {
  QString message;
  if (const std::optional<ApiException> api = apiFailureOf(error)) {
    message = api->message();
  } else {
    message = ApiJson::messageFor(error);
  }
  message = message.toLower();
  return message.contains(QLatin1String("already has an open")) || message.contains(QLatin1String("already has a open")) ||
         message.contains(QLatin1String("already open"));
}

// One non-empty message on the field business_shift_id is enough, whatever it says. Otherwise the
// general message must contain both "business shift" and "invalid". openSession makes its second
// attempt only on this answer.
bool PosSessionNotifier::isInvalidBusinessShiftError(const ApiException& error) {
  for (const QString& text : error.fieldMessages(QStringLiteral("business_shift_id"))) {
    if (!text.isEmpty()) return true;
  }
  const QString message = error.message().toLower();
  return message.contains(QLatin1String("business shift")) && message.contains(QLatin1String("invalid"));
}

QString posSessionDurationLabel(const std::optional<QDateTime>& start) {
  if (!start || !start->isValid()) return kDash;
  const qint64 ms = start->msecsTo(systemClock().now());
  if (ms < 0) return QStringLiteral("0h 0m");
  // Whole minutes only: 5,759,000 ms give 95 minutes, shown as "1h 35m". A start later than the
  // clock has already returned as zero.
  const qint64 minutes = ms / 60000;
  return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QStringLiteral("m");
}

QString posSessionDurationText(const std::optional<QDateTime>& start) {
  if (!start || !start->isValid()) return kDash;
  // A start later than the clock counts as 0 minutes. 125 minutes go to the translation as hours 2
  // and minutes 5.
  const qint64 minutes = std::max<qint64>(0, start->msecsTo(systemClock().now()) / 60000);
  return orvo::tr(QStringLiteral("pos.duration.hours_minutes"),
                  {{QStringLiteral("hours"), minutes / 60}, {QStringLiteral("minutes"), minutes % 60}});
}

const NotifierProvider<PosSessionNotifier> posSessionProvider{
    {.name = QStringLiteral("posSessionProvider"), .tag = tenantScope(TenantScoped::posSession)}};

}  // namespace orvo
