/*
 * Builds the products page of the back office: a toolbar, a group tree beside a searchable product
 * table, and a side panel that edits either a product or a group. Provider watches copy products,
 * groups, connection state and printer labels into the widget and redraw what depends on them.
 * Group, search and pending order are reduced to row positions in the product list, which the
 * table then shows. Changes run as coroutines through the notifiers, with one flag admitting a
 * single editor or group save at a time and another a single reorder; after waiting they check
 * that the page still exists before touching it.
 */
#include "features/management/widgets/products/management_products_view.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/providers/app_providers.h"
#include "core/repositories/mgmt_product_stores.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/products/product_table_source.h"
#include "features/management/widgets/products/toolbar_connection_dot.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_question.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"

namespace orvo {
namespace {

// Id of the column present only in reorder mode. A drag can start only on it, and it is recognised
// by this id when the columns are rebuilt.
const QString kProductHandleColumn = QStringLiteral("__handle");

QString productsText(const QString& key) { return orvo::tr(QStringLiteral("management.products.") + key); }

// The message of a failure as users see it.
QString failureText(std::exception_ptr failure) {
  // The pointer is rethrown so that the handlers can choose by type; the specific types must stand
  // before std::exception to get their own wording.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.displayMessage();
  } catch (const MgmtStoreRefusal& e) {
    // These reasons have a translation under store_errors; any other reason is shown as it came.
    static const QStringList known{QStringLiteral("code_taken"), QStringLiteral("code_invalid"), QStringLiteral("empty"),
                                   QStringLiteral("reserved"), QStringLiteral("exists")};
    return known.contains(e.reason()) ? productsText(QStringLiteral("store_errors.") + e.reason()) : e.reason();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return commonLabel(QStringLiteral("error"));
  }
}

// A page this narrow shows an open editor alone, as a phone does.
bool phoneWidth(int pageWidth) { return pageWidth > 0 && pageWidth < 768; }

// The start pane's width beside an open editor, for the page's width.
double listWidthBesideEditor(int pageWidth) {
  // The editor takes 48 % of the width, held between 360 and 520, and the list gets the rest less
  // 6. At 800 the editor has 384 and the list 410; at 1200 the 576 is held to 520 and the list
  // gets 674. Widths under 600 count as 600.
  const double w = std::max(pageWidth, 600);
  return w - std::clamp(0.48 * w, 360.0, 520.0) - 6;
}

}  // namespace

