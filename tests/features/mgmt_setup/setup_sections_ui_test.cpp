// The order types, tax rates and payment types sections of the back office against the local back end:
// the order-type editor and what its saves send and store on this device, a create whose follow-up
// disable failed, overlapping reloads, the disable dialog, the read-only tax and payment types; pictures
// in both languages and both looks.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "core/database/catalog_scope.h"
#include "core/device/device_store_providers.h"
#include "core/device/primary_order_type_storage.h"
#include "core/repositories/pos_order_types_repository.h"
#include "features/management/providers/mgmt_order_types_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/screens/management_shell.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/setup/order_types_section.h"
#include "features/management/widgets/setup/payment_types_section.h"
#include "features/management/widgets/setup/tax_rates_section.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Json;

// Addresses with placeholders, used to make the back end fail or delay a request. Counting
// requests uses the real address from branchPath instead. The first stands for the list, the
// second for a single record.
const QString kOrderTypesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/order-types");
const QString kOrderTypePattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/order-types/{id}");

// The helpers read three places separately: the view, the back end's records and what this device
// has stored. Tests compare them, since a save can succeed in one and be refused in another.
class SetupSectionsTest : public ManagementSectionFixture {
protected:
  ManagementOrderTypesView* openOrderTypes() {
    auto* view = show<ManagementOrderTypesView>([this] { return new ManagementOrderTypesView(container()); });
    // Waits for as many rows as the back end holds, so a test starts on a loaded list. With no
    // stored types the wait would end at once, before the answer came, so the helper does not suit
    // an empty list.
    [&] { ORVO_WAIT_EQ(view->table()->visibleKeys().size(), static_cast<qsizetype>(records("order_types").size())); }();
    return view;
  }

  // The stored order types of the demo branch with that name.
  std::vector<Json> storedNamed(const char* name) {
    std::vector<Json> found;
    for (const Json& type : records("order_types")) {
      if (type.value("name", Json("")) == Json(name)) found.push_back(type);
    }
    return found;
  }

  bool tableOptionalStored(const QString& id) {
    return runTask(container().read(posOrderTypesRepositoryProvider)->isTableSelectionOptional(kDemoBranch, id));
  }
  bool unpaidBillShownStored(const QString& id) {
    return runTask(container().read(posOrderTypesRepositoryProvider)->isShowUnpaidBill(kDemoBranch, id));
  }
  // Empty when no primary type is stored for the branch.
  std::optional<qint64> primaryStored() {
    return container().read(primaryOrderTypeStorageProvider)->getPrimaryId(kDemoBranch.companyId, kDemoBranch.branchId);
  }

  // Presses "new" or "edit" and answers the editor it opens (null when none opens).
  static NewOrderTypePanel* openEditor(ManagementOrderTypesView* view, const char* tool) {
    // The void lambda lets a failed wait end the steps while the function still answers. The
    // result is then null, so callers assert on it before going on.
    [&] {
      press(view->toolbar(), tool);
      ORVO_WAIT_TRUE(view->editor());
    }();
    return view->editor();
  }

  void clickSave(NewOrderTypePanel* editor) {
    ASSERT_NE(editor, nullptr);
    click(editor->scaffold()->footer()->saveButton());
  }
};

// ---- order types: the editor -----------------------------------------------------------------------

