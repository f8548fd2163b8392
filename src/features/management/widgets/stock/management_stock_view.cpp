/*
 * Builds two management pages over fixed sample rows: a stock table with status switches, search
 * and totals, and a price table with a name filter. Each page keeps its filter state in members; a
 * setter stores the change and calls refresh(), which filters the samples anew and hands the table
 * a fresh row source. The product group names arrive separately through a watched provider, whose
 * callback fills the group list and tells the page body whether to show the spinner, the error or
 * the content. Rows do not depend on those names, so a failed load hides the table without
 * emptying it.
 */
#include "features/management/widgets/stock/management_stock_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_mode_labels.h"
#include "core/utils/api_json.h"
#include "core/utils/fixed_decimals.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/products/product_group_tree.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/management/widgets/stock/price_lists_vertical_split.h"
#include "features/management/widgets/stock/stock_summary_footer.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

QString two(double v) { return formatDecimal(v, 2); }
// Whole quantities show without decimals, the rest through two(). The tolerance absorbs
// floating-point noise: 2.9999999999 is 1e-10 from 3 and prints "3", while 2.5 is 0.5 from its
// rounded value and keeps its decimals. NaN and infinity fail the comparison, so they never reach
// the integer cast, where the result would be undefined.
QString quantityText(double q) {
  return std::abs(q - std::round(q)) < 1e-9 ? QString::number(static_cast<qint64>(std::round(q))) : two(q);
}

// The rows of the stock table.
class StockRows final : public ManagementTableSource {
public:
  explicit StockRows(QList<MgmtStockItem> rows) : rows_(std::move(rows)) {}
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  // The product code, not the row position, is the key, because positions shift with each filter
  // change. Codes must therefore be unique among the rows.
  QString rowKey(int row) const override { return QString::number(rows_[row].code); }
  // Cells are chosen by column id, so these strings have to match the ids in the column
  // definitions of ManagementStockView. An id without a branch gives an empty cell. The row is not
  // range-checked; it must lie below rowCount().
  QString cellText(int row, const QString& id) const override {
    const MgmtStockItem& r = rows_[row];
    if (id == u"status") return QStringLiteral("●");
    if (id == u"index") return QString::number(row + 1);
    if (id == u"code") return QString::number(r.code);
    if (id == u"name") return r.name;
    if (id == u"quantity") return quantityText(r.quantity);
    if (id == u"costPrice") return two(r.costPrice);
    if (id == u"cost") return two(r.cost);
    if (id == u"costInclTax") return two(r.costInclTax);
    if (id == u"value") return two(r.value);
    if (id == u"valueInclTax") return two(r.valueInclTax);
    return {};
  }
  // The dot is the same text in each row, so the status column offers nothing to sort by. The
  // index column sorts by product code instead of its displayed position: if water is the only row
  // left, it shows "1" but sorts as "2".
  QString sortText(int row, const QString& id) const override {
    if (id == u"status") return {};
    if (id == u"index") return QString::number(rows_[row].code);
    return cellText(row, id);
  }
  // Only the dot is toned: red for negative, dark grey for non-zero, light grey for zero. Other
  // cells return a default emphasis.
  ManagementCellEmphasis cellEmphasis(int row, const QString& id) const override {
    if (id != u"status") return {};
    const auto s = rows_[row].status();
    return {.tone = QColor(s == MgmtStockItem::Status::negative ? 0xFFE53935
                           : s == MgmtStockItem::Status::nonZero ? 0xFF555555
                                                                 : 0xFFBDBDBD)};
  }

private:
  // Set once at construction. refresh() replaces the whole source rather than editing this list,
  // so row indices stay valid for as long as a source lives.
  QList<MgmtStockItem> rows_;
};

