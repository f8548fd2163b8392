// The customers, users and roles, and company sections of the back office against the local back end:
// search, editing and the discounts a save sends; users and roles as an owner, a user manager and a clerk
// see them; the local company form; pictures in both languages.
#include <gtest/gtest.h>

#include <functional>

#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include "core/layout/app_adaptive.h"
#include "core/models/branch_user_create_payload.h"
#include "core/localization/labels.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/management/providers/mgmt_users_roles_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "core/layout/app_adaptive.h"
#include "core/providers/app_providers.h"
#include "core/services/connectivity_service.h"
#include "features/management/screens/management_shell.h"
#include "features/management/widgets/admin/company_section.h"
#include "features/management/widgets/admin/customers_section.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/admin/users_security_section.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_connectivity.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/pos_toast.h"
#include "section_page_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Json;

using PeopleSectionsTest = ManagementSectionFixture;

// ---- customers ------------------------------------------------------------------------------------

class CustomersSectionTest : public PeopleSectionsTest {
protected:
  // The two extra records go in before signIn(), so they are already among the back end's
  // customers when the signed-in session loads its list. The counts of 8 in the tests below
  // include both of them.
  void SetUp() override {
    PeopleSectionsTest::SetUp();
    // A code with "AB" in it and a namesake of Sara Al-Qahtani.
    records("customers").push_back(Json{{"id", 50}, {"customer_no", "XAB-9"}, {"customer_type", "c"},
                                        {"customer_name", "Abdullah"}, {"customer_name_en", "Abdullah"},
                                        {"status", "Active"}});
    records("customers").push_back(Json{{"id", 51}, {"customer_no", "CUST-2000"}, {"customer_type", "c"},
                                        {"customer_name", "سارة القحطاني"}, {"customer_name_en", "Sara Al-Qahtani"},
                                        {"email", "sara2@example.test"}, {"status", "Active"}});
    signIn();
  }

  // Returns once the table shows its 8 rows, so callers can select and search at once. It suits
  // only tests in which the whole list loads; one with a refused list has to call show() itself.
  ManagementCustomersView* openCustomers(bool openNew = false, const QString& language = QStringLiteral("en")) {
    auto* view = show<ManagementCustomersView>([&] { return new ManagementCustomersView(container(), openNew); }, language);
    // The wait sits in a void lambda called on the spot: a return inside the wait macro then
    // leaves the lambda only, and this function still reaches its own return of the view.
    [&] { ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 8); }();  // the sync leaves out the inactive one
    return view;
  }

  // Sets the field before the text, so the text is matched against the new field. QComboBox emits
  // activated() for a user's choice but not for setCurrentText(), hence the emit by hand;
  // QLineEdit::setText() does emit textChanged() by itself.
  static void search(ManagementCustomersView* view, const QString& field, const QString& text) {
    view->searchField()->setCurrentText(field);
    Q_EMIT view->searchField()->activated(view->searchField()->currentIndex());
    view->searchInput()->setText(text);
  }
};

// Each search is read back without a wait, so the filter has to work on the loaded rows at once,
// without going to the back end.
TEST_F(CustomersSectionTest, TheSearchLooksInTheChosenFieldOnly) {
  ManagementCustomersView* view = openCustomers();
  struct Case {
    const char* field;
    const char* text;
    QStringList keys;
  };
  // The texts also cover trimming and letter case: " ab " finds XAB-9, and "SARA" finds the e-mail
  // addresses of customers 1 and 51. "catering" is expected in the address of customer 2 alone.
  const Case cases[] = {
      {"Code", " ab ", {"50"}},
      {"Email", "SARA", {"1", "51"}},
      {"Email", "catering", {"2"}},
  };
  for (const Case& c : cases) {
    search(view, QString::fromLatin1(c.field), QString::fromLatin1(c.text));
    QStringList keys = view->table()->visibleKeys();
    // The expected keys are in string order, so sorting here keeps the check free of the order in
    // which the table shows its rows.
    keys.sort();
    EXPECT_EQ(keys, c.keys) << c.field << " " << c.text;
  }
  search(view, QStringLiteral("Code"), QStringLiteral("zz"));
  EXPECT_EQ(view->frame()->stateText(), QStringLiteral("No customers match your search."));
  // Three blanks count as no search at all: the 8 rows come back instead of the "no match" text
  // that "zz" left behind.
  search(view, QStringLiteral("Code"), QStringLiteral("   "));
  EXPECT_EQ(view->table()->visibleKeys().size(), 8);
}

// The search bar: on a phone the field choice stacks over the text input across the full width; wider
// windows keep one 36-high row with the field choice at the start; the bar follows the window's width.
TEST_F(CustomersSectionTest, TheSearchBarStacksOnAPhoneAndKeepsOneRowOtherwise) {
  // Each case gives the starting size and the form expected there. The loop then resizes to the
  // other form, so every case checks both the stacked and the one-row layout.
  struct Case {
    const char* language;
    QSize size;
    bool stacked;
  };
  const Case cases[] = {
      {"en", {420, 860}, true},
      {"ar", {420, 860}, true},
      {"en", {1024, 600}, false},
      {"ar", {1366, 768}, false},
  };
  // Checks one form of the bar and is called twice per case, before and after the resize. The wait
  // comes first because the geometry read afterwards is only meaningful once the new layout is in
  // place.
  const auto check = [](ManagementCustomersView* view, const QString& language, bool stacked) {
    QWidget* field = view->searchField();
    QWidget* input = view->searchInput();
    // The geometries of field and input are compared directly, which works because both are
    // measured in the coordinates of this common parent.
    QWidget* bar = field->parentWidget();
    // The bar lays itself out again after a change of width.
    ORVO_WAIT_TRUE(bar->isVisible() && (stacked ? field->geometry().bottom() < input->geometry().top()
                                                : field->geometry().center().y() == input->geometry().center().y()));
    // Copied after the wait, so the width and side checks below use one settled state of the
    // layout.
    const QRect f = field->geometry();
    const QRect i = input->geometry();
    if (stacked) {
      EXPECT_EQ(f.width(), bar->width()) << language.toStdString();
      EXPECT_EQ(i.width(), bar->width()) << language.toStdString();
    } else {
      EXPECT_EQ(bar->height(), 36);
      // The expected width runs through the same AppAdaptive scaling as the page, so the check
      // follows the window's size instead of fixing one pixel value.
      EXPECT_EQ(f.width(), qRound(AppAdaptive::scale(view, 120, 100)));
      // The field choice leads: on the left in English, on the right in Arabic.
      EXPECT_TRUE(language == u"ar" ? f.left() >= i.right() : f.right() <= i.left()) << language.toStdString();
    }
  };
  for (const Case& c : cases) {
    const QString language = QString::fromLatin1(c.language);
    auto* view = show<ManagementCustomersView>([&] { return new ManagementCustomersView(container(), false); },
                                              language, false, c.size);
    ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 8);
    check(view, language, c.stacked);
    // Taken before the resize, so the picture shows the starting form and the width in its name is
    // right, such as customers-search-en-420.png.
    view->grab().save(QStringLiteral("%1/customers-search-%2-%3.png")
                          .arg(QDir::tempPath(), language, QString::number(c.size.width())));
    // The other form once the window changes width.
    view->window()->resize(c.stacked ? QSize(1280, 800) : QSize(420, 860));
    // The resize takes effect through the event loop. First the window's width is awaited, then
    // AppAdaptive's idea of phone or not, since check() expects the opposite form from here on:
    // 420 becomes 1280 and one row, 1024 becomes 420 and stacked.
    ORVO_WAIT_EQ(view->window()->width(), c.stacked ? 1280 : 420);
    ORVO_WAIT_TRUE(AppAdaptive::isMobile(view) != c.stacked);
    check(view, language, !c.stacked);
    // Removes this case's section before the next pass shows its own with another language and
    // size.
    delete view;
  }
}