TEST_F(SetupSectionsTest, ANewOrderTypesCodeFollowsItsNameUntilTheCodeIsTyped) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  NewOrderTypePanel* editor = openEditor(view, "new");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->objectName(), QStringLiteral("order-type-panel-new"));
  EXPECT_FALSE(editor->canSave());
  struct Case {
    const char* typed;
    const char* code;
  };
  // The code is the name in lower case with spaces as underscores and other signs dropped: "Dine
  // In!" gives dine_in. "!!!" leaves nothing, so the fallback order_type is used.
  const Case cases[] = {{"Curbside!", "curbside"}, {"Dine In!", "dine_in"}, {"!!!", "order_type"}};
  for (const Case& c : cases) {
    editor->nameField()->clear();
    QTest::keyClicks(editor->nameField(), QString::fromUtf8(c.typed));
    EXPECT_EQ(editor->codeField()->text(), QString::fromLatin1(c.code)) << c.typed;
  }
  // Emptied after typing: the name shows its error and Save stays off.
  editor->nameField()->selectAll();
  QTest::keyClick(editor->nameField(), Qt::Key_Delete);
  EXPECT_TRUE(editor->nameShowsError());
  EXPECT_FALSE(editor->scaffold()->footer()->canSave());
  // The code still reads order_type here, so typing X gives order_typeX. From then on the code
  // counts as typed by hand, and the name entered next no longer changes it.
  QTest::keyClicks(editor->codeField(), QStringLiteral("X"));
  QTest::keyClicks(editor->nameField(), QStringLiteral("Curbside"));
  EXPECT_EQ(editor->codeField()->text(), QStringLiteral("order_typeX"));
}

TEST_F(SetupSectionsTest, SavingANewOrderTypeSendsItsSlugAndSelectsIt) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  NewOrderTypePanel* editor = openEditor(view, "new");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->nameField(), QStringLiteral("Curbside!"));
  // setText fills the field without key presses, with a capital and a space in it. The request
  // must carry curb_side, so the conversion happens on saving too, not just while the name is
  // typed.
  editor->codeField()->setText(QStringLiteral("Curb Side"));  // sent in slug form
  editor->sortOrderField()->clear();                           // sent as 1
  backend().clearRequests();
  clickSave(editor);
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  EXPECT_EQ(toast(), QStringLiteral("Order type saved."));
  const auto posts = requestsWith("POST", branchPath("order-types"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json->value("name", Json()), Json("Curbside!"));
  EXPECT_EQ(posts[0].json->value("code", Json()), Json("curb_side"));
  EXPECT_EQ(posts[0].json->value("sort_order", Json()), Json(1));
  const std::vector<Json> stored = storedNamed("Curbside!");
  ASSERT_EQ(stored.size(), 1u);
  // The back end stores ids as numbers while the views use strings, hence the conversion before
  // comparing.
  const QString id = QString::number(stored[0]["id"].get<qint64>());
  EXPECT_EQ(view->selectedId(), id);
  ORVO_WAIT_TRUE(view->table()->visibleKeys().contains(id));
  EXPECT_EQ(view->table()->selectedKey(), id);
  // The selling side has it too.
  bool onSellingSide = false;
  // The result stays true once one type has matched. The provider is read without a reload by the
  // test, so the save itself must have brought the new type to the selling side.
  for (const OrderType& type : container().read(posOrderTypesProvider).orderTypes) onSellingSide |= type.id == id;
  EXPECT_TRUE(onSellingSide);
}

