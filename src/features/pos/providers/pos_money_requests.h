#pragma once

// The owner of the till's requests that move money besides a sale: a return, a cancel, a cash movement and a
// session's close. Each is sent under its own idempotency key with its record kept on the device before it
// leaves (MoneyRequestStore); the record goes only on proof (the back end's answer under the key: made, once;
// its own refusal: not made) or on the cashier's word, and stays otherwise. The invoice actions, the cash
// movements and the session's close ask it first for what is still kept on their invoice or session, and
// settle that before anything new goes out.
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/repositories/money_request_store.h"
#include "core/services/keyed_post.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/ref.h"

namespace orvo {

enum class MoneyFate { made, notMade, unknown };

struct MoneyOutcome {
  MoneyFate fate = MoneyFate::unknown;
  KeyedReply reply;           // made: the back end's answer
  std::exception_ptr failure;  // not made, unknown: what came back instead
};

// Sends the body under the key; the request of one kind.
using MoneySend = std::function<QCoro::Task<KeyedReply>(Json body, QString key)>;

class PosMoneyRequests {
public:
  explicit PosMoneyRequests(Ref ref);

  // A new request of the signed-in user in this branch: its scope, user, key and time filled in. None when no
  // till is signed in.
  std::optional<MoneyRequest> begin(MoneyRequest request);
  // The requests still kept on the subject in this branch, of any user, oldest first.
  QList<MoneyRequest> kept(const QString& subject);
  // The kept request may be sent again as it is under its own key: it is the signed-in user's, younger than
  // a back end keeps a key, and this back end names keys back. Otherwise its target is read afresh and the
  // cashier decides.
  bool mayResend(const MoneyRequest& request);
  // Writes the record, sends, and keeps or removes the record by what came back. Never throws.
  QCoro::Task<MoneyOutcome> send(MoneyRequest request, MoneySend sending);
  // Removes the record on a read's proof or the cashier's word; `why` goes to the log.
  QCoro::Task<> drop(MoneyRequest request, QString why);

private:
  struct Till {
    QString userId;
    SaleScope scope;
  };
  std::optional<Till> till();
  void noteKeysHeard(const SaleScope& scope, bool heard);

  Ref ref_;
};

extern const Provider<std::shared_ptr<MoneyRequestStore>> moneyRequestStoreProvider;
extern const Provider<std::shared_ptr<PosMoneyRequests>> posMoneyRequestsProvider;

// The text of a failure: the back end's own message where it sent one.
QString moneyFailureText(const std::exception_ptr& error);

}  // namespace orvo
