#pragma once

// Walks of a selling screen where a sale's answer is lost, against the local back end and fake printers:
// the cashier's own sale whose cart changed (found among the branch's invoices, and the cashier asked), a
// start-up resend the back end refuses with a 503, and another cashier's sale found at the next start. Each ends with one invoice per sale and one kitchen ticket per
// order. A look (classic or modern) fills in how its screen is opened and paid.
#include <gtest/gtest.h>

#include "backend/routes/invoice_answer_faults.h"
#include "core/config/api_config.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/invoice_listing.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/cart_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/toast_recorder.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo::test {

template <typename Harness>
class LostAnswerWalk : public Harness {
protected:
  // Opens the look's selling screen, signed in, with its products shown.
  virtual void openScreen() = 0;
  // Waits until the look's selling screen shows its products again (after a restart).
  virtual void waitForScreen() = 0;
  // Presses the look's cash button, once it can take the click.
  virtual void pressCash() = 0;
  virtual void dismissToasts() = 0;

  // The program is closed and started again over the same stored data, with the same settings, printers,
  // signed-in user and dialogs.
  void restartSelling() {
    this->window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    this->shell_.stop();
    this->showRoot(this->shell_.start(this->extraOverrides()), size_);
  }

  // The language and window size the screen is opened in.
  QString language_ = QStringLiteral("en");
  QSize size_{1280, 800};
  // Every toast shown: a toast goes by itself, sooner than a loaded machine may get to read it.
  ToastRecorder told_;
  // How long a step may take on a loaded machine: a wait ends as soon as what it waits for holds.
  static constexpr int kPatience = 60000;

  backend::Json& invoices() {
    return this->backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  }
  int issued() {
    int count = 0;
    for (const backend::Json& row : invoices()) count += row.value("draft", false) == false ? 1 : 0;
    return count;
  }
  QString newestInvoiceId() {
    if (invoices().empty()) {
      ADD_FAILURE() << "the back end holds no invoice";
      return {};
    }
    return QString::number(invoices().back().value("id", qint64(0)));
  }
  // The stored invoice's name as Transactions lists it ("1045 / R1045").
  QString listedName(const QString& id) {
    for (const backend::Json& invoice : invoices()) {
      if (QString::number(invoice.value("id", qint64(0))) == id) return invoiceListedName(invoice);
    }
    return QString();
  }
  CartState cartState() { return this->container().read(cartProvider); }

