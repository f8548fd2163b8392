// The custom fields and business shifts sections against the local back end: a new field reaches the
// selling screen's custom-fields dialog and invoice filter, a new shift its open-session dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimeEdit>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/device/business_shifts_local_first.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/business_shifts_api.h"
#include "core/services/session_storage.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/staff/custom_fields_section.h"
#include "features/management/widgets/staff/shifts_section.h"
#include "features/pos/session_ui/pos_open_session_dialog.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Json;

// A pattern, not a finished address: {c} and {b} stand in the company and branch places. Tests
// hand it to failNext() and delayNext(), adding "/{id}" for a single record, while requests
// already sent are looked up by the concrete address from branchPath().
const QString kFieldPath = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/custom-fields");
// The open step given to the open-session dialog. It finishes at once without opening a session,
// since these tests read just the shifts the dialog offers.
QCoro::Task<void> noOpening() { co_return; }

const QString kShiftsPath = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/business-shifts");

// ---- options --------------------------------------------------------------------------------------

TEST(CustomFieldOptions, AreSplitAtLinesAndCommasAndUnchangedOptionsStayWhole) {
  // `stored` holds the options the field had before the edit, and is empty for a new field. It
  // decides whether a line with a comma is one old option or several new ones.
  struct Case {
    const char* text;
    QStringList stored;
    QStringList expected;
  };
  // Blank pieces are dropped, so "a,,b" followed by blank lines gives a and b, while duplicates
  // stay. In the last two rows "Gate A, North" equals a stored option and stays whole, but "Gate
  // A, North, East" equals none and is split into three.
  const Case cases[] = {
      {"Small, Medium\nLarge", {}, {"Small", "Medium", "Large"}},
      {"a,,b\n\n  \n , ", {}, {"a", "b"}},
      {",, ,\n", {}, {}},
      {"A\nA\nB", {}, {"A", "A", "B"}},
      {"Gate A, North\nSouth", {"Gate A, North", "South"}, {"Gate A, North", "South"}},
      {"Gate A, North, East", {"Gate A, North"}, {"Gate A", "North", "East"}},  // changed: split again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseCustomFieldOptions(QString::fromUtf8(c.text), c.stored), c.expected);
  }
}

// ---- custom fields --------------------------------------------------------------------------------

class CustomFieldsSectionTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }

  // Returns once the table shows at least three rows, so callers can select and edit records
  // without waiting for the first load themselves.
  ManagementCustomFieldsView* openFields(const QString& language = QStringLiteral("en"), bool modern = false) {
    auto* view = show<ManagementCustomFieldsView>([&] { return new ManagementCustomFieldsView(container()); }, language, modern);
    // The wait sits in a void lambda because this function returns a pointer, and a check that
    // leaves with a bare return on failure would not compile here. Leaving the lambda does not
    // leave openFields(), so the view is still returned.
    [&] { ORVO_WAIT_TRUE(view->table()->visibleKeys().size() >= 3); }();
    return view;
  }

  // Looks through the list the view holds now and returns a copy of the first exact match, or
  // nullopt. The copy does not follow later reloads, so tests call this again inside their waits.
  std::optional<CustomField> fieldNamed(ManagementCustomFieldsView* view, const QString& name) {
    for (const CustomField& f : view->fields()) {
      if (f.name == name) return f;
    }
    return std::nullopt;
  }
};