// The back end created the order type but refused to disable it: the editor goes on with the created
// record, so the second save changes it instead of creating another one.
TEST_F(SetupSectionsTest, ACreateWhoseDisableFailedIsChangedNotCreatedAgainOnRetry) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  NewOrderTypePanel* editor = openEditor(view, "new");
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->nameField(), QStringLiteral("Curbside!"));
  // A new order type starts out active. Switching it off makes the save two requests, a create
  // followed by a disable, and the assertion below makes sure that the click took effect.
  click(editor->toggle(QStringLiteral("active")));
  ASSERT_FALSE(editor->toggle(QStringLiteral("active"))->value());
  // Just the next matching DELETE fails, so the retry further down gets the back end's normal
  // answer.
  backend().failNext("DELETE", kOrderTypePattern, 500, Json{{"message", "Disabling is down."}});
  backend().clearRequests();
  clickSave(editor);
  ORVO_WAIT_EQ(toast(), QStringLiteral("Disabling is down."));
  // The toast can appear while the save is still finishing, so the editor is examined, and Save
  // pressed again, only once saving is over.
  ORVO_WAIT_TRUE(!editor->saving());
  ASSERT_EQ(view->editor(), editor);
  ASSERT_EQ(storedNamed("Curbside!").size(), 1u);
  const QString id = QString::number(storedNamed("Curbside!")[0]["id"].get<qint64>());
  EXPECT_TRUE(editor->isEdit());
  EXPECT_EQ(editor->objectName(), QStringLiteral("order-type-panel-") + id);
  EXPECT_EQ(view->selectedId(), id);
  ORVO_WAIT_TRUE(view->table()->visibleKeys().contains(id));

  PosToast::dismissCurrent();
  clickSave(editor);
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  // The requests were cleared before the first save, so these counts cover both. The first save
  // sent the POST and the refused DELETE; the retry sent the PUT and the DELETE that was accepted.
  EXPECT_EQ(requestsWith("POST", branchPath("order-types")).size(), 1u);
  EXPECT_EQ(requestsWith("PUT", branchPath("order-types/") + id).size(), 1u);
  EXPECT_EQ(requestsWith("DELETE", branchPath("order-types/") + id).size(), 2u);
  const std::vector<Json> stored = storedNamed("Curbside!");
  ASSERT_EQ(stored.size(), 1u);
  // The default is true, so a record without the field would fail here instead of passing as
  // disabled.
  EXPECT_EQ(stored[0].value("is_active", Json(true)), Json(false));
  ORVO_WAIT_EQ(orderTypeCellValue(view->orderTypes().last(), QStringLiteral("status")), QStringLiteral("Disabled"));
}

// This device's choices follow the back end's answer: a refused update leaves them as they were.
TEST_F(SetupSectionsTest, DeviceChoicesAreStoredOnlyOnceTheBackEndAcceptedTheOrderType) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  view->select(QStringLiteral("1"));  // Dine In: requires a table
  NewOrderTypePanel* editor = openEditor(view, "edit");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->tableModeSelector()->isVisible());
  // Three choices kept on this device are changed in one form: the table becomes optional, the
  // unpaid bill is no longer shown and the type becomes primary. Each click moves its value away
  // from what is stored, so a premature write would show.
  click(editor->tableOptionalOption());
  click(editor->toggle(QStringLiteral("show_unpaid_bill")));
  click(editor->toggle(QStringLiteral("primary")));
  // The field's message shows, not the general one.
  backend().failNext("PUT", kOrderTypePattern, 422,
                     Json{{"message", "The given data was invalid."},
                          {"errors", {{"code", {"The code has already been taken."}}}}});
  clickSave(editor);
  ORVO_WAIT_EQ(toast(), QStringLiteral("The code has already been taken."));
  ORVO_WAIT_TRUE(!editor->saving());
  // These are the values from before the clicks: table not optional, unpaid bill shown, no primary
  // type.
  EXPECT_FALSE(tableOptionalStored(QStringLiteral("1")));
  EXPECT_TRUE(unpaidBillShownStored(QStringLiteral("1")));
  EXPECT_EQ(primaryStored(), std::nullopt);
  EXPECT_TRUE(editor->tableOptionalOption()->isChecked());  // the form is kept

  PosToast::dismissCurrent();
  // The same form is saved again untouched, and the failure was set for one request, so the three
  // choices now have to be stored together.
  clickSave(editor);
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  EXPECT_TRUE(tableOptionalStored(QStringLiteral("1")));
  EXPECT_FALSE(unpaidBillShownStored(QStringLiteral("1")));
  EXPECT_EQ(primaryStored(), std::optional<qint64>(1));
  // The back office's list carries the device's choices.
  ORVO_WAIT_TRUE(view->orderTypes().first().tableSelectionOptional);
}