// Widgets are made first, then signals are connected, and the providers are watched last, because
// the watch callbacks rebuild the toolbar and the body and so use the widgets made above them.
ManagementProductsView::ManagementProductsView(ProviderContainer& container, bool openNew, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("managementProductsView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  toolbar_ = new ManagementToolbarRow({}, 76, 64, this);
  root_->addWidget(toolbar_);
  dot_ = new ToolbarConnectionDot(toolbar_);

  // Main content: the group tree beside the filter bar over the table.
  main_ = new QWidget;
  tree_ = new ProductGroupTree;
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  filter_ = new QWidget;
  filter_->setObjectName(QStringLiteral("productsFilterBar"));
  filterLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, filter_);
  filterLayout_->setContentsMargins(0, 0, 0, 0);
  filterLayout_->setSpacing(0);
  modes_ = new ProductSearchFilterButtons(searchMode_, 36, 36);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("productSearch"));
  search_->setFrame(false);
  search_->setPlaceholderText(orvo::tr(QStringLiteral("management.products.search_modes.") +
                                       productSearchModeName(searchMode_)));
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("productCount"));
  search_->setFixedHeight(36);
  count_->setMinimumHeight(36);
  filterLayout_->addWidget(modes_);
  filterLayout_->addWidget(search_, 1);
  filterLayout_->addWidget(count_);
  rightLayout->addWidget(filter_);
  // Called only after the three widgets are in the layout, since a layout can align only widgets
  // it already holds.
  layOutFilterBar();
  table_ = new ManagementTable;
  table_->setObjectName(QStringLiteral("productTable"));
  table_->setColumns(productTableColumns());
  table_->setFillColumn(QStringLiteral("name"));
  table_->setColumnsMovable(true);
  table_->setModernWidthsFitLabels(true);
  // Mouse events over the rows arrive at the viewport, not at the view, so the filter for row
  // dragging sits there.
  table_->view()->viewport()->installEventFilter(this);
  rowDropMarker_ = new QWidget(table_->view()->viewport());
  rowDropMarker_->setObjectName(QStringLiteral("productDropMarker"));
  // The marker lies on top of the rows; without this it would take mouse events meant for the
  // viewport below it.
  rowDropMarker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  rowDropMarker_->setAutoFillBackground(true);
  {
    QPalette markerPalette = rowDropMarker_->palette();
    markerPalette.setColor(QPalette::Window, QColor(0xFF00A1E4));
    rowDropMarker_->setPalette(markerPalette);
  }
  rowDropMarker_->hide();
  table_->setMinimumColumnWidth(36);
  sizeTable();
  rightLayout->addWidget(table_, 1);
  auto* mainLayout = new QVBoxLayout(main_);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  // A choice made in the split's chips goes through the same selectGroup() as a choice in the
  // tree, so both stay in step.
  groupSplit_ = new ProductGroupSplit(tree_, right,
                                     {.initialLeftWidth = 142,
                                      .minLeftWidth = 100,
                                      .minRightWidth = 220,
                                      .maxLeftFraction = 0.35,
                                      .onSelect = [this](const QString& value) { selectGroup(value); },
                                      .bucketKey = kMgmtUngroupedKey,
                                      .bucketLabel = productsText(QStringLiteral("ungrouped"))});
  mainLayout->addWidget(groupSplit_);

  body_ = new QWidget;
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("productsStatus"));
  // status_ holds the QLabel made just above; this cast and the one in rebuildBody() rely on that.
  static_cast<QLabel*>(status_)->setAlignment(Qt::AlignCenter);
  bodyLayout_->addWidget(status_);
  bodyLayout_->addWidget(main_);
  root_->addWidget(body_, 1);
  messageBar_ = new QLabel;
  messageBar_->setObjectName(QStringLiteral("productsMessageBar"));
  messageBar_->setStyleSheet(QStringLiteral("QLabel { background: #323232; color: white; padding: 10px; }"));
  messageBar_->hide();
  root_->addWidget(messageBar_);

  connect(tree_, &ProductGroupTree::selected, this, &ManagementProductsView::selectGroup);
  connect(tree_, &ProductGroupTree::reordered, this, [this](int from, int to) { (void)moveGroup(from, to); });
  // setSearchText() writes to the field only when the text differs, which ends the loop this
  // connection would otherwise make.
  connect(search_, &QLineEdit::textChanged, this, &ManagementProductsView::setSearchText);
  connect(modes_, &ProductSearchFilterButtons::modeChosen, this, [this](ProductSearchMode mode) {
    searchMode_ = mode;
    modes_->setCurrentMode(mode);
    search_->setPlaceholderText(orvo::tr(QStringLiteral("management.products.search_modes.") + productSearchModeName(mode)));
    refreshRows();
  });
  // A row's key is the product code in decimal, the same form selectProduct() hands back to the
  // table.
  connect(table_, &ManagementTable::rowClicked, this, [this](const QString& key) {
    if (!reorderMode_) selectProduct(key.toLongLong());
  });
  connect(table_, &ManagementTable::rowDoubleClicked, this, [this](const QString& key) {
    if (reorderMode_) return;
    selectProduct(key.toLongLong());
    openEditProduct();
  });

  // An error that still carries an earlier value leaves the list in place; the failure text is
  // kept only when there is no value to show.
  consumer_->watch(mgmtProductsProvider, [this](const AsyncValue<QList<MgmtProduct>>& value) {
    productsReady_ = value.hasValue();
    if (value.hasError() && !value.hasValue()) loadError_ = failureText(value.error());
    if (value.hasValue()) {
      // Found rows are positions in this very list, so the index of the old list must go whenever
      // products_ is replaced.
      products_ = value.value();
      // Made with the list, on a worker thread, so the first keystroke of the search costs what a later one
      // does and the list shows as soon as it arrives.
      searchIndex_.reset();
      pendingSearchIndex_ = productSearchIndexAside(products_);
    }
    rebuildBody();
  });
  consumer_->watch(mgmtProductGroupsProvider, [this](const AsyncValue<QStringList>& value) {
    groupsReady_ = value.hasValue();
    if (value.hasError() && !value.hasValue()) loadError_ = failureText(value.error());
    if (value.hasValue()) groups_ = value.value();
    rebuildBody();
  });
  consumer_->watch(isOnlineProvider, [this](const AsyncValue<bool>& value) {
    // An unknown connection state counts as online, so reordering is refused only once the
    // provider has reported that the page is offline.
    online_ = value.valueOrNull().value_or(true);
    dot_->setOnline(online_);
    rebuildTools();
  });
  consumer_->watch(categoryKotPrinterLabelsProvider, [this](const AsyncValue<QHash<QString, QString>>& value) {
    kotLabels_ = value.valueOrNull().value_or(QHash<QString, QString>());
    refreshRows();
  });
  rebuildTools();
  rebuildBody();
  if (openNew) {
    // The page may be destroyed before the first frame. Opening waits for that frame because
    // rebuildBody() chooses between the phone and the split layout by width(), which means little
    // before the page is laid out.
    QPointer<ManagementProductsView> self(this);
    afterFirstFrame(this, [self] {
      if (self) self->openNewProduct();
    });
  }
}

void ManagementProductsView::refreshTree() {
  // The inactive names are asked from the notifier at each call rather than watched, so a change
  // of a group's active state shows only after this method runs again, as runGroupActive() ensures
  // through rebuildBody().
  const QSet<QString>& inactive = container_->notifier(mgmtProductGroupsProvider).inactiveNames();
  tree_->setState({.groups = groups_,
                   .selected = selectedGroup_,
                   .bucketKey = kMgmtUngroupedKey,
                   .bucketLabel = productsText(QStringLiteral("ungrouped")),
                   .inactive = inactive,
                   .reorderMode = reorderMode_,
                   .reorderable = true});
  // On a phone the chips stand in for the tree.
  groupSplit_->setChipGroups(groups_, selectedGroup_);
}

// The root and the ungrouped bucket are entries of the tree but not stored groups. Editing,
// deleting and enabling a group, and preselecting it for a new product, all depend on this test.
bool ManagementProductsView::childGroupSelected() const {
  return selectedGroup_ != kMgmtRootGroup && selectedGroup_ != kMgmtUngroupedKey;
}

bool ManagementProductsView::isUngrouped(const MgmtProduct& p) const {
  // Blanks around a known group's name still name that group.
  const QString g = p.group.trimmed();
  // The last test also catches a product whose group is no longer in the list, so that it stays
  // reachable in the ungrouped bucket.
  return g.isEmpty() || g == kMgmtRootGroup || !groups_.contains(g);
}