// Rows are keyed by id: of two namesakes the second one opens.
TEST_F(CustomersSectionTest, EitherOfTwoNamesakesCanBeEdited) {
  ManagementCustomersView* view = openCustomers();
  // Without a selection there is no row to edit, so the button has to be off until select() runs.
  EXPECT_FALSE(pressable(view->toolbar(), "edit"));
  view->select(QStringLiteral("51"));
  EXPECT_EQ(view->table()->selectedKey(), QStringLiteral("51"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->editor());
  // The object name carries the id of the customer being edited. Together with the e-mail it
  // proves which namesake opened, which the equal names could not.
  EXPECT_EQ(view->editor()->objectName(), QStringLiteral("edit-customer-51"));
  EXPECT_EQ(view->editor()->field(QStringLiteral("email"))->text(), QStringLiteral("sara2@example.test"));
}

// "Add discount" is a text button with a plus icon before its label; it appends an empty discount.
TEST_F(CustomersSectionTest, AddDiscountCarriesAPlusAndAppendsADiscount) {
  ManagementCustomersView* view = openCustomers();
  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->editor());
  auto* add = view->editor()->findChild<QPushButton*>(QStringLiteral("addDiscount"));
  ASSERT_NE(add, nullptr);
  // The icon and its size are checked apart from the label, so a plus typed into the text would
  // not satisfy the test.
  EXPECT_FALSE(add->icon().isNull());
  EXPECT_EQ(add->iconSize(), QSize(16, 16));
  EXPECT_EQ(add->text(), orvo::tr(QStringLiteral("management.customers_view.add_discount")));
  click(add);
  // Counts the editor's own discounts: a new customer starts with none, so one click must leave
  // exactly one.
  ORVO_WAIT_EQ(view->editor()->discounts().size(), 1);
}