TEST_F(SetupSectionsTest, TheTableModeIsStoredOnlyWhileATableIsRequired) {
  signIn();
  // Stored before the section opens, so that the editor has a choice to read and the save has
  // something to clear.
  runTask(container().read(posOrderTypesRepositoryProvider)->setTableSelectionOptional(kDemoBranch, QStringLiteral("1"), true));
  ManagementOrderTypesView* view = openOrderTypes();
  view->select(QStringLiteral("1"));
  NewOrderTypePanel* editor = openEditor(view, "edit");
  ASSERT_NE(editor, nullptr);
  ORVO_WAIT_TRUE(editor->tableOptionalOption()->isChecked());  // read from the device
  // Switching the requirement off hides the table mode choice, which was "optional" a moment ago.
  // The save must not keep that hidden choice: the stored option has to be off afterwards.
  click(editor->toggle(QStringLiteral("requires_table")));
  EXPECT_FALSE(editor->tableModeSelector()->isVisible());
  clickSave(editor);
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  EXPECT_FALSE(tableOptionalStored(QStringLiteral("1")));
  // The default is true, so the check passes only if the back end really holds false.
  EXPECT_EQ(records("order_types")[0].value("requires_table", Json(true)), Json(false));
}

TEST_F(SetupSectionsTest, TurningPrimaryOffOnAnotherTypeKeepsTheStoredPrimary) {
  signIn();
  // Type 2 is the stored primary before either case runs.
  container().read(primaryOrderTypeStorageProvider)->setPrimaryId(kDemoBranch.companyId, kDemoBranch.branchId, 2);
  ManagementOrderTypesView* view = openOrderTypes();
  struct Case {
    const char* id;
    bool shownOn;
    std::optional<qint64> storedAfter;
  };
  // Opening 2 shows it on; turned off there it goes. Opening 3 shows it off; saving leaves none stored.
  const Case cases[] = {{"3", false, 2}, {"2", true, std::nullopt}};
  // The order of the cases matters. Type 3 is saved first, with its switch off, while 2 is still
  // stored, and 2 must stay. Then 2 itself is switched off, which leaves no primary. The other way
  // round, there would be no stored primary left for type 3 to disturb.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    view->select(QString::fromLatin1(c.id));
    NewOrderTypePanel* editor = openEditor(view, "edit");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toggle(QStringLiteral("primary"))->value(), c.shownOn);
    if (c.shownOn) click(editor->toggle(QStringLiteral("primary")));
    clickSave(editor);
    ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
    EXPECT_EQ(primaryStored(), c.storedAfter);
  }
}

TEST_F(SetupSectionsTest, EnablingADisabledTypeComesBeforeItsUpdate) {
  signIn();
  // Disabled directly in the back end's records before the section loads, so the editor opens with
  // the active switch off and the click below turns it on.
  records("order_types")[3]["is_active"] = false;  // Catering
  const QString id = QString::number(records("order_types")[3]["id"].get<qint64>());
  ManagementOrderTypesView* view = openOrderTypes();
  view->select(id);
  NewOrderTypePanel* editor = openEditor(view, "edit");
  ASSERT_NE(editor, nullptr);
  click(editor->toggle(QStringLiteral("active")));
  backend().clearRequests();
  clickSave(editor);
  ORVO_WAIT_TRUE(!view->editor()) << toast().toStdString();
  QStringList changes;
  for (const backend::HttpRequest& r : backend().requests()) {
    // Matches the start of the path, so requests below the record's address count as well as those
    // to the record itself. Reads are left out, because reloads may fall between the changes.
    if (r.path.startsWith(branchPath("order-types/") + id) && r.method != "GET") changes << QString::fromLatin1(r.method);
  }
  // The enable walks its fallbacks (this back end answers the update with is_active), then the edit.
  ASSERT_FALSE(changes.isEmpty());
  // At least two changes are expected, one or more for enabling and then the edit, and the last
  // must be a PUT. How many steps the enabling takes is left open.
  EXPECT_EQ(changes.last(), QStringLiteral("PUT"));
  EXPECT_GE(changes.size(), 2);
  EXPECT_EQ(records("order_types")[3].value("is_active", Json(false)), Json(true));
}