// Gives positions in products_, not copies: the search runs first, the chosen group narrows its
// result, and in reorder mode a pending order rearranges what is left.
std::vector<int> ManagementProductsView::listedRows() const {
  // The search index is made when the list arrives (and here only if it is missing).
  if (!searchIndex_ && pendingSearchIndex_.valid() && !searchText_.trimmed().isEmpty()) {
    // get() waits if the worker is still busy, and it may be called only once, so the future is
    // emptied right after. With a blank search the index is not collected and nothing waits.
    searchIndex_ = pendingSearchIndex_.get();
    pendingSearchIndex_ = {};
  }
  const std::vector<int> found = searchedProductRows(products_, searchText_, searchMode_, searchIndex_);
  std::vector<int> out;
  out.reserve(found.size());
  for (const int at : found) {
    const MgmtProduct& p = products_.at(at);
    if (selectedGroup_ == kMgmtUngroupedKey && !isUngrouped(p)) continue;
    if (childGroupSelected() && p.group != selectedGroup_) continue;
    out.push_back(at);
  }
  // Outside reorder mode, or before the first move in it, the rows keep the order in which the
  // search returned them.
  if (!reorderMode_ || !pendingOrder_) return out;
  QHash<qint64, int> byCode;
  for (const int at : out) {
    // Should two listed rows share a code, the first one stands for it.
    if (!byCode.contains(products_.at(at).code)) byCode.insert(products_.at(at).code, at);
  }
  std::vector<int> ordered;
  // The pending order leads and the filter decides what exists: listed codes 5, 7, 9 with the
  // pending order 9, 5, 7 give the rows of 9, 5, 7. A code that is not listed is passed over.
  for (const qint64 code : *pendingOrder_) {
    const auto it = byCode.constFind(code);
    if (it != byCode.constEnd()) ordered.push_back(*it);
  }
  return ordered;
}

// Uses the same filter and order as the table's source, so in reorder mode a table row number is
// also an index into this list. moveListedProduct() relies on that.
QList<MgmtProduct> ManagementProductsView::listedProducts() const {
  QList<MgmtProduct> out;
  for (const int at : listedRows()) out.append(products_.at(at));
  return out;
}

void ManagementProductsView::toggleReorderMode() {
  // The mode cannot change while an order is being saved, because switching discards the pending
  // order that the save is showing.
  if (savingOrder_) return;
  // Only entering the mode needs a connection; leaving it works offline too.
  if (!reorderMode_ && !online_) {
    showPosNotification(this, productsText(QStringLiteral("reorder_online_required")));
    return;
  }
  reorderMode_ = !reorderMode_;
  pendingOrder_.reset();
  if (reorderMode_) {
    // Clearing the flags is enough to close an editor: rebuildBody() below deletes the panels that
    // are no longer open.
    productEditorOpen_ = false;
    groupEditorOpen_ = false;
    editedCode_.reset();
    editedGroup_.reset();
  }
  applyReorderColumns();
  rebuildTools();
  rebuildBody();
}

void ManagementProductsView::applyReorderColumns() {
  // The working columns keep their order and widths; reorder mode adds the handle column at the start and
  // lists the rows in the page's order (the header keeps its sort).
  QList<ManagementTableColumn> columns;
  for (const ManagementTableColumn& column : table_->columns()) {
    // The handle column is always taken out first, so calling this twice in reorder mode does not
    // add it twice.
    if (column.id != kProductHandleColumn) columns << column;
  }
  if (reorderMode_) {
    columns.prepend({.id = kProductHandleColumn, .label = QString(), .width = 28, .centred = true, .sortable = false});
  }
  table_->setColumns(columns);
  table_->setKeepSourceOrder(reorderMode_);
  // A drag under way refers to row numbers of the old arrangement, so it is ended without a drop.
  endRowDrag(false);
}

// Returns a gap between rows, from 0 to the row count, not a row. For row 2 with its top at 52 and
// a height of 26 the middle is 65: y = 60 gives gap 2, y = 70 gives gap 3. Where there is no row,
// a negative y gives the first gap and any other the last.
int ManagementProductsView::rowDropIndexAt(int y) const {
  QTableView* view = table_->view();
  const int rows = table_->model()->rowCount();
  const int row = view->rowAt(y);
  if (row < 0) return y < 0 ? 0 : rows;
  const int top = view->rowViewportPosition(row);
  return y > top + view->rowHeight(row) / 2 ? row + 1 : row;
}

// On refusal rowDragFrom_ is left alone, normally at -1, which is what the move and release
// handlers test. A press below the last row arrives here as row -1 and is refused.
bool ManagementProductsView::beginRowDrag(int row) {
  if (!reorderMode_ || savingOrder_ || row < 0 || row >= table_->model()->rowCount()) return false;
  rowDragFrom_ = row;
  rowDropAt_ = row;
  return true;
}

void ManagementProductsView::dragRowTo(int y) {
  if (rowDragFrom_ < 0) return;
  rowDropAt_ = rowDropIndexAt(y);
  QTableView* view = table_->view();
  const int rows = table_->model()->rowCount();
  // The gap after the last row has no row of its own, so its line is drawn at the last row's lower
  // edge.
  const int lineY = rowDropAt_ < rows ? view->rowViewportPosition(rowDropAt_)
                                      : view->rowViewportPosition(rows - 1) + view->rowHeight(rows - 1);
  // Starting one pixel higher lets the two-pixel line straddle the border between rows; at the
  // very top it is held at 0 to stay visible.
  rowDropMarker_->setGeometry(0, std::max(0, lineY - 1), view->viewport()->width(), 2);
  rowDropMarker_->raise();
  rowDropMarker_->show();
}

