// The products page's group tree, row drags and column moves, and its offline and disabled-group paths.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

#include "core/providers/app_providers.h"
#include "core/services/connectivity_service.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/products/product_group_tree.h"
#include "features/management/widgets/products/product_table_source.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_connectivity.h"
#include "products_page_fixture.h"

namespace orvo::test {
namespace {

// Checks ordering by hand at two levels: the group tree and the table alone in a test window, and
// the whole products page signed in to the back end. Mouse events go to positions worked out from
// the current layout, so the window is opened and settled first, and positions are computed again
// once columns change. A drop on the page starts a save that finishes later; tests wait for it
// before they compare. The offline tests put their own connectivity in place and restart before
// they sign in.
class ProductsReorderTest : public ProductsPageFixture {
protected:
  // A widget of its own in the test window.
  template <typename T>
  T* place(T* widget, QSize size = {1000, 400}) {
    // Opening the window comes first, because it provides the screen_ that the layout below is set
    // on.
    openWindow(QStringLiteral("en"), size);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the widget a child of screen_, so the window owns it from here and tests
    // pass in a plain new without deleting it.
    layout->addWidget(widget);
    widget->show();
    settle();
    return widget;
  }
  static QStringList columnIds(const ManagementTable* table) {
    QStringList ids;
    for (const ManagementTableColumn& c : table->columns()) ids << c.id;
    return ids;
  }
  // Gives a point in the header viewport's coordinates, so events must be sent to that viewport. A
  // section that starts at 100 and is 80 wide gives x = 140. The id must be among the table's
  // columns, as an unknown one gives index -1.
  static QPoint headerCentre(ManagementTable* table, const QString& id) {
    const int index = static_cast<int>(columnIds(table).indexOf(id));
    QHeaderView* header = table->view()->horizontalHeader();
    return {header->sectionViewportPosition(index) + header->sectionSize(index) / 2, header->height() / 2};
  }
};

TEST_F(ProductsReorderTest, TheGroupTreeListsRootGroupsAndBucketAndDragsOnlyFromAHandle) {
  auto* tree = place(new ProductGroupTree, {300, 500});
  // Kept in a variable because later steps change two of its fields and set it again. Groups,
  // selection and bucket stay the same throughout.
  ProductGroupTree::State state{.groups = {"Sandwiches", "Salads", "Desserts"},
                                .selected = QStringLiteral("__ungrouped__"),
                                .bucketKey = QStringLiteral("__ungrouped__"),
                                .bucketLabel = QStringLiteral("Ungrouped"),
                                .inactive = {QStringLiteral("Desserts")}};
  tree->setState(state);
  settle();
  // The root comes first and the bucket last, around the groups in their given order. The bucket
  // is listed by its key; its label appears only on the tile.
  EXPECT_EQ(tree->values(), (QStringList{"Products", "Sandwiches", "Salads", "Desserts", "__ungrouped__"}));
  EXPECT_EQ(tree->bucketTile()->look().label, QStringLiteral("Ungrouped"));
  EXPECT_TRUE(tree->bucketTile()->look().selected);
  EXPECT_TRUE(tree->rootTile()->look().root);
  EXPECT_TRUE(tree->tileFor(QStringLiteral("Desserts"))->look().inactive);
  EXPECT_FALSE(tree->tileFor(QStringLiteral("Salads"))->look().inactive);
  QSignalSpy chosen(tree, &ProductGroupTree::selected);
  QTest::mouseClick(tree->bucketTile(), Qt::LeftButton);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("__ungrouped__"));

  // Handles only in reorder mode with a reorder callback.
  struct Mode {
    bool reorderMode;
    bool reorderable;
    bool handles;
  };
  // Handles need both flags, and the last mode is the one with both. It also leaves the tree in
  // the state that the drags below depend on. Root and bucket have no handle in any mode, as they
  // are not part of the order.
  for (const Mode m : {Mode{false, true, false}, Mode{true, false, false}, Mode{true, true, true}}) {
    state.reorderMode = m.reorderMode;
    state.reorderable = m.reorderable;
    tree->setState(state);
    settle();
    for (ProductGroupTile* tile : tree->groupTiles()) EXPECT_EQ(tile->look().handle, m.handles);
    EXPECT_FALSE(tree->rootTile()->look().handle);
    EXPECT_FALSE(tree->bucketTile()->look().handle);
  }