// ---- order types: the list ---------------------------------------------------------------------------

// An older list answer that arrives after a newer one has landed does not bring back the older list.
TEST_F(SetupSectionsTest, ALateListAnswerNeverReplacesANewerOne) {
  signIn();
  MgmtOrderTypesNotifier& notifier = container().notifier(mgmtOrderTypesProvider);
  // Waits for the first load, which accounts for one GET on the list and gives the size that the
  // later checks build on.
  const QList<OrderType> first = runTask(container().future(mgmtOrderTypesProvider));
  ASSERT_EQ(first.size(), static_cast<qsizetype>(records("order_types").size()));
  backend().delayNext("GET", kOrderTypesPattern, 1500);
  RunningFlow slow = start(notifier.refresh());
  // Two requests are expected: the first load and the slow refresh. Waiting for the second makes
  // sure the delay has been taken by the slow one; otherwise the quick refresh could be held back
  // in its place.
  ORVO_WAIT_EQ(requestsWith("GET", branchPath("order-types")).size(), static_cast<size_t>(1) + 1u);
  // Added after the slow request has arrived, so the quick refresh is the one that must bring the
  // new type into the list.
  records("order_types").push_back(Json{{"id", 40}, {"name", "Curbside!"}, {"code", "curbside"}, {"sort_order", 9},
                                        {"is_active", true}});
  RunningFlow quick = start(notifier.refresh());
  ORVO_WAIT_TRUE(quick.done());
  ASSERT_EQ(container().read(mgmtOrderTypesProvider).valueOrNull()->size(), first.size() + 1);
  // The slow answer has to be in before the check means anything. Had it replaced the list, the
  // size would fall back from first.size() + 1 to first.size().
  ORVO_WAIT_TRUE_FOR(slow.done(), 60000);
  settle();
  EXPECT_EQ(container().read(mgmtOrderTypesProvider).valueOrNull()->size(), first.size() + 1);
  EXPECT_EQ(container().read(mgmtOrderTypesProvider).valueOrNull()->last().name, QStringLiteral("Curbside!"));
}

TEST_F(SetupSectionsTest, DisablingAsksFirstAndKeepsTheTypeListedAsDisabled) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  // Nothing is selected yet, so there is no type for these tools to act on.
  EXPECT_FALSE(pressable(view->toolbar(), "edit"));
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));
  view->select(QStringLiteral("2"));
  backend().clearRequests();
  // Cancel, then closing the dialog, change nothing.
  for (const bool byButton : {true, false}) {
    press(view->toolbar(), "delete");
    ORVO_WAIT_TRUE(view->disableDialog() && view->disableDialog()->isVisible());
    if (byButton) {
      click(view->disableDialog()->findChild<QPushButton*>(QStringLiteral("cancel")));
    } else {
      view->disableDialog()->close();
    }
    ORVO_WAIT_TRUE(!view->disableDialog());
  }
  EXPECT_TRUE(requestsWith("DELETE", branchPath("order-types/2")).empty());
  EXPECT_EQ(toast(), QString());
  press(view->toolbar(), "delete");
  ORVO_WAIT_TRUE(view->disableDialog() && view->disableDialog()->isVisible());
  click(view->disableDialog()->findChild<QPushButton*>(QStringLiteral("confirm")));
  ORVO_WAIT_EQ(toast(), QStringLiteral("Order type disabled."));
  EXPECT_EQ(requestsWith("DELETE", branchPath("order-types/2")).size(), 1u);
  // Type 2 is the second in the list, hence index 1 here and row 1 below, where column 6 holds the
  // status text.
  ORVO_WAIT_TRUE(!view->orderTypes()[1].isActive);
  EXPECT_EQ(view->table()->model()->data(view->table()->model()->index(1, 6), Qt::DisplayRole).toString(),
            QStringLiteral("Disabled"));
  EXPECT_TRUE(view->table()->visibleKeys().contains(QStringLiteral("2")));
  EXPECT_TRUE(pressable(view->toolbar(), "delete"));  // still selected
}