// The price table's rows. Markup and taxes are already text and pass through unformatted, while
// both money columns go through two(). Sorting and emphasis are left to the base class.
class PriceRows final : public ManagementTableSource {
public:
  explicit PriceRows(QList<MgmtPriceItem> rows) : rows_(std::move(rows)) {}
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  QString rowKey(int row) const override { return QString::number(rows_[row].code); }
  QString cellText(int row, const QString& id) const override {
    const MgmtPriceItem& r = rows_[row];
    if (id == u"code") return QString::number(r.code);
    if (id == u"product") return r.name;
    if (id == u"costPrice") return two(r.costPrice);
    if (id == u"markup") return r.markup;
    if (id == u"price") return two(r.price);
    if (id == u"taxInclusive") return r.taxInclusive ? QStringLiteral("✓") : QString();
    if (id == u"taxes") return r.taxes;
    return {};
  }

private:
  QList<MgmtPriceItem> rows_;
};

QWidget* horizontalLine() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  // A plain widget does not paint its own palette colour by default; without this flag the line
  // would not show its grey.
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(0xFFDCDCDC));
  line->setPalette(pal);
  return line;
}

// A pane's bold heading over its grey note, the note wrapped over as many lines as the pane's width needs.
void addPaneHeading(QVBoxLayout* layout, const QString& heading, const QString& note, const QString& noteName) {
  auto* title = new QLabel(heading);
  // Plain text keeps Qt from guessing the format, so a "<" in a heading is shown instead of being
  // read as markup.
  title->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto* text = new QLabel(note);
  text->setObjectName(noteName);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setStyleSheet(QStringLiteral("color: #777777;"));
  // Vertically, Minimum lets the layout stretch the note but not squeeze it below its size hint,
  // which would cut off wrapped lines.
  text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  layout->addWidget(text);
}

// Turns an empty page into a white frame with the toolbar on top and the body below. The page must
// not have a layout yet, as this installs one; the toolbar and body become its children. Only the
// body has a stretch factor, so it takes the height left by the toolbar.
QWidget* pageFrame(QWidget* page, const QList<LocalizedToolDef>& tools, QWidget* body) {
  page->setAutoFillBackground(true);
  QPalette pal = page->palette();
  pal.setColor(QPalette::Window, Qt::white);
  page->setPalette(pal);
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(new ManagementToolbarRow(tools, 76, 88, page));
  l->addWidget(body, 1);
  return page;
}

}  // namespace