  QSignalSpy moved(tree, &ProductGroupTree::reordered);
  ProductGroupTile* salads = tree->tileFor(QStringLiteral("Salads"));
  // A press beside the handle selects the group and starts no drag.
  const QPoint label(salads->width() - 10, salads->height() / 2);
  QTest::mousePress(salads, Qt::LeftButton, {}, label);
  EXPECT_EQ(tree->dragIndex(), -1);
  QTest::mouseRelease(salads, Qt::LeftButton, {}, label);
  EXPECT_EQ(chosen.last().at(0).toString(), QStringLiteral("Salads"));
  // A press on the handle picks the tile up at once.
  QTest::mousePress(salads, Qt::LeftButton, {}, salads->handleRect().center());
  // Drag positions count the groups without the root: Sandwiches is 0, Salads is 1. With no drag
  // under way the index is -1.
  EXPECT_EQ(tree->dragIndex(), 1);
  // Ends the drag before the button comes up, so the release does not count as a drop and the tree
  // is free for the drags below.
  tree->cancelDrag();
  QTest::mouseRelease(salads, Qt::LeftButton, {}, salads->handleRect().center());

  // Drops as the list reports them: counted before the tile is taken out.
  const QList<ProductGroupTile*> tiles = tree->groupTiles();
  struct Drop {
    const char* what;
    int from;
    int listY;
    std::optional<std::pair<int, int>> reported;
  };
  const int below = tiles.last()->geometry().bottom() + 20;
  // The target is the slot before the tile is taken out, so with three groups the end is slot 3
  // and the first group goes 0 to 3. Dragging group 0 to the top of tile 1 means slot 1, which is
  // where it already ends, so nothing is reported. Heights are in the same coordinates as the
  // tiles' geometry.
  const std::vector<Drop> drops = {
      {"first after the last", 0, below, std::make_pair(0, 3)},
      {"last to the top", 2, tiles[0]->geometry().top() + 2, std::make_pair(2, 0)},
      {"in place", 1, tiles[1]->geometry().center().y() + 2, std::nullopt},
      {"just below itself", 0, tiles[1]->geometry().top() + 2, std::nullopt},
  };
  for (const Drop& d : drops) {
    // Cleared for each drop, so a signal from the one before cannot count for this one.
    moved.clear();
    tree->beginDrag(d.from);
    tree->dragTo(d.listY);
    tree->endDrag();
    if (d.reported) {
      ASSERT_EQ(moved.size(), 1) << d.what;
      EXPECT_EQ(moved.at(0).at(0).toInt(), d.reported->first) << d.what;
      EXPECT_EQ(moved.at(0).at(1).toInt(), d.reported->second) << d.what;
    } else {
      EXPECT_TRUE(moved.isEmpty()) << d.what;
    }
  }
  saveWindowPicture(QStringLiteral("catalogue/group_tree_reorder_en"));
}

TEST_F(ProductsReorderTest, ColumnsMoveOnALongPressAndAShortPressSorts) {
  auto* table = place(new ManagementTable);
  table->setColumns(productTableColumns());
  table->setFillColumn(QStringLiteral("name"));
  table->setColumnsMovable(true);
  // A source without products is enough, since this test touches only the header.
  table->setSource(std::make_shared<ProductTableSource>(QList<MgmtProduct>{}, QHash<QString, QString>{}, QString()));
  settle();
  const QStringList defaults = columnIds(table);
  struct Move {
    const char* dragged;
    const char* target;
    QStringList firstFour;
  };
  // The columns start as code, name, group, barcode. Moving code onto group goes towards the end
  // and lands after it: name, group, code, barcode. Moving barcode onto name goes back and lands
  // before it: code, barcode, name, group.
  const std::vector<Move> moves = {
      {"code", "group", {"name", "group", "code", "barcode"}},    // towards the end: after the target
      {"barcode", "name", {"code", "barcode", "name", "group"}},  // towards the start: before it
      {"name", "name", {"code", "name", "group", "barcode"}},     // on itself: nothing
      {"nope", "name", {"code", "name", "group", "barcode"}},     // unknown: nothing
  };
  for (const Move& m : moves) {
    // Puts the default order back, so each move starts from the same columns and not from the
    // result of the last.
    table->setColumns(productTableColumns());
    table->moveColumn(QString::fromLatin1(m.dragged), QString::fromLatin1(m.target));
    EXPECT_EQ(columnIds(table).mid(0, 4), m.firstFour) << m.dragged << " on " << m.target;
  }
  table->setColumns(productTableColumns());
  settle();

  // Held 500 ms, the code header is picked up and dropped on the barcode header.
  QWidget* header = table->view()->horizontalHeader()->viewport();
  QTest::mousePress(header, Qt::LeftButton, {}, headerCentre(table, QStringLiteral("code")));
  // The press is held without a release until the table reports the column as picked up. Moving
  // earlier would test a short press instead.
  ORVO_WAIT_EQ(table->draggedColumn(), QStringLiteral("code"));
  QTest::mouseMove(header, headerCentre(table, QStringLiteral("barcode")));
  QTest::mouseRelease(header, Qt::LeftButton, {}, headerCentre(table, QStringLiteral("barcode")));
  EXPECT_EQ(columnIds(table).mid(0, 4), (QStringList{"name", "group", "barcode", "code"}));
  // The release that ends a column drag must not count as a click on the header as well, so no
  // sort is set.
  EXPECT_FALSE(table->sortState().column.has_value());
  EXPECT_TRUE(table->draggedColumn().isEmpty());

  // A short press sorts and moves nothing.
  const QStringList before = columnIds(table);
  QTest::mouseClick(header, Qt::LeftButton, {}, headerCentre(table, QStringLiteral("name")));
  settle();
  EXPECT_EQ(table->sortState().column, QStringLiteral("name"));
  EXPECT_EQ(columnIds(table), before);
  // The order kept by the click is the one the drag made, not the default. Without this, a sort
  // that reset the columns could go unnoticed.
  EXPECT_NE(before, defaults);
}

TEST_F(ProductsReorderTest, InReorderModeRowsKeepThePageOrderIgnoreTapsAndDragByTheirHandle) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  page->selectGroup(QStringLiteral("Sandwiches"));
  const QList<MgmtProduct> listed = page->listedProducts();
  ASSERT_GE(listed.size(), 3);
  QStringList pageOrder;
  for (const MgmtProduct& p : listed) pageOrder << QString::number(p.code);
  // Toggled twice to turn the sort descending. The assertion after it makes sure that the sorted
  // rows differ from the page's order, or the return to that order in reorder mode would show
  // nothing.
  page->table()->toggleSort(QStringLiteral("name"));
  page->table()->toggleSort(QStringLiteral("name"));  // descending
  ASSERT_NE(page->table()->visibleKeys(), pageOrder);