// A reload or a row tap keeps the open editor and what was typed; only another record opens a new one.
TEST_F(SetupSectionsTest, TheEditorOutlivesReloadsAndRowTaps) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  view->select(QStringLiteral("2"));
  // A QPointer turns null when the panel is deleted, which is how this test tells a kept editor
  // from one that was replaced.
  QPointer<NewOrderTypePanel> editor = openEditor(view, "edit");
  ASSERT_NE(editor, nullptr);
  editor->nameField()->setText(QStringLiteral("Takeaway counter"));
  // Changed in the back end alone, so the new name appearing in the list proves that the reload
  // has landed while the editor was open.
  records("order_types")[1]["name"] = "Take Away";
  press(view->toolbar(), "refresh");
  ORVO_WAIT_EQ(view->orderTypes()[1].name, QStringLiteral("Take Away"));
  // The refresh tool can be pressed again once the reload is over, so nothing is still under way
  // when the row changes.
  ORVO_WAIT_TRUE(pressable(view->toolbar(), "refresh"));
  // The selection moves to type 3 while the editor still belongs to type 2. Pressing edit
  // afterwards goes by the selection, so the panel for 2 is deleted and one for 3 takes its place,
  // without the text typed before.
  view->select(QStringLiteral("3"));
  settle();
  ASSERT_TRUE(editor);
  EXPECT_EQ(view->editor(), editor.data());
  EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Takeaway counter"));
  EXPECT_EQ(editor->orderType()->id, QStringLiteral("2"));
  press(view->toolbar(), "edit");
  ORVO_WAIT_TRUE(!editor);
  ASSERT_TRUE(view->editor());
  EXPECT_EQ(view->editor()->objectName(), QStringLiteral("order-type-panel-3"));
  EXPECT_EQ(view->editor()->nameField()->text(), QStringLiteral("Delivery"));
}

// On a phone the open editor takes the whole section, toolbar and table included; closing it brings both back.
TEST_F(SetupSectionsTest, OnAPhoneTheEditorFillsTheSection) {
  signIn();
  // No flag asks for the phone form; the section takes it from the window, which is 600 by 900
  // here.
  auto* view = show<ManagementOrderTypesView>([this] { return new ManagementOrderTypesView(container()); },
                                              QStringLiteral("en"), false, {600, 900});
  ORVO_WAIT_TRUE(view->table()->isVisible());
  press(view->toolbar(), "new");
  ORVO_WAIT_TRUE(view->editor() && view->editor()->isVisible());
  EXPECT_FALSE(view->toolbar()->isVisible());
  EXPECT_FALSE(view->table()->isVisible());
  saveWindowPicture(QStringLiteral("mgmt_setup/order_types_phone_editor_en"));
  // Cancel leaves the editor without saving; the toolbar and table come back once it is gone.
  click(view->editor()->scaffold()->footer()->cancelButton());
  ORVO_WAIT_TRUE(!view->editor());
  ORVO_WAIT_TRUE(view->toolbar()->isVisible() && view->table()->isVisible());
}

TEST_F(SetupSectionsTest, AFailedReloadShowsItsMessageUntilTheNextOne) {
  signIn();
  ManagementOrderTypesView* view = openOrderTypes();
  // One failure is set up, so the first refresh shows the message and the second gets the normal
  // list.
  backend().failNext("GET", kOrderTypesPattern, 500, Json{{"message", "Order types are resting."}});
  press(view->toolbar(), "refresh");
  ORVO_WAIT_EQ(view->frame()->stateText(), QStringLiteral("Order types are resting."));
  // The message can show before the reload has ended, so the test waits until the tool takes a
  // press again.
  ORVO_WAIT_TRUE(pressable(view->toolbar(), "refresh"));
  press(view->toolbar(), "refresh");
  ORVO_WAIT_EQ(view->frame()->stateText(), QString());
  EXPECT_EQ(view->table()->visibleKeys().size(), static_cast<qsizetype>(records("order_types").size()));
}

