// The passcode gate of the sensitive actions: it asks only when the lock is on and the action's switch is
// on, and lets the action go ahead only for the stored passcode.
#include <gtest/gtest.h>

#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Types the queued code into the pad (nothing: the cashier closes it).
class PasscodePad final : public PosSessionDialogs {
public:
  // Left empty, the pad counts as closed, so a test that expects the pad to let an action through
  // must set this first.
  std::optional<QString> typed;
  int shown = 0;

  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext>, bool,
                                   std::function<bool(const QString&)> verifier) override {
    ++shown;
    // A closed pad gives false without calling the verifier. A typed code is judged by the guard's
    // own verifier, so this fake never compares codes itself.
    co_return typed && verifier(*typed);
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair,
                                                              double) override {
    co_return std::nullopt;
  }
};

// requireFor switches off just what is listed here, so an action missing from this list would keep
// whatever switch the settings already had.
const PosPasscodeAction kActions[] = {
    PosPasscodeAction::releaseTable,        PosPasscodeAction::releaseOpenInvoice, PosPasscodeAction::openSession,
    PosPasscodeAction::closeSession,        PosPasscodeAction::returnRefundInvoice,
    PosPasscodeAction::viewCashierSession,  PosPasscodeAction::cashInOut,
};

class PasscodeGuardTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    // The override has to be in place before restart, so that the container the guard reads hands
    // out this pad. The test keeps its own pointer to set the code and read the count.
    extraOverrides_ = {posSessionDialogsProvider.overrideWithValue(pad_)};
    restart();
  }

  // The settings document with only these switches on.
  void requireFor(std::initializer_list<PosPasscodeAction> actions) {
    // Starting from the current document leaves the other settings as they are. Everything goes
    // off first and the wanted switches on second; the reverse order would end with all of them
    // off.
    Json document = container().read(appSettingsProvider).toJson();
    for (PosPasscodeAction action : kActions) document[passcodeSettingKey(action).toStdString()] = false;
    for (PosPasscodeAction action : actions) document[passcodeSettingKey(action).toStdString()] = true;
    container().notifier(appSettingsProvider).setState(AppSettings::fromJson(document));
  }
  bool mayGoAhead(PosPasscodeAction action) {
    return runTask(verifyPosPasscodeForAction(view_, container(), action));
  }

  std::shared_ptr<PasscodePad> pad_ = std::make_shared<PasscodePad>();
};

TEST_F(PasscodeGuardTest, WithTheLockOffNothingAsks) {
  // Every switch is on, but no passcode has been saved, and that alone keeps the lock off.
  requireFor({PosPasscodeAction::releaseTable, PosPasscodeAction::releaseOpenInvoice, PosPasscodeAction::openSession,
              PosPasscodeAction::closeSession, PosPasscodeAction::returnRefundInvoice,
              PosPasscodeAction::viewCashierSession, PosPasscodeAction::cashInOut});
  for (PosPasscodeAction action : kActions) EXPECT_TRUE(mayGoAhead(action));
  EXPECT_EQ(pad_->shown, 0);
}

TEST_F(PasscodeGuardTest, OnlyTheActionsWhoseSwitchIsOnAsk) {
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("4821"));
  requireFor({PosPasscodeAction::cashInOut});
  for (PosPasscodeAction action : kActions) {
    // This one would open the pad, which is still closed at this point, and so return false and
    // spoil the count of zero below.
    if (action == PosPasscodeAction::cashInOut) continue;
    EXPECT_TRUE(mayGoAhead(action)) << passcodeSettingKey(action).toStdString();
  }
  EXPECT_EQ(pad_->shown, 0);

  const struct {
    std::optional<QString> typed;
    bool goesAhead;
  } answers[] = {{std::nullopt, false}, {QStringLiteral("1234"), false}, {QStringLiteral("4821"), true}};
  // The pad is shown for each attempt: closed gives false, 1234 fails the verifier, 4821 passes.
  // That makes the three showings counted below.
  for (const auto& answer : answers) {
    pad_->typed = answer.typed;
    EXPECT_EQ(mayGoAhead(PosPasscodeAction::cashInOut), answer.goesAhead) << answer.typed.value_or("closed").toStdString();
  }
  EXPECT_EQ(pad_->shown, 3);
}

TEST_F(PasscodeGuardTest, ASettingsDocumentWithoutSwitchesAsksNothing) {
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("4821"));
  Json document = container().read(appSettingsProvider).toJson();
  // The keys are removed, not set to false: a missing switch must read as off even with a passcode
  // saved.
  for (PosPasscodeAction action : kActions) document.erase(passcodeSettingKey(action).toStdString());
  container().notifier(appSettingsProvider).setState(AppSettings::fromJson(document));
  for (PosPasscodeAction action : kActions) EXPECT_TRUE(mayGoAhead(action));
  EXPECT_EQ(pad_->shown, 0);
}

TEST_F(PasscodeGuardTest, WithoutTheSessionDialogsTheGuardedActionDoesNotHappen) {
  // Without the override there is no pad to ask, and the guard must then refuse. The passcode and
  // the switch are set after restart so that they land in the new container.
  extraOverrides_.clear();
  restart();
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("4821"));
  requireFor({PosPasscodeAction::closeSession});
  EXPECT_FALSE(mayGoAhead(PosPasscodeAction::closeSession));
}

}  // namespace
}  // namespace orvo::test