// The update replaces the discount list: the discount keeps its code.
TEST_F(CustomersSectionTest, EditingAPhoneKeepsTheDiscountCodeAndSelectsTheCustomer) {
  ManagementCustomersView* view = openCustomers();
  view->select(QStringLiteral("1"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->editor());
  NewCustomerPanel* editor = view->editor();
  ASSERT_EQ(editor->discounts().size(), 1);
  // The editor holds the amount as text, "10", while the request checked below must carry the
  // number 10.
  EXPECT_EQ(editor->discounts()[0].amount, QStringLiteral("10"));
  editor->field(QStringLiteral("phone"))->setText(QStringLiteral("0559990000"));
  // Forgets the requests made while signing in and loading, so the counts below cover this save
  // alone.
  backend().clearRequests();
  ASSERT_TRUE(editor->scaffold()->footer()->canSave());
  click(editor->scaffold()->footer()->saveButton());
  // The editor closing is the sign that the save succeeded. If it stays open, the toast's text is
  // printed as the likely reason.
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  EXPECT_TRUE(requestsWith("POST", branchPath("customers")).empty());
  // An edit must go out as one PUT to the customer's own path. The check that no POST went out
  // guards against the edit creating a second customer.
  const auto puts = requestsWith("PUT", branchPath("customers/1"));
  ASSERT_EQ(puts.size(), 1u);
  const Json& body = *puts[0].json;
  // Looks for the nine digits without the leading zero, so the check holds whether the number is
  // sent as 0559990000 or with a country code in front.
  EXPECT_TRUE(QString::fromStdString(body.value("phone", Json("")).get<std::string>()).contains("559990000"))
      << body.dump();
  ASSERT_EQ(body["discounts"].size(), 1u);
  // The test touched only the phone, yet the code has to be in the body: the list sent replaces
  // the stored one, and a discount sent without its code would lose it.
  EXPECT_EQ(body["discounts"][0].value("code", Json()), Json("LOYAL10"));
  EXPECT_EQ(body["discounts"][0].value("amount", Json()), Json(10));
  // The view's selection is expected as soon as the editor has closed; the table's selected row
  // may follow later, when the saved list is shown again, so that one is awaited.
  EXPECT_EQ(view->selectedId(), QStringLiteral("1"));
  ORVO_WAIT_EQ(view->table()->selectedKey(), QStringLiteral("1"));
}

// A save the back end has taken is recorded in the shared list even when the section goes before its answer.
TEST_F(CustomersSectionTest, ASaveUnderWayWhenTheSectionGoesStillReachesTheList) {
  ManagementCustomersView* view = openCustomers();
  view->select(QStringLiteral("1"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->editor());
  NewCustomerPanel* editor = view->editor();
  editor->field(QStringLiteral("phone"))->setText(QStringLiteral("0559990000"));
  backend().clearRequests();
  // Holds back the answer to the next matching PUT for 600 ms, which leaves time to delete the
  // page while the save is still under way.
  backend().delayNext("PUT", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/customers/{id}"), 600);
  ASSERT_TRUE(editor->scaffold()->footer()->canSave());
  click(editor->scaffold()->footer()->saveButton());
  // The page may go only after the back end has received the PUT. Deleting it earlier could stop
  // the save from being sent, and that would be a different situation.
  ORVO_WAIT_EQ(requestsWith("PUT", branchPath("customers/1")).size(), 1u);
  // From here on view and editor point to deleted widgets and must not be used. The rest of the
  // test reads the container, which outlives the page.
  delete page_.data();
  ASSERT_TRUE(page_.isNull());
  // Reads the shared list straight from the provider, since no view is left to show it. While the
  // list has no value, or customer 1 still has the old phone, the answer is false and the wait
  // goes on.
  const auto savedPhone = [&] {
    const AsyncValue<QList<MgmtCustomer>> state = container().read(customersProvider);
    if (!state.hasValue()) return false;
    for (const MgmtCustomer& c : state.value()) {
      if (c.id == QStringLiteral("1")) return c.phone.contains(QStringLiteral("559990000"));
    }
    return false;
  };
  ORVO_WAIT_TRUE(savedPhone());
}

// The editor itself enforces the rule: the toast is there right after the click and no POST
// reaches the back end.
TEST_F(CustomersSectionTest, ABusinessNeedsAFifteenDigitTaxNumber) {
  ManagementCustomersView* view = openCustomers();
  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->editor());
  NewCustomerPanel* editor = view->editor();
  editor->setCustomerType(QStringLiteral("b"));
  editor->field(QStringLiteral("nameEn"))->setText(QStringLiteral("Desert Trading"));
  // Fills the other business fields so that the tax number is the one thing left to stop the save.
  // The same "1234" serves for each of them, since their content does not matter here.
  for (const char* f : {"buildingNumber", "streetName", "district", "city"}) {
    editor->field(QString::fromLatin1(f))->setText(QStringLiteral("1234"));
  }
  editor->field(QStringLiteral("postalCode"))->setText(QStringLiteral("12345"));
  QLineEdit* tax = editor->field(QStringLiteral("taxNumber"));
  tax->setFocus();
  // Typed key by key, because setText() would skip the filtering of keystrokes. The 14 digits
  // 30012345678900 go in, "a" and "b" are dropped, the first 9 becomes the 15th digit and the
  // second 9 no longer fits.
  QTest::keyClicks(tax, QStringLiteral("30012345678900ab99"));  // letters are refused, 15 digits at most
  EXPECT_EQ(tax->text(), QStringLiteral("300123456789009"));
  // One digit short of 15, so the save has to be refused.
  tax->setText(QStringLiteral("30012345678900"));
  backend().clearRequests();
  click(editor->scaffold()->footer()->saveButton());
  EXPECT_EQ(toast(), QStringLiteral("A business customer needs a 15-digit tax number."));
  EXPECT_TRUE(requestsWith("POST", branchPath("customers")).empty());
  EXPECT_TRUE(view->editor());
}

// The back end's field messages replace its general "The given data was invalid."; the editor stays open
// with what was typed.
TEST_F(CustomersSectionTest, TheBackEndsFieldMessagesAreShown) {
  struct Case {
    const char* name;
    const char* editedId;  // none: a new customer
    const char* email;
    const char* phone;
    QString shown;
  };
  // The addresses lack an "@" but are still sent, as the message under test is the back end's. The
  // third case breaks two fields at once and expects one line for each.
  const Case cases[] = {
      {"bad e-mail, new", nullptr, "sara.example.test", "", QStringLiteral("The email must be a valid email address.")},
      {"bad e-mail, changed", "51", "no-at-sign", "", QStringLiteral("The email must be a valid email address.")},
      {"two fields", nullptr, "nobody", "12",
       QStringLiteral("The phone format is invalid.\nThe email must be a valid email address.")},
  };
  // One view serves the three cases. A refused save leaves its editor open, so the next case's
  // button has to switch from that editor to its own; the method and path checked at the end of
  // each pass show that it did.
  ManagementCustomersView* view = openCustomers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.editedId) {
      view->select(QString::fromLatin1(c.editedId));
      press(view->toolbar(), "edit");
    } else {
      press(view->toolbar(), "add");
    }
    ORVO_WAIT_TRUE(view->editor());
    NewCustomerPanel* editor = view->editor();
    editor->field(QStringLiteral("nameEn"))->setText(QStringLiteral("Nour"));
    editor->field(QStringLiteral("email"))->setText(QString::fromLatin1(c.email));
    editor->field(QStringLiteral("phone"))->setText(QString::fromLatin1(c.phone));
    // Clears the toast of the case before. Without this the wait after the click would end at once
    // on the old message.
    PosToast::dismissCurrent();
    backend().clearRequests();
    // The save button has to be usable with a malformed address; otherwise the click would send
    // nothing and there would be no back-end message to show.
    ASSERT_TRUE(editor->scaffold()->footer()->canSave());
    click(editor->scaffold()->footer()->saveButton());
    ORVO_WAIT_TRUE(!toast().isEmpty());
    const QStringList lines = toast().split(u'\n');
    const QStringList expected = c.shown.split(u'\n');
    // Compared as sets because the order of the field messages is not part of the rule. The size
    // check after it catches a line shown twice, which a set would swallow.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>(expected.begin(), expected.end()))
        << toast().toStdString();
    EXPECT_EQ(lines.size(), expected.size());
    // The same pointer means the very same editor stayed open, rather than a new one filled in
    // again.
    EXPECT_EQ(view->editor(), editor);
    EXPECT_EQ(editor->field(QStringLiteral("email"))->text(), QString::fromLatin1(c.email));
    const char* path = c.editedId ? "customers/51" : "customers";
    EXPECT_EQ(requestsWith(c.editedId ? "PUT" : "POST", branchPath(path)).size(), 1u);
  }
}

// A list the back end refuses is no empty list: the section says why and offers the reload.
TEST_F(CustomersSectionTest, ARefusedListShowsTheRefusalNotAnEmptyList) {
  const std::string refusal = "You are not allowed to view customers.";
  backend().failNext("GET", branchPath("customers"), 403, Json{{"message", refusal}}, 20);
  // Calls show() directly, because openCustomers() waits for 8 rows and they cannot arrive while
  // the list is refused.
  auto* view = show<ManagementCustomersView>([&] { return new ManagementCustomersView(container(), false); });
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("customersError")) != nullptr);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customersError"))->text(), QString::fromStdString(refusal));
  // Goes through every label in the window and skips the hidden ones: the "empty" text may exist
  // in the widget tree as long as the user does not see it next to the refusal.
  for (const QLabel* label : window_->findChildren<QLabel*>()) {
    if (label->isVisible()) {
      EXPECT_NE(label->text(), orvo::tr(QStringLiteral("management.customers_view.empty")));
    }
  }
  // Allowed again, the reload lists the customers.
  backend().clearFaults();
  view->refreshList();
  ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 8);
  // The refusal has to go once the list is there; a message left above 8 good rows would
  // contradict them.
  EXPECT_EQ(shown<QLabel>(QStringLiteral("customersError")), nullptr);
}

// The flag has two sides to check: the editor is not there when the constructor returns, and it
// comes by itself afterwards.
TEST_F(CustomersSectionTest, TheOpenNewFlagOpensTheEditorAfterTheFirstFrame) {
  bool closedAtStart = false;
  auto* view = show<ManagementCustomersView>([&] {
    auto* made = new ManagementCustomersView(container(), true);
    // Read inside the factory, straight after construction. Once show() has returned, events may
    // have run and the editor may already be open.
    closedAtStart = !made->editor();
    return made;
  });
  EXPECT_TRUE(closedAtStart);
  ORVO_WAIT_TRUE(view->editor());
  // The name tells the editor for a new customer from one opened on a record, which would be
  // called edit-customer- and its id.
  EXPECT_EQ(view->editor()->objectName(), QStringLiteral("new-customer"));
}

// ---- users and roles ------------------------------------------------------------------------------