TEST_F(SetupSectionsTest, WithoutOrderTypesTheEmptyTextShowsAndNothingCanBeEdited) {
  // Emptied before signing in, so no load can pick up the seeded types.
  records("order_types") = Json::array();
  signIn();
  // Opened directly instead of through openOrderTypes, whose row count of zero would be met before
  // the answer arrives. The empty text is the sign that it has.
  auto* view = show<ManagementOrderTypesView>([this] { return new ManagementOrderTypesView(container()); });
  ORVO_WAIT_EQ(view->frame()->stateText(), QStringLiteral("No order types yet."));
  EXPECT_FALSE(pressable(view->toolbar(), "edit"));
  EXPECT_FALSE(pressable(view->toolbar(), "delete"));
  EXPECT_TRUE(pressable(view->toolbar(), "new"));
  // The list that was never shown goes with the section.
  const QPointer<ManagementTable> table = view->table();
  delete view;
  EXPECT_TRUE(table.isNull());
}

// ---- tax rates and payment types -------------------------------------------------------------------

TEST_F(SetupSectionsTest, TaxRatesShowTheirCodesAndReloadFromTheBackEnd) {
  // Added to the two seeded codes before signing in. Its rate of 7.5 is there to test a fraction
  // and the sorting below.
  records("tax_codes").push_back(Json{{"code", "R"}, {"label", "Reduced"}, {"description", ""}, {"vat_rate", 7.5}});
  signIn();
  auto* view = show<ManagementTaxRatesView>([this] { return new ManagementTaxRatesView(container()); });
  ORVO_WAIT_EQ(view->table()->visibleKeys(), (QStringList{"S", "Z", "R"}));
  QStringList rates;
  for (const QString& code : view->table()->visibleKeys()) {
    // The row is looked up by key, so the rates come out in the order of the visible codes. Column
    // 3 holds the rate.
    const int row = view->table()->model()->displayRowOf(code);
    rates << view->table()->model()->data(view->table()->model()->index(row, 3), Qt::DisplayRole).toString();
  }
  EXPECT_EQ(rates, (QStringList{"15%", "0%", "7.5%"}));
  EXPECT_EQ(taxRateCellValue(MgmtTaxRate{.code = "R"}, QStringLiteral("description")), QStringLiteral("—"));
  // Sorting goes by the number and not by the text shown: 0, 7.5, 15 gives Z, R, S. As text, "15%"
  // would come before "7.5%" and give Z, S, R.
  view->table()->toggleSort(QStringLiteral("rate"));
  EXPECT_EQ(view->table()->visibleKeys(), (QStringList{"Z", "R", "S"}));
  for (const char* idle : {"new", "edit", "delete", "switch", "help"}) EXPECT_FALSE(pressable(view->toolbar(), idle)) << idle;

  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/tax-codes"), 500,
                     Json{{"message", "Tax codes are resting."}});
  press(view->toolbar(), "refresh");
  ORVO_WAIT_EQ(view->frame()->stateText(), QStringLiteral("Tax codes are resting."));
  // While the message shows, the table is hidden; the wait below uses its return as the sign that
  // the next reload succeeded.
  ASSERT_FALSE(view->table()->isVisible());
  press(view->toolbar(), "refresh");
  ORVO_WAIT_TRUE(view->table()->isVisible());
  EXPECT_EQ(view->frame()->stateText(), QString());
  EXPECT_EQ(view->table()->visibleKeys().size(), 3);
}