TEST_F(CustomFieldsSectionTest, ASelectFieldReachesTheCustomFieldsDialogAndTheInvoiceFilter) {
  ManagementCustomFieldsView* view = openFields();
  press(view->toolbar(), "new");
  NewCustomFieldPanel* editor = view->fieldEditor();
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor->nameField(), QStringLiteral("Gate"));
  // The type is chosen before the options are typed, because the options box has to be showing for
  // a select field.
  editor->typeButton(CustomFieldType::select)->click();
  ASSERT_TRUE(editor->optionsField()->isVisible());
  // The comma separates two options and the closing line break must not add an empty third, so the
  // request is expected to carry exactly A and B.
  editor->optionsField()->setPlainText(QStringLiteral("A, B\n"));
  saveWindowPicture(QStringLiteral("mgmt_staff/custom_fields_new_en_classic"));
  // Forgets the requests made while the page loaded, so the counts below cover the save alone.
  backend().clearRequests();
  editor->save();
  // The save runs on after the call returns. The editor going away is the sign that it succeeded,
  // so the toast and the requests are checked after this.
  ORVO_WAIT_TRUE(!view->fieldEditor());
  EXPECT_EQ(toast(), QStringLiteral("Custom field saved."));
  const auto posts = requestsWith("POST", branchPath("custom-fields"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json->at("type"), "select");
  EXPECT_EQ(posts[0].json->at("options"), Json::array({"A", "B"}));
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Gate")).has_value());
  const qint64 gate = fieldNamed(view, QStringLiteral("Gate"))->id;
  EXPECT_EQ(view->selectedId(), std::optional<qint64>(gate));

  // The selling screen's custom-fields dialog offers it with its options.
  auto editing = start(showPosCustomFieldsDialog(screen_, container()));
  // The dialog's task ends when the dialog closes, so it was started rather than run to its end.
  // Its panel has to be waited for here, and done() is checked after cancel().
  ORVO_WAIT_TRUE(shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel")) != nullptr);
  auto* panel = shown<PosCustomFieldsPanel>(QStringLiteral("customFieldsPanel"));
  // The panel can be up before its fields are, so the select box for the new field gets a wait of
  // its own.
  ORVO_WAIT_TRUE(panel->selectField(gate) != nullptr);
  QStringList offered;
  for (int i = 0; i < panel->selectField(gate)->count(); ++i) offered << panel->selectField(gate)->itemText(i);
  EXPECT_TRUE(offered.contains(QStringLiteral("A")) && offered.contains(QStringLiteral("B"))) << offered.join(u'|').toStdString();
  panel->cancel();
  ORVO_WAIT_TRUE(editing.done());

  // And the invoice list's filter.
  auto* filter = new PosInvoiceCustomFieldsFilter(container(), {}, false, screen_);
  // Cleared again at each poll, so a match counts only if the filter's current fields hold it.
  // Both the id and the options, in order, must agree.
  bool inFilter = false;
  ORVO_WAIT_TRUE([&] {
    inFilter = false;
    for (const CustomField& f : filter->fields()) inFilter = inFilter || (f.id == gate && f.options == QStringList{"A", "B"});
    return inFilter;
  }());
  // Made with a plain new, so it is deleted here rather than left on the screen after the check.
  delete filter;
}

// Creating an inactive field takes two requests, a POST that creates it and a DELETE that disables
// it. When the second fails the record already exists, so the editor has to turn into an edit of
// that record, or the next save would create a duplicate.
TEST_F(CustomFieldsSectionTest, ACreateWhoseDisableFailedGoesOnWithTheCreatedField) {
  ManagementCustomFieldsView* view = openFields();
  press(view->toolbar(), "new");
  NewCustomFieldPanel* editor = view->fieldEditor();
  QTest::keyClicks(editor->nameField(), QStringLiteral("Parking"));
  // Switching the field off is what makes the save send the DELETE after the POST.
  editor->activeToggle()->setValue(false);
  // Refuses one disable. The second save below sends its own and is expected to get through.
  backend().failNext("DELETE", kFieldPath + QStringLiteral("/{id}"), 500, Json{{"message", "Disable refused."}});
  backend().clearRequests();
  editor->save();
  ORVO_WAIT_EQ(toast(), QStringLiteral("Disable refused."));
  // The toast can show before the save has wound up, and the second save must not start while the
  // first is still running.
  ORVO_WAIT_TRUE(!editor->isSaving());
  // The same panel must still be open, now holding the created field, whose id is read from it
  // below.
  ASSERT_EQ(view->fieldEditor(), editor);
  ASSERT_TRUE(editor->isEdit());
  const qint64 parking = editor->field()->id;
  EXPECT_EQ(view->selectedId(), std::optional<qint64>(parking));
  editor->save();
  ORVO_WAIT_TRUE(!view->fieldEditor());
  // The requests were not cleared between the two saves, so a count of one covers both and shows
  // that the second did not create again.
  EXPECT_EQ(requestsWith("POST", branchPath("custom-fields")).size(), 1u);
  int named = 0;
  for (const CustomField& f : view->fields()) named += f.name == u"Parking" ? 1 : 0;
  EXPECT_EQ(named, 1);
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Parking")) && !fieldNamed(view, QStringLiteral("Parking"))->active);
}

TEST_F(CustomFieldsSectionTest, AnOptionHoldingACommaIsSentWholeWhenSavedUnchanged) {
  // Written straight into the back end's records before the section opens, so the first load
  // brings it. A null disabled_at means the field is active.
  records("custom_fields").push_back(Json{{"id", 40}, {"name", "Pickup"}, {"type", "select"},
                                         {"options", Json::array({"Gate A, North", "South"})}, {"disabled_at", nullptr}});
  ManagementCustomFieldsView* view = openFields();
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Pickup")).has_value());
  view->select(40);
  press(view->toolbar(), "edit");
  NewCustomFieldPanel* editor = view->fieldEditor();
  // The editor shows one option a line, so the comma in "Gate A, North" looks just like a typed
  // separator. Comparing the line with the stored options is what keeps it whole on save.
  EXPECT_EQ(editor->optionsField()->toPlainText(), QStringLiteral("Gate A, North\nSouth"));
  backend().clearRequests();
  editor->save();
  ORVO_WAIT_TRUE(!view->fieldEditor());
  // An update of a field is also a POST, but to the record's own address, which tells it apart
  // from a create.
  const auto patches = requestsWith("POST", branchPath("custom-fields/40"));
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].json->at("options"), Json::array({"Gate A, North", "South"}));
  EXPECT_EQ(fieldNamed(view, QStringLiteral("Pickup"))->options, (QStringList{"Gate A, North", "South"}));
}

