#pragma once

// The table, waiter and waiter-call views against the local back end (with its realtime service): the
// selling state signed in at the demo restaurant with its catalogue, a window with its overlay host and a
// screen the pickers open over, the passcode pad in place, and pictures saved for a person to look at
// (<build>/screenshots/pos_tables_ui).
//
// The board: six tables; tables 2 and 5 hold an open draft each, saved through checkout with a waiter, a
// customer and a custom-field value on the dine-in order type.
#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/mgmt_customer.h"
#include "core/models/pos_table.h"
#include "core/models/pos_waiter.h"
#include "core/settings/models/app_settings.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {

class TablesUiFixture : public SellingUiFixture {
protected:
  void SetUp() override;
  void TearDown() override;

  // The realtime service of the local back end as the deployment's (before signing in).
  void useRealtime();
  // Six tables, tables 2 and 5 with an open draft (see above); the cart is empty afterwards.
  void fillBoard();
  // The passcode 1234 on and asked before releasing a table.
  void requirePasscode();

  PosTable table(const QString& id);
  PosWaiter waiter(const QString& id);
  MgmtCustomer customer(const QString& id);

  // The background task runs until it waits, and what it posted is delivered.
  template <typename T>
  auto start(QCoro::Task<T> task) {
    auto running = SellingUiFixture::start(std::move(task));
    settle();
    return running;
  }
  // Clicks once the target can take it (and any panel in front has slid into place).
  void click(QWidget* target) override;
  void saveScreenshot(const QString& name);

  QString draftOnTable2_;
  QString draftOnTable5_;
};

}  // namespace orvo::test