// Offline the list stays usable under a note, which gives way to an open editor and goes when the
// connection is back.
TEST_F(CustomersSectionTest, OfflineTheListStaysUsableUnderANote) {
  // Kept in a local shared pointer, so setKinds() below acts on the same object that the app's
  // connectivity service listens to.
  auto connectivity = std::make_shared<FakeConnectivity>(Connectivity::Kinds{Connectivity::Kind::wifi});
  // The override has to be in the list before restart(), which sets the app up again with it. The
  // restart also ends the session from SetUp(), hence the second signIn().
  extraOverrides_.push_back(connectivityServiceProvider.overrideWithValue(std::make_shared<ConnectivityService>(connectivity)));
  restart();
  signIn();
  ManagementCustomersView* view = openCustomers();
  EXPECT_FALSE(view->showsOfflineNote());

  connectivity->setKinds({Connectivity::Kind::none});
  ORVO_WAIT_TRUE(view->showsOfflineNote());
  // Searching works on the rows already loaded, so offline it still finds the two namesakes,
  // customers 1 and 51.
  search(view, QStringLiteral("Name"), QStringLiteral("sara"));
  ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 2);
  view->select(QStringLiteral("1"));
  view->openEdit();
  ORVO_WAIT_TRUE(view->editor());
  // The note gives way to the editor although the connection is still down; it has to return after
  // the cancel without any new change of connection.
  EXPECT_FALSE(view->showsOfflineNote());
  view->editor()->scaffold()->footer()->cancelButton()->click();
  ORVO_WAIT_TRUE(view->showsOfflineNote());

  // Comes back by cable rather than by the Wi-Fi it started with: being connected is what matters,
  // not the kind of connection.
  connectivity->setKinds({Connectivity::Kind::ethernet});
  ORVO_WAIT_TRUE(!view->showsOfflineNote());
}

// Does not sign in during SetUp(), unlike the customers fixture, because each test here needs its
// own account and branch. A test has to sign in before it opens the view.
class UsersSecurityTest : public PeopleSectionsTest {
protected:
  // Does not wait for rows, since a user without access gets none. Tests that expect a list wait
  // for it themselves.
  ManagementUsersSecurityView* openUsers(const QString& language = QStringLiteral("en")) {
    auto* view = show<ManagementUsersSecurityView>([&] { return new ManagementUsersSecurityView(container()); }, language);
    // Stands in for the confirmation dialog: it answers yes and counts the question, so a revoke
    // runs without a modal window that would hold up the test.
    view->setConfirm([this](QWidget*, const QString&, const QString&, const QString&) {
      ++confirms_;
      return true;
    });
    return view;
  }
  // The number of times the view asked for confirmation. It shows whether a second revoke got as
  // far as the question.
  int confirms_ = 0;
};

// One run through the owner's work in an order that matters: the user added first makes 3 rows,
// the clerk is then edited, and the revoke at the end brings the count back to 2.
TEST_F(UsersSecurityTest, TheOwnerAddsAUserByRoleMovesOneToDirectKeysAndRevokes) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  EXPECT_EQ(view->offeredTabs().size(), 2);

  // Her own row can be neither edited nor revoked.
  view->selectUser(QStringLiteral("1"));
  EXPECT_FALSE(pressable(view->toolbar(), "edit"));
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));

  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->userEditor());
  BranchUserPanel* editor = view->userEditor();
  EXPECT_TRUE(editor->roleMode());
  // Role 1 is preselected once the roles have loaded. Waiting for it means that the choice of role
  // 2 below is made on a loaded list and not overtaken by the default.
  ORVO_WAIT_EQ(editor->roleId().value_or(QString()), QStringLiteral("1"));
  // The blanks around the e-mail and the password are there on purpose: the body compared below
  // has both without them.
  editor->emailField()->setText(QStringLiteral("  new.hand@orvo.test "));
  editor->nameField()->setText(QStringLiteral("New Hand"));
  editor->passwordField()->setText(QStringLiteral(" hand1234 "));
  editor->setRoleId(QStringLiteral("2"));
  backend().clearRequests();
  click(editor->scaffold()->footer()->saveButton());
  ORVO_WAIT_TRUE(!view->userEditor());
  const auto posts = requestsWith("POST", branchPath("users", "21", "21"));
  ASSERT_EQ(posts.size(), 1u);
  // Compares the whole body, so a missing or an additional field fails too. The editor holds the
  // role id as the text "2", while the request carries the number 2.
  EXPECT_EQ(*posts[0].json, Json::parse(R"({"email": "new.hand@orvo.test", "name": "New Hand",
      "country": "SA", "locale": "en", "password": "hand1234", "authorization": {"mode": "role", "role_id": 2}})"));
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 3);

  // The clerk moves to direct keys.
  view->selectUser(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->userEditor());
  editor = view->userEditor();
  // The save button comes on when the clerk's full record has loaded; switching the mode before
  // that could be undone by the arriving data.
  ORVO_WAIT_TRUE(editor->scaffold()->footer()->canSave());
  editor->setRoleMode(false);
  // The picker exists only in direct mode and after loading, and box() gives null for a key it
  // does not list, so both are awaited before the box is used.
  ORVO_WAIT_TRUE(editor->picker() && editor->picker()->box(QStringLiteral("view.products")));
  editor->picker()->box(QStringLiteral("view.products"))->setChecked(true);
  ORVO_WAIT_EQ(editor->permissionKeys(), QStringList{QStringLiteral("view.products")});
  backend().clearRequests();
  click(editor->scaffold()->footer()->saveButton());
  ORVO_WAIT_TRUE(!view->userEditor());
  const auto patches = requestsWith("PATCH", branchPath("users/2", "21", "21"));
  ASSERT_EQ(patches.size(), 1u);
  // Nothing but the authorization was changed, so the PATCH must not carry the name, the e-mail or
  // a password.
  EXPECT_EQ(*patches[0].json, Json::parse(R"({"authorization": {"mode": "direct", "permission_keys": ["view.products"]}})"));

  // One revoke at a time: a second tap while the first runs does nothing.
  backend().setDelay("DELETE", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/users/{id}"), 300);
  view->selectUser(QStringLiteral("2"));
  press(view->toolbar(), "delete");
  // The delete button going off is the sign that the first revoke is running; the 300 ms delay
  // keeps it running long enough for the second attempt.
  ORVO_WAIT_TRUE(!pressable(view->toolbar(), "delete"));
  // Called directly because the button is off by now. The view itself has to turn the call away,
  // and before asking: the confirmation count stays at 1.
  view->removeSelected();
  // Checks the count and the key together: 3 rows less the clerk make 2, and the one that went
  // must be user 2.
  ORVO_WAIT_TRUE(view->usersTable()->visibleKeys().size() == 2 && !view->usersTable()->visibleKeys().contains("2"));
  EXPECT_EQ(confirms_, 1);
  EXPECT_EQ(requestsWith("DELETE", branchPath("users/2", "21", "21")).size(), 1u);
}