// Of two reloads the one started last decides the list, whichever answer comes last.
TEST_F(CustomFieldsSectionTest, ALateAnswerNeverReplacesANewerList) {
  // Loads the list once beforehand, so that the two calls below are reloads of a list that already
  // has a value.
  runTask(container().future(mgmtCustomFieldsProvider));
  // Holds back the answer to the first reload for 800 ms, long enough for the second to start and
  // finish before it.
  backend().delayNext("GET", kFieldPath, 800);
  backend().clearRequests();
  auto first = start(container().notifier(mgmtCustomFieldsProvider).refresh());
  // The first request must have reached the back end before the second reload starts. Otherwise
  // the second could be the one that takes the delay, and the answers would come in the usual
  // order.
  ORVO_WAIT_EQ(requestsWith("GET", branchPath("custom-fields")).size(), 1u);
  records("custom_fields").push_back(Json{{"id", 41}, {"name", "Latest"}, {"type", "text"}, {"disabled_at", nullptr}});
  runTask(container().notifier(mgmtCustomFieldsProvider).refresh());
  // Reads the provider itself, with no view in between. A state without a value counts as an empty
  // list.
  const auto hasLatest = [&] {
    for (const CustomField& f : container().read(mgmtCustomFieldsProvider).valueOrNull().value_or(QList<CustomField>())) {
      if (f.id == 41) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasLatest());
  // The check above shows that the newer list arrived. The one after this wait is the real test,
  // since by then the older, slower answer has come in as well.
  ORVO_WAIT_TRUE_FOR(first.done(), 60000);
  EXPECT_TRUE(hasLatest());
}

// The editor opens beside a narrow table; a reload bringing a newer copy of the edited field (disabled
// elsewhere meanwhile) keeps the editor and what was typed, and a save acts on the newer copy: the switch
// still shows active, so the field is enabled again.
TEST_F(CustomFieldsSectionTest, TheEditorFollowsANewerCopyOfItsFieldAndKeepsWhatWasTyped) {
  records("custom_fields").push_back(Json{{"id", 42}, {"name", "Door"}, {"type", "text"}, {"disabled_at", nullptr}});
  ManagementCustomFieldsView* view = openFields();
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Door")).has_value());
  view->select(42);
  press(view->toolbar(), "edit");
  NewCustomFieldPanel* editor = view->fieldEditor();
  ASSERT_TRUE(editor);
  // The split has a width it is heading for and a width it shows. The first must be 142 as soon as
  // the split is visible, while the second is given time to come within half a pixel of it.
  ORVO_WAIT_TRUE(view->frame()->split() && view->frame()->split()->isVisible());
  EXPECT_DOUBLE_EQ(view->frame()->split()->currentLeftWidth(), 142);
  ORVO_WAIT_TRUE(std::abs(view->frame()->split()->shownLeftWidth() - 142) < 0.5);

  editor->nameField()->clear();
  QTest::keyClicks(editor->nameField(), QStringLiteral("Back door"));
  // Disables the field in the back end's records without going through the view, as another device
  // would. The view learns of it from the refresh below.
  for (Json& record : records("custom_fields")) {
    if (record.at("id") == 42) record["disabled_at"] = "2026-12-15T10:00:00Z";
  }
  press(view->toolbar(), "refresh");
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Door")) && !fieldNamed(view, QStringLiteral("Door"))->active);
  // Compares pointers: a new editor with the same contents would fail here, because the typed text
  // has to survive in the old one.
  ASSERT_EQ(view->fieldEditor(), editor);
  EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Back door"));
  ASSERT_TRUE(editor->field());
  // The editor's copy of the field now says inactive while its switch still says active. The save
  // acts on that difference, which is why an enable request is expected below.
  EXPECT_FALSE(editor->field()->active);
  EXPECT_TRUE(editor->activeToggle()->value());

  backend().clearRequests();
  editor->save();
  ORVO_WAIT_TRUE(!view->fieldEditor());
  EXPECT_EQ(requestsWith("POST", branchPath("custom-fields/42/enable")).size(), 1u);
  // The new name and the enabling both have to arrive, so one save has carried the typed text and
  // the state of the switch.
  ORVO_WAIT_TRUE(fieldNamed(view, QStringLiteral("Back door")) && fieldNamed(view, QStringLiteral("Back door"))->active);
}

TEST_F(CustomFieldsSectionTest, AnsweringNoToTheDisableQuestionLeavesTheFieldAlone) {
  ManagementCustomFieldsView* view = openFields();
  ASSERT_FALSE(view->fields().isEmpty());
  // A copy, because the view's list can be replaced by a reload while the id and name are still
  // needed.
  const CustomField field = view->fields().first();
  ASSERT_TRUE(field.active);
  view->select(field.id);
  int asked = 0;
  bool answer = false;
  // Takes the place of the question dialog. It captures `answer` by reference, so changing that
  // variable later changes the reply without setting the callback again.
  view->setConfirm([&](QWidget*, const QString& title, const QString& message, const QString& yes) {
    ++asked;
    EXPECT_EQ(title, QStringLiteral("Disable custom field"));
    EXPECT_TRUE(message.contains(field.name)) << message.toStdString();
    EXPECT_EQ(yes, QStringLiteral("Disable"));
    return answer;
  });
  backend().clearRequests();
  press(view->toolbar(), "delete");
  // Checked straight after the press with no wait, so the question has to be asked and answered
  // within the press itself.
  EXPECT_EQ(asked, 1);
  // Kept in a named variable so that the bytes behind constData() stay alive while branchPath()
  // reads them.
  const QByteArray resource = QStringLiteral("custom-fields/%1").arg(field.id).toUtf8();
  const QString path = branchPath(resource.constData());
  EXPECT_TRUE(requestsWith("DELETE", path).empty());
  EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
  // After a no, the button must work again and the row must stay selected, or the second press
  // below would have nothing to act on.
  EXPECT_TRUE(pressable(view->toolbar(), "delete"));
  EXPECT_EQ(view->selectedId(), std::optional<qint64>(field.id));

  // Yes goes on, which shows the question is what held the first tap back.
  answer = true;
  press(view->toolbar(), "delete");
  ORVO_WAIT_EQ(toast(), QStringLiteral("Custom field disabled."));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(requestsWith("DELETE", path).size(), 1u);
}

TEST_F(CustomFieldsSectionTest, PicturesWithTheEditorOpen) {
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      SCOPED_TRACE(std::string(language) + (modern ? " modern" : " classic"));
      // Each round builds the page anew in its own language and style, so the page of the round
      // before goes first. Deleting a null pointer does nothing.
      delete page_.data();
      ManagementCustomFieldsView* view = openFields(QString::fromLatin1(language), modern);
      view->select(2);
      press(view->toolbar(), "edit");
      ASSERT_TRUE(view->fieldEditor());
      settle();
      saveWindowPicture(QStringLiteral("mgmt_staff/custom_fields_%1_%2").arg(QString::fromLatin1(language), modern ? "modern" : "classic"));
    }
  }
}