  // Pays the cart in cash (the toasts before it dismissed, as the cashier would) and waits for the toast that
  // answers the press (success or not), the first shown after it.
  QString pay() {
    dismissToasts();
    told_.clear();
    pressCash();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told_.shown().isEmpty(); }, kPatience)) << "no answer shown";
    return told_.shown().isEmpty() ? QString() : told_.shown().first();
  }

  // The toast of a sale completed, in the screen's language: "Sale completed (1045 / R1045)…".
  static bool saysSaleCompleted(const QString& told) {
    const QString text = tr(QStringLiteral("pos.checkout.completed"), {{QStringLiteral("invoice"), QString()}});
    return told.startsWith(text.left(text.indexOf(QLatin1Char('(')) + 1));
  }

  void tapProduct(int cell, int linesAfter) {
    this->clickCell(cell);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cartState().lines.size() == linesAfter; }, kPatience))
        << "not added: the cart holds " << cartState().lines.size() << " line(s), not " << linesAfter;
  }

  void loseNextCreateAnswer() {
    backend::loseNextInvoiceAnswer(this->backend(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("create"),
                                   backend::LostInvoiceAnswer::drop);
  }

  // The kitchen tickets printed so far.
  int kitchenTickets() { return static_cast<int>(this->kitchenPrinter_.jobs().size()); }

  // Opens the screen, takes a way-out order, and sells the first product once (the back end names keys
  // back on that answer). The two plain products' cells.
  std::vector<int> startSelling() {
    openScreen();
    this->selectOrderWithoutTable();
    std::vector<int> cells = this->plainProductCells(2);
    EXPECT_EQ(cells.size(), 2u);
    if (cells.size() < 2) return cells;
    tapProduct(cells[0], 1);
    EXPECT_TRUE(saysSaleCompleted(pay()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cartState().lines.isEmpty() && kitchenTickets() == 1; }, kPatience));
    return cells;
  }

  // The first product rung up and paid; its answer is lost (the back end stored it). Its invoice id.
  QString sellFirstAndLoseTheAnswer(const std::vector<int>& cells) {
    tapProduct(cells[0], 1);
    loseNextCreateAnswer();
    const QString told = pay();
    EXPECT_FALSE(saysSaleCompleted(told)) << told.toStdString();
    EXPECT_EQ(cartState().lines.size(), 1) << "the cart stays while the answer is unknown";
    return newestInvoiceId();
  }

  // The first product rung up and paid; the back end answers a server error and stores nothing.
  void sellFirstAndMeetAServerError(const std::vector<int>& cells) {
    tapProduct(cells[0], 1);
    this->backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices"), 500,
                             backend::Json{{"message", "Server Error"}});
    const QString told = pay();
    EXPECT_FALSE(saysSaleCompleted(told)) << told.toStdString();
    EXPECT_EQ(cartState().lines.size(), 1) << "the cart stays while the answer is unknown";
  }

  // The second product sold on its own: one more invoice and one more kitchen ticket.
  void sellSecondOnItsOwn(const std::vector<int>& cells, int ticketsBefore) {
    if (cartState().lines.isEmpty()) tapProduct(cells[1], 1);
    EXPECT_TRUE(saysSaleCompleted(pay()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cartState().lines.isEmpty(); }, kPatience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return kitchenTickets() == ticketsBefore + 1; }, kPatience)) << kitchenTickets();
  }

  // The cashier's own sale: the cart changed after the lost answer. The press finds the stored sale among the
  // branch's invoices and asks the cashier, who finds it in Transactions: its order is closed (the first
  // product leaves the cart) and its kitchen ticket printed; the second is sold on its own.
  void walkChangedCart() {
    const std::vector<int> cells = startSelling();
    ASSERT_EQ(cells.size(), 2u);
    const int before = issued();
    const QString stored = sellFirstAndLoseTheAnswer(cells);
    tapProduct(cells[1], 2);
    dismissToasts();
    pressCash();
    QString message;
    QWidget* there = shownDialogButton(QStringLiteral("dialogPrimary"), message);
    ASSERT_NE(there, nullptr);
    EXPECT_TRUE(message.contains(listedName(stored))) << message.toStdString();
    EXPECT_EQ(issued(), before + 1) << "nothing sent before the cashier says";
    // The first, green answer: it is in Transactions. Its receipt is offered then; not printed now.
    QTest::mouseClick(there, Qt::LeftButton);
    dismissOnceAsked(tr(QStringLiteral("pos.checkout.in_flight.unclear_receipt_message"),
                        {{QStringLiteral("invoice"), QChar(0x200E) + listedName(stored) + QChar(0x200E)}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return kitchenTickets() == 2; }, kPatience)) << "the stored sale's ticket";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cartState().lines.size() == 1; }, kPatience)) << "the stored order's line out";
    sellSecondOnItsOwn(cells, 2);
    EXPECT_EQ(issued(), before + 2) << "one invoice a sale";
    EXPECT_EQ(kitchenTickets(), 3) << "one kitchen ticket an order";
  }

  // The program is killed after a sale met a server error; at its start none of the branch's invoices fits
  // it, and the back end refuses the resend with a 503: no proof of anything, so the cashier hears it could
  // not be checked, and the next press stores it under its key and names it.
  void walkRefusedResend() {
    const std::vector<int> cells = startSelling();
    ASSERT_EQ(cells.size(), 2u);
    const int before = issued();
    sellFirstAndMeetAServerError(cells);
    EXPECT_EQ(issued(), before);
    this->backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices"), 503,
                             backend::Json{{"message", "Service Unavailable"}});
    told_.clear();
    restartSelling();
    waitForScreen();
    // Told once the start has settled the sale, however long the start took; the toast may be gone by now.
    const QString unknown = tr(QStringLiteral("pos.checkout.in_flight.unknown"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told_.told(unknown); }, kPatience))
        << told_.shown().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cartState().lines.isEmpty()) << "never put back to be sold again";
    this->selectOrderWithoutTable();
    tapProduct(cells[1], 1);
    const QString named = pay();
    EXPECT_EQ(issued(), before + 1);
    const QString stored = newestInvoiceId();
    EXPECT_TRUE(named.contains(listedName(stored))) << named.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kitchenTickets() == 2; }, kPatience)) << "the stored sale's ticket";
    sellSecondOnItsOwn(cells, 2);
    EXPECT_EQ(issued(), before + 2) << "one invoice a sale";
  }

  // Clicks the confirm dialog's primary button once the dialog shown asks `question`.
  void clickPrimaryOnceAsked(const QString& question) {
    QString asked;
    QWidget* there = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          there = firstShown<QWidget>(this->window_.get(), QStringLiteral("dialogPrimary"));
          QWidget* text = firstShown<QWidget>(this->window_.get(), QStringLiteral("confirmMessage"));
          asked = text ? text->property("text").toString() : QString();
          return there && this->canTakeClick(there) && asked == question;
        },
        kPatience))
        << asked.toStdString();
    ASSERT_NE(there, nullptr);
    QTest::mouseClick(there, Qt::LeftButton);
  }

  // Dismisses the confirm dialog once the dialog shown asks `question`.
  void dismissOnceAsked(const QString& question) {
    QString asked;
    QWidget* cancel = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          cancel = firstShown<QWidget>(this->window_.get(), QStringLiteral("dialogCancel"));
          QWidget* text = firstShown<QWidget>(this->window_.get(), QStringLiteral("confirmMessage"));
          asked = text ? text->property("text").toString() : QString();
          return cancel && this->canTakeClick(cancel) && asked == question;
        },
        kPatience))
        << asked.toStdString();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
  }

  // The confirm dialog shown now, once it can take a click: its message and its button named `button`.
  QWidget* shownDialogButton(const QString& button, QString& message) {
    QWidget* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (found = firstShown<QWidget>(this->window_.get(), button)) != nullptr && this->canTakeClick(found); },
        kPatience))
        << button.toStdString();
    if (QWidget* text = firstShown<QWidget>(this->window_.get(), QStringLiteral("confirmMessage"))) {
      message = text->property("text").toString();
    }
    return found;
  }

  // Another cashier's sale lost its answer on this till; at the next start its user's invoices are looked
  // through. A match only names a candidate: the cashier is shown it (number, time, total) and, having
  // found it in Transactions, says it is there. It is closed, its kitchen ticket printed once, and never
  // put back to be sold again.
  void walkAnotherUsersSale() {
    const std::vector<int> cells = startSelling();
    ASSERT_EQ(cells.size(), 2u);
    const int before = issued();
    const QString stored = sellFirstAndLoseTheAnswer(cells);
    ASSERT_FALSE(invoices().empty()) << "the back end holds no invoice";
    invoices().back()["user_id"] = 99;
    const std::shared_ptr<SaleInFlightStore> store = this->container().template read(saleInFlightStoreProvider);
    const SaleScope scope{ApiConfig::baseUrl(), QStringLiteral("1"), QStringLiteral("1")};
    QList<SaleInFlight> records = store->readBranch(scope);
    ASSERT_EQ(records.size(), 1);
    store->clear(records.front());
    records.front().userId = QStringLiteral("99");
    records.front().userName = QStringLiteral("Dana");
    store->write(records.front());
    this->container().notifier(cartProvider).voidOrder();

    restartSelling();
    waitForScreen();
    QString message;
    QWidget* there = shownDialogButton(QStringLiteral("dialogPrimary"), message);
    ASSERT_NE(there, nullptr);
    EXPECT_TRUE(message.contains(listedName(stored))) << message.toStdString();
    this->saveScreenshot(QStringLiteral("lost-answer-another-users-sale-") + language_ + QLatin1Char('-') +
                         QString::number(size_.width()));
    // The first, green answer: it is in Transactions. Its receipt is offered then; not printed now.
    QTest::mouseClick(there, Qt::LeftButton);
    dismissOnceAsked(tr(QStringLiteral("pos.checkout.in_flight.unclear_receipt_message"),
                        {{QStringLiteral("invoice"), QChar(0x200E) + listedName(stored) + QChar(0x200E)}}));
    if (this->HasFatalFailure()) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->readBranch(scope).isEmpty(); }, kPatience)) << "settled";
    EXPECT_TRUE(QTest::qWaitFor([&] { return kitchenTickets() == 2; }, kPatience)) << "the stored sale's ticket";
    EXPECT_TRUE(cartState().lines.isEmpty()) << "nothing put back";
    this->selectOrderWithoutTable();
    sellSecondOnItsOwn(cells, 2);
    EXPECT_EQ(issued(), before + 2) << "one invoice a sale";
  }
};

}  // namespace orvo::test