// A new user the back end has taken is recorded in the shared list even when the section goes before its answer.
TEST_F(UsersSecurityTest, ASaveUnderWayWhenTheSectionGoesStillReachesTheList) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->userEditor());
  BranchUserPanel* editor = view->userEditor();
  ORVO_WAIT_EQ(editor->roleId().value_or(QString()), QStringLiteral("1"));
  editor->emailField()->setText(QStringLiteral("late.hand@orvo.test"));
  editor->nameField()->setText(QStringLiteral("Late Hand"));
  editor->passwordField()->setText(QStringLiteral("hand1234"));
  backend().clearRequests();
  // Set after the editor has loaded and just before the save, so the delay falls on the request
  // that creates the user.
  backend().delayNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/users"), 600);
  click(editor->scaffold()->footer()->saveButton());
  // Makes sure the back end has the new user before the page is deleted; from then on view and
  // editor are dangling pointers.
  ORVO_WAIT_EQ(requestsWith("POST", branchPath("users", "21", "21")).size(), 1u);
  delete page_.data();
  ASSERT_TRUE(page_.isNull());
  // Finds the new user by e-mail, the value typed above, since the test does not know the id the
  // back end gives. A provider still without a value counts as not listed yet.
  const auto listed = [&] {
    const AsyncValue<QList<BranchUser>> state = container().read(mgmtBranchUsersProvider);
    if (!state.hasValue()) return false;
    for (const BranchUser& u : state.value()) {
      if (u.email == QStringLiteral("late.hand@orvo.test")) return true;
    }
    return false;
  };
  ORVO_WAIT_TRUE(listed());
}

// Covers the system role and a custom role one after the other in the same view, so the second
// editor has to replace the first.
TEST_F(UsersSecurityTest, ARoleKeyInAnotherSpellingIsTickedAndSavedInTheCatalogueForm) {
  // Stored in upper case with an underscore, while the catalogue's form is manage.users. It is
  // added before the sign-in and makes the third role in the list.
  records("roles", "21", "21").push_back(
      Json{{"id", 3}, {"name", "Helpers"}, {"is_system", false}, {"permission_keys", Json::array({"MANAGE_USERS"})}});
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  ManagementUsersSecurityView* view = openUsers();
  view->setTab(ManagementUsersSecurityView::Tab::roles);
  ORVO_WAIT_EQ(view->rolesTable()->visibleKeys().size(), 3);

  // The system role opens read-only and cannot be deleted.
  view->selectRole(QStringLiteral("1"));
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));
  press(view->toolbar(), "edit");
  // Waits for the picker as well, because the disabled box can be checked only when the role's
  // permissions are on screen.
  ORVO_WAIT_TRUE(view->roleEditor() && view->roleEditor()->picker());
  EXPECT_TRUE(view->roleEditor()->nameField()->isReadOnly());
  EXPECT_FALSE(view->roleEditor()->scaffold()->footer()->canSave());
  EXPECT_FALSE(view->roleEditor()->picker()->box(QStringLiteral("view.products"))->isEnabled());

  view->selectRole(QStringLiteral("3"));
  press(view->toolbar(), "edit");
  // The system role's editor may still be open, so a check for just any editor could pass on the
  // wrong one. The object name makes the wait end on role 3.
  ORVO_WAIT_TRUE(view->roleEditor() && view->roleEditor()->objectName() == QStringLiteral("branch-role-3"));
  BranchRolePanel* editor = view->roleEditor();
  ORVO_WAIT_TRUE(editor->scaffold()->footer()->canSave() && editor->picker());
  EXPECT_TRUE(editor->picker()->box(QStringLiteral("manage.users"))->isChecked());
  // Only the name is changed and no box is touched. The keys in the PATCH below are still in the
  // catalogue's form, so the editor rewrites the stored spelling by itself.
  editor->nameField()->setText(QStringLiteral("Helpers team"));
  backend().clearRequests();
  click(editor->scaffold()->footer()->saveButton());
  ORVO_WAIT_TRUE(!view->roleEditor());
  const auto patches = requestsWith("PATCH", branchPath("roles/3", "21", "21"));
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(*patches[0].json, Json::parse(R"({"name": "Helpers team", "permission_keys": ["manage.users"]})"));
}

// Showing no access is not enough: the section must also leave the back end alone, for users as
// well as for roles.
TEST_F(UsersSecurityTest, AClerkSeesNoAccessAndNothingIsFetched) {
  signInAt(kClerkEmail, kClerkPassword, "21", "21");
  // Comes after the sign-in, so any request found below was caused by opening the section.
  backend().clearRequests();
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_TRUE(view->showsNoAccess());
  // Gives a late request time to appear before the checks that there was none.
  settle();
  EXPECT_TRUE(view->offeredTabs().isEmpty());
  EXPECT_TRUE(requestsTo(branchPath("users", "21", "21")).empty());
  EXPECT_TRUE(requestsTo(branchPath("roles", "21", "21")).empty());
}

// At Hilltop Market the owner holds "manage.users" but not "manage.roles".
TEST_F(UsersSecurityTest, AUserManagerPicksARoleAndIsRefusedWhatSheDoesNotHold) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  // Managing roles takes a permission she lacks here, so the roles tab is not offered at all
  // rather than shown empty.
  EXPECT_EQ(view->offeredTabs(), QList<ManagementUsersSecurityView::Tab>{ManagementUsersSecurityView::Tab::users});
  view->selectUser(QStringLiteral("1"));  // her own row
  EXPECT_FALSE(pressable(view->toolbar(), "edit"));
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));

  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->userEditor());
  BranchUserPanel* editor = view->userEditor();
  // The role choice is still filled with both roles: picking a role for a user does not need the
  // right to manage roles.
  ORVO_WAIT_EQ(editor->roleBox()->count(), 2);
  editor->emailField()->setText(QStringLiteral("helper@orvo.test"));
  editor->passwordField()->setText(QStringLiteral("helper1234"));
  const QString refused = QStringLiteral("Only a user with full access can assign the role \"Owner\".");
  editor->setRoleId(QStringLiteral("1"));  // the Owner role
  click(editor->scaffold()->footer()->saveButton());
  // The refusal has to be kept in the editor, which stays open so that she can choose another role
  // without typing the rest again.
  ORVO_WAIT_EQ(editor->lastError(), refused);
  EXPECT_TRUE(view->userEditor());

  // Tries direct mode without saving, then clears the key and goes back to role mode. The save
  // that follows has to go by the role alone and must not be refused because of the key ticked in
  // between.
  editor->setRoleMode(false);
  ORVO_WAIT_TRUE(editor->picker() && editor->picker()->box(QStringLiteral("manage.roles")));
  editor->picker()->box(QStringLiteral("manage.roles"))->setChecked(true);
  ORVO_WAIT_EQ(editor->permissionKeys(), QStringList{QStringLiteral("manage.roles")});
  editor->setPermissionKeys({});
  editor->setRoleMode(true);
  editor->setRoleId(QStringLiteral("2"));  // the role she holds herself
  click(editor->scaffold()->footer()->saveButton());
  // No name was typed, so this also shows that the e-mail, the password and a role are enough to
  // add a user.
  ORVO_WAIT_TRUE(!view->userEditor());
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 3);
}