// Puts the three pages into the stack, which becomes their parent and so deletes the content along
// with itself. The spinner stays current until the first follow() call, so a page never starts on
// content whose group names are unknown.
GroupNamesBody::GroupNamesBody(QWidget* content, const QString& namePrefix, QWidget* parent)
    : QStackedWidget(parent), content_(content) {
  setObjectName(namePrefix + QStringLiteral("Body"));
  spinnerBox_ = new QWidget;
  spinnerBox_->setObjectName(namePrefix + QStringLiteral("Loading"));
  auto* spinnerLayout = new QVBoxLayout(spinnerBox_);
  spinnerLayout->addWidget(new BusySpinner(28, QColor::fromRgba(0xFF00A1E4), 2.5), 0, Qt::AlignCenter);
  error_ = new QLabel;
  error_->setObjectName(namePrefix + QStringLiteral("Error"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #777777;"));
  addWidget(spinnerBox_);
  addWidget(error_);
  addWidget(content_);
  setCurrentWidget(spinnerBox_);
}

// Picks the single visible page. showsLoading() and showsContent() read the current widget, so
// their answers change with this call.
void GroupNamesBody::follow(const AsyncValue<QStringList>& names) {
  // The names stay shown while they reload; a failure without names shows its message.
  if (names.hasValue()) {
    setCurrentWidget(content_);
  } else if (names.hasError()) {
    error_->setText(ApiJson::messageFor(names.error()));
    setCurrentWidget(error_);
  } else {
    setCurrentWidget(spinnerBox_);
  }
}

// Values follow the field order of MgmtStockItem, with the unit left empty. The cost is stored,
// not computed on reading: for cake it is -2 x 260.87 = -521.74, so a changed quantity or cost
// price needs a changed cost too. All four quantities are negative, so the non-zero and zero
// badges stay at 0 with this data.
QList<MgmtStockItem> SampleStockItems::items() {
  return {{1, QStringLiteral("cake"), QStringLiteral("sdcds"), -2, {}, 260.87, -521.74, -600.0, -626.09, -720.0},
          {2, QStringLiteral("water"), QStringLiteral("Products"), -1, {}, 100.0, -100.0, -115.0, -100.0, -115.0},
          {3, QStringLiteral("coffe"), QStringLiteral("Products"), -1, {}, 50.0, -50.0, -35.0, -50.0, -35.0},
          {4, QStringLiteral("rice"), QStringLiteral("Products"), -1, {}, 0.0, 0.0, 0.0, 0.0, 0.0}};
}

// Price and markup are independent stored values, and nothing derives one from the other: cake's
// 300 plus 20% is entered as 360. Rows are listed by name, which is why code 2 comes last.
QList<MgmtPriceItem> MgmtPriceItem::samples() {
  return {{1, QStringLiteral("cake"), QStringLiteral("sdcds"), 300.0, QStringLiteral("20%"), 360.0, true, QStringLiteral("15%")},
          {3, QStringLiteral("coffe"), QStringLiteral("Products"), 50.0, QStringLiteral("0%"), 50.0, true, {}},
          {4, QStringLiteral("rice"), QStringLiteral("Products"), 0.0, QStringLiteral("0%"), 0.0, false, {}},
          {2, QStringLiteral("water"), QStringLiteral("Products"), 100.0, QStringLiteral("0%"), 100.0, true, {}}};
}

DemoGroupList::DemoGroupList(QWidget* parent) : QWidget(parent), tree_(new ProductGroupTree(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(tree_);
  // Signal to signal: a choice in the tree is passed on unchanged, and the page answers by calling
  // setGroups() with it.
  connect(tree_, &ProductGroupTree::selected, this, &DemoGroupList::selected);
}

// Replaces names and selection together, so a caller changing only one has to pass the other
// again. Here "selected" is the parameter, which hides the signal of the same name.
void DemoGroupList::setGroups(const QStringList& groups, const QString& selected) {
  tree_->setState({.groups = groups, .selected = selected});
}

ManagementStockView::ManagementStockView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("managementStockView"));
  auto* content = new QWidget;
  auto* cl = new QVBoxLayout(content);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(0);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("stockSwitchBar"));
  // A minimum rather than a fixed height, so the bar can grow when the switches wrap.
  bar->setMinimumHeight(36);
  auto* bl = new QHBoxLayout(bar);
  bl->setContentsMargins(8, 0, 8, 0);
  bl->setSpacing(22);
  // The switches stand in one row while it holds them whole, else they wrap onto further rows.
  auto* switches = new QWidget;
  switches->setObjectName(QStringLiteral("stockSwitches"));
  auto* flow = new PosFlowLayout(switches, 22, 4);
  flow->setContentsMargins(0, 8, 0, 8);
  // Labels, colours, badges_ and shown_ share one index, which is also the numeric value of
  // MgmtStockItem::Status: 0 negative, 1 nonZero, 2 zero. Reordering the enum or one of these
  // arrays alone would tie a switch to the wrong rows.
  const char* labels[] = {"Negative quantity", "Non zero quantity", "Zero quantity"};
  const unsigned colors[] = {0xFFE53935, 0xFF00A1E4, 0xFF43A047};
  for (int i = 0; i < 3; ++i) {
    // The switches start on, in step with shown_, which starts all true.
    auto* toggle = new ManagementSplitToggle(QString::fromLatin1(labels[i]), true);
    toggle->setObjectName(QStringLiteral("stockSwitch%1").arg(i));
    connect(toggle, &ManagementSplitToggle::toggled, this,
            [this, i](bool on) { setStatusShown(static_cast<MgmtStockItem::Status>(i), on); });
    flow->addWidget(toggle);
  }
  bl->addWidget(switches, 1);
  for (int i = 0; i < 3; ++i) {
    badges_[i] = new QLabel;
    badges_[i]->setFixedSize(24, 18);
    badges_[i]->setAlignment(Qt::AlignCenter);
    // The mask drops the alpha byte and the padding keeps six hex digits: 0xFF00A1E4 becomes
    // 0x00A1E4 and prints "00a1e4". Without the padding it would be "a1e4", which is a different
    // colour to a style sheet.
    badges_[i]->setStyleSheet(QStringLiteral("QLabel { background: #%1; color: white; border-radius: 2px; font-weight: 600; }")
                                  .arg(colors[i] & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    bl->addWidget(badges_[i]);
  }
  cl->addWidget(bar);
  auto* filter = new QHBoxLayout;
  auto* modes = new ProductSearchFilterButtons(mode_, 36, 36);
  auto* search = new QLineEdit;
  search->setObjectName(QStringLiteral("stockSearch"));
  search->setPlaceholderText(ProductSearchModeLabels::placeholder(mode_, true));
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("stockCount"));
  count_->setContentsMargins(12, 0, 12, 0);
  filter->addWidget(modes);
  filter->addWidget(search, 1);
  filter->addWidget(count_);
  cl->addLayout(filter);
  table_ = new ManagementTable;
  table_->setObjectName(QStringLiteral("stockTable"));
  struct Def {
    const char* id;
    double w;
    bool centred;
    bool right;
  };
  // Each id serves twice: it looks up the translated label and it is what StockRows compares
  // against. The two flags are centred, then right-aligned; the price table's definitions have
  // them the other way round.
  const Def defs[] = {{"status", 40, true, false}, {"index", 32, true, false}, {"code", 44, true, false},
                      {"name", 100, false, false}, {"quantity", 72, false, true}, {"unit", 72, false, false},
                      {"costPrice", 72, false, true}, {"cost", 72, false, true}, {"costInclTax", 88, false, true},
                      {"value", 72, false, true}, {"valueInclTax", 96, false, true}};
  QList<ManagementTableColumn> columns;
  for (const Def& d : defs) {
    const QString id = QString::fromLatin1(d.id);
    // Only the index column is flagged as the row number.
    columns.append({.id = id, .label = tableColumnLabel(QStringLiteral("stock"), id), .width = d.w, .centred = d.centred,
                    .rightAligned = d.right, .rowNumber = id == QStringLiteral("index")});
  }
  table_->setColumns(columns);
  table_->setFillColumn(QStringLiteral("name"));
  table_->setMinimumColumnWidth(36);
  table_->setShortenLabels(true);
  table_->setHeaderFontSizes(11, 11);
  footer_ = new StockSummaryFooter(table_);
  table_->setFooterWidget(footer_);
  cl->addWidget(table_, 1);
  groups_ = new DemoGroupList;
  auto* split = new ProductGroupSplit(groups_, content, {.initialLeftWidth = 142, .minLeftWidth = 100, .minRightWidth = 220, .maxLeftFraction = 0.35});
  body_ = new GroupNamesBody(split, QStringLiteral("stock"));
  pageFrame(this, stockTools(), body_);
  connect(groups_, &DemoGroupList::selected, this, &ManagementStockView::selectGroup);
  // mode_ is read when the text changes, not when the connection is made, so typing uses the mode
  // chosen last.
  connect(search, &QLineEdit::textChanged, this, [this](const QString& t) { setSearch(t, mode_); });
  // A new mode changes the buttons and the placeholder first, then filters again with the text
  // already stored in search_.
  connect(modes, &ProductSearchFilterButtons::modeChosen, this, [this, modes, search](ProductSearchMode m) {
    modes->setCurrentMode(m);
    search->setPlaceholderText(ProductSearchModeLabels::placeholder(m, true));
    setSearch(search_, m);
  });
  // The callback writes to groups_ and body_, so both must be created before this call. While no
  // names are available the list gets an empty set, but group_ is kept, so the selection is passed
  // again when names arrive. The table needs no refresh, because rows are filtered by group_
  // alone.
  consumer_->watch(mgmtProductGroupsProvider, [this](const AsyncValue<QStringList>& names) {
    groupNames_ = names.valueOrNull().value_or(QStringList());
    groups_->setGroups(groupNames_, group_);
    body_->follow(names);
  });
  // Fills the table, footer, badges and count label for the first time; it has to stay after the
  // creation of all of them.
  refresh();
}

// The rows that pass the group and the search, before the status switches. statusCounts() and
// shownRows() both start here, which keeps the badges and the table on the same filter. Choosing
// kMgmtRootGroup skips the group test; choosing "sdcds" leaves only cake for the search test.
QList<MgmtStockItem> ManagementStockView::candidates() const {
  QList<MgmtStockItem> out;
  for (const MgmtStockItem& r : SampleStockItems::items()) {
    if (group_ != kMgmtRootGroup && r.group != group_) continue;
    if (!matchesProductSearch(QString::number(r.code), mode_, r.name, search_, {}, {}, r.group)) continue;
    out.append(r);
  }
  return out;
}

// Ignores the switches on purpose of the badge: it tells how many rows a switch governs even while
// that switch is off. With cake as the only candidate the result is {1, 0, 0}, shown or hidden.
std::array<int, 3> ManagementStockView::statusCounts() const {
  std::array<int, 3> counts{0, 0, 0};
  for (const MgmtStockItem& r : candidates()) ++counts[static_cast<int>(r.status())];
  return counts;
}

QList<MgmtStockItem> ManagementStockView::shownRows() const {
  QList<MgmtStockItem> out;
  for (const MgmtStockItem& r : candidates()) {
    if (shown_[static_cast<int>(r.status())]) out.append(r);
  }
  return out;
}

// Rebuilds everything visible from the current filter state, so each setter has to call it after
// storing its change. Totals and the count label cover the shown rows, while the badges cover the
// candidates. With all four samples shown the totals are -671.74, -750, -776.09 and -870; with
// none shown they are 0.
void ManagementStockView::refresh() {
  const QList<MgmtStockItem> rows = shownRows();
  table_->setSource(std::make_shared<StockRows>(rows));
  double cost = 0, costIncl = 0, value = 0, valueIncl = 0;
  for (const MgmtStockItem& r : rows) {
    cost += r.cost;
    costIncl += r.costInclTax;
    value += r.value;
    valueIncl += r.valueInclTax;
  }
  // Four doubles in a row: swapping two of them would still compile, so keep the order cost, cost
  // with tax, value, value with tax.
  footer_->setTotals(cost, costIncl, value, valueIncl);
  const std::array<int, 3> counts = statusCounts();
  for (int i = 0; i < 3; ++i) badges_[i]->setText(QString::number(counts[i]));
  // The qualifier is needed: inside a QObject class a bare tr would find QObject::tr first.
  count_->setText(orvo::tr(QStringLiteral("management.products.product_count"), {{QStringLiteral("count"), static_cast<int>(rows.size())}}));
}

// Hands the choice back to the list with the stored names, so the list also follows when the call
// does not come from a click in the tree.
void ManagementStockView::selectGroup(const QString& group) {
  group_ = group;
  groups_->setGroups(groupNames_, group_);
  refresh();
}

// Takes text and mode together and filters once; the callers in the constructor pass the stored
// value for whichever did not change.
void ManagementStockView::setSearch(const QString& text, ProductSearchMode mode) {
  search_ = text;
  mode_ = mode;
  refresh();
}

void ManagementStockView::setStatusShown(MgmtStockItem::Status status, bool shown) {
  shown_[static_cast<int>(status)] = shown;
  refresh();
}

// Builds the page from the inside out: the two left panels, the table side, then the split around
// them and the body around that. refresh() comes last because it writes to table_ and count_.
ManagementPriceListsView::ManagementPriceListsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("managementPriceListsView"));
  // Left: the price-list choice over the product groups, split by a handle.
  auto* listsPanel = new QWidget;
  auto* ll = new QVBoxLayout(listsPanel);
  ll->setContentsMargins(8, 8, 8, 0);
  addPaneHeading(ll, QStringLiteral("Price lists"), QStringLiteral("Select product prices or price list to edit"),
                 QStringLiteral("priceListsNote"));
  auto* lists = new QListWidget;
  lists->setObjectName(QStringLiteral("priceListChoice"));
  lists->setFrameShape(QFrame::NoFrame);
  lists->setMinimumHeight(28);  // one tile: the heading and its note come first
  // The chosen tile has the accent fill with a white icon and text.
  QIcon tag = lineIconSet(LineIcon::priceTag, QColor::fromRgba(0xFF333333), 18);
  // Item views draw a selected item's icon in Selected mode, so this pixmap replaces the dark one
  // on the accent fill.
  tag.addPixmap(lineIconPixmap(LineIcon::priceTag, Qt::white, 18), QIcon::Selected);
  auto* tile = new QListWidgetItem(tag, kMgmtRootGroup);
  lists->addItem(tile);
  tile->setSelected(true);
  ll->addWidget(lists, 1);
  auto* groupsPanel = new QWidget;
  auto* gl = new QVBoxLayout(groupsPanel);
  gl->setContentsMargins(8, 8, 8, 0);
  addPaneHeading(gl, QStringLiteral("Product groups"), QStringLiteral("Filter items by product groups"),
                 QStringLiteral("productGroupsNote"));
  groups_ = new DemoGroupList;
  gl->addWidget(groups_, 1);
  split_ = new PriceListsVerticalSplit(listsPanel, groupsPanel);
  // Right: the filter bar over the table.
  auto* right = new QWidget;
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(0);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("priceListsFilterBar"));
  bar->setFixedHeight(36);
  auto* filter = new QHBoxLayout(bar);
  filter->setContentsMargins(0, 0, 0, 0);
  filter->setSpacing(0);
  // Four boxes that take no pointer: "*", the column view, "#" and the tag (shown active).
  struct Box {
    const char* text;
    std::optional<LineIcon> icon;
    bool active;
  };
  const Box boxes[] = {{"*", std::nullopt, false}, {"", LineIcon::summary, false}, {"#", std::nullopt, false},
                       {"", LineIcon::priceTag, true}};
  for (const Box& b : boxes) {
    auto* box = new QLabel;
    box->setObjectName(QStringLiteral("priceListsFilterBox"));
    // The style sheet below does not select on this property; the colours are written into it
    // directly, so changing the property later would not recolour the box.
    box->setProperty("active", b.active);
    box->setFixedSize(36, 36);
    box->setAlignment(Qt::AlignCenter);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor ink = QColor::fromRgba(b.active ? 0xFF00A1E4 : 0xFF555555);
    if (b.icon) {
      // Drawn for the view's pixel ratio at construction and not redrawn later.
      box->setPixmap(lineIconPixmap(*b.icon, ink, 18, devicePixelRatioF()));
    } else {
      box->setText(QString::fromLatin1(b.text));
    }
    box->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-right: 1px solid #DCDCDC; font-weight: 600; }")
            .arg(ink.name(), b.active ? QStringLiteral("#E1F5FE") : QStringLiteral("white")));
    filter->addWidget(box);
  }
  auto* search = new QLineEdit;
  search->setObjectName(QStringLiteral("priceListsSearch"));
  search->setFrame(false);
  search->setPlaceholderText(QStringLiteral("Product name"));
  search->addAction(lineIconSet(LineIcon::search, QColor::fromRgba(0xFF777777), 16), QLineEdit::TrailingPosition);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("priceListsCount"));
  count_->setContentsMargins(12, 0, 12, 0);
  filter->addWidget(search, 1);
  filter->addWidget(count_);
  rl->addWidget(bar);
  rl->addWidget(horizontalLine());
  table_ = new ManagementTable;
  table_->setObjectName(QStringLiteral("priceListTable"));
  table_->setRowHeights(26, std::nullopt);  // lower rows than the classic look's own
  QList<ManagementTableColumn> columns;
  struct Def {
    const char* id;
    double w;
    bool right;
    bool centred;
  };
  // The flags here are right-aligned, then centred, the reverse of the stock table's, so rows
  // cannot be copied between the two lists unchanged. The ids must match those in
  // PriceRows::cellText().
  const Def defs[] = {{"code", 44, false, true}, {"product", 100, false, false}, {"costPrice", 80, true, false},
                      {"markup", 64, false, true}, {"price", 72, true, false}, {"taxInclusive", 88, false, true},
                      {"taxes", 60, false, true}};
  for (const Def& d : defs) {
    const QString id = QString::fromLatin1(d.id);
    columns.append({.id = id, .label = tableColumnLabel(QStringLiteral("price_lists"), id), .width = d.w,
                    .centred = d.centred, .rightAligned = d.right, .bold = id == QStringLiteral("taxInclusive")});
  }
  table_->setColumns(columns);
  table_->setFillColumn(QStringLiteral("product"));
  table_->setMinimumColumnWidth(36);
  table_->setShortenLabels(true);
  table_->setHeaderFontSizes(11, 11);
  rl->addWidget(table_, 1);
  // Stacked on a phone, the band holds the price-list choice at its least height over a tree of a tree's
  // usual height.
  auto* split = new ProductGroupSplit(split_, right,
                                      {.initialLeftWidth = 168,
                                       .minLeftWidth = 100,
                                       .minRightWidth = 220,
                                       .maxLeftFraction = 0.35,
                                       .stackedExtraHeight = PriceListsVerticalSplit::kMinPanel + PriceListsSplitHandle::kHeight});
  body_ = new GroupNamesBody(split, QStringLiteral("priceLists"));
  pageFrame(this, priceListTools(), body_);
  connect(groups_, &DemoGroupList::selected, this, &ManagementPriceListsView::selectGroup);
  connect(search, &QLineEdit::textChanged, this, &ManagementPriceListsView::setQuery);
  consumer_->watch(mgmtProductGroupsProvider, [this](const AsyncValue<QStringList>& names) {
    groupNames_ = names.valueOrNull().value_or(QStringList());
    groups_->setGroups(groupNames_, group_);
    body_->follow(names);
  });
  refresh();
}

