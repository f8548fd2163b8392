// A question or a time picker of the staff sections waits for the user's answer. When the section goes
// while it is open (the sign-in screen replaces the back office once the back end ends the session), the
// question goes with it unanswered: the program goes on and nothing is changed on the back end.
#include <gtest/gtest.h>

#include <QPointer>

#include <functional>

#include "features/management/section_page_fixture.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/staff/custom_fields_section.h"
#include "features/management/widgets/staff/shifts_section.h"

namespace orvo::test {
namespace {

struct GoneCase {
  const char* name;
  // Shows the section and opens its question; returns once the question was closed.
  std::function<void(ManagementSectionFixture&)> run;
};

class SectionGoneUnderQuestion : public ManagementSectionFixture, public ::testing::WithParamInterface<GoneCase> {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }

public:
  template <typename Page>
  Page* showPage(const std::function<Page*()>& make) {
    return show<Page>(make);
  }
  QWidget* page() const { return page_.data(); }
  ProviderContainer& providers() { return container(); }
};

TEST_P(SectionGoneUnderQuestion, TheQuestionGoesWithTheSectionAndNothingChanges) {
  backend().clearRequests();
  expectQuestionGoesWithThePage([this] { GetParam().run(*this); });
}

INSTANTIATE_TEST_SUITE_P(
    Staff, SectionGoneUnderQuestion,
    ::testing::Values(
        GoneCase{"ShiftDeleteQuestion",
                 [](ManagementSectionFixture& f) {
                   auto& self = static_cast<SectionGoneUnderQuestion&>(f);
                   auto* shifts = self.showPage<ManagementShiftsView>(
                       [&] { return new ManagementShiftsView(self.providers()); });
                   ASSERT_TRUE(QTest::qWaitFor([&] { return shifts->table()->visibleKeys().contains("2"); }, 15000));
                   shifts->select(QStringLiteral("2"));
                   press(shifts->toolbar(), "delete");
                 }},
        GoneCase{"ShiftTimePicker",
                 [](ManagementSectionFixture& f) {
                   auto& self = static_cast<SectionGoneUnderQuestion&>(f);
                   auto* shifts = self.showPage<ManagementShiftsView>(
                       [&] { return new ManagementShiftsView(self.providers()); });
                   ASSERT_TRUE(QTest::qWaitFor([&] { return shifts->table()->visibleKeys().size() >= 3; }, 15000));
                   press(shifts->toolbar(), "new");
                   ASSERT_TRUE(shifts->shiftEditor());
                   QPointer<QPushButton> box = shifts->shiftEditor()->timeBox(false);
                   ASSERT_TRUE(QTest::qWaitFor([&] { return box && box->isVisible() && box->isEnabled(); }, 15000));
                   box->click();
                 }},
        GoneCase{"CustomFieldDisableQuestion",
                 [](ManagementSectionFixture& f) {
                   auto& self = static_cast<SectionGoneUnderQuestion&>(f);
                   auto* fields = self.showPage<ManagementCustomFieldsView>(
                       [&] { return new ManagementCustomFieldsView(self.providers()); });
                   ASSERT_TRUE(QTest::qWaitFor([&] { return !fields->fields().isEmpty(); }, 15000));
                   fields->select(fields->fields().first().id);
                   press(fields->toolbar(), "delete");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