// The refusal here concerns a single key, not a role, and it has to show both in the editor and as
// a toast.
TEST_F(UsersSecurityTest, AUserManagerIsRefusedADirectKeySheLacks) {
  // The clerk holds only what she holds herself, so that she may change his access.
  for (Json& branchUser : backend().data().records(QStringLiteral("21"), QStringLiteral("22"),
                                                   QStringLiteral("branch_users"))) {
    // The record is found by user_id 22, while the table's row for him has the key "2" further
    // down: the two numbers are not the same id. The loop takes references, so the assignment
    // changes the back end's own data, and it has to do so before the sign-in.
    if (branchUser["user_id"] == 22) {
      branchUser["authorization"] = Json{{"mode", "direct"}, {"permission_keys", {"view.invoice"}}};
    }
  }
  signInAt(kOwnerEmail, kOwnerPassword, "21", "22");
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  view->selectUser(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->userEditor());
  BranchUserPanel* editor = view->userEditor();
  // No switch of mode is needed: the record says "direct", so the editor opens with the picker by
  // itself once loaded.
  ORVO_WAIT_TRUE(editor->picker() && editor->picker()->box(QStringLiteral("manage.roles")));
  editor->picker()->box(QStringLiteral("manage.roles"))->setChecked(true);
  // Asks whether the key is contained rather than for an exact list, since the clerk's earlier key
  // stays ticked beside it.
  ORVO_WAIT_TRUE(editor->permissionKeys().contains(QStringLiteral("manage.roles")));
  click(editor->scaffold()->footer()->saveButton());
  ORVO_WAIT_EQ(editor->lastError(), QStringLiteral("You cannot grant permissions you do not hold."));
  EXPECT_EQ(toast(), QStringLiteral("You cannot grant permissions you do not hold."));
}

// While an editor fetches the full record, a ring stands in the permission picker's place; the user
// editor shows none in role mode, where no picker shows.
TEST_F(UsersSecurityTest, EditorsShowARingInThePickersPlaceWhileTheRecordLoads) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  ManagementUsersSecurityView* view = openUsers();
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  // The delay of 2500 ms leaves time to go through the states before the record arrives. It has to
  // be set before the editor opens, because opening it sends the request.
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/users/{id}"), 2500);
  view->selectUser(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->userEditor());
  BranchUserPanel* user = view->userEditor();
  // The clerk's editor starts in role mode, where the ring is hidden; the test then switches to
  // direct mode while the record is still on its way.
  ASSERT_TRUE(user->roleMode());
  user->setRoleMode(false);
  ORVO_WAIT_TRUE(user->loadingRing()->isVisible());
  EXPECT_EQ(user->picker(), nullptr);
  // Switching back hides the ring at once, although the record is still loading: the ring belongs
  // to the picker's place, not to the loading as such.
  user->setRoleMode(true);
  EXPECT_FALSE(user->loadingRing()->isVisible());
  ORVO_WAIT_TRUE(user->scaffold()->footer()->canSave());  // loaded
  // Direct mode again, now with the record loaded: the picker takes the place and the ring must
  // not come back.
  user->setRoleMode(false);
  ORVO_WAIT_TRUE(user->picker() && user->picker()->isVisible());
  EXPECT_FALSE(user->loadingRing()->isVisible());
  click(user->scaffold()->footer()->cancelButton());
  ORVO_WAIT_TRUE(!view->userEditor());

  view->setTab(ManagementUsersSecurityView::Tab::roles);
  ORVO_WAIT_EQ(view->rolesTable()->visibleKeys().size(), 2);
  // The delay used above was spent on the user's record, so the role's record needs its own.
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/roles/{id}"), 2500);
  view->selectRole(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  // The role editor has no role mode to hide the picker, so its ring shows as soon as it opens.
  ORVO_WAIT_TRUE(view->roleEditor() && view->roleEditor()->loadingRing()->isVisible());
  BranchRolePanel* role = view->roleEditor();
  EXPECT_EQ(role->picker(), nullptr);
  ORVO_WAIT_TRUE(role->picker() && role->picker()->isVisible());
  EXPECT_FALSE(role->loadingRing()->isVisible());
}

// On a phone the table stays above the open editor, in a band, and the toolbar stays with it.
TEST_F(UsersSecurityTest, OnAPhoneTheTableAndToolbarStayAboveTheEditor) {
  signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
  auto* view = show<ManagementUsersSecurityView>([&] { return new ManagementUsersSecurityView(container()); },
                                                 QStringLiteral("en"), false, {600, 900});
  ORVO_WAIT_EQ(view->usersTable()->visibleKeys().size(), 2);
  view->selectUser(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(view->userEditor() && view->userEditor()->isVisible());
  // The split exists once an editor is open beside the table. It is asserted because the next line
  // uses it.
  ASSERT_TRUE(view->frame()->split());
  EXPECT_TRUE(view->frame()->split()->isStacked());
  EXPECT_TRUE(view->usersTable()->isVisible());
  // Table and editor sit in different parents, so both corners are mapped to the view before their
  // heights are compared.
  EXPECT_LT(view->usersTable()->mapTo(view, QPoint(0, 0)).y(), view->userEditor()->mapTo(view, QPoint(0, 0)).y());
  EXPECT_TRUE(view->toolbar()->isVisible());
  EXPECT_TRUE(pressable(view->toolbar(), "delete"));  // the selected user can still be revoked

  // The same has to hold for the roles tab, here with the editor for a new role instead of an
  // existing one.
  view->setTab(ManagementUsersSecurityView::Tab::roles);
  ORVO_WAIT_EQ(view->rolesTable()->visibleKeys().size(), 2);
  press(view->toolbar(), "add");
  ORVO_WAIT_TRUE(view->roleEditor() && view->roleEditor()->isVisible());
  EXPECT_TRUE(view->rolesTable()->isVisible());
  EXPECT_TRUE(view->toolbar()->isVisible());
}

// ---- company ---------------------------------------------------------------------------------------

TEST_F(PeopleSectionsTest, TheCompanyFormIsLocalAndStartsAfreshOnEachVisit) {
  // The view is built without the container, in line with a form that keeps its data to itself.
  auto* view = show<ManagementCompanyView>([] { return new ManagementCompanyView; });
  auto* form = qobject_cast<CompanyDataTab*>(view->content());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("new"));
  EXPECT_EQ(form->countryBox()->currentText(), QStringLiteral("Iceland"));
  EXPECT_TRUE(form->field(QStringLiteral("tax_number"))->text().isEmpty());
  form->field(QStringLiteral("tax_number"))->setText(QStringLiteral("300000000000003"));
  // From here to the check of the requests the point is that Save does nothing visible: the typed
  // number stays, no toast comes and nothing goes to the back end. settle() gives any of these
  // time to happen.
  backend().clearRequests();
  press(view->toolbar(), "save");
  settle();
  EXPECT_EQ(form->field(QStringLiteral("tax_number"))->text(), QStringLiteral("300000000000003"));
  EXPECT_TRUE(toast().isEmpty());
  EXPECT_TRUE(backend().requests().empty());

  view->setTab(CompanyTab::myLogo);
  view->setTab(CompanyTab::companyData);
  // Going to another tab and back builds a new form, so the content is fetched again; the old
  // pointer must not be used after the switch.
  form = qobject_cast<CompanyDataTab*>(view->content());
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->field(QStringLiteral("tax_number"))->text().isEmpty());
  EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("new"));
}