// ---- shifts ---------------------------------------------------------------------------------------

class ShiftsSectionTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }

  // The counterpart of openFields(): it waits for three rows in a void lambda for the same reason.
  // Shift keys are strings such as "2", where field ids are numbers.
  ManagementShiftsView* openShifts(const QString& language = QStringLiteral("en"), bool modern = false) {
    auto* view = show<ManagementShiftsView>([&] { return new ManagementShiftsView(container()); }, language, modern);
    [&] { ORVO_WAIT_TRUE(view->table()->visibleKeys().size() >= 3); }();
    return view;
  }

  // The shifts the selling screen's open-session dialog offers, read as it reads them.
  QStringList openSessionShiftNames() {
    // The loader is handed to a dialog that runs on its own, so it captures this pointer by value
    // and not a reference to a local.
    ProviderContainer* c = &container();
    PosShiftLoader loader = [c] {
      const std::shared_ptr<SessionStorage> session = c->read(sessionStorageProvider);
      const std::shared_ptr<BusinessShiftsApi> api = c->read(businessShiftsApiProvider);
      FetchBusinessShifts fetch = [api] { return api->fetchShifts(true); };
      return loadBusinessShiftsLocalFirst(std::move(fetch), session->companyId(), session->branchId(),
                                          *c->read(posOperationalStorageProvider));
    };
    PosOpenSessionStep open = [](double, std::optional<QString>) { return noOpening(); };
    auto opening = start(showPosOpenSessionDialog(screen_, loader, open, QStringLiteral("Front Counter")));
    PosOpenSessionDialog* dialog = nullptr;
    // Uses qWaitFor() directly because this function returns a value. The dialog is looked up
    // again at each poll and must also have finished loading, or its list could still be empty.
    const bool loaded = QTest::qWaitFor([&] {
      dialog = shown<PosOpenSessionDialog>();
      return dialog && !dialog->isLoadingShifts();
    }, 15000);
    EXPECT_TRUE(loaded);
    QStringList names;
    // If no dialog came up, the failure is already recorded above, and the empty list keeps the
    // code below from using a null pointer.
    if (!dialog) return names;
    for (const BusinessShift& s : dialog->shifts()) {
      // Joins name and times into one text, such as "Late 22:00-06:00", so a single contains()
      // checks all three.
      names << s.name + QLatin1Char(' ') + BusinessShift::fmt(s.startTime) + QLatin1Char('-') + BusinessShift::fmt(s.endTime);
    }
    saveWindowPicture(QStringLiteral("mgmt_staff/open_session_shifts"));
    // Nobody answers the dialog, so its overlay is taken away by hand. Waiting until no dialog is
    // open lets a later call in the same test find its own dialog and not this one.
    for (QWidget* open : host_->overlays(OverlayHost::Layer::Dialog)) host_->removeOverlay(open);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogsOpen() == 0; }, 15000));
    return names;
  }
};

