// The waiters section against the local back end, each change seen in the selling screen's waiter picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/localization/labels.h"
#include "core/providers/app_providers.h"
#include "core/services/connectivity_service.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/staff/waiters_section.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/tables_ui/pos_waiter_picker_dialog.h"
#include "platform/system/fake_connectivity.h"
#include "platform/ui/pos_toast.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Json;

class WaitersSectionTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    ManagementSectionFixture::SetUp();
    signIn();
  }

  ManagementWaitersView* openWaiters(const QString& language = QStringLiteral("en"), bool modern = false) {
    auto* view = show<ManagementWaitersView>([&] { return new ManagementWaitersView(container()); }, language, modern);
    [&] { ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 4); }();  // three active, Hadi disabled
    return view;
  }

  // The waiter ids the open picker of the selling screen shows, top to bottom.
  QStringList shownPickerIds() const {
    QList<QWidget*> rows;
    for (QWidget* row : window_->findChildren<QWidget*>(QStringLiteral("waiterRow"))) {
      if (row->isVisible()) rows << row;
    }
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    QStringList ids;
    for (QWidget* row : rows) ids << row->property("waiterId").toString();
    return ids;
  }

  // Opens the selling screen's waiter picker, waits for it to offer `expected`, and closes it without a
  // choice, as a tap outside does.
  void expectPickerOffers(const QStringList& expected) {
    auto picking = start(showPosWaiterPickerDialog(screen_, container(), std::nullopt));
    ORVO_WAIT_EQ(shownPickerIds(), expected);
    for (auto layer : {OverlayHost::Layer::SidePanel, OverlayHost::Layer::Dialog}) {
      for (QWidget* open : host_->overlays(layer)) host_->removeOverlay(open);
    }
    ORVO_WAIT_TRUE(picking.done());
    ORVO_WAIT_TRUE(window_->findChildren<QWidget*>(QStringLiteral("waiterRow")).isEmpty());
  }

  static void typeInto(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
  }

  // Drags a row of the reorder list by its handle and drops it at the gap before `gap`.
  static void drag(WaiterReorderList* list, int row, int gap) {
    const QPoint from = list->handleCentre(row);
    const QPoint to(from.x(), gap * list->rowHeight());
    QMouseEvent press(QEvent::MouseButtonPress, from, list->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QMouseEvent move(QEvent::MouseMove, to, list->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, list->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
  }

  static QString newestId(const QList<PosWaiter>& waiters) {
    qint64 best = 0;
    for (const PosWaiter& w : waiters) best = std::max(best, w.id.toLongLong());
    return QString::number(best);
  }
};

TEST_F(WaitersSectionTest, ANewWaiterJoinsThePickerADragSendsThePairsAndDisablingHidesHim) {
  ManagementWaitersView* view = openWaiters();
  expectPickerOffers(QStringList{"1", "2", "3"});

  press(view->toolbar(), "new");
  NewWaiterPanel* editor = view->waiterEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->field(QStringLiteral("waiterSortOrder"))->text(), QStringLiteral("5"));  // Hadi has 4
  EXPECT_FALSE(editor->canSave());
  typeInto(editor->field(QStringLiteral("waiterName")), QStringLiteral("  Nour "));
  typeInto(editor->field(QStringLiteral("waiterCode")), QStringLiteral("W09"));
  saveWindowPicture(QStringLiteral("mgmt_staff/waiters_new_en_classic"));
  backend().clearRequests();
  editor->save();
  ORVO_WAIT_TRUE(!view->waiterEditor());
  EXPECT_EQ(toast(), QStringLiteral("Waiter saved."));
  const auto posts = requestsWith("POST", branchPath("waiters"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json->value("name", std::string()), "Nour");
  EXPECT_EQ(posts[0].json->value("sort_order", 0), 5);
  ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 5);
  const QString nour = newestId(view->waiters());
  expectPickerOffers(QStringList{"1", "2", "3", nour});

  // Reorder: Nour dragged to the top sends every waiter with his new place, and the picker follows.
  press(view->toolbar(), "sorting");
  ASSERT_TRUE(view->reorderMode());
  ORVO_WAIT_TRUE(!pressable(view->toolbar(), "edit"));
  ORVO_WAIT_TRUE(view->reorderList()->isVisible() && view->reorderList()->waiters().size() == 5);
  backend().clearRequests();
  drag(view->reorderList(), 4, 0);
  ORVO_WAIT_TRUE(!view->isSavingOrder());
  EXPECT_EQ(toast(), QStringLiteral("Order saved."));
  const auto reorders = requestsWith("POST", branchPath("waiters/reorder"));
  ASSERT_EQ(reorders.size(), 1u);
  const Json expected = Json::array({Json{{"id", nour.toLongLong()}, {"sort_order", 1}}, Json{{"id", 1}, {"sort_order", 2}},
                                     Json{{"id", 2}, {"sort_order", 3}}, Json{{"id", 3}, {"sort_order", 4}},
                                     Json{{"id", 4}, {"sort_order", 5}}});
  EXPECT_EQ(reorders[0].json->at("waiters"), expected);
  expectPickerOffers(QStringList{nour, "1", "2", "3"});
  saveWindowPicture(QStringLiteral("mgmt_staff/waiters_reorder_en_classic"));

  // Disabling keeps him listed as disabled and takes him out of the picker.
  press(view->toolbar(), "sorting");
  ASSERT_FALSE(view->reorderMode());
  view->select(nour);
  press(view->toolbar(), "delete");
  ORVO_WAIT_EQ(toast(), QStringLiteral("Waiter disabled."));
  ORVO_WAIT_TRUE(view->toolbar()->button(QStringLiteral("enable")) != nullptr);
  EXPECT_EQ(view->table()->visibleKeys().size(), 5);
  expectPickerOffers(QStringList{"1", "2", "3"});
}