// The counterpart of the test before: leaving a tab drops what was typed, but tapping the current
// one must not rebuild the form.
TEST_F(PeopleSectionsTest, TappingTheTabAlreadyShownKeepsWhatWasTyped) {
  auto* view = show<ManagementCompanyView>([] { return new ManagementCompanyView; });
  // A QPointer turns null when its object is deleted, so the assertion after the click would
  // report a rebuilt form instead of reading a deleted one.
  QPointer<CompanyDataTab> form = qobject_cast<CompanyDataTab*>(view->content());
  ASSERT_TRUE(form);
  form->field(QStringLiteral("tax_number"))->setText(QStringLiteral("300000000000003"));
  form->countryBox()->setCurrentText(QStringLiteral("Egypt"));
  // The click position comes from tabRect(), which is useful only after the tab bar has its width.
  ORVO_WAIT_TRUE(view->tabs()->isVisible() && view->tabs()->width() > 0);
  // A real mouse click takes the same way through the tab bar as a user's tap, which a call to
  // setTab() would leave out.
  QTest::mouseClick(view->tabs(), Qt::LeftButton, {}, view->tabs()->tabRect(CompanyTab::companyData).center());
  settle();
  ASSERT_TRUE(form);
  EXPECT_EQ(view->content(), form.data());
  EXPECT_EQ(form->field(QStringLiteral("tax_number"))->text(), QStringLiteral("300000000000003"));
  EXPECT_EQ(form->countryBox()->currentText(), QStringLiteral("Egypt"));
}

// The parameters are the language, the width and the height of the window.
class CompanyTabsAtSize : public PeopleSectionsTest,
                          public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// On a phone the four tabs keep their width in a row that scrolls sideways, so the last one reads whole
// once scrolled to; wider, they share the bar. The logo's Browse button carries its folder icon.
TEST_P(CompanyTabsAtSize, EveryTabReadsWholeAndTheRowScrollsOnAPhone) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  auto* view = show<ManagementCompanyView>([] { return new ManagementCompanyView; }, language, false, size);
  // The tab sizes are read from the layout, so the window has to have come to rest first.
  waitUntilStill(window_.get());
  CompanyTabs* tabs = view->tabs();
  QScrollArea* row = view->tabsRow();
  // Of the sizes used, 420 and 360 count as phones, 1024 and 1366 do not.
  const bool phone = size.width() < 768;
  QFont font;
  // Measures the labels at the tabs' scaled text size. If the tabs change their text size or
  // padding, this and the padding below have to change with them.
  font.setPixelSize(qRound(AppAdaptive::scale(tabs, 11, 10)));
  const QFontMetrics metrics(font);
  const int pad = qRound(AppAdaptive::scale(tabs, 4, 2));
  for (const auto& [tab, key] : {std::pair{CompanyTab::companyData, "tab_company_data"},
                                 std::pair{CompanyTab::voidReasons, "tab_void_reasons"},
                                 std::pair{CompanyTab::myLogo, "tab_my_logo"},
                                 std::pair{CompanyTab::resetDatabase, "tab_reset_database"}}) {
    const QRect r = tabs->tabRect(tab);
    if (phone) {
      // The width follows the scale but does not drop below 96: a factor of 0.9 asks for 108,
      // while 0.75 would give 90 and so 96 holds.
      EXPECT_GE(r.width(), std::max(96, qRound(120 * AppAdaptive::factor(tabs)))) << key;
    } else {
      // A quarter of the view need not be a whole number, such as 341.5 at a width of 1366, so one
      // pixel of difference is allowed.
      EXPECT_NEAR(r.width(), view->width() / 4.0, 1.0) << key;
    }
    // The padding counts on both sides; a label wider than what remains would be cut off. Both
    // languages are tested because their labels differ in length.
    EXPECT_LE(metrics.horizontalAdvance(orvo::tr(QStringLiteral("management.company.") + QString::fromLatin1(key))),
              r.width() - 2 * pad)
        << key;
  }
  // Checks both directions: the row must scroll on a phone and must not scroll on the wider
  // windows.
  EXPECT_EQ(row->horizontalScrollBar()->maximum() > 0, phone);
  // The last tab, chosen, is scrolled into the row whole.
  view->setTab(CompanyTab::resetDatabase);
  waitUntilStill(window_.get());
  const QRect last = tabs->tabRect(CompanyTab::resetDatabase);
  // Moves the tab's rectangle into the coordinates of the visible part of the row. contains() is
  // true only if the whole rectangle lies inside, so a tab cut off at either edge fails.
  const QRect inRow(tabs->mapTo(row->viewport(), last.topLeft()), last.size());
  EXPECT_TRUE(row->viewport()->rect().contains(inRow)) << inRow.x() << " " << inRow.width();
  saveWindowPicture(QStringLiteral("people/company_tabs_%1_%2").arg(language).arg(size.width()));

  // The Browse button belongs to the company data tab, so that tab has to come back first; its
  // form is built anew, hence the wait for the button.
  view->setTab(CompanyTab::companyData);
  ORVO_WAIT_TRUE(view->findChild<QPushButton*>(QStringLiteral("logo")) != nullptr);
  auto* browse = view->findChild<QPushButton*>(QStringLiteral("logo"));
  EXPECT_FALSE(browse->icon().isNull());
  EXPECT_EQ(browse->iconSize(), QSize(16, 16));
  saveWindowPicture(QStringLiteral("people/company_%1_%2").arg(language).arg(size.width()));
}

// Each size runs in both languages, because Arabic lays the row out from right to left and scrolls
// the other way to reach the last tab.
INSTANTIATE_TEST_SUITE_P(Sizes, CompanyTabsAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860),
                                           std::make_tuple("en", 360, 800), std::make_tuple("ar", 360, 800)));

// ---- pictures -------------------------------------------------------------------------------------

class PeoplePicturesTest : public PeopleSectionsTest {};