TEST_F(ShiftsSectionTest, AShiftPastMidnightIsSavedThroughAReloadThatKeepsTheEditorAndReachesTheOpenSessionDialog) {
  ManagementShiftsView* view = openShifts();
  // Taken before the shift exists, so finding it at the end can be put down to the save.
  EXPECT_FALSE(openSessionShiftNames().contains(QStringLiteral("Late 22:00-06:00")));
  press(view->toolbar(), "new");
  NewShiftPanel* editor = view->shiftEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->startTime(), QTime(9, 0));
  // A new shift starts with all seven days chosen and a start of 9:00, so the missing name is what
  // keeps Save off here.
  EXPECT_EQ(editor->chosenDays().size(), 7);
  EXPECT_FALSE(editor->canSave());
  // The spaces around the name are deliberate: the request below must carry "Late" without them.
  QTest::keyClicks(editor->nameField(), QStringLiteral(" Late "));
  // The first argument picks the box, true for the start and false for the end. The end of 06:00
  // is earlier than the start of 22:00, and the editor has to accept that as a shift running past
  // midnight.
  editor->setTime(true, QTime(22, 0));
  editor->setTime(false, QTime(6, 0));
  // All seven days are on, so toggling switches these five off and leaves Monday and Friday, the
  // two days expected in the request.
  for (const char* day : {"saturday", "sunday", "tuesday", "wednesday", "thursday"}) editor->toggleDay(QString::fromLatin1(day));
  saveWindowPicture(QStringLiteral("mgmt_staff/shifts_new_en_classic"));
  // Stretches the reload that follows the save by 800 ms, so the checks after it run while that
  // reload is still waiting for its answer.
  backend().delayNext("GET", kShiftsPath, 800);
  backend().clearRequests();
  editor->save();
  // The reload after the save keeps the table and the editor that saved.
  ORVO_WAIT_EQ(requestsWith("GET", branchPath("business-shifts")).size(), 1u);
  EXPECT_EQ(view->shiftEditor(), editor);
  EXPECT_TRUE(view->table()->isVisible());
  // An empty state text means the frame shows no message of its own in place of the table during
  // the reload.
  EXPECT_EQ(view->frame()->stateText(), QString());
  ORVO_WAIT_TRUE(!view->shiftEditor());
  EXPECT_EQ(toast(), QStringLiteral("Shift saved."));
  const auto posts = requestsWith("POST", branchPath("business-shifts"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json->at("name"), "Late");
  EXPECT_EQ(posts[0].json->at("start_time"), "22:00");
  EXPECT_EQ(posts[0].json->at("end_time"), "06:00");
  EXPECT_EQ(posts[0].json->at("applicable_days"), Json::array({"monday", "friday"}));
  EXPECT_TRUE(openSessionShiftNames().contains(QStringLiteral("Late 22:00-06:00")));
}