  page->toggleReorderMode();
  ASSERT_TRUE(page->reorderMode());
  settle();
  EXPECT_EQ(columnIds(page->table()).first(), QStringLiteral("__handle"));
  EXPECT_EQ(page->table()->ownWidth(QStringLiteral("__handle")), 28);
  EXPECT_EQ(page->table()->visibleKeys(), pageOrder);
  EXPECT_EQ(page->table()->sortState().column, QStringLiteral("name"));  // the header keeps its sort
  saveWindowPicture(QStringLiteral("catalogue/products_reorder_en_1280"));

  // A tap on a row's cell selects nothing.
  QTableView* view = page->table()->view();
  // Looked up after the mode is on, because the handle column has moved the others one place
  // along.
  const int nameColumn = static_cast<int>(columnIds(page->table()).indexOf(QStringLiteral("name")));
  // visualRect is in the viewport's coordinates, which is why the mouse events below go to the
  // viewport and not to the view.
  auto cellCentre = [view](int row, int column) { return view->visualRect(view->model()->index(row, column)).center(); };
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(1, nameColumn));
  EXPECT_TRUE(page->table()->selectedKey().isEmpty());

  // The last row dragged by its handle onto the first row's top half goes first.
  const std::size_t ordersBefore = requestsTo(branchPath("products") + QStringLiteral("/reorder")).size();
  const int last = static_cast<int>(listed.size()) - 1;
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cellCentre(last, 0));
  // Two pixels below the top of the first row lies in its upper half, so the drop goes before that
  // row. The press above was on column 0, the handle.
  const QPoint firstTop = view->visualRect(view->model()->index(0, 0)).topLeft() + QPoint(4, 2);
  QTest::mouseMove(view->viewport(), firstTop);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, firstTop);
  EXPECT_TRUE(page->isSavingOrder());
  // No second order while this one saves.
  EXPECT_FALSE(page->beginRowDrag(0));
  ORVO_WAIT_TRUE(!page->isSavingOrder());
  EXPECT_EQ(requestsTo(branchPath("products") + QStringLiteral("/reorder")).size(), ordersBefore + 1);
  EXPECT_EQ(page->table()->visibleKeys().first(), QString::number(listed.last().code));

  // Leaving reorder mode drops the handle and sorts again.
  page->toggleReorderMode();
  settle();
  EXPECT_FALSE(columnIds(page->table()).contains(QStringLiteral("__handle")));
}