// Saves pictures for people to look at. The waits before each one make sure that it shows loaded
// data rather than a half-filled page.
TEST_F(PeoplePicturesTest, EachSectionWithItsEditorInBothLanguages) {
  records("customers").push_back(Json{{"id", 50}, {"customer_no", "XAB-9"}, {"customer_type", "c"},
                                      {"customer_name", "Abdullah"}, {"customer_name_en", "Abdullah"},
                                      {"status", "Active"}});
  // Each language starts from a new app and a new sign-in, so nothing selected or loaded in one
  // language shows up in the other's pictures.
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    restart();
    signIn();
    auto* customers =
        show<ManagementCustomersView>([&] { return new ManagementCustomersView(container(), false); }, language);
    ORVO_WAIT_TRUE(!customers->table()->visibleKeys().isEmpty());
    customers->select(QStringLiteral("1"));
    customers->openEdit();
    ORVO_WAIT_TRUE(customers->editor());
    settle();
    saveWindowPicture(QStringLiteral("people/customers_") + language);
    // The page was built on the current container, so it is deleted before restart() sets up the
    // next one.
    delete page_.data();

    restart();
    signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
    auto* users = show<ManagementUsersSecurityView>([&] { return new ManagementUsersSecurityView(container()); }, language);
    ORVO_WAIT_EQ(users->usersTable()->visibleKeys().size(), 2);
    users->selectUser(QStringLiteral("2"));
    users->openEdit();
    // A usable save button means the record has loaded, so the picture taken after the switch to
    // direct mode shows the picker and not the ring.
    ORVO_WAIT_TRUE(users->userEditor() && users->userEditor()->scaffold()->footer()->canSave());
    users->userEditor()->setRoleMode(false);
    settle();
    saveWindowPicture(QStringLiteral("people/users_") + language);
    users->setTab(ManagementUsersSecurityView::Tab::roles);
    users->selectRole(QStringLiteral("2"));
    users->openEdit();
    ORVO_WAIT_TRUE(users->roleEditor() && users->roleEditor()->scaffold()->footer()->canSave());
    settle();
    saveWindowPicture(QStringLiteral("people/roles_") + language);
    delete page_.data();

    // Needs no restart, as the company form depends on neither the account nor the container.
    show<ManagementCompanyView>([] { return new ManagementCompanyView; }, language);
    settle();
    saveWindowPicture(QStringLiteral("people/company_") + language);
    delete page_.data();
  }
}

// The same sections inside the modern back-office shell.
TEST_F(PeoplePicturesTest, EachSectionInTheModernShellInBothLanguages) {
  // owner tells which account to use: the users section needs one that may manage users, the other
  // two do with the default sign-in.
  struct Case {
    const char* section;
    bool owner;
  };
  const Case cases[] = {{"customers", false}, {"users", true}, {"company", false}};
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.section) + " " + language.toStdString());
      restart();
      if (c.owner) {
        signInAt(kOwnerEmail, kOwnerPassword, "21", "21");
      } else {
        signIn();
      }
      // Opens the shell directly on the section in question, so the picture does not depend on a
      // click in the navigation.
      auto* shell = show<ManagementShell>(
          [&] {
            return createManagementShell(container(),
                                         {.initialSection = QString::fromLatin1(c.section), .modern = true});
          },
          language);
      if (QString::fromLatin1(c.section) == QStringLiteral("customers")) {
        // The shell may create its section late, so the search for it is repeated in the wait and
        // the table is read only once the section exists.
        ORVO_WAIT_TRUE(shell->findChild<ManagementCustomersView*>() &&
                       !shell->findChild<ManagementCustomersView*>()->table()->visibleKeys().isEmpty());
      } else if (QString::fromLatin1(c.section) == QStringLiteral("users")) {
        ORVO_WAIT_TRUE(shell->findChild<ManagementUsersSecurityView*>() &&
                       !shell->findChild<ManagementUsersSecurityView*>()->usersTable()->visibleKeys().isEmpty());
      } else {
        // The company form has no list to load, so its presence is enough.
        ORVO_WAIT_TRUE(shell->findChild<ManagementCompanyView*>());
      }
      settle();
      saveWindowPicture(QStringLiteral("people/modern_") + QString::fromLatin1(c.section) + QLatin1Char('_') + language);
      // Takes the shell down before the next pass restarts the app; restart() at the head of the
      // loop expects no page from the pass before.
      delete page_.data();
    }
  }
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// Ticking replaces every spelling of the key with the catalogue's form; clearing drops them all; keys the
// catalogue does not list stay. Groups sort by their text (upper case first), blank ones under "Other".
TEST(PermissionPickerTest, TicksByNormalisedKeyAndGroupsByText) {
  struct Case {
    QStringList chosen;
    const char* key;
    bool on;
    QStringList expected;
  };
  // In the first case MANAGE_USERS goes, custom.key stays and manage.users is added at the end. In
  // the second both spellings normalise to the same key, so clearing it leaves nothing. The third
  // starts from an empty choice.
  const Case cases[] = {
      {{"MANAGE_USERS", "custom.key"}, "manage.users", true, {"custom.key", "manage.users"}},
      {{"manage_users", "Manage.Users"}, "manage.users", false, {}},
      {{}, "view.products", true, {"view.products"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PermissionPicker::toggled(c.chosen, QString::fromLatin1(c.key), c.on), c.expected) << c.key;
  }
  // Four permissions for three groups: a missing group and one of blanks both land under "Other".
  // The one without a label checks that its key stands in as the text.
  const QList<BranchPermission> catalog{
      {.key = "b.key", .label = "B", .group = "sales"},
      {.key = "a.key", .label = std::nullopt, .group = std::nullopt},
      {.key = "c.key", .label = "C", .group = "  "},
      {.key = "manage.users", .label = "Manage users", .group = "Administration"},
  };
  PermissionPicker picker(catalog, {"MANAGE_USERS"}, true);
  // Upper case sorts before lower case, which puts "sales" last although the catalogue lists it
  // first.
  EXPECT_EQ(picker.groups(),
            (QStringList{"Administration", usersSecurityLabel(QStringLiteral("permissions_group_other")), "sales"}));
  EXPECT_TRUE(picker.box("manage.users")->isChecked());
  EXPECT_FALSE(picker.box("a.key")->isChecked());
  EXPECT_EQ(picker.box("a.key")->text(), QStringLiteral("a.key"));
  QStringList emitted;
  QObject::connect(&picker, &PermissionPicker::changed, [&](const QStringList& keys) { emitted = keys; });
  picker.box("manage.users")->setChecked(false);
  EXPECT_TRUE(emitted.isEmpty());
  // With an empty catalogue there is no box for any key, and box() answers with null; callers have
  // to check for that before they use the result.
  PermissionPicker empty({}, {}, true);
  EXPECT_FALSE(empty.box("manage.users"));
}

}  // namespace
}  // namespace orvo::test