// A stored day name outside the week is kept but never counts: with no weekday chosen Save stays off.
TEST_F(ShiftsSectionTest, AStoredUnknownDayNeitherEnablesSaveNorIsSent) {
  records("business_shifts").push_back(Json{{"id", 30}, {"name", "Holiday"}, {"start_time", "10:00"},
                                            {"end_time", "12:00"}, {"applicable_days", Json::array({"holiday"})}});
  // The reload is run to its end before the section opens, so the list surely holds shift 30 when
  // it is selected.
  runTask(container().notifier(mgmtShiftsProvider).refresh());
  ManagementShiftsView* view = openShifts();
  view->select(QStringLiteral("30"));
  press(view->toolbar(), "edit");
  NewShiftPanel* editor = view->shiftEditor();
  ASSERT_TRUE(editor);
  // The stored day stays in the chosen set, so a non-empty set is not enough to allow saving. Both
  // the editor and its footer button have to say no.
  EXPECT_TRUE(editor->chosenDays().contains(QStringLiteral("holiday")));
  EXPECT_FALSE(editor->canSave());
  EXPECT_FALSE(editor->scaffold()->footer()->canSave());
  backend().clearRequests();
  // Called directly, past the switched-off button, to show that save() checks the days for itself
  // and answers with a message.
  editor->save();
  EXPECT_EQ(toast(), QStringLiteral("Choose at least one day."));
  editor->toggleDay(QStringLiteral("monday"));
  EXPECT_TRUE(editor->canSave());
  editor->save();
  ORVO_WAIT_TRUE(!view->shiftEditor());
  const auto puts = requestsWith("PUT", branchPath("business-shifts/30"));
  ASSERT_EQ(puts.size(), 1u);
  // The chosen set now holds "holiday" and "monday", but just the real weekday is sent.
  EXPECT_EQ(puts[0].json->at("applicable_days"), Json::array({"monday"}));
}