TEST_F(ProductsReorderTest, EditingAProductOfADisabledGroupKeepsItsGroup) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  // The id is read while the group is still active, since a disabled group is no longer among the
  // selling categories.
  std::optional<QString> dessertsId;
  for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) {
    if (c.name == QStringLiteral("Desserts")) dessertsId = c.id;
  }
  ASSERT_TRUE(dessertsId);
  runTask(container().notifier(mgmtProductGroupsProvider).setGroupActive(QStringLiteral("Desserts"), false));
  std::optional<MgmtProduct> dessert;
  // Looks through the list again on each try until a product has the Desserts category id but is
  // shown under Products. Both together mean that the list has taken in the disabled group.
  ORVO_WAIT_TRUE([&] {
    for (const MgmtProduct& p : page->listedProducts()) {
      if (p.categoryId == dessertsId && p.group == QStringLiteral("Products")) dessert = p;
    }
    return dessert.has_value();
  }());
  // Its group is disabled, so the list shows it under the root.
  page->selectProduct(dessert->code);
  page->openEditProduct();
  NewProductPanel* panel = page->productPanel();
  ASSERT_NE(panel, nullptr);
  ORVO_WAIT_TRUE(!panel->isLoading());
  // The draft keeps the category id although the product is listed under the root. If it took the
  // shown group instead, saving a new price would move the product out of Desserts.
  EXPECT_EQ(panel->buildDraft().categoryId, dessertsId);
  panel->priceEdit()->setText(QStringLiteral("9.5"));
  panel->handleSave();
  ORVO_WAIT_TRUE(page->productPanel() == nullptr);

  // The group is enabled again so that the product's category resolves to a group name. The id and
  // the name can then both be checked.
  runTask(container().notifier(mgmtProductGroupsProvider).setGroupActive(QStringLiteral("Desserts"), true));
  std::optional<MgmtProduct> saved;
  for (const MgmtProduct& p : runTask(container().future(mgmtProductsProvider))) {
    if (p.code == dessert->code) saved = p;
  }
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->categoryId, dessertsId);
  EXPECT_EQ(saved->group, QStringLiteral("Desserts"));
  EXPECT_NEAR(saved->salePrice, 9.5, 0.005);
}

TEST_F(ProductsReorderTest, OnAPhoneTheGroupChipsStandInForTheTreeAndFollowTheChoice) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage(QStringLiteral("en"), {600, 800});
  ProductGroupChips* chips = nullptr;
  // The lookup is repeated inside the wait and its last result kept, as the chips may appear only
  // after the page has settled at its phone width.
  ORVO_WAIT_TRUE((chips = shown<ProductGroupChips>()) != nullptr);
  const QStringList groups = runTask(container().future(mgmtProductGroupsProvider));
  EXPECT_EQ(chips->values(), QStringList{"Products"} + groups + QStringList{"__ungrouped__"});
  EXPECT_EQ(chips->labels().last(), orvo::tr(QStringLiteral("management.products.ungrouped")));
  // The index counts the root entry too, because chip takes a position in values. The first group
  // is therefore chip 1.
  const int salads = static_cast<int>(chips->values().indexOf(QStringLiteral("Salads")));
  ASSERT_GE(salads, 0);
  click(chips->chip(salads));
  ORVO_WAIT_EQ(page->selectedGroup(), QStringLiteral("Salads"));
  for (const MgmtProduct& p : page->listedProducts()) EXPECT_EQ(p.group, QStringLiteral("Salads"));
}

// Starts the fixture again with a connectivity that reports no network. The override goes in after
// the base SetUp and takes effect through restart, so a test has to sign in after that and not
// before.
class OfflineProductsTest : public ProductsReorderTest {
protected:
  void SetUp() override {
    ProductsReorderTest::SetUp();
    connectivity_ = std::make_shared<FakeConnectivity>(Connectivity::Kinds{Connectivity::Kind::none});
    extraOverrides_.push_back(
        connectivityServiceProvider.overrideWithValue(std::make_shared<ConnectivityService>(connectivity_)));
    restart();
  }
  // Shared with the service in the override, so a change of kinds made by a test reaches the
  // running app.
  std::shared_ptr<FakeConnectivity> connectivity_;
};

TEST_F(OfflineProductsTest, TurningReorderOnOfflineShowsTheToastAndChangesNothing) {
  signInWithCatalogue();
  ManagementProductsView* page = openListedPage();
  // Compared with an optional holding false, because a state not yet known is empty and must not
  // pass for offline.
  ORVO_WAIT_EQ(container().read(isOnlineProvider).valueOrNull(), std::optional<bool>(false));
  settle();
  page->toggleReorderMode();
  EXPECT_FALSE(page->reorderMode());
  EXPECT_EQ(toast(), orvo::tr(QStringLiteral("management.products.reorder_online_required")));
  EXPECT_FALSE(columnIds(page->table()).contains(QStringLiteral("__handle")));
  // The refusal happens on the page: no order request leaves it while offline.
  EXPECT_TRUE(requestsTo(branchPath("products") + QStringLiteral("/reorder")).empty());
  // Back online, the mode turns on.
  connectivity_->setKinds({Connectivity::Kind::wifi});
  // The page can turn the mode on only after the provider has followed the new network state, so
  // that is awaited before the second toggle.
  ORVO_WAIT_EQ(container().read(isOnlineProvider).valueOrNull(), std::optional<bool>(true));
  settle();
  page->toggleReorderMode();
  EXPECT_TRUE(page->reorderMode());
}

}  // namespace
}  // namespace orvo::test