TEST_F(SetupSectionsTest, PaymentTypesAreThreeFixedRowsThatReachNothing) {
  signIn();
  // The selling side's methods are loaded before the requests are cleared, so that this load does
  // not count against the section.
  const auto methodsBefore = runTask(container().future(posPaymentMethodsProvider));
  backend().clearRequests();
  auto* view = show<ManagementPaymentTypesView>([] { return new ManagementPaymentTypesView; });
  // Gives the section time to send something before the checks, since a request started late would
  // otherwise go unnoticed.
  settle();
  EXPECT_EQ(view->table()->visibleKeys(), (QStringList{"Cash", "Card", "Check"}));
  EXPECT_EQ(view->table()->headerFontSize(), 11);  // the other administration tables use 12
  // A tool can look enabled and still not be pressable. The two checks below hold the difference:
  // refresh is marked as enabled, edit is not, and neither takes a press.
  for (const char* tool : {"refresh", "new", "edit", "delete", "help"}) EXPECT_FALSE(pressable(view->toolbar(), tool)) << tool;
  EXPECT_TRUE(view->toolbar()->button(QStringLiteral("refresh"))->tool().enabled);
  EXPECT_FALSE(view->toolbar()->button(QStringLiteral("edit"))->tool().enabled);
  view->table()->toggleSort(QStringLiteral("changeAllowed"));
  // The sort puts Cash last, while Card and Check keep their order among themselves.
  EXPECT_EQ(view->table()->visibleKeys(), (QStringList{"Card", "Check", "Cash"}));
  view->select(QStringLiteral("Card"));
  EXPECT_EQ(view->table()->selectedKey(), QStringLiteral("Card"));
  settle();
  // No request of any kind may have been sent, neither by opening the section nor by sorting or
  // selecting.
  EXPECT_TRUE(backend().requests().empty());
  EXPECT_EQ(container().read(posPaymentMethodsProvider).valueOrNull(), std::optional(methodsBefore));
}

// ---- pictures ------------------------------------------------------------------------------------------

TEST_F(SetupSectionsTest, PicturesOfTheSectionsInBothLanguagesAndLooks) {
  signIn();
  // Two languages, two looks and three sections give 12 pictures, each taken in a window of its
  // own.
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
    for (const bool modern : {false, true}) {
      const QString look = modern ? QStringLiteral("modern") : QStringLiteral("classic");
      for (const char* section : {"order_types", "tax_rates", "payment_types"}) {
        openWindow(language, {1280, 800});
        // The pictures show the whole management shell, opened on the section, and not the bare
        // section view used by the other tests.
        ManagementShell* shell = createManagementShell(
            container(), {.initialSection = QString::fromLatin1(section), .modern = modern}, screen_);
        auto* layout = new QVBoxLayout(screen_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        shell->show();
        page_ = shell;
        ORVO_WAIT_EQ(shell->selectedSection(), QString::fromLatin1(section));
        // The cast is null unless the shell shows this section, so each block runs for its own
        // section alone. Payment types need no preparation, their rows being fixed.
        if (auto* types = qobject_cast<ManagementOrderTypesView*>(shell->page())) {
          ORVO_WAIT_TRUE(!types->table()->visibleKeys().isEmpty());
          // A selected row with its editor open puts the form in the picture beside the list.
          types->select(QStringLiteral("1"));
          types->openEdit();
          ORVO_WAIT_TRUE(types->editor());
        }
        if (auto* taxes = qobject_cast<ManagementTaxRatesView*>(shell->page())) {
          ORVO_WAIT_TRUE(!taxes->table()->visibleKeys().isEmpty());
          taxes->select(QStringLiteral("S"));
        }
        settle();
        QTest::qWait(0);
        saveWindowPicture(QStringLiteral("mgmt_setup/%1_%2_%3").arg(QString::fromLatin1(section), look, language));
        // The shell is deleted before the next round opens its window, so that no two of them are
        // alive at once.
        delete page_.data();
      }
    }
  }
}

}  // namespace
}  // namespace orvo::test
