#include "features/pos/screens/pos_screen.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_switch_defaults.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/screens/pos_mobile_screen_factory.h"
#include "features/pos/services/pos_unreadable_sale_records.h"
#include "features/pos/modern/pos_modern_screen.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/reactive/consumer.h"

namespace orvo {

namespace {

// How often a session the back end could not be asked about is asked again.
constexpr std::chrono::milliseconds kSessionRetry = std::chrono::seconds(15);

void followTablePolling(ProviderContainer& container, bool showTables) {
  auto& tables = container.notifier(posTableStatusProvider);
  if (showTables) {
    spawn(container, [&] { return tables.startPolling(); }, "selling.tablePolling");
  } else {
    tables.stopPolling();
  }
}

}  // namespace

PosScreen::PosScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("posScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The settings listeners work under every layout.
  ProviderContainer* c = &container_;
  const QPointer<PosScreen> self(this);
  consumer_->listen(appSettingsProvider, [c, self](const std::optional<AppSettings>& previous, const AppSettings& next) {
    if (!previous || !self) return;
    auto& cart = c->notifier(cartProvider);
    if (receiptJobDrawerOption(*previous) != receiptJobDrawerOption(next)) {
      cart.setOpenCashDrawer(receiptJobDrawerOption(next));
    }
    if (kitchenJobEnabled(*previous) != kitchenJobEnabled(next)) cart.setPrintKitchen(kitchenJobEnabled(next));
    // Switching the receipt job off switches the receipt off; switching it on leaves the switch alone.
    if (receiptJobEnabled(*previous) && !receiptJobEnabled(next)) cart.setPrintInvoice(false);
    if (previous->screenLayout() != next.screenLayout()) {
      QMetaObject::invokeMethod(
          self, [c, self] {
            if (self) spawn(self.data(), [&] { return c->notifier(posPaymentMethodsProvider).refreshFromApi(); },
                            "selling.layoutMethods");
          },
          Qt::QueuedConnection);
    }
  });
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { followLayout(); });

  // A session the back end could not be asked about (a start without it) is asked again every little while;
  // once the back end answers, what the start could not load of the order (its types, with their tables) is
  // loaded too, so that the next sale lands in the open session with its order type.
  sessionRetry_ = new QTimer(this);
  sessionRetry_->setInterval(kSessionRetry);
  connect(sessionRetry_, &QTimer::timeout, this, [c, self] {
    if (self) spawn(self.data(), [&] { return c->notifier(posSessionProvider).refreshIfUnreached(); }, "selling.sessionRetry");
  });
  consumer_->listen(posSessionProvider, [c, self](const std::optional<PosSessionState>& previous, const PosSessionState& next) {
    if (!self) return;
    if (next.unreached) {
      if (!self->sessionRetry_->isActive()) self->sessionRetry_->start();
      return;
    }
    if (next.isLoading) return;
    self->sessionRetry_->stop();
    if (!previous || !previous->unreached || c->read(posOrderTypesProvider).hasConfigured()) return;
    QMetaObject::invokeMethod(
        self, [c, self] {
          if (self) spawn(self.data(), [&] { return c->notifier(posOrderTypesProvider).refresh(); }, "selling.orderTypesAgain");
        },
        Qt::QueuedConnection);
  });
  if (container_.read(posSessionProvider).unreached) sessionRetry_->start();

  connect(qApp, &QGuiApplication::applicationStateChanged, this, [c](Qt::ApplicationState state) {
    c->notifier(posTableStatusProvider).setScreenActive(state == Qt::ApplicationActive);
  });
  afterFirstFrame(this, [self] {
    if (self) self->startAfterFirstFrame();
  });
}

PosScreen::~PosScreen() {
  // The pending poll is cancelled; the notifier's own state is left as it is.
  container_.notifier(posTableStatusProvider).stopPolling(false);
}

void PosScreen::followLayout() {
  layout_ = container_.read(appSettingsProvider).screenLayout();
  const auto drop = [this](auto& screen) {
    if (!screen) return;
    layout()->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    screen = nullptr;
  };
  // The phone screen for the stored "mobile" layout (never by the window's width) and the filling-station
  // screen for the "gas_station" layout, when the program supplies them.
  const auto factory = container_.read(posMobileScreenFactoryProvider);
  if (layout_ == PosScreenLayout::mobile && !mobile_ && factory) {
    if (QWidget* phone = factory->create(container_, this)) {
      drop(classic_);
      drop(modern_);
      drop(gasStation_);
      mobile_ = phone;
      layout()->addWidget(mobile_);
    }
  }
  if (layout_ == PosScreenLayout::gasStation && !gasStation_ && factory) {
    if (QWidget* fuel = factory->createGasStation(container_, this)) {
      drop(classic_);
      drop(modern_);
      drop(mobile_);
      gasStation_ = fuel;
      layout()->addWidget(gasStation_);
    }
  }
  const bool phone = layout_ == PosScreenLayout::mobile && mobile_;
  const bool fuel = layout_ == PosScreenLayout::gasStation && gasStation_;
  if (!phone) drop(mobile_);
  if (!fuel) drop(gasStation_);
  if (phone || fuel) {
    // The program's screen for this layout is shown.
  } else if (layout_ == PosScreenLayout::modern) {
    if (!modern_) {
      drop(classic_);
      modern_ = new PosModernScreen(container_, this);
      layout()->addWidget(modern_);
    }
  } else if (!classic_) {
    // The classic layout; it also stands in for the phone and filling-station layouts when the program
    // supplies no screen for them.
    drop(modern_);
    classic_ = new PosClassicScreen(container_, this);
    layout()->addWidget(classic_);
  }
  if (!followingTables_) {
    // Both layouts poll the table board while the order type shows tables.
    followingTables_ = true;
    ProviderContainer* c = &container_;
    consumer_->listen(posOrderTypesProvider,
                      [c](const std::optional<PosOrderTypesState>& previous, const PosOrderTypesState& next) {
                        if (!previous || previous->showTableButton() == next.showTableButton()) return;
                        followTablePolling(*c, next.showTableButton());
                      });
  }
}

void PosScreen::startAfterFirstFrame() {
  spawn(container_, [&] { return container_.notifier(posTransactionsProvider).load(); }, "selling.transactions");
  // A sale whose answer never came before the program stopped, or a record of one that cannot be read: what
  // became of it is told first.
  spawn(container_, [&] { return startSellingSaleChecks(posViewContextOf(this), &container_); }, "selling.saleInFlight");
  followTablePolling(container_, container_.read(posOrderTypesProvider).showTableButton());
  const AppSettings settings = container_.read(appSettingsProvider);
  auto& cart = container_.notifier(cartProvider);
  cart.setOpenCashDrawer(receiptJobDrawerOption(settings));
  cart.setPrintKitchen(kitchenJobEnabled(settings));
  if (!receiptJobEnabled(settings)) cart.setPrintInvoice(false);
}

}  // namespace orvo
