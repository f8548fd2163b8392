// A question, a calendar or a file dialog of the back office waits for the user's answer. When the section goes while
// it is open (the sign-in screen replaces the back office once the back end ends the session), the question
// goes with it unanswered: the program goes on and nothing is changed on the back end.
#include <gtest/gtest.h>

#include <QToolButton>

#include <functional>

#include "features/management/widgets/admin/customers_section.h"
#include "features/management/widgets/admin/users_security_section.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/shared/management_table.h"
#include "section_page_fixture.h"

namespace orvo::test {
namespace {

// Each case signs in, shows a section, waits until it is ready, and as its last step opens a
// question that blocks in its own event loop. The fixture's CloseUnderQuestion starts polling for
// a modal widget before the case runs, so it deletes the page from inside that loop. Once the case
// returns, the page has to be gone and the request log may hold nothing but GETs. The cases
// therefore clear the log just before the question opens and touch no widget afterwards.
class BackOfficeSectionGone;

struct GoneQuestionCase {
  const char* name;
  // Shows the section and opens its question; returns once the question was closed.
  std::function<void(BackOfficeSectionGone&)> run;
};

// The cases are plain lambdas outside the class hierarchy, so they can't reach the fixture's
// protected show, signInAt and page_. The public members here forward to them.
class BackOfficeSectionGone : public ManagementSectionFixture,
                                       public ::testing::WithParamInterface<GoneQuestionCase> {
public:
  // Page has to be named at the call, because a lambda passed as the std::function argument gives
  // the compiler nothing to deduce it from.
  template <typename Page>
  Page* showPage(const std::function<Page*()>& make) {
    return show<Page>(make);
  }
  QWidget* page() const { return page_.data(); }
  ProviderContainer& providers() { return container(); }
  void forgetRequests() { backend().clearRequests(); }
  void signInAs(const QString& email, const QString& password, const char* company, const char* branch) {
    signInAt(email, password, company, branch);
  }
};

TEST_P(BackOfficeSectionGone, TheQuestionGoesWithTheSectionAndNothingChanges) {
  // A failed ASSERT inside a case leaves just its lambda. The checks that follow still run and
  // also report that no question was asked.
  expectQuestionGoesWithThePage([this] { GetParam().run(*this); });
}

// The last argument turns the case name into the test's suffix, so names must be unique and hold
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sections, BackOfficeSectionGone,
    ::testing::Values(
        GoneQuestionCase{"UserRevokeQuestion",
                           [](BackOfficeSectionGone& f) {
                             f.signInAs(kOwnerEmail, kOwnerPassword, "21", "21");
                             auto* users = f.showPage<ManagementUsersSecurityView>(
                                 [&] { return new ManagementUsersSecurityView(f.providers()); });
                             // The row for key "2" has to be in the table before it can be
                             // selected.
                             ASSERT_TRUE(QTest::qWaitFor(
                                 [&] { return users->usersTable()->visibleKeys().size() == 2; }, 15000));
                             users->selectUser(QStringLiteral("2"));
                             // Signing in and loading the section sent requests too, and one that
                             // isn't a GET would be counted against the question.
                             f.forgetRequests();
                             // The page is deleted during this press, so users dangles once it
                             // returns.
                             press(users->toolbar(), "delete");
                           }},
        GoneQuestionCase{"DiscountDateCalendar",
                           [](BackOfficeSectionGone& f) {
                             f.signInAs(kCashierEmail, kCashierPassword, "1", "1");
                             auto* customers = f.showPage<ManagementCustomersView>(
                                 [&] { return new ManagementCustomersView(f.providers(), true); });
                             ASSERT_TRUE(QTest::qWaitFor([&] { return customers->editor() != nullptr; }, 15000));
                             NewCustomerPanel* editor = customers->editor();
                             editor->addDiscount();
                             // The button is looked up by its visible text. Without a break, the
                             // last visible match wins.
                             QToolButton* calendar = nullptr;
                             ASSERT_TRUE(QTest::qWaitFor([&] {
                               for (QToolButton* b : editor->findChildren<QToolButton*>()) {
                                 if (b->isVisible() && b->text() == QStringLiteral("📅")) calendar = b;
                               }
                               return calendar != nullptr;
                             }, 15000));
                             f.forgetRequests();
                             calendar->click();
                           }},
        GoneQuestionCase{"ProductImageFileDialog",
                           [](BackOfficeSectionGone& f) {
                             f.signInAs(kCashierEmail, kCashierPassword, "1", "1");
                             auto* products = f.showPage<ManagementProductsView>(
                                 [&] { return new ManagementProductsView(f.providers(), false); });
                             products->openNewProduct();
                             NewProductPanel* panel = products->productPanel();
                             ASSERT_TRUE(panel);
                             // The panel is loading when it opens. The log is cleared after that,
                             // just before the dialog.
                             ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 15000));
                             f.forgetRequests();
                             panel->pickImage();  // the program's own file dialog
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