TEST_F(ShiftsSectionTest, DeletingAsksFirstAndTheToolsFollowTheList) {
  ManagementShiftsView* view = openShifts();
  // With no row selected there is nothing to delete, so the button is off.
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));
  view->select(QStringLiteral("2"));
  int asked = 0;
  bool answer = false;
  view->setConfirm([&](QWidget*, const QString& title, const QString& message, const QString&) {
    ++asked;
    EXPECT_EQ(title, QStringLiteral("Delete shift"));
    EXPECT_EQ(message, QStringLiteral("Delete the shift \"Evening\"?"));
    return answer;
  });
  backend().clearRequests();
  press(view->toolbar(), "delete");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(requestsWith("DELETE", branchPath("business-shifts/2")).empty());
  answer = true;
  press(view->toolbar(), "delete");
  ORVO_WAIT_EQ(toast(), QStringLiteral("Shift deleted."));
  EXPECT_EQ(requestsWith("DELETE", branchPath("business-shifts/2")).size(), 1u);
  ORVO_WAIT_TRUE(!view->table()->visibleKeys().contains(QStringLiteral("2")));
  // The selected row went with the delete, so the button must be off again.
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));
  EXPECT_FALSE(openSessionShiftNames().contains(QStringLiteral("Evening 14:00-22:00")));
}

// The list outlives the section: a delete or a reload that is under way when the section goes runs to its
// end, so the list shown when the section comes back is the back end's, not the one from before.
TEST_F(ShiftsSectionTest, ADeleteOrReloadUnderWayWhenTheSectionGoesStillReachesTheList) {
  struct Case {
    const char* name;
    bool remove;
  };
  // Both rounds use one container and one back end, so the second starts from the list the first
  // left behind.
  for (const Case c : {Case{"delete", true}, Case{"reload", false}}) {
    SCOPED_TRACE(c.name);
    ManagementShiftsView* view = openShifts();
    backend().clearRequests();
    if (c.remove) {
      ASSERT_TRUE(view->table()->visibleKeys().contains(QStringLiteral("1")));
      view->select(QStringLiteral("1"));
      view->setConfirm([](QWidget*, const QString&, const QString&, const QString&) { return true; });
      // Holds the answer back for 600 ms so that the section can be deleted while the request is
      // still under way.
      backend().delayNext("DELETE", kShiftsPath + QStringLiteral("/{id}"), 600);
      press(view->toolbar(), "delete");
      // Without this wait the section could go before the request was sent, and the test would not
      // cover a delete in progress.
      ORVO_WAIT_EQ(requestsWith("DELETE", branchPath("business-shifts/1")).size(), 1u);
    } else {
      // A shift added behind the section's back shows only through the reload.
      records("business_shifts").push_back(Json{{"id", 41}, {"name", "Night"}, {"start_time", "23:00"},
                                                {"end_time", "05:00"}, {"applicable_days", Json::array({"monday"})}});
      backend().delayNext("GET", kShiftsPath, 600);
      press(view->toolbar(), "refresh");
      ORVO_WAIT_EQ(requestsWith("GET", branchPath("business-shifts")).size(), 1u);
    }
    delete page_.data();
    ASSERT_TRUE(page_.isNull());
    const QString key = c.remove ? QStringLiteral("1") : QStringLiteral("41");
    // Asks the provider in the container, since the view is gone by now and the list has to be
    // right without it.
    const auto listed = [&] {
      const AsyncValue<QList<BusinessShift>> state = container().read(mgmtShiftsProvider);
      if (!state.hasValue()) return false;
      for (const BusinessShift& s : state.value()) {
        if (s.id == key) return true;
      }
      return false;
    };
    // One condition serves both cases: after the delete it waits for shift 1 to be gone, and after
    // the reload for shift 41 to be there.
    ORVO_WAIT_TRUE(listed() != c.remove);
  }
}