// Both positions are cleared before anything else, so no drag is left over whichever way this
// ends. The target is a gap: for row 3, gaps 3 and 4 are its own two edges and change nothing,
// while gap 5 puts it after row 4.
bool ManagementProductsView::endRowDrag(bool drop) {
  const int from = std::exchange(rowDragFrom_, -1);
  const int to = std::exchange(rowDropAt_, -1);
  rowDropMarker_->hide();
  // A drop that leaves the row where it is saves nothing.
  if (!drop || from < 0 || to < 0 || to == from || to == from + 1) return false;
  return moveListedProduct(from, to);
}

bool ManagementProductsView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != table_->view()->viewport() || !reorderMode_) return QWidget::eventFilter(watched, event);
  // In reorder mode rows take no taps: a press on a row's handle starts dragging that row at once.
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mouse->position().toPoint();
      const int column = table_->view()->columnAt(pos.x());
      const QList<ManagementTableColumn> columns = table_->columns();
      // columnAt() gives -1 beyond the last column, hence the range test before the lookup.
      if (mouse->button() == Qt::LeftButton && column >= 0 && column < columns.size() &&
          columns[column].id == kProductHandleColumn) {
        beginRowDrag(table_->view()->rowAt(pos.y()));
      }
      // The press is swallowed even off the handle, so the table below neither selects a row nor
      // reports a click.
      return true;
    }
    case QEvent::MouseMove:
      if (rowDragFrom_ >= 0) dragRowTo(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      return rowDragFrom_ >= 0;
    case QEvent::MouseButtonRelease:
      // The gap is worked out once more from the release position, so the drop does not depend on
      // a last move event having arrived. A release without a drag falls through endRowDrag()
      // without effect.
      if (rowDragFrom_ >= 0) dragRowTo(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      endRowDrag(true);
      return true;
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// Moves a row to a gap and starts saving. True means the move was taken, not that it has been
// stored; the outcome is reported later by runOrderSave().
bool ManagementProductsView::moveListedProduct(int oldIndex, int newIndex) {
  // One order is saved at a time: a drop while one is saving is not taken.
  if (!reorderMode_ || savingOrder_) return false;
  QList<MgmtProduct> listed = listedProducts();
  const int n = static_cast<int>(listed.size());
  if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n) return false;
  const MgmtProduct moved = listed.takeAt(oldIndex);
  // Taking the row out shifts the later ones up by one, so a gap behind it drops by one. With A B
  // C D, moving 0 to gap 3 inserts at 2 and gives B C A D; moving 3 to gap 1 inserts at 1 and
  // gives A D B C.
  listed.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
  QList<qint64> codes;
  for (const MgmtProduct& p : listed) codes << p.code;
  // The new order is shown before it is stored; runOrderSave() drops it again if the save fails.
  pendingOrder_ = codes;
  savingOrder_ = true;
  rebuildTools();
  refreshRows();
  spawn(this, [&] {
    // The inner lambda holds the container and the list by value, because the save goes on after
    // this method has returned and does not need the page.
    return runOrderSave(QPointer<ManagementProductsView>(this), [container = container_, listed] {
      return container->notifier(mgmtProductsProvider).reorderProducts(listed);
    }, true);
  }, "management products reorder");
  return true;
}

// Uses the same gap rule as moveListedProduct(), but groups_ is not changed here: the page takes
// up a new group order when the groups provider delivers it.
bool ManagementProductsView::moveGroup(int oldIndex, int newIndex) {
  if (!reorderMode_ || savingOrder_) return false;
  QStringList names = groups_;
  const int n = static_cast<int>(names.size());
  if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n) return false;
  const QString moved = names.takeAt(oldIndex);
  names.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
  savingOrder_ = true;
  rebuildTools();
  spawn(this, [&] {
    return runOrderSave(QPointer<ManagementProductsView>(this), [container = container_, names] {
      return container->notifier(mgmtProductGroupsProvider).reorderGroups(names);
    }, false);
  }, "management groups reorder");
  return true;
}

