/*
 * Fills the local back end with invoices, sessions and cash movements at fixed times, and opens
 * the history pages on the test window for the UI tests. A test adds its records first and then
 * opens a page, so that the page's first requests find them. One window is shared by the pages:
 * opening a page closes the one before it and creates a window only if there is none. Zone and
 * clock are put in place before the base fixture starts and removed after it has ended.
 */
#include "history_ui_fixture.h"

#include <QCoreApplication>

namespace orvo::test {
namespace {

// Builds an invoice whose parts add up: net and VAT make the total, so 115 gives 100 and 15, and
// the two items come to total - 5 and 5. Item ids derive from the invoice id: 1000 has 10001 and
// 10002.
backend::Json invoiceJson(int id, const QDateTime& at, int userId, const char* userName, double total) {
  const double net = total / 1.15;
  return backend::Json{
      {"id", id},
      {"ref", (std::string("R").append(std::to_string(id)))},
      {"draft", false},
      {"status", "issued"},
      {"payment_status", "close"},
      {"type", "simplified-tax-invoice"},
      {"created_at", at.toString(Qt::ISODate).toStdString()},
      {"user_id", userId},
      {"user_name", userName},
      {"customer", {{"name", "Sara"}, {"name_en", "Sara"}}},
      {"payment_method", "cash"},
      {"total", total},
      {"total_vat", total - net},
      {"net_amount", net},
      {"items",
       {{{"id", id * 10 + 1}, {"product_no", "P-101"}, {"product_name", "Chicken Shawarma"}, {"quantity", 2}, {"price", 10},
         {"total", total - 5}},
        {{"id", id * 10 + 2}, {"product_no", "P-205"}, {"product_name", "Orange Juice"}, {"quantity", 1}, {"price", 5},
         {"total", 5}}}}};
}

}  // namespace

void HistoryUiFixture::SetUp() {
  // Both come before the base SetUp, so whatever it builds, and the sign-in after it, already sees
  // UTC and the shifted clock.
  zone_.emplace("UTC");
  clockOverride_.emplace(clock_);
  SellingUiFixture::SetUp();
  signIn();
}

void HistoryUiFixture::TearDown() {
  // The page goes first, while the base fixture still stands; the clock and then the zone go last,
  // in the reverse order of SetUp.
  closePage();
  SellingUiFixture::TearDown();
  clockOverride_.reset();
  zone_.reset();
}

// Replaces all stored invoices. With the default 3, the cashier's are 1000 to 1002 at 09:00, 09:01
// and 09:02, with totals 20, 21 and 22. Each further one is a minute later, so from the 61st on
// they are dated 10:00 or after, where the test clock starts.
void HistoryUiFixture::addInvoices(int cashierInvoicesToday) {
  backend::Json& invoices = records("invoices");
  invoices = backend::Json::array();
  for (int i = 0; i < cashierInvoicesToday; ++i) {
    invoices.push_back(invoiceJson(1000 + i, instant(5, 9).addSecs(60 * i), 1, "Demo Cashier", 20 + i));
  }
  for (int i = 0; i < 3; ++i) invoices.push_back(invoiceJson(2000 + i, instant(5, 8, i), 21, "Maha Owner", 100));
  for (int i = 0; i < 2; ++i) invoices.push_back(invoiceJson(3000 + i, instant(4, 15, i), 1, "Demo Cashier", 50));
}

// The back end lists sessions newest first (the last stored first): 7, 6, 5.
void HistoryUiFixture::addSessions() {
  // The three differ on purpose: 5 is closed and has no terminal, 6 is closed with one, and 7 is
  // open, so it has no closing time. They are stored oldest first to be listed the other way
  // round.
  backend::Json& sessions = records("cashier_sessions");
  sessions = backend::Json::array();
  sessions.push_back(backend::Json{{"id", 5},
                                   {"status", "closed"},
                                   {"cashier_name", "Demo Cashier"},
                                   {"opening_cash", 150.0},
                                   {"opened_at", instant(4, 6).toString(Qt::ISODate).toStdString()},
                                   {"closed_at", instant(4, 14).toString(Qt::ISODate).toStdString()}});
  sessions.push_back(backend::Json{{"id", 6},
                                   {"status", "closed"},
                                   {"pos_terminal_id", 1},
                                   {"pos_terminal", {{"id", 1}, {"name", "Front Counter"}}},
                                   {"cashier_name", "Maha Owner"},
                                   {"opening_cash", 100.0},
                                   {"opened_at", instant(5, 1).toString(Qt::ISODate).toStdString()},
                                   {"closed_at", instant(5, 5).toString(Qt::ISODate).toStdString()}});
  sessions.push_back(backend::Json{{"id", 7},
                                   {"status", "open"},
                                   {"pos_terminal_id", 1},
                                   {"pos_terminal", {{"id", 1}, {"name", "Front Counter"}}},
                                   {"cashier_name", "Demo Cashier"},
                                   {"opening_cash", 200.0},
                                   {"opened_at", instant(5, 6).toString(Qt::ISODate).toStdString()}});
  // Session 7 gets 50 in and 30 out, which brings its opening 200 to 220 before any sales. Session
  // 6 gets one movement and session 5 none.
  backend::Json& movements = records("cash_movements");
  movements = backend::Json::array();
  movements.push_back(backend::Json{{"id", 71}, {"cashier_session_id", 7}, {"type", "pay_in"}, {"amount", 50.0},
                                    {"note", "Float top-up"}, {"created_at", instant(5, 7).toString(Qt::ISODate).toStdString()}});
  movements.push_back(backend::Json{{"id", 72}, {"cashier_session_id", 7}, {"type", "pay_out"}, {"amount", 30.0},
                                    {"note", "Cleaning"}, {"created_at", instant(5, 8).toString(Qt::ISODate).toStdString()}});
  movements.push_back(backend::Json{{"id", 61}, {"cashier_session_id", 6}, {"type", "pay_in"}, {"amount", 10.0},
                                    {"note", "Coins"}, {"created_at", instant(5, 2).toString(Qt::ISODate).toStdString()}});
}

void HistoryUiFixture::useLook(bool modern) {
  setSettings([modern](AppSettings& settings) {
    settings.layout = modern ? QStringLiteral("modern") : QStringLiteral("visual");
  });
}

// Language and size count only when this call opens the window. To change them between two pages,
// call closeWindow() first; otherwise the existing window is used as it is.
SalesHistoryScreen* HistoryUiFixture::openSalesHistory(const QString& language, QSize size) {
  closePage();
  if (!window_) openWindow(language, size);
  auto* page = new SalesHistoryScreen(container(), PosPageStack::of(screen_));
  // The page is also the connection's context, so the connection ends when the page is destroyed.
  QObject::connect(page, &SalesHistoryScreen::closeRequested, page, [page] { PosPageStack::close(page); });
  // Kept in a member because the push is still running when this method returns.
  opening_ = start(PosPageStack::of(screen_)->push(page));
  return page;
}

CashierViewScreen* HistoryUiFixture::openCashierView(const QString& language, QSize size) {
  closePage();
  if (!window_) openWindow(language, size);
  auto* page = new CashierViewScreen(container(), PosPageStack::of(screen_));
  QObject::connect(page, &CashierViewScreen::closeRequested, page, [page] { PosPageStack::close(page); });
  opening_ = start(PosPageStack::of(screen_)->push(page));
  return page;
}

// Does nothing without a screen, so it can be called before the first page and again from
// TearDown. It waits up to a minute for the stack to empty; the result is dropped, so a page that
// stays does not fail the test here.
void HistoryUiFixture::closePage() {
  if (!screen_) return;
  PosPageStack* stack = PosPageStack::of(screen_);
  if (stack && stack->depth() > 0) stack->pop();
  (void)QTest::qWaitFor([&] { return !stack || stack->depth() == 0; }, 60000);
  settle();
}

void HistoryUiFixture::closeWindow() {
  closePage();
  window_.reset();
  // Both pointers are cleared with the window, as closePage() tests `screen_` to tell whether
  // there is anything to close.
  screen_ = nullptr;
  host_ = nullptr;
  // Objects waiting in deleteLater() are destroyed now instead of lingering into the next window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int HistoryUiFixture::listRequests() const { return countRequests(QString::fromLatin1(kInvoices)); }

int HistoryUiFixture::countRequests(const QString& path) const { return static_cast<int>(requestsTo(path).size()); }

}  // namespace orvo::test