// Answers the time dialog the next tap on a time box opens: `pick` sets its time and presses Done, an
// empty pick dismisses it. The dialog runs its own loop, so the answer polls for it from a timer.
struct TimeDialogAnswer {
  // Has to be made before the tap. The click does not return while the dialog's loop runs, so
  // nothing after it could give the answer, whereas the timer still fires inside that loop.
  explicit TimeDialogAnswer(std::optional<QTime> pick) {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this, pick] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* edit = dialog ? dialog->findChild<QTimeEdit*>(QStringLiteral("shiftTimePicker")) : nullptr;
      // The dialog is not up yet, so the timer keeps running and looks again 20 ms later.
      if (!edit) return;
      // Stopped before answering, so a further tick cannot answer the same dialog twice.
      timer.stop();
      // Read before the pick is set, so this is the time the dialog opened with.
      shown = edit->time();
      title = dialog->windowTitle();
      if (!pick) {
        dialog->reject();
        return;
      }
      edit->setTime(*pick);
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Done")) button->click();
      }
    });
    timer.start();
  }
  QTimer timer;
  std::optional<QTime> shown;
  QString title;
};

TEST_F(ShiftsSectionTest, TheTimeDialogShowsTheTimeAndOnlyAPickReplacesIt) {
  ManagementShiftsView* view = openShifts();
  press(view->toolbar(), "new");
  NewShiftPanel* editor = view->shiftEditor();
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor->nameField(), QStringLiteral("Brunch"));
  ORVO_WAIT_TRUE(editor->timeBox(true)->isVisible() && editor->timeBox(true)->isEnabled());

  // `shownBefore` is the time the dialog must open with, `after` the editor's time once it has
  // closed.
  struct Case {
    const char* what;
    bool start;
    std::optional<QTime> pick;
    QTime shownBefore;
    QTime after;
    const char* boxText;
    const char* title;
  };
  // The rows build on one another. The end starts at 17:00 and is dismissed, and the third row
  // expects the dialog to open at 17:00 again, which shows that dismissing changed nothing.
  const Case cases[] = {
      {"start picked as 9:05", true, QTime(9, 5), QTime(9, 0), QTime(9, 5), "09:05", "Start time"},
      {"end dismissed", false, std::nullopt, QTime(17, 0), QTime(17, 0), "17:00", "End time"},
      {"end picked as 13:30", false, QTime(13, 30), QTime(17, 0), QTime(13, 30), "13:30", "End time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimeDialogAnswer answer(c.pick);
    editor->timeBox(c.start)->click();
    ORVO_WAIT_TRUE(answer.shown.has_value());
    EXPECT_EQ(*answer.shown, c.shownBefore);
    EXPECT_EQ(answer.title, QString::fromLatin1(c.title));
    ORVO_WAIT_EQ(c.start ? editor->startTime() : editor->endTime(), c.after);
    EXPECT_EQ(editor->timeBox(c.start)->text(), QString::fromLatin1(c.boxText));
  }

  backend().clearRequests();
  editor->save();
  ORVO_WAIT_TRUE(!view->shiftEditor());
  const auto posts = requestsWith("POST", branchPath("business-shifts"));
  ASSERT_EQ(posts.size(), 1u);
  // The times sent are the ones picked in the dialogs, 9:05 written with its leading zero, and the
  // dismissed dialog has left no trace.
  EXPECT_EQ(posts[0].json->at("start_time"), "09:05");
  EXPECT_EQ(posts[0].json->at("end_time"), "13:30");
}

TEST_F(ShiftsSectionTest, PicturesWithTheEditorOpen) {
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      SCOPED_TRACE(std::string(language) + (modern ? " modern" : " classic"));
      delete page_.data();
      ManagementShiftsView* view = openShifts(QString::fromLatin1(language), modern);
      view->select(QStringLiteral("3"));
      press(view->toolbar(), "edit");
      ASSERT_TRUE(view->shiftEditor());
      settle();
      saveWindowPicture(QStringLiteral("mgmt_staff/shifts_%1_%2").arg(QString::fromLatin1(language), modern ? "modern" : "classic"));
    }
  }
}

}  // namespace
}  // namespace orvo::test
