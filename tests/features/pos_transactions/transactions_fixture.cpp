#include "transactions_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "features/pos/orders/pos_invoice_action_dialogs.h"
#include "features/pos/transactions/pos_invoice_action_dialogs_real.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/pos_toast.h"
#include "support/program_setup.h"

namespace orvo::test {
namespace {

QCoro::Task<> markDone(QCoro::Task<> flow, std::shared_ptr<bool> finished) {
  co_await std::move(flow);
  *finished = true;
}

}  // namespace

void TransactionsFixture::SetUp() {
  // The back end files invoices by their UTC day; the date filters count local days.
  zone_.emplace("UTC");
  SellingFixture::SetUp();
  applyLook(Look::Classic);
  PosToast::setDisplayDuration(std::chrono::milliseconds(60000));
  backend().generateIssuedInvoices(QStringLiteral("1"), QStringLiteral("1"), kInvoiceCount);
  extraOverrides_ = {
      posSessionDialogsProvider.overrideWithValue(passcode_),
      posInvoiceActionDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> {
        return std::make_shared<PosRealInvoiceActionDialogs>(container());
      }),
  };
  restart();
  signIn();

  window_ = std::make_unique<QWidget>();
  window_->resize(1280, 800);
  auto* column = new QVBoxLayout(window_.get());
  column->setContentsMargins(0, 0, 0, 0);
  screen_ = new QWidget(window_.get());
  screen_->setObjectName(QStringLiteral("testScreen"));
  column->addWidget(screen_);
  host_ = new OverlayHost(window_.get());
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void TransactionsFixture::TearDown() {
  PosToast::dismissCurrent();
  PosToast::setDisplayDuration(PosToast::kDefaultDuration);
  window_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  applyLook(Look::Classic);
  SellingFixture::TearDown();
  zone_.reset();
}

void TransactionsFixture::useLanguage(const QString& language) {
  language_ = language;
  useShippedTranslations(language);
  const Qt::LayoutDirection direction = TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  QGuiApplication::setLayoutDirection(direction);
  window_->setLayoutDirection(direction);
}

void TransactionsFixture::setSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings settings = container().read(appSettingsProvider);
  change(settings);
  container().notifier(appSettingsProvider).setState(settings);
}

void TransactionsFixture::requirePasscodeForReturns() {
  container().read(posPasscodeStorageProvider)->savePasscode(QStringLiteral("1234"));
  setSettings([](AppSettings& settings) { settings.passcodeRequireReturnRefundInvoice = true; });
}

void TransactionsFixture::resizeWindow(QSize size) {
  window_->resize(size);
  QCoreApplication::processEvents();
}

PosTransactionsPanel* TransactionsFixture::openPanel(bool modern) {
  if (modern) {
    start(showPosModernTransactionsDialog(screen_, container()));
  } else {
    start(showPosTransactionsDialog(screen_, container()));
  }
  PosTransactionsPanel* panel = nullptr;
  const bool opened = QTest::qWaitFor([&] { return (panel = shown<PosTransactionsPanel>()) != nullptr; }, 5000);
  EXPECT_TRUE(opened) << "the transactions panel did not open";
  return panel;
}

RunningFlow TransactionsFixture::start(QCoro::Task<> flow) {
  RunningFlow running;
  spawn(markDone(std::move(flow), running.finished), "test flow");
  return running;
}

QList<PosInvoiceRow*> TransactionsFixture::rows() const {
  QList<PosInvoiceRow*> out;
  for (PosInvoiceRow* row : window_->findChildren<PosInvoiceRow*>()) {
    if (row->isVisible()) out << row;
  }
  std::sort(out.begin(), out.end(), [](PosInvoiceRow* a, PosInvoiceRow* b) {
    return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
  });
  return out;
}

PosInvoiceRow* TransactionsFixture::row(const QString& invoiceId) const {
  for (PosInvoiceRow* candidate : rows()) {
    if (candidate->model().invoice.id == invoiceId) return candidate;
  }
  return nullptr;
}

bool TransactionsFixture::canTakeClick(QWidget* widget) {
  if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
  QWidget* top = widget->window();
  QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
  return hit && (hit == widget || widget->isAncestorOf(hit));
}

void TransactionsFixture::click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QPointer<QAbstractButton> target(button);
  // Scrolled into view first, as a cashier would.
  const auto scrollTo = [&target] {
    for (QWidget* up = target ? target->parentWidget() : nullptr; up; up = up->parentWidget()) {
      if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(target);
    }
  };
  ASSERT_TRUE(QTest::qWaitFor([&] {
    scrollTo();
    return target && canTakeClick(target);
  }, 5000))
      << "cannot click " << button->objectName().toStdString();
  QTest::mouseClick(target, Qt::LeftButton);
}

void TransactionsFixture::typeInto(QLineEdit* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClicks(field, text);
}

void TransactionsFixture::screenshot(const QString& name) {
  QCoreApplication::processEvents();
  QTest::qWait(50);
  const QString folder =
      qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")) + QStringLiteral("/screenshots/pos_transactions");
  QDir().mkpath(folder);
  window_->grab().save(folder + QLatin1Char('/') + name + QLatin1Char('_') + language_ + QStringLiteral(".png"));
}

std::vector<backend::HttpRequest> TransactionsFixture::listRequests() const {
  std::vector<backend::HttpRequest> found;
  for (const backend::HttpRequest& request : requestsTo(branchPath("invoices"))) {
    if (request.method == "GET") found.push_back(request);
  }
  return found;
}

QString TransactionsFixture::invoicePath(const QString& id, const char* action) const {
  QString path = branchPath("invoices") + QLatin1Char('/') + id;
  if (action) path += QLatin1Char('/') + QLatin1String(action);
  return path;
}

}  // namespace orvo::test