// Awaits a save of either kind and reports it. It works through self because the page may be
// closed meanwhile; the save itself still runs to its end.
QCoro::Task<> ManagementProductsView::runOrderSave(QPointer<ManagementProductsView> self,
                                                   std::function<QCoro::Task<>()> save, bool productOrder) {
  std::exception_ptr failure;
  try {
    QCoro::Task<> saving = save();
    co_await std::move(saving);
  } catch (...) {
    // The failure is kept rather than handled here, so that success and failure both pass the
    // check of self and both release savingOrder_.
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->savingOrder_ = false;
  if (failure) {
    showPosErrorNotification(self, failureText(failure));
    // Without the pending order the refresh below shows the provider's order again, which undoes
    // the move on screen.
    if (productOrder) self->pendingOrder_.reset();
  } else {
    showPosSuccessNotification(self, productsText(QStringLiteral("reorder_saved")));
  }
  self->rebuildTools();
  if (productOrder) self->refreshRows();
}

// Builds the whole tool list from the current state. Nothing updates single tools, so a change of
// group, product, reorder mode or a save in progress shows only once this is called.
void ManagementProductsView::rebuildTools() {
  const bool groupTools = childGroupSelected();
  bool active = true;
  // Asked only for a stored group. For the root and the ungrouped bucket the default stands, which
  // gives a greyed-out disable tool.
  if (groupTools) active = container_->notifier(mgmtProductGroupsProvider).isGroupActive(selectedGroup_);
  auto tool = [](const char* id, LineIcon icon, bool enabled, std::function<void()> action) {
    return LocalizedToolDef{.id = QString::fromLatin1(id),
                            .icon = icon,
                            .label = toolbarLabel(QStringLiteral("products"), QString::fromLatin1(id)),
                            .enabled = enabled,
                            .onPressed = std::move(action)};
  };
  QList<LocalizedToolDef> tools{
      tool("refresh", LineIcon::refresh, true,
           [this] { spawn(container_, [&] { return container_->notifier(mgmtProductsProvider).syncWithCloud(); },
                          "management products refresh"); }),
      tool("new_group", LineIcon::folderOpen, true, [this] { openNewGroup(); }),
      tool("edit_group", LineIcon::pencil, groupTools && !reorderMode_, [this] { openEditGroup(); }),
      tool("delete_group", LineIcon::trash, groupTools && !reorderMode_, [this] { deleteSelectedGroup(); }),
      tool(active ? "disable_group" : "enable_group", active ? LineIcon::eyeOff : LineIcon::eye, groupTools && !reorderMode_,
           [this] { toggleGroupActive(); }),
      tool("new_product", LineIcon::plus, true, [this] { openNewProduct(); }),
      tool("edit_product", LineIcon::pencil, selectedCode_.has_value() && !reorderMode_, [this] { openEditProduct(); }),
      tool("delete_product", LineIcon::trash, false, {}),
      tool("print", LineIcon::printer, true, {}),
      tool("save_pdf", LineIcon::receipt, true, {}),
      tool("price_tags", LineIcon::hash, true, {}),
      tool("sorting", LineIcon::swap, true, [this] { toggleReorderMode(); }),
      tool("mov_avg_price", LineIcon::summary, true, {}),
      tool("import", LineIcon::arrowDown, true, {}),
      tool("export", LineIcon::arrowUp, true, {}),
      tool("help", LineIcon::helpCircle, true, {}),
  };
  for (LocalizedToolDef& t : tools) {
    // Sorting is the one tool with a state of its own: pressed while the mode is on, and busy
    // while an order is being saved.
    if (t.id != QStringLiteral("sorting")) continue;
    t.busy = savingOrder_;
    t.active = reorderMode_;
  }
  toolbar_->setTools(tools);
}

// Brings the body in line with the flags: it takes the old arrangement apart, deletes panels that
// are not open and lays out what remains. Opening and closing an editor both come down to setting
// the flags and calling this.
void ManagementProductsView::rebuildBody() {
  auto* status = static_cast<QLabel*>(status_);
  // Both lists are needed before anything is shown, since the check of the selected group and the
  // ungrouped bucket compare against groups_.
  if (!productsReady_ || !groupsReady_) {
    status->setText(loadError_.isEmpty() ? commonLabel(QStringLiteral("loading")) : loadError_);
    status->show();
    main_->hide();
    if (outer_) outer_->hide();
    return;
  }
  status->hide();
  // A selected group that has vanished from the list, for example after a deletion, falls back to
  // the root.
  if (!groups_.contains(selectedGroup_) && childGroupSelected()) selectedGroup_ = kMgmtRootGroup;
  refreshTree();
  refreshRows();

  // The side panel beside the main content, or the main content alone.
  QWidget* side = openEditorPanel();
  if (outer_) {
    // Deleting the split deletes its children, so the main content and the panels are moved to
    // body_ before it goes. Without this the table or a half-filled editor would be destroyed with
    // it.
    main_->setParent(body_);
    if (productPanel_) productPanel_->setParent(body_);
    if (groupPanel_) groupPanel_->setParent(body_);
    outer_->deleteLater();
    outer_ = nullptr;
  }
  // A panel that is not the open one is closed by now and can be deleted. This is the step that
  // makes closeEditor() work by clearing flags alone.
  if (productPanel_ && productPanel_ != side) {
    productPanel_->deleteLater();
    productPanel_ = nullptr;
  }
  if (groupPanel_ && groupPanel_ != side) {
    groupPanel_->deleteLater();
    groupPanel_ = nullptr;
  }
  toolbar_->show();
  if (!side) {
    bodyLayout_->addWidget(main_);
    main_->show();
    return;
  }
  if (phoneWidth(width())) {
    // A phone shows the editor alone, without the toolbar.
    main_->hide();
    toolbar_->hide();
    bodyLayout_->addWidget(side);
    side->show();
    return;
  }
  // The split is made anew at each rebuild and takes over both widgets; the branch above takes
  // them back next time.
  outer_ = new ProductGroupSplit(main_, side,
                                 {.initialLeftWidth = listWidthBesideEditor(width()), .minLeftWidth = 280,
                                  .minRightWidth = 320,
                                  .maxLeftFraction = 0.68},
                                 body_);
  bodyLayout_->addWidget(outer_);
  main_->show();
  side->show();
  outer_->show();
}

// Gives null when no flag is set, and also when a flag is set but its panel has already gone, in
// which case rebuildBody() shows the list alone.
QWidget* ManagementProductsView::openEditorPanel() const {
  if (groupEditorOpen_) return groupPanel_.data();
  if (productEditorOpen_) return productPanel_.data();
  return nullptr;
}

void ManagementProductsView::layOutFilterBar() {
  // A phone stacks the bar: the mode buttons, the field, then the count at the start.
  const bool phone = phoneWidth(width());
  filterLayout_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // Leading alignment keeps the mode buttons at their own width in the stacked bar, where they
  // would otherwise be stretched across it. An empty alignment restores the normal filling.
  filterLayout_->setAlignment(modes_, phone ? Qt::AlignLeading : Qt::Alignment());
  count_->setContentsMargins(12, phone ? 8 : 0, 12, phone ? 8 : 0);
  count_->setAlignment(phone ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
}

void ManagementProductsView::sizeTable() {
  // The classic rows are low and their labels small on a wide page, taller and larger on a phone; the modern
  // look keeps its own sizes.
  const bool phone = phoneWidth(width());
  table_->setRowHeights(phone ? 40 : 26, std::nullopt);
  table_->setHeaderHeights(phone ? 36 : 30, std::nullopt);
  table_->setHeaderFontSizes(phone ? 12 : 11, 12);
}

void ManagementProductsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutFilterBar();
  sizeTable();
  // Without an open editor there is nothing more to arrange, and before both lists have arrived
  // rebuildBody() will run anyway.
  if (!openEditorPanel() || !productsReady_ || !groupsReady_) return;
  // An open editor follows the width: alone on a phone, else beside the list at its share of the width.
  if (phoneWidth(width()) == (outer_ != nullptr)) {
    // The present layout no longer fits the width: going from 900 to 700 leaves a split on a phone
    // page, and going back leaves a lone editor on a wide one. Other resizes only adjust the split
    // and spare the rebuild.
    rebuildBody();
  } else if (outer_) {
    outer_->setInitialLeftWidth(listWidthBesideEditor(width()));
  }
}

void ManagementProductsView::refreshRows() {
  std::vector<int> listed = listedRows();
  // Taken before the rows are moved into the source, which leaves the vector without dependable
  // contents.
  const int count = static_cast<int>(listed.size());
  table_->setSource(std::make_shared<ProductTableSource>(
      products_, std::move(listed), kotLabels_,
      orvo::tr(QStringLiteral("management.products.group_dialog.kot_printer_default"))));
  // The selection is set again from selectedCode_ with each new source. The code is kept even when
  // the group or the search hides that product.
  table_->setSelectedKey(selectedCode_ ? QString::number(*selectedCode_) : QString());
  count_->setText(orvo::tr(QStringLiteral("management.products.product_count"),
                           {{QStringLiteral("count"), count}}));
}

void ManagementProductsView::selectGroup(const QString& group) {
  selectedGroup_ = group;
  // A pending order holds only the codes listed when it was made, so another group's rows cannot
  // use it. It is left alone while a save is running.
  if (!savingOrder_) pendingOrder_.reset();
  refreshTree();
  rebuildTools();
  refreshRows();
}

void ManagementProductsView::setSearchText(const QString& text) {
  searchText_ = text;
  if (!savingOrder_) pendingOrder_.reset();
  // setText() emits textChanged and so calls this method again, but by then the texts are equal
  // and it goes no deeper.
  if (search_->text() != text) search_->setText(text);
  refreshRows();
}

void ManagementProductsView::selectProduct(qint64 code) {
  selectedCode_ = code;
  table_->setSelectedKey(QString::number(code));
  rebuildTools();
}

void ManagementProductsView::openNewProduct() {
  groupEditorOpen_ = false;
  editedGroup_.reset();
  // An empty editedCode_ is what tells saveProduct() to store a new product instead of changing an
  // existing one.
  editedCode_.reset();
  // An open product panel is replaced even when it is the same kind of editor, so the new one
  // starts with fresh fields.
  if (productPanel_) productPanel_->deleteLater();
  productPanel_ = nullptr;
  productEditorOpen_ = true;
  productPanel_ = new NewProductPanel(*container_, childGroupSelected() ? selectedGroup_ : kMgmtRootGroup, std::nullopt,
                                      [this](NewProductDraft d) { return saveProduct(std::move(d)); }, body_);
  connect(productPanel_, &NewProductPanel::closeRequested, this, &ManagementProductsView::closeEditor);
  rebuildBody();
}

void ManagementProductsView::openEditProduct() {
  if (!selectedCode_) return;
  std::optional<MgmtProduct> product;
  for (const MgmtProduct& p : products_) {
    if (p.code == *selectedCode_) product = p;
  }
  groupEditorOpen_ = false;
  editedGroup_.reset();
  // The code to save under comes from the same lookup as the product given to the panel, so a save
  // goes to the product that the panel shows.
  editedCode_ = product ? std::optional<qint64>(product->code) : std::nullopt;
  if (productPanel_) productPanel_->deleteLater();
  productPanel_ = nullptr;
  productEditorOpen_ = true;
  productPanel_ = new NewProductPanel(*container_, childGroupSelected() ? selectedGroup_ : kMgmtRootGroup, product,
                                      [this](NewProductDraft d) { return saveProduct(std::move(d)); }, body_);
  connect(productPanel_, &NewProductPanel::closeRequested, this, &ManagementProductsView::closeEditor);
  rebuildBody();
}

// The panels are not touched here; rebuildBody() finds them no longer open and deletes them.
void ManagementProductsView::closeEditor() {
  productEditorOpen_ = false;
  groupEditorOpen_ = false;
  editedCode_.reset();
  editedGroup_.reset();
  rebuildBody();
}

// The returned task fails when the save fails, so whoever awaits it learns the outcome in addition
// to the notification shown here.
QCoro::Task<> ManagementProductsView::saveProduct(NewProductDraft draft) {
  QPointer<ManagementProductsView> self(this);
  ProviderContainer* container = container_;
  // The code and the notice are read before the first wait, because the user may open another
  // editor while the save is running.
  const std::optional<qint64> edited = editedCode_;
  const QString notice = productPanel_ ? productPanel_->nameNotice() : QString();
  // One save at a time, whichever editor asks.
  if (saving_) throw std::logic_error("a save is under way");
  saving_ = true;
  std::exception_ptr failure;
  MgmtProduct saved;
  try {
    saved = co_await container->notifier(mgmtProductsProvider).saveProduct(std::move(draft), edited);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    // With the page gone there is nothing to update, but the awaiting caller still gets the
    // failure.
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  self->saving_ = false;
  if (failure) {
    showPosErrorNotification(self, failureText(failure));
    // Leaving here keeps productEditorOpen_ set, so the panel and what was typed stay open for
    // another try.
    std::rethrow_exception(failure);
  }
  // A name saved other than typed is said so in place of the plain confirmation.
  showPosSuccessNotification(self, notice.isEmpty() ? productsText(QStringLiteral("saved")) : notice);
  // Takes the code from the stored product, so a newly created one becomes the selected row as
  // well.
  self->selectedCode_ = saved.code;
  self->productEditorOpen_ = false;
  self->editedCode_.reset();
  self->rebuildBody();
  self->rebuildTools();
  Q_EMIT self->productSaved(saved.code);
}

void ManagementProductsView::showMessage(const QString& text) {
  messageBar_->setText(text);
  messageBar_->show();
  QPointer<QLabel> bar(messageBar_);
  QTimer::singleShot(4000, bar, [bar] {
    if (bar) bar->hide();
  });
}

QCoro::Task<std::optional<QString>> ManagementProductsView::validateGroupName(QString name) {
  return checkGroupName(QPointer<ManagementProductsView>(this), std::move(name));
}

// An empty result means the name can be used; otherwise it is the message to show. A page that has
// gone also gives an empty result.
QCoro::Task<std::optional<QString>> ManagementProductsView::checkGroupName(QPointer<ManagementProductsView> self,
                                                                           QString name) {
  if (!self) co_return std::nullopt;
  if (name == kMgmtRootGroup) co_return productsText(QStringLiteral("group_dialog.name_reserved"));
  ProviderContainer* container = self->container_;
  // The group under edit is passed along with the name, so the lookup can tell it from the other
  // groups. The page is not used after this wait.
  const bool taken = co_await container->notifier(mgmtProductGroupsProvider).nameExists(name, self->editedGroup_);
  if (taken) co_return productsText(QStringLiteral("group_dialog.name_exists"));
  co_return std::nullopt;
}

void ManagementProductsView::showGroupPanel(const std::optional<QString>& editing,
                                            const std::optional<QString>& kotPrinterId) {
  productEditorOpen_ = false;
  editedCode_.reset();
  editedGroup_ = editing;
  if (groupPanel_) groupPanel_->deleteLater();
  QStringList parents{kMgmtRootGroup};
  for (const QString& g : groups_) {
    // A group cannot be its own parent, so the one being edited is left out of the choices.
    if (!editing || g != *editing) parents << g;
  }
  // A new group starts under the selected group; an edited one, or one made from the root or the
  // ungrouped bucket, starts at the root.
  const QString defaultParent = childGroupSelected() && !editing ? selectedGroup_ : kMgmtRootGroup;
  QPointer<ManagementProductsView> self(this);
  groupPanel_ = new NewGroupPanel(
      *container_, parents, defaultParent,
      [self, editing](NewGroupDraft draft) {
        if (!self) return;
        // Read before the save starts, because a successful save closes the panel and the notice
        // is shown only afterwards.
        const QString notice = self->groupPanel_ ? self->groupPanel_->nameNotice() : QString();
        spawn(self.data(), [&] { return runGroupSave(self, editing, std::move(draft), notice); }, "management groups save");
      },
      [self](QString name) { return checkGroupName(self, std::move(name)); },
      editing, kotPrinterId, body_);
  connect(groupPanel_, &NewGroupPanel::closeRequested, this, &ManagementProductsView::closeEditor);
  // Must be set before rebuildBody(), which would otherwise take the new panel for a closed one
  // and delete it.
  groupEditorOpen_ = true;
  rebuildBody();
}

// The common frame of saving, enabling and deleting a group. It gives true only if the change went
// through and the page still exists. False covers a page that has gone, another save under way,
// and a failure, whose message has then already been shown.
QCoro::Task<bool> ManagementProductsView::changeGroups(QPointer<ManagementProductsView> self,
                                                      std::function<QCoro::Task<>(MgmtProductGroupsNotifier&)> change) {
  if (!self || self->saving_) co_return false;
  self->saving_ = true;
  MgmtProductGroupsNotifier& groups = self->container_->notifier(mgmtProductGroupsProvider);
  std::exception_ptr failure;
  try {
    QCoro::Task<> changing = change(groups);
    co_await std::move(changing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  // Released before the result is looked at, so a failed change does not block the next one.
  self->saving_ = false;
  if (failure) {
    self->showMessage(failureText(failure));
    co_return false;
  }
  co_return true;
}

QCoro::Task<> ManagementProductsView::runGroupSave(QPointer<ManagementProductsView> self,
                                                   std::optional<QString> previous, NewGroupDraft draft,
                                                   QString notice) {
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  QCoro::Task<bool> saving = changeGroups(self, [previous, draft](MgmtProductGroupsNotifier& groups) {
    return groups.saveCategoryDetails(previous, draft.kotPrinterId, draft.name);
  });
  // On failure the method ends with the editor still open, since its flag is cleared only further
  // down.
  if (!co_await std::move(saving) || !self) co_return;
  // The list as saved (the page's copy follows on the next turn of the event loop).
  ProviderContainer* container = self->container_;
  if (const std::optional<QStringList> saved = container->read(mgmtProductGroupsProvider).valueOrNull()) {
    // Needed before rebuildBody(): with the old list a new or renamed group would not be found
    // there, and the selection would jump back to the root.
    self->groups_ = *saved;
  }
  self->selectedGroup_ = draft.name;
  self->groupEditorOpen_ = false;
  self->editedGroup_.reset();
  self->rebuildBody();
  self->rebuildTools();
  if (!notice.isEmpty()) showPosSuccessNotification(self, notice);
  Q_EMIT self->groupsChanged();
}

void ManagementProductsView::openNewGroup() { showGroupPanel(std::nullopt, std::nullopt); }

void ManagementProductsView::openEditGroup() {
  if (!childGroupSelected()) return;
  // The name is handed over by value into the task, so a change of selection during the lookup
  // does not change which group is opened.
  spawn(this, [&] { return runOpenEditGroup(QPointer<ManagementProductsView>(this), selectedGroup_); },
        "management groups edit");
}

QCoro::Task<> ManagementProductsView::runOpenEditGroup(QPointer<ManagementProductsView> self, QString name) {
  ProviderContainer* container = self->container_;
  const std::optional<PosCategory> category =
      co_await container->notifier(mgmtProductGroupsProvider).findCategoryByName(name);
  // The page may have been closed during the lookup. A category that was not found opens the panel
  // without a printer.
  if (!self) co_return;
  self->showGroupPanel(name, category ? category->kotPrinterId : std::nullopt);
}

void ManagementProductsView::toggleGroupActive() {
  if (!childGroupSelected() || saving_) return;
  // The new state is the opposite of the one read here, at the moment of the click, not of the one
  // the toolbar was drawn with.
  const bool active = container_->notifier(mgmtProductGroupsProvider).isGroupActive(selectedGroup_);
  spawn(this, [&] { return runGroupActive(QPointer<ManagementProductsView>(this), selectedGroup_, !active); },
        "management groups active");
}

QCoro::Task<> ManagementProductsView::runGroupActive(QPointer<ManagementProductsView> self, QString name, bool active) {
  QCoro::Task<bool> changing = changeGroups(self, [name, active](MgmtProductGroupsNotifier& groups) {
    return groups.setGroupActive(name, active);
  });
  if (!co_await std::move(changing) || !self) co_return;
  showPosSuccessNotification(self, productsText(active ? QStringLiteral("group_enabled") : QStringLiteral("group_disabled")));
  // The toolbar has to swap its disable and enable tools, and rebuildBody() makes the tree read
  // the inactive names again.
  self->rebuildTools();
  self->rebuildBody();
  Q_EMIT self->groupsChanged();
}

void ManagementProductsView::deleteSelectedGroup() {
  if (!childGroupSelected() || saving_) return;
  // Copied now, so the group named in the question is the one deleted even if the selection
  // changes before the answer.
  const QString name = selectedGroup_;
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("deleteGroupDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(productsText(QStringLiteral("group_dialog.delete_title")));
  auto* l = new QVBoxLayout(dialog);
  auto* text = new QLabel(
      orvo::tr(QStringLiteral("management.products.group_dialog.delete_confirm"), {{QStringLiteral("name"), questionName(name, this)}}));
  text->setWordWrap(true);
  l->addWidget(text);
  auto* buttons = new QDialogButtonBox;
  auto* cancel = buttons->addButton(commonLabel(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
  auto* remove = buttons->addButton(toolbarLabel(QStringLiteral("products"), QStringLiteral("delete_group")),
                                    QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("cancel"));
  remove->setObjectName(QStringLiteral("confirm"));
  remove->setProperty("variant", QStringLiteral("danger"));
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QPointer<ManagementProductsView> self(this);
  connect(dialog, &QDialog::accepted, this, [self, name] {
    // Runs only on confirmation. Cancelling or closing the dialog rejects it, and nothing is
    // deleted.
    if (self) spawn(self.data(), [&] { return runGroupDelete(self, name); }, "management groups delete");
  });
  // open() returns at once instead of waiting for the answer, so the dialog lives on the heap and
  // deletes itself when closed.
  dialog->open();
}

QCoro::Task<> ManagementProductsView::runGroupDelete(QPointer<ManagementProductsView> self, QString name) {
  QCoro::Task<bool> deleting = changeGroups(self, [name](MgmtProductGroupsNotifier& groups) {
    return groups.deleteGroup(name);
  });
  if (!co_await std::move(deleting) || !self) co_return;
  // Set before the rebuilds, so the toolbar switches off the group tools at once instead of asking
  // about a group that no longer exists.
  self->selectedGroup_ = kMgmtRootGroup;
  self->rebuildTools();
  self->rebuildBody();
  Q_EMIT self->groupsChanged();
}

}  // namespace orvo