// Matches the query against the name only, ignoring case and surrounding spaces: " CO " becomes
// "co" and finds coffe. A query of blanks alone becomes empty and filters nothing. The group test
// works as on the stock page.
QList<MgmtPriceItem> ManagementPriceListsView::shownRows() const {
  QList<MgmtPriceItem> out;
  const QString q = query_.trimmed().toLower();
  for (const MgmtPriceItem& r : MgmtPriceItem::samples()) {
    if (group_ != kMgmtRootGroup && r.group != group_) continue;
    if (!q.isEmpty() && !r.name.toLower().contains(q)) continue;
    out.append(r);
  }
  return out;
}

// The count is that of the rows left after filtering, so it reads 4 with no filter and 0 when
// nothing matches.
void ManagementPriceListsView::refresh() {
  const QList<MgmtPriceItem> rows = shownRows();
  table_->setSource(std::make_shared<PriceRows>(rows));
  count_->setText(QStringLiteral("Products count: ") + QString::number(rows.size()));
}

void ManagementPriceListsView::selectGroup(const QString& group) {
  group_ = group;
  groups_->setGroups(groupNames_, group_);
  refresh();
}

// Runs on each resize, so a change between phone and wide layout is picked up here. setMinBottom()
// returns at once when the value is unchanged, and its relayout moves only the split's children,
// so it does not resize this view again.
void ManagementPriceListsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Stacked on a phone, the groups keep a tree's usual height and the price-list choice its least.
  split_->setMinBottom(AppAdaptive::isMobile(this) ? AppAdaptive::scale(this, 148, 120)
                                                  : PriceListsVerticalSplit::kMinPanel);
}

// Stores the text as typed; shownRows() does the trimming and lower-casing.
void ManagementPriceListsView::setQuery(const QString& query) {
  query_ = query;
  refresh();
}

}  // namespace orvo
