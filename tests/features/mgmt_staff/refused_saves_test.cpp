// The back end refuses a new waiter, custom field or shift (403: the user may not change them): the
// refusal shows as a red toast with the back end's text, the editor stays open with what was typed, and
// nothing joins the list.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>

#include "core/widgets/pos_notifications.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/staff/custom_fields_section.h"
#include "features/management/widgets/staff/shifts_section.h"
#include "features/management/widgets/staff/waiters_section.h"

namespace orvo::test {
namespace {

// Runs one test body over three table rows, one for each staff section. A row brings its own
// callbacks to open the editor, save it and read the listed names, so the body needs no section
// type. The fixture is declared ahead because a row's `open` takes it, while the fixture in turn
// takes the row type as its test parameter. The body opens the editor before it arms the refusal,
// then saves and waits for the toast before it looks at the editor and the list.
class RefusedStaffSave;

// `name` becomes the end of the test's name, so it must be unique among the rows and hold only
// characters that GoogleTest accepts there.
struct RefusedCase {
  const char* name;
  const char* path;  // the branch route that refuses the POST
  // Shows the section, opens a new record's editor with the name typed; answers the editor.
  std::function<QWidget*(RefusedStaffSave&)> open;
  // Gets the widget that `open` returned and casts it without a check, so both callbacks of a row
  // must agree on the panel type.
  std::function<void(QWidget*)> save;
  // The names the section lists.
  std::function<QStringList()> listed;
};

class RefusedStaffSave : public ManagementSectionFixture, public ::testing::WithParamInterface<RefusedCase> {
public:
  // Public because the rows' callbacks are lambdas outside the class; they reach the page and the
  // container through these two forwarders.
  template <typename Page>
  Page* showPage(const std::function<Page*()>& make) {
    return show<Page>(make);
  }
  ProviderContainer& providers() { return container(); }

protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }
};

// The names the shown pages of a section list.
template <typename View, auto items>
QStringList listedNames() {
  // Searches the application's widgets, so the callback needs no pointer from `open`. With no
  // `View` alive the list is empty.
  QStringList names;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* view = qobject_cast<View*>(w)) {
      // `items` is a pointer to the member function that returns the section's records; any record
      // type with a `name` will do.
      for (const auto& item : (view->*items)()) names << item.name;
    }
  }
  return names;
}

const QString kRefusal = QStringLiteral("This action is unauthorized.");
const QString kTyped = QStringLiteral("Refused Name");

TEST_P(RefusedStaffSave, TheRefusalShowsAsAnErrorAndTheEditorKeepsTheForm) {
  // Null when the list did not load in time or no editor opened; the check below stops the test
  // before `save` would cast and use it.
  QWidget* editor = GetParam().open(*this);
  ASSERT_TRUE(editor);
  // Only a POST to this route is refused. The text sent is the constant the toast is compared
  // with, so a general message from the program would not pass.
  backend().failNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/") + QLatin1String(GetParam().path),
                     403, Json{{"message", kRefusal.toStdString()}});
  // Clears what opening the section may have shown, so that the wait below is met by the save's
  // own toast.
  PosToast::dismissCurrent();
  GetParam().save(editor);
  ORVO_WAIT_EQ(toast(), kRefusal);
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  EXPECT_TRUE(editor->isVisible());
  // A name that must not appear gives nothing to wait for, so pending work gets its turn before
  // the list is read.
  settle();
  EXPECT_FALSE(GetParam().listed().contains(kTyped));
}

INSTANTIATE_TEST_SUITE_P(
    Staff, RefusedStaffSave,
    ::testing::Values(
        RefusedCase{"Waiter", "waiters",
                    [](RefusedStaffSave& f) -> QWidget* {
                      auto* view = f.showPage<ManagementWaitersView>(
                          [&] { return new ManagementWaitersView(f.providers()); });
                      // A fatal GoogleTest assertion needs a function returning void, so a timeout
                      // after 15 seconds is passed on as null instead.
                      if (!QTest::qWaitFor([&] { return !view->waiters().isEmpty(); }, 15000)) return nullptr;
                      press(view->toolbar(), "new");
                      NewWaiterPanel* editor = view->waiterEditor();
                      if (editor) editor->field(QStringLiteral("waiterName"))->setText(kTyped);
                      return editor;
                    },
                    [](QWidget* editor) { static_cast<NewWaiterPanel*>(editor)->save(); },
                    listedNames<ManagementWaitersView, &ManagementWaitersView::waiters>},
        RefusedCase{"CustomField", "custom-fields",
                    [](RefusedStaffSave& f) -> QWidget* {
                      auto* view = f.showPage<ManagementCustomFieldsView>(
                          [&] { return new ManagementCustomFieldsView(f.providers()); });
                      if (!QTest::qWaitFor([&] { return !view->fields().isEmpty(); }, 15000)) return nullptr;
                      press(view->toolbar(), "new");
                      NewCustomFieldPanel* editor = view->fieldEditor();
                      if (editor) editor->nameField()->setText(kTyped);
                      return editor;
                    },
                    [](QWidget* editor) { static_cast<NewCustomFieldPanel*>(editor)->save(); },
                    listedNames<ManagementCustomFieldsView, &ManagementCustomFieldsView::fields>},
        RefusedCase{"Shift", "business-shifts",
                    [](RefusedStaffSave& f) -> QWidget* {
                      auto* view = f.showPage<ManagementShiftsView>(
                          [&] { return new ManagementShiftsView(f.providers()); });
                      if (!QTest::qWaitFor([&] { return !view->shifts().isEmpty(); }, 15000)) return nullptr;
                      press(view->toolbar(), "new");
                      NewShiftPanel* editor = view->shiftEditor();
                      if (editor) editor->nameField()->setText(kTyped);
                      return editor;
                    },
                    [](QWidget* editor) { static_cast<NewShiftPanel*>(editor)->save(); },
                    listedNames<ManagementShiftsView, &ManagementShiftsView::shifts>}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