// A new waiter saved with the switch off is created, then disabled. When the disable fails the editor goes
// on with the created waiter, so saving again disables him instead of creating a second one.
TEST_F(WaitersSectionTest, ACreateWhoseDisableFailedGoesOnWithTheCreatedWaiter) {
  ManagementWaitersView* view = openWaiters();
  press(view->toolbar(), "new");
  NewWaiterPanel* editor = view->waiterEditor();
  typeInto(editor->field(QStringLiteral("waiterName")), QStringLiteral("Rami"));
  editor->activeToggle()->setValue(false);
  backend().failNext("DELETE", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/waiters/{id}"), 500,
                     Json{{"message", "Disable refused."}});
  backend().clearRequests();
  editor->save();
  ORVO_WAIT_EQ(toast(), QStringLiteral("Disable refused."));
  ORVO_WAIT_TRUE(!editor->isSaving());
  ASSERT_EQ(view->waiterEditor(), editor);
  ASSERT_TRUE(editor->isEdit());
  const QString rami = editor->waiter()->id;
  EXPECT_EQ(view->selectedId(), rami);  // shown and selected in the list
  ORVO_WAIT_TRUE(view->table()->visibleKeys().contains(rami));
  EXPECT_EQ(editor->scaffold()->header()->findChild<QLabel*>()->text(), QStringLiteral("Edit Waiter"));

  editor->save();
  ORVO_WAIT_TRUE(!view->waiterEditor());
  EXPECT_EQ(requestsWith("POST", branchPath("waiters")).size(), 1u);
  EXPECT_EQ(requestsWith("DELETE", branchPath(("waiters/" + rami).toLatin1().constData())).size(), 2u);
  int named = 0;
  for (const PosWaiter& w : view->waiters()) named += w.name == u"Rami" ? 1 : 0;
  EXPECT_EQ(named, 1);
  const auto disabled = [&] {
    for (const PosWaiter& w : view->waiters()) {
      if (w.id == rami) return !w.active;
    }
    return false;
  };
  ORVO_WAIT_TRUE(disabled());
}

// The back end's field message replaces its general "The given data was invalid." and the editor stays
// open with what was typed, for a new waiter and for a changed one.
TEST_F(WaitersSectionTest, ATakenCodeShowsTheBackEndsFieldMessage) {
  struct Case {
    const char* name;
    const char* language;
    const char* editedId;  // none: a new waiter
    const char* code;
  };
  const Case cases[] = {{"new waiter", "en", nullptr, "W01"}, {"changed waiter", "ar", "2", "W03"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete page_.data();
    ManagementWaitersView* view = openWaiters(QString::fromLatin1(c.language));
    if (c.editedId) {
      view->select(QString::fromLatin1(c.editedId));
      press(view->toolbar(), "edit");
    } else {
      press(view->toolbar(), "new");
    }
    NewWaiterPanel* editor = view->waiterEditor();
    ASSERT_TRUE(editor);
    typeInto(editor->field(QStringLiteral("waiterName")), QStringLiteral("Rami"));
    typeInto(editor->field(QStringLiteral("waiterCode")), QString::fromLatin1(c.code));
    PosToast::dismissCurrent();
    backend().clearRequests();
    editor->save();
    ORVO_WAIT_EQ(toast(), QStringLiteral("The code has already been taken."));
    ORVO_WAIT_TRUE(!editor->isSaving());
    EXPECT_EQ(requestsWith(c.editedId ? "PUT" : "POST", branchPath(c.editedId ? "waiters/2" : "waiters")).size(), 1u);
    EXPECT_EQ(view->waiterEditor(), editor);
    EXPECT_EQ(editor->field(QStringLiteral("waiterCode"))->text(), QString::fromLatin1(c.code));
    EXPECT_EQ(view->table()->visibleKeys().size(), 4);
    saveWindowPicture(QStringLiteral("mgmt_staff/waiters_taken_code_%1").arg(QString::fromLatin1(c.language)));
  }
}

// Of two drops in a row the second is saved after the first: the device keeps the last order, which the
// selling screen's picker shows.
TEST_F(WaitersSectionTest, OrderSavesRunOneAtATimeAndTheLastOrderStays) {
  ManagementWaitersView* view = openWaiters();
  press(view->toolbar(), "sorting");
  ORVO_WAIT_TRUE(view->reorderList()->isVisible() && view->reorderList()->waiters().size() == 4);
  backend().delayNext("POST", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/waiters/reorder"), 800);
  backend().clearRequests();
  drag(view->reorderList(), 2, 0);  // Sami first: 3, 1, 2, 4
  drag(view->reorderList(), 2, 0);  // then Lina: 2, 3, 1, 4
  ORVO_WAIT_EQ(requestsWith("POST", branchPath("waiters/reorder")).size(), 1u);  // the second waits
  ORVO_WAIT_TRUE_FOR(!view->isSavingOrder(), 60000);
  const auto reorders = requestsWith("POST", branchPath("waiters/reorder"));
  ASSERT_EQ(reorders.size(), 2u);
  EXPECT_EQ(reorders[1].json->at("waiters")[0], (Json{{"id", 2}, {"sort_order", 1}}));
  expectPickerOffers(QStringList{"2", "3", "1"});
}

// A reload keeps the table and an open editor with what was typed in it.
TEST_F(WaitersSectionTest, AReloadKeepsTheListAndTheEditor) {
  ManagementWaitersView* view = openWaiters();
  view->select(QStringLiteral("2"));
  press(view->toolbar(), "edit");
  NewWaiterPanel* editor = view->waiterEditor();
  typeInto(editor->field(QStringLiteral("waiterName")), QStringLiteral("Lina B."));
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/waiters"), 600);
  backend().clearRequests();
  press(view->toolbar(), "refresh");
  ORVO_WAIT_EQ(requestsWith("GET", branchPath("waiters")).size(), 1u);
  EXPECT_TRUE(view->table()->isVisible());
  EXPECT_EQ(view->frame()->stateText(), QString());
  EXPECT_EQ(view->waiterEditor(), editor);
  ORVO_WAIT_TRUE(pressable(view->toolbar(), "refresh"));
  EXPECT_EQ(view->waiterEditor(), editor);
  EXPECT_EQ(editor->field(QStringLiteral("waiterName"))->text(), QStringLiteral("Lina B."));
  EXPECT_EQ(view->table()->visibleKeys().size(), 4);
}

TEST_F(WaitersSectionTest, OnlyWholeNumberIdsAreSentWithTheirPlaces) {
  // Ids that are not whole numbers keep their place but are not sent.
  QList<PosWaiter> order;
  for (const char* id : {"3", "x", "1"}) {
    PosWaiter w;
    w.id = QString::fromLatin1(id);
    w.name = QString::fromLatin1(id);
    order << w;
  }
  runTask(container().future(mgmtWaitersProvider));
  backend().clearRequests();
  runTask(container().notifier(mgmtWaitersProvider).reorderWaiters(order));
  const auto reorders = requestsWith("POST", branchPath("waiters/reorder"));
  ASSERT_EQ(reorders.size(), 1u);
  EXPECT_EQ(reorders[0].json->at("waiters"),
            Json::array({Json{{"id", 3}, {"sort_order", 1}}, Json{{"id", 1}, {"sort_order", 3}}}));
  // Nothing is sent when no id qualifies.
  backend().clearRequests();
  runTask(container().notifier(mgmtWaitersProvider).reorderWaiters({order[1]}));
  EXPECT_TRUE(requestsWith("POST", branchPath("waiters/reorder")).empty());
}

TEST_F(WaitersSectionTest, OfflineTheOrderToolSaysSoAndTheModeStaysOff) {
  using K = Connectivity::Kind;
  auto connectivity = std::make_shared<FakeConnectivity>(Connectivity::Kinds{K::none});
  extraOverrides_.push_back(connectivityServiceProvider.overrideWithValue(std::make_shared<ConnectivityService>(connectivity)));
  restart();
  signIn();
  ManagementWaitersView* view = openWaiters();
  ORVO_WAIT_EQ(container().read(isOnlineProvider).valueOrNull(), std::optional<bool>(false));
  press(view->toolbar(), "sorting");
  EXPECT_FALSE(view->reorderMode());
  EXPECT_EQ(toast(), QStringLiteral("Connect online to reorder the Waiter list."));
  EXPECT_EQ(PosToast::current()->background(), kPosToastNeutral);
}

// In reorder mode a header row stands over the rows: a blank cell over the handles, then the columns.
// A tap on a label neither sorts nor reorders the rows; the grip still resizes, within 48..480, and the
// widths and the sort chosen before stay with the table when the mode ends.
TEST_F(WaitersSectionTest, TheReorderHeaderShowsTheColumnsResizesThemAndNeverSorts) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    delete page_.data();
    ManagementWaitersView* view = openWaiters(QString::fromLatin1(language));
    const bool rtl = view->layoutDirection() == Qt::RightToLeft;
    view->table()->toggleSort(QStringLiteral("sort_order"));
    view->table()->toggleSort(QStringLiteral("sort_order"));  // descending
    press(view->toolbar(), "sorting");
    WaiterReorderHeader* header = view->reorderHeader();
    ORVO_WAIT_TRUE(header->isVisible() && view->reorderList()->waiters().size() == 4);
    const QList<PosWaiter> received = view->reorderList()->waiters();

    const QRect name = header->cellRect(QStringLiteral("name"));
    EXPECT_EQ(rtl ? header->width() - 1 - name.right() : name.left(), WaiterReorderList::kHandleWidth);
    // The name takes what the other columns leave on this wide page.
    EXPECT_EQ(name.width(), header->width() - WaiterReorderList::kHandleWidth - 180 - 120 - 80 - 90);
    EXPECT_EQ(header->cellRect(QStringLiteral("code")).width(), 120);

    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, header->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(header, &event);
    };
    const QPoint label = header->cellRect(QStringLiteral("code")).center();
    send(QEvent::MouseButtonPress, label, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, label, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view->table()->sortState().isSorted(QStringLiteral("sort_order")));
    EXPECT_EQ(view->reorderList()->waiters(), received);

    const int dir = rtl ? -1 : 1;
    const QRect code = header->cellRect(QStringLiteral("code"));
    const QPoint grip(rtl ? code.left() + 3 : code.right() - 3, code.center().y());
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(dir * 500, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view->table()->ownWidth(QStringLiteral("code")), 480);
    send(QEvent::MouseMove, grip - QPoint(dir * 110, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip - QPoint(dir * 110, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->table()->ownWidth(QStringLiteral("code")), 48);
    EXPECT_EQ(header->cellRect(QStringLiteral("code")).width(), 48);
    saveWindowPicture(QStringLiteral("mgmt_staff/waiters_reorder_header_%1").arg(QString::fromLatin1(language)));

    press(view->toolbar(), "sorting");
    ORVO_WAIT_TRUE(!view->reorderMode() && view->table()->isVisible());
    EXPECT_DOUBLE_EQ(view->table()->ownWidth(QStringLiteral("code")), 48);
    EXPECT_TRUE(view->table()->sortState().isSorted(QStringLiteral("sort_order")));
  }
}

// In reorder mode the header and the rows are as wide as the handle and the columns together, or as the
// area where that is wider (the name column then takes the rest). On a narrow page the rows scroll
// sideways and the header goes with them, each label over its column.
TEST_F(WaitersSectionTest, TheReorderHeaderScrollsSidewaysWithTheRows) {
  const int natural = WaiterReorderList::kHandleWidth + 200 + 180 + 120 + 80 + 90;
  const struct {
    const char* language;
    QSize size;
    bool overflows;
  } cases[] = {{"en", {1280, 800}, false}, {"ar", {1280, 800}, false}, {"en", {420, 800}, true}, {"ar", {420, 800}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size.width()));
    delete page_.data();
    auto* view = show<ManagementWaitersView>([&] { return new ManagementWaitersView(container()); },
                                             QString::fromLatin1(c.language), false, c.size);
    ORVO_WAIT_EQ(view->table()->visibleKeys().size(), 4);
    press(view->toolbar(), "sorting");
    WaiterReorderHeader* header = view->reorderHeader();
    WaiterReorderList* list = view->reorderList();
    ORVO_WAIT_TRUE(header->isVisible() && list->waiters().size() == 4);
    settle();
    QScrollBar* bar = view->reorderScroll()->horizontalScrollBar();
    EXPECT_EQ(bar->maximum() > 0, c.overflows);
    EXPECT_EQ(header->width(), list->width());
    if (c.overflows) {
      EXPECT_EQ(list->width(), natural);
      EXPECT_EQ(list->cellRect(0, QStringLiteral("name")).width(), 200);
    } else {
      EXPECT_EQ(list->width(), view->reorderScroll()->viewport()->width());
      EXPECT_EQ(list->cellRect(0, QStringLiteral("name")).width(), 200 + list->width() - natural);
    }
    for (const int value : {bar->minimum(), (bar->minimum() + bar->maximum()) / 2, bar->maximum()}) {
      bar->setValue(value);
      QCoreApplication::processEvents();
      for (const char* column : {"name", "name_ar", "code", "sort_order", "status"}) {
        SCOPED_TRACE(std::string(column) + " at " + std::to_string(value));
        const QRect label = header->cellRect(QString::fromLatin1(column));
        const QRect cell = list->cellRect(0, QString::fromLatin1(column));
        EXPECT_EQ(header->mapTo(window_.get(), label.topLeft()).x(), list->mapTo(window_.get(), cell.topLeft()).x());
        EXPECT_EQ(label.width(), cell.width());
      }
    }
    saveWindowPicture(QStringLiteral("mgmt_staff/waiters_reorder_scrolled_%1_%2")
                          .arg(QString::fromLatin1(c.language))
                          .arg(c.size.width()));
  }
}

TEST_F(WaitersSectionTest, PicturesWithTheEditorOpen) {
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      SCOPED_TRACE(std::string(language) + (modern ? " modern" : " classic"));
      delete page_.data();
      ManagementWaitersView* view = openWaiters(QString::fromLatin1(language), modern);
      view->select(QStringLiteral("1"));
      press(view->toolbar(), "edit");
      ASSERT_TRUE(view->waiterEditor());
      settle();
      saveWindowPicture(QStringLiteral("mgmt_staff/waiters_%1_%2").arg(QString::fromLatin1(language), modern ? "modern" : "classic"));
    }
  }
}

}  // namespace
}  // namespace orvo::test
