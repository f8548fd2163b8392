/*
 * Shows the add-on groups as a tree beside a table, with an editor at the side for a group or one
 * of its options. The provider's list is kept in groups_, and rebuild() draws the tree, tools and
 * rows from it together with the chosen node, group id, option index and search. The editor works
 * on its own copy of a group and only asks for a save; the view turns its fields into a draft and
 * sends that through a coroutine. Saving and deleting share saving_, so neither starts while the
 * other runs. Both coroutines check that the view still exists after waiting, before they touch
 * it.
 */
#include "features/management/widgets/addons/management_addons_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/providers/app_providers.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_mode_labels.h"
#include "core/utils/money.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/products/product_group_tree.h"
#include "features/management/widgets/products/toolbar_connection_dot.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_question.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

// The key is appended to a fixed prefix: "empty" is looked up as "management.addons.empty".
QString addonsText(const QString& key) { return orvo::tr(QStringLiteral("management.addons.") + key); }

// Rethrows the stored exception to learn its type. The first matching handler wins, so
// ApiException has to stay ahead of std::exception to get its own display text. The pointer must
// hold an exception: rethrowing a null one is undefined.
QString addonFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.displayMessage();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return commonLabel(QStringLiteral("error"));
  }
}

QString priceText(double price) { return formatMoney(price); }

// An option row of the group editor: the price and remove place fixed, and the width below which a name
// field cannot show an ordinary name ("Chili sauce") whole.
constexpr int kOptionPriceWidth = 72;
constexpr int kOptionRemoveWidth = 28;
constexpr int kOptionGap = 6;
constexpr int kOptionNameMinWidth = 120;

}  // namespace

// One class serves four editors. Without optionMode it edits the whole group, or a new one when
// group is empty; with optionMode it edits the option at optionIndex, or a new one when there is
// no index. The group is held by value, so a list that reloads while the editor is open does not
// change what is being edited. Fields belonging to the other mode are not created, and the methods
// below test for that or branch on optionMode_.
NewAddonGroupPanel::NewAddonGroupPanel(std::optional<AddonGroup> group, bool optionMode, std::optional<int> optionIndex,
                                       QWidget* parent)
    : QWidget(parent), group_(std::move(group)), optionMode_(optionMode), optionIndex_(optionIndex) {
  setObjectName(QStringLiteral("addonGroupPanel"));
  auto* form = new QWidget;
  auto* l = new QVBoxLayout(form);
  l->setContentsMargins(0, 0, 0, 0);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("addonError"));
  error_->setStyleSheet(QStringLiteral("color: #DC2626;"));
  error_->setWordWrap(true);
  error_->hide();
  priceError_ = new QLabel;
  priceError_->setObjectName(QStringLiteral("addonPriceError"));
  priceError_->setStyleSheet(QStringLiteral("color: #DC2626;"));
  priceError_->setWordWrap(true);
  priceError_->hide();
  QString title;
  if (optionMode_) {
    title = addonsText(optionIndex_ ? QStringLiteral("edit_option") : QStringLiteral("new_option"));
    std::optional<AddonOption> option;
    // An index outside the list leaves the fields blank instead of reading past the end. With
    // three options the indexes 0 to 2 fill the fields, 3 does not. buildDraft() makes the same
    // test and then appends the option.
    if (group_ && optionIndex_ && *optionIndex_ >= 0 && *optionIndex_ < static_cast<int>(group_->options.size())) {
      option = group_->options[*optionIndex_];
    }
    // The message stands above the option's fields.
    l->addWidget(error_);
    l->addWidget(new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_name")), true));
    optionName_ = nameField(option ? option->name : QString(), QStringLiteral("optionName"));
    l->addWidget(optionName_);
    l->addWidget(new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_name_en")), false));
    optionNameEn_ = nameField(option ? option->nameEn.value_or(QString()) : QString(), QStringLiteral("optionNameEn"));
    l->addWidget(optionNameEn_);
    l->addWidget(new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_price")), false));
    optionPrice_ = new QLineEdit(option ? priceText(option->price) : QStringLiteral("0"));
    optionPrice_->setObjectName(QStringLiteral("optionPrice"));
    optionPrice_->setFixedWidth(120);
    optionPrice_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->addWidget(optionPrice_);
    l->addWidget(priceError_);
    connect(optionName_, &QLineEdit::textChanged, this, &NewAddonGroupPanel::refresh);
    connect(optionPrice_, &QLineEdit::textChanged, this, &NewAddonGroupPanel::refresh);
  } else {
    title = addonsText(group_ ? QStringLiteral("edit_group") : QStringLiteral("new_group"));
    l->addWidget(new ManagementEditorFieldLabel(addonsText(QStringLiteral("group_name")), false));
    name_ = nameField(group_ ? group_->name : QString(), QStringLiteral("addonGroupName"));
    l->addWidget(name_);
    // The message stands under the group name.
    l->addWidget(error_);
    // A new group starts as single choice, not required and active. The toggles write into these
    // three members, and buildDraft() reads the members, not the toggles.
    multiple_ = group_ && group_->isMultiSelect();
    required_ = group_ && group_->isRequired;
    active_ = !group_ || group_->isActive;
    auto* multiple = new ManagementSplitToggle(addonsText(QStringLiteral("pick_any")), multiple_);
    auto* required = new ManagementSplitToggle(addonsText(QStringLiteral("required")), required_);
    auto* active = new ManagementSplitToggle(addonsText(QStringLiteral("active")), active_);
    connect(multiple, &ManagementSplitToggle::toggled, this, [this](bool v) { multiple_ = v; });
    connect(required, &ManagementSplitToggle::toggled, this, [this](bool v) { required_ = v; });
    connect(active, &ManagementSplitToggle::toggled, this, [this](bool v) { active_ = v; });
    l->addWidget(multiple);
    l->addWidget(required);
    l->addWidget(active);
    l->addWidget(new ManagementEditorFieldLabel(addonsText(QStringLiteral("options")), false));
    // The rows' column labels: name (3 shares), English name (2 shares), price (72) and the remove place.
    // A narrow editor wraps them rather than widening the rows past its edge.
    heads_ = new QWidget;
    heads_->setObjectName(QStringLiteral("optionHeads"));
    auto* heads = new QHBoxLayout(heads_);
    heads->setContentsMargins(0, 0, 0, 0);
    // The same gap as kOptionGap in the rows; a different value here would shift the labels away
    // from their columns.
    heads->setSpacing(6);
    auto* nameHead = new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_name")), false);
    auto* nameEnHead = new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_name_en")), false);
    auto* priceHead = new ManagementEditorFieldLabel(addonsText(QStringLiteral("option_price")), false);
    for (QLabel* head : {nameHead, nameEnHead, priceHead}) head->setWordWrap(true);
    // Covers the price field, the gap and the remove button, 72 + 6 + 28 = 106, so that the two
    // name labels share exactly the width the two name fields share below. Change it together with
    // kOptionPriceWidth, kOptionGap and kOptionRemoveWidth.
    priceHead->setFixedWidth(72 + 6 + 28);
    heads->addWidget(nameHead, 3, Qt::AlignBottom);
    heads->addWidget(nameEnHead, 2, Qt::AlignBottom);
    heads->addWidget(priceHead, 0, Qt::AlignBottom);
    l->addWidget(heads_);
    rowsHost_ = new QWidget;
    rowsHost_->setObjectName(QStringLiteral("optionRows"));
    // The width of this host, not that of the panel, decides how the rows are laid out, so its
    // resize events are watched in eventFilter().
    rowsHost_->installEventFilter(this);
    rows_ = new QVBoxLayout(rowsHost_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    l->addWidget(rowsHost_);
    l->addWidget(priceError_);
    auto* add = new QPushButton(addonsText(QStringLiteral("add_option")));
    add->setObjectName(QStringLiteral("addOption"));
    connect(add, &QPushButton::clicked, this, [this] { addOptionRow(); });
    l->addWidget(add);
    if (group_) {
      // The option's id goes along with its row, so buildDraft() can hand it back even after the
      // name and price have been changed.
      for (const AddonOption& o : group_->options) {
        addOptionRow(o.name, priceText(o.price), o.id, o.nameEn.value_or(QString()));
      }
    }
    // A group always has a row to fill in.
    if (rowList_.isEmpty()) addOptionRow();
    // refresh() never clears a message under the name, so typing does it here; otherwise "name
    // exists" would still stand under a name that has since been changed.
    connect(name_, &QLineEdit::textChanged, this, [this] {
      showError(QString());
      refresh();
    });
  }
  l->addStretch();
  auto* scaffold = new ManagementEditorScaffold(title, form, this);
  scaffold_ = scaffold;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);
  connect(scaffold, &ManagementEditorScaffold::saveRequested, this, &NewAddonGroupPanel::requestSave);
  connect(scaffold, &ManagementEditorScaffold::closeRequested, this, &NewAddonGroupPanel::closeRequested);
  connect(scaffold, &ManagementEditorScaffold::cancelRequested, this, &NewAddonGroupPanel::closeRequested);
  // Sets the first state of the save button, the remove buttons and the messages. The calls to
  // refresh() made while the rows were being added returned early, because scaffold_ was not set
  // yet.
  refresh();
}

QLineEdit* NewAddonGroupPanel::nameField(const QString& text, const QString& objectName) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  // A name longer than the field reads from its start, as a name does, not from its end.
  field->setCursorPosition(0);
  // No cap here: a longer name is cut when saved, and the save says so.
  return field;
}

// Adds a row at the end, for an existing option or as a blank one. It does nothing in option mode,
// where there is no row layout. The row has to be in rowList_ before refresh() runs, since the
// count there decides whether the remove buttons show: going from one row to two reveals both.
void NewAddonGroupPanel::addOptionRow(const QString& name, const QString& price, std::optional<qint64> id,
                                      const QString& nameEn) {
  if (!rows_) return;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("optionRow"));
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kOptionGap);
  grid->setVerticalSpacing(kOptionGap);
  auto* n = nameField(name, QStringLiteral("optionRowName"));
  auto* en = nameField(nameEn, QStringLiteral("optionRowNameEn"));
  // Only a null price becomes "0"; an empty but non-null text is kept as it is.
  auto* p = new QLineEdit(price.isNull() ? QStringLiteral("0") : price);
  n->setPlaceholderText(addonsText(QStringLiteral("option_name")));
  en->setPlaceholderText(addonsText(QStringLiteral("option_name_en")));
  p->setPlaceholderText(addonsText(QStringLiteral("option_price")));
  // On one line the names share what the price and the remove place leave; where that would squeeze
  // them, the row stands on three lines (arrangeOptionRows), so they never ask for more than the editor has.
  n->setMinimumWidth(0);
  en->setMinimumWidth(0);
  // A placeholder disappears once the field holds text, and the column labels are hidden when rows
  // are stacked, so the tooltip is what still names a filled field.
  for (QLineEdit* field : {n, en, p}) field->setToolTip(field->placeholderText());
  p->setObjectName(QStringLiteral("optionRowPrice"));
  p->setFixedWidth(kOptionPriceWidth);
  p->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* remove = new QPushButton;
  remove->setObjectName(QStringLiteral("removeOption"));
  remove->setIcon(lineIconSet(LineIcon::minus, QColor::fromRgba(0xFFDC2626), 18));
  remove->setFlat(true);
  remove->setFixedWidth(kOptionRemoveWidth);
  // With a single row the place stays empty: the last row cannot be removed.
  QSizePolicy keep = remove->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  remove->setSizePolicy(keep);
  rows_->addWidget(row);
  rowList_.append({id, n, en, p, remove, grid});
  // A new row takes the arrangement the others have now. arrangeOptionRows() would not correct it
  // later, as it returns early while the arrangement stays the same.
  placeRow(rowList_.last(), stackedRows_);
  connect(p, &QLineEdit::textChanged, this, &NewAddonGroupPanel::refresh);
  // The row is found by its name field and not by a position, because positions shift when earlier
  // rows go. The entry leaves rowList_ at once, so refresh() and buildDraft() no longer see it,
  // while the widgets are deleted later: the button whose click is being handled is a child of
  // that row.
  connect(remove, &QPushButton::clicked, this, [this, row, n] {
    // Hiding the button is not enough to protect the last row, since click() also works on a
    // hidden button and removeOptionRow() uses it.
    if (rowList_.size() < 2) return;
    rowList_.removeIf([n](const Row& r) { return r.name == n; });
    row->hide();
    row->deleteLater();
    refresh();
  });
  refresh();
}

// Only reacts to the resize and passes the event on, so the host still handles it itself.
bool NewAddonGroupPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rowsHost_ && event->type() == QEvent::Resize) arrangeOptionRows();
  return QWidget::eventFilter(watched, event);
}

void NewAddonGroupPanel::arrangeOptionRows() {
  if (!rowsHost_) return;
  // On one line the English name takes 2 of the 5 shares the names split.
  const int names = rowsHost_->width() - kOptionPriceWidth - kOptionRemoveWidth - 3 * kOptionGap;
  // The English name is the narrower of the two, so it decides for both. A host 418 wide leaves
  // 418 - 72 - 28 - 18 = 300 for the names and 300 * 2 / 5 = 120 for the English one, which still
  // fits on one line. At 417 the result is 119 and the rows are stacked.
  const bool stacked = names * 2 / 5 < kOptionNameMinWidth;
  // Moving the widgets can change the host's height and so bring another resize event. With an
  // unchanged width the answer is the same and the work ends here instead of repeating.
  if (stacked == stackedRows_) return;
  stackedRows_ = stacked;
  // The labels describe side by side columns and would match nothing above stacked fields.
  heads_->setVisible(!stacked);
  for (const Row& r : rowList_) placeRow(r, stacked);
}

// Moves a row's four widgets into one of the two arrangements. It serves fresh rows and rows
// already placed: taking a widget out of a grid that does not hold it does nothing. The widgets
// themselves stay, so typed text survives the change.
void NewAddonGroupPanel::placeRow(const Row& row, bool stacked) {
  QGridLayout* grid = row.grid;
  for (QWidget* w : {static_cast<QWidget*>(row.name), static_cast<QWidget*>(row.nameEn),
                     static_cast<QWidget*>(row.price), static_cast<QWidget*>(row.remove)}) {
    grid->removeWidget(w);
  }
  // A grid keeps its column stretches when widgets leave it. Without this reset, column 2 would
  // keep the stretch of the stacked form and the price column would take part of the names' width
  // on one line.
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 0);
  if (stacked) {
    //  [ name               ]
    //  [ English name       ]
    //  [ price ] [-]
    grid->addWidget(row.name, 0, 0, 1, 3);
    grid->addWidget(row.nameEn, 1, 0, 1, 3);
    grid->addWidget(row.price, 2, 0);
    grid->addWidget(row.remove, 2, 1);
    // The unused third column takes the spare width, which keeps the price and the remove button
    // together at the leading edge while the names span all three columns.
    grid->setColumnStretch(2, 1);
  } else {
    grid->addWidget(row.name, 0, 0);
    grid->addWidget(row.nameEn, 0, 1);
    grid->addWidget(row.price, 0, 2);
    grid->addWidget(row.remove, 0, 3);
    // The same 3 to 2 split as the labels in heads_ and as the 2 / 5 in arrangeOptionRows(). All
    // three places have to agree, or labels and fields drift apart and the rows stack at the wrong
    // width.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
  }
}

// Returns the first problem in row order, so one message shows at a time and the next appears once
// that one is solved. Rows without a name are checked too, although buildDraft() leaves them out:
// an unreadable price there also holds back the save.
std::optional<CatalogueAmountProblem> NewAddonGroupPanel::priceProblem() const {
  if (optionMode_) return optionPrice_ ? readCatalogueAmount(optionPrice_->text()).problem : std::nullopt;
  for (const Row& r : rowList_) {
    if (const auto problem = readCatalogueAmount(r.price->text()).problem) return problem;
  }
  return std::nullopt;
}

// Names are judged after cleaning, in the form buildDraft() would save. A group whose rows all
// lack a name still passes here; runSave() refuses it with a message, so the user learns why.
bool NewAddonGroupPanel::canSave() const {
  if (saving_) return false;
  if (priceProblem()) return false;
  if (optionMode_) return group_.has_value() && !cleanCatalogueName(optionName_->text()).isEmpty();
  return !cleanCatalogueName(name_->text()).isEmpty();
}

// Derives the state of buttons and messages from the fields and saving_ afresh, so it can be
// called at any time and has to be called after a change to rows, prices, required names or
// saving_.
void NewAddonGroupPanel::refresh() {
  auto* scaffold = static_cast<ManagementEditorScaffold*>(scaffold_);
  if (!scaffold) return;
  for (const Row& r : rowList_) r.remove->setVisible(rowList_.size() >= 2);
  const std::optional<CatalogueAmountProblem> problem = priceProblem();
  priceError_->setText(problem ? catalogueAmountMessage(*problem) : QString());
  priceError_->setVisible(problem.has_value());
  scaffold->setCanSave(canSave());
  scaffold->setBusy(saving_);
  // An option cannot be saved without its group. The message is set again on each refresh, and
  // canSave() keeps the save button off in the same case.
  if (optionMode_ && !group_) showError(addonsText(QStringLiteral("group_gone")));
}

// Called by runSave() around its work. While it is on, canSave() is false and a second save
// request from the editor goes nowhere.
void NewAddonGroupPanel::setSaving(bool saving) {
  saving_ = saving;
  refresh();
}

void NewAddonGroupPanel::showError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

// Asks isHidden() and not isVisible(), because the latter is false for all children while the
// panel itself is not on screen.
int NewAddonGroupPanel::removeButtonsShown() const {
  int n = 0;
  for (const Row& r : rowList_) n += !r.remove->isHidden();
  return n;
}

// Goes through the button's click, so the guard for the last row and the refresh apply here as
// they do for the user. An index outside the list is ignored.
void NewAddonGroupPanel::removeOptionRow(int index) {
  if (index < 0 || index >= rowList_.size()) return;
  rowList_[index].remove->click();
}

// The panel writes nothing itself. The view listens to this signal, reads buildDraft() and
// nameNotice(), and does the saving.
void NewAddonGroupPanel::requestSave() {
  if (!canSave()) return;
  Q_EMIT saveRequested();
}

// Works on the text as typed, not on the cleaned names, since a notice about shortened names needs
// the full length. Fields of the other mode are null and skipped. It has to be read while the
// editor still exists, which is why saveFromPanel() takes it before the save starts.
QString NewAddonGroupPanel::nameNotice() const {
  QStringList typed;
  for (const QLineEdit* field : {name_, optionName_, optionNameEn_}) {
    if (field) typed << field->text();
  }
  for (const Row& r : rowList_) typed << r.name->text() << r.nameEn->text();
  return catalogueNameNotice(typed);
}

// Produces a whole group in both modes, because saveGroup() is given a whole group. In option mode
// the other options are copied unchanged and just one is replaced or added: with options A and B,
// index 1 gives A and the edited B, no index gives A, B and the new one. Without a group, option
// mode returns an empty draft.
AddonGroupDraft NewAddonGroupPanel::buildDraft() const {
  // An English name that is empty after cleaning becomes "none" instead of an empty text.
  const auto englishName = [](const QLineEdit* field) -> std::optional<QString> {
    const QString text = cleanCatalogueName(field->text());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  AddonGroupDraft d;
  if (optionMode_) {
    if (!group_) return d;
    d.name = group_->name;
    d.nameEn = group_->nameEn;
    d.selectionType = group_->selectionType;
    d.isRequired = group_->isRequired;
    d.isActive = group_->isActive;
    for (const AddonOption& o : group_->options) d.options.push_back({o.id, o.name, o.nameEn, o.price});
    // The price value is taken without looking at its problem, so canSave() must have been true
    // before; saveFromPanel() checks that.
    AddonOptionDraft edited{std::nullopt, cleanCatalogueName(optionName_->text()), englishName(optionNameEn_),
                            readCatalogueAmount(optionPrice_->text()).value};
    if (optionIndex_ && *optionIndex_ >= 0 && *optionIndex_ < static_cast<int>(d.options.size())) {
      // The id has to be read before the next line overwrites the entry, or the edited option
      // would go out without an id, like a new one.
      edited.id = d.options[*optionIndex_].id;
      d.options[*optionIndex_] = edited;
    } else {
      d.options.push_back(edited);
    }
    return d;
  }
  d.name = cleanCatalogueName(name_->text());
  // The group's English name has no field here: an edited group keeps the one it has.
  d.nameEn = group_ ? group_->nameEn : std::nullopt;
  // These are fixed values of the draft, not text for the screen, so they do not go through
  // addonsText() as the labels do.
  d.selectionType = multiple_ ? QStringLiteral("Multiple Choice") : QStringLiteral("Single Choice");
  d.isRequired = required_;
  d.isActive = active_;
  for (const Row& r : rowList_) {
    const QString name = cleanCatalogueName(r.name->text());
    // A row without a name is left out, whatever else it holds.
    if (name.isEmpty()) continue;
    d.options.push_back({r.id, name, englishName(r.nameEn), readCatalogueAmount(r.price->text()).value});
  }
  return d;
}

// Builds the widgets first and starts watching the providers last, because the callbacks use the
// toolbar, tree, table and status label. The status label and the content take turns: the content
// stays hidden until the first list has arrived.
ManagementAddonsView::ManagementAddonsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("managementAddonsView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  toolbar_ = new ManagementToolbarRow({}, 76, 76, this);
  // The tools keep their width: "new_option" and "edit_option" come and go after the group tools without
  // moving them.
  toolbar_->setKeepsToolWidth(true);
  root->addWidget(toolbar_);
  dot_ = new ToolbarConnectionDot(toolbar_);
  status_ = new QLabel;
  status_->setAlignment(Qt::AlignCenter);
  root->addWidget(status_, 1);

  auto* content = new QWidget;
  auto* contentLayout = new QHBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  tree_ = new ProductGroupTree;
  tree_->setObjectName(QStringLiteral("addonTree"));
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  filter_ = new QWidget;
  filter_->setObjectName(QStringLiteral("addonsFilterBar"));
  filterLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, filter_);
  filterLayout_->setContentsMargins(0, 0, 0, 0);
  filterLayout_->setSpacing(0);
  modes_ = new ProductSearchFilterButtons(mode_, 36, 36);
  modes_->setObjectName(QStringLiteral("addonSearchModes"));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("addonSearch"));
  search_->setFrame(false);
  search_->setFixedHeight(36);
  search_->setPlaceholderText(ProductSearchModeLabels::placeholder(mode_, true, QStringLiteral("addons")));
  search_->addAction(lineIconSet(LineIcon::search, QColor(0xFF777777), 16), QLineEdit::TrailingPosition);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("addonCount"));
  count_->setContentsMargins(12, 0, 12, 0);
  count_->setMinimumHeight(36);
  filterLayout_->addWidget(modes_);
  filterLayout_->addWidget(search_, 1);
  filterLayout_->addWidget(count_);
  rightLayout->addWidget(filter_);
  table_ = new ManagementTable;
  table_->setObjectName(QStringLiteral("addonTable"));
  table_->setRowHeights(40, 40);  // the same rows in both looks
  rightLayout->addWidget(table_, 1);
  empty_ = new QLabel(addonsText(QStringLiteral("empty")));
  empty_->setObjectName(QStringLiteral("addonsEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: #777777;"));
  empty_->hide();
  rightLayout->addWidget(empty_, 1);
  browser_ = new ProductGroupSplit(tree_, right,
                                   {.initialLeftWidth = 142,
                                    .minLeftWidth = 100,
                                    .minRightWidth = 220,
                                    .maxLeftFraction = 0.35,
                                    .groups = QStringList(),
                                    .selected = selectedNode_,
                                    .onSelect = [this](const QString& node) { selectNode(node); },
                                    .rootValue = kAddonRootNode});
  contentLayout->addWidget(browser_, 66);
  sideHost_ = new QWidget;
  sideLayout_ = new QVBoxLayout(sideHost_);
  sideLayout_->setContentsMargins(0, 0, 0, 0);
  // With an editor open the width is shared 66 to 34, so 1000 pixels give about 660 to the list
  // and 340 to the editor. A hidden host takes no room and the list has the full width.
  contentLayout->addWidget(sideHost_, 34);
  sideHost_->hide();
  root->addWidget(content, 1);
  messageBar_ = new QLabel;
  messageBar_->setObjectName(QStringLiteral("addonsMessageBar"));
  messageBar_->setStyleSheet(QStringLiteral("QLabel { background: #323232; color: white; padding: 10px; }"));
  messageBar_->hide();
  root->addWidget(messageBar_);
  content->hide();
  browser_->setProperty("content", true);

  connect(tree_, &ProductGroupTree::selected, this, &ManagementAddonsView::selectNode);
  connect(search_, &QLineEdit::textChanged, this, &ManagementAddonsView::setQuery);
  connect(modes_, &ProductSearchFilterButtons::modeChosen, this, &ManagementAddonsView::setSearchMode);
  // A row's key means two things. At the root it is a group's id, and a click enters that group;
  // inside a group it is the option's position in the group's list, and a click selects it.
  connect(table_, &ManagementTable::rowClicked, this, [this](const QString& key) {
    if (!childSelected()) {
      if (const std::optional<AddonGroup> g = groupById(key.toLongLong())) selectNode(g->name);
    } else {
      selectOption(key.toInt());
    }
  });
  connect(table_, &ManagementTable::rowDoubleClicked, this, [this](const QString& key) {
    if (!childSelected()) {
      // The group is chosen first, since openEditGroup() does nothing without a chosen node and
      // group id.
      if (const std::optional<AddonGroup> g = groupById(key.toLongLong())) selectNode(g->name);
      openEditGroup();
    } else {
      selectOption(key.toInt());
      openEditOption();
    }
  });
  // An error that still carries a value keeps the list on screen. Without a value the content
  // gives way to the status text, the failure if there is one and "loading" otherwise, while
  // groups_ keeps the last list received.
  consumer_->watch(mgmtAddonGroupsProvider, [this, content](const AsyncValue<QList<AddonGroup>>& value) {
    ready_ = value.hasValue();
    if (value.hasValue()) groups_ = value.value();
    status_->setText(value.hasError() && !value.hasValue() ? addonFailureText(value.error())
                                                             : commonLabel(QStringLiteral("loading")));
    status_->setVisible(!ready_);
    content->setVisible(ready_);
    rebuild();
  });
  // No value yet counts as online.
  consumer_->watch(isOnlineProvider, [this](const AsyncValue<bool>& online) {
    dot_->setOnline(online.valueOrNull().value_or(true));
  });
  rebuild();
}

void ManagementAddonsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

// By the window's width, as every phone rule: beside the back office's navigation a desktop page is
// narrower than a phone's window.
bool ManagementAddonsView::isPhone() const { return AppAdaptive::isMobile(this); }

// Runs on each resize and again from openPanel(), since an open editor changes what a phone shows:
// the list and toolbar are hidden and the editor gets the whole width. closePanels() brings them
// back.
void ManagementAddonsView::applyWidth() {
  // A phone stacks the filter bar: the mode buttons, the field, the count.
  const bool phone = isPhone();
  table_->header()->setVisible(ManagementTableStyle::of(table_).modern);
  toolbar_->setToolWidth(phone ? 64 : 76);
  filterLayout_->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  filterLayout_->setAlignment(modes_, phone ? Qt::AlignLeading : Qt::Alignment());
  if (panel_) {
    browser_->setVisible(!phone);
    toolbar_->setVisible(!phone);
  }
}

// The typed query stays and is applied again under the new mode.
void ManagementAddonsView::setSearchMode(ProductSearchMode mode) {
  mode_ = mode;
  modes_->setCurrentMode(mode);
  search_->setPlaceholderText(ProductSearchModeLabels::placeholder(mode, true, QStringLiteral("addons")));
  refreshRows();
}

// Returns a copy, so the result stays valid when the provider replaces groups_. No id and an
// unknown id both give an empty result, which callers treat as "group is gone".
std::optional<AddonGroup> ManagementAddonsView::groupById(std::optional<qint64> id) const {
  if (!id) return std::nullopt;
  for (const AddonGroup& g : groups_) {
    if (g.id == *id) return g;
  }
  return std::nullopt;
}

void ManagementAddonsView::rebuildTools() {
  auto tool = [](const char* id, LineIcon icon, bool enabled, std::function<void()> action) {
    return LocalizedToolDef{.id = QString::fromLatin1(id),
                            .icon = icon,
                            .label = toolbarLabel(QStringLiteral("addons"), QString::fromLatin1(id)),
                            .enabled = enabled,
                            .onPressed = std::move(action)};
  };
  // Being on a node is not enough: when selectNode() finds no group of that name there is no id,
  // and editing and deleting stay disabled.
  const bool groupChosen = childSelected() && selectedGroupId_.has_value();
  // The enabled flags are fixed when the tools are built, so this must run again after a change of
  // selection. The option tools are appended behind the group tools and exist only inside a group.
  // Refresh is spawned with the container as its owner, while saving and deleting are spawned with
  // this view.
  QList<LocalizedToolDef> tools{
      tool("refresh", LineIcon::refresh, true,
           [this] { spawn(container_, [&] { return container_->notifier(mgmtAddonGroupsProvider).syncWithCloud(); },
                          "management addons refresh"); }),
      tool("new_group", LineIcon::folderOpen, true, [this] { openNewGroup(); }),
      tool("edit_group", LineIcon::pencil, groupChosen, [this] { openEditGroup(); }),
      tool("delete_group", LineIcon::trash, groupChosen, [this] { deleteSelectedGroup(); })};
  if (childSelected()) {
    tools << tool("new_option", LineIcon::plus, true, [this] { openNewOption(); })
          << tool("edit_option", LineIcon::pencil, selectedOption_.has_value(), [this] { openEditOption(); });
  }
  tools << tool("help", LineIcon::helpCircle, true, {});
  toolbar_->setTools(tools);
}

// Brings the tree, chips, tools and table in line with groups_ and the selection. Code that sets
// the selection members directly, as runSave() and runDelete() do, has to call it afterwards.
void ManagementAddonsView::rebuild() {
  const QStringList names = mgmtAddonChildGroupNames(groups_);
  tree_->setState({.groups = names, .selected = selectedNode_, .rootLabel = kAddonRootNode});
  // On a phone the chips stand in for the tree.
  static_cast<ProductGroupSplit*>(browser_)->setChipGroups(names, selectedNode_);
  rebuildTools();
  refreshRows();
}

// Fills the table with one of two lists: all groups at the root, or the options of the chosen
// group. Both are filtered by the query and mode, and both set their own columns, because the same
// table serves the two lists.
void ManagementAddonsView::refreshRows() {
  // Only the modern look heads the tables with a header row.
  table_->header()->setVisible(ManagementTableStyle::of(table_).modern);
  const QString query = query_.trimmed();
  if (!childSelected()) {
    auto rows = std::make_shared<ManagementTextRows>(
        QStringList{QStringLiteral("name"), QStringLiteral("selection"), QStringLiteral("required"),
                    QStringLiteral("options"), QStringLiteral("active")});
    int n = 0;
    for (const AddonGroup& g : groups_) {
      bool match = query.isEmpty() ||
                   matchesProductSearch(QString::number(g.id), mode_, g.name, query,
                                        g.nameEn ? QStringList{*g.nameEn} : QStringList());
      // In wildcard mode a group whose own names do not match is still listed when one of its
      // options does. Looking for a sauce thus leads to the group that offers it; the other modes
      // look at the group alone.
      if (!match && mode_ == ProductSearchMode::wildcard) {
        for (const AddonOption& o : g.options) {
          match = match || matchesProductSearch(o.id ? QString::number(*o.id) : QString(), mode_, o.name, query,
                                                o.nameEn ? QStringList{*o.nameEn} : QStringList());
        }
      }
      if (!match) continue;
      ++n;
      rows->append(QString::number(g.id),
                   {g.name, addonsText(g.isMultiSelect() ? QStringLiteral("pick_any") : QStringLiteral("pick_one")),
                    tableColumnLabel(QStringLiteral("addons"), g.isRequired ? QStringLiteral("yes") : QStringLiteral("no")),
                    QString::number(g.options.size()),
                    tableColumnLabel(QStringLiteral("addons"), g.isActive ? QStringLiteral("active") : QStringLiteral("inactive"))});
    }
    // Name and selection share what the fixed columns leave, 3 to 2.
    table_->setColumns({{.id = QStringLiteral("name"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("name")), .width = 48, .shares = 3},
                        {.id = QStringLiteral("selection"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("selection")), .width = 36, .muted = true, .shares = 2},
                        {.id = QStringLiteral("required"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("required")), .width = 56, .centred = true},
                        {.id = QStringLiteral("options"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("options")), .width = 48, .centred = true},
                        {.id = QStringLiteral("active"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("active")), .width = 56, .centred = true}});
    table_->setSource(rows);
    table_->setSelectedKey(selectedGroupId_ ? QString::number(*selectedGroupId_) : QString());
    showCount(n);
    // An empty list with nothing searched says so in place of the table.
    const bool empty = groups_.isEmpty() && query.isEmpty();
    empty_->setVisible(empty);
    table_->setVisible(!empty);
    return;
  }
  // The group is looked up by name again on each call. If the list no longer holds it, the table
  // is empty and the count is zero.
  const std::optional<AddonGroup> group = mgmtAddonGroupByName(groups_, selectedNode_);
  auto rows = std::make_shared<ManagementTextRows>(QStringList{QStringLiteral("name"), QStringLiteral("en"), QStringLiteral("price")});
  int n = 0;
  if (group) {
    for (int i = 0; i < static_cast<int>(group->options.size()); ++i) {
      const AddonOption& o = group->options[i];
      if (!query.isEmpty() && !matchesProductSearch(o.id ? QString::number(*o.id) : QString(), mode_, o.name, query,
                                                    o.nameEn ? QStringList{*o.nameEn} : QStringList())) {
        continue;
      }
      ++n;
      // The key is the position in the full option list, not the visible row. If a search leaves
      // only the third option, its key is "2", and openEditOption() still opens the right one.
      rows->append(QString::number(i), {o.name, o.nameEn.value_or(QString()), formatSar(o.price)});
    }
  }
  // Name and English name share what the price leaves, 3 to 2.
  table_->setColumns({{.id = QStringLiteral("name"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("name")), .width = 48, .shares = 3},
                      {.id = QStringLiteral("en"), .label = QStringLiteral("EN"), .width = 36, .muted = true, .shares = 2},
                      {.id = QStringLiteral("price"), .label = tableColumnLabel(QStringLiteral("addons"), QStringLiteral("price")), .width = 80, .rightAligned = true}});
  table_->setSource(rows);
  table_->setSelectedKey(selectedOption_ ? QString::number(*selectedOption_) : QString());
  showCount(n);
  empty_->hide();
  table_->show();
}

void ManagementAddonsView::showCount(int count) {
  itemCount_ = count;
  count_->setText(orvo::tr(QStringLiteral("management.addons.item_count"), {{QStringLiteral("count"), count}}));
}

// The option index is dropped because it counts within the group just left. The id is stored
// beside the name, so editing and deleting address the group by its id.
void ManagementAddonsView::selectNode(const QString& node) {
  selectedNode_ = node;
  selectedOption_.reset();
  if (node == kAddonRootNode) {
    selectedGroupId_.reset();
  } else {
    const std::optional<AddonGroup> g = mgmtAddonGroupByName(groups_, node);
    selectedGroupId_ = g ? std::optional<qint64>(g->id) : std::nullopt;
  }
  rebuild();
}

void ManagementAddonsView::setQuery(const QString& query) {
  query_ = query;
  // The field's textChanged signal calls this method as well. Writing only a different text ends
  // the circle: a query set from code changes the field, the signal comes back with an equal text,
  // and nothing is written again.
  if (search_->text() != query) search_->setText(query);
  refreshRows();
}

// Updates the tools, since edit_option depends on the selection, and the marked row. The rows
// themselves are not rebuilt.
void ManagementAddonsView::selectOption(int index) {
  selectedOption_ = index;
  rebuildTools();
  table_->setSelectedKey(QString::number(index));
}

// Opens an editor in the side area and replaces one that is already there, together with its
// unsaved input. The panel receives a copy of the group, or none when the id is absent or unknown.
void ManagementAddonsView::openPanel(std::optional<qint64> groupId, bool optionMode, std::optional<int> optionIndex) {
  if (panel_) panel_->deleteLater();
  panel_ = new NewAddonGroupPanel(groupById(groupId), optionMode, optionIndex, sideHost_);
  // The target of a save is fixed here, when the editor opens. Choosing another group in the tree
  // later does not redirect it. An invalid value stands for a new group.
  panel_->setProperty("editingGroupId", groupId ? QVariant(*groupId) : QVariant());
  sideLayout_->addWidget(panel_);
  connect(panel_, &NewAddonGroupPanel::closeRequested, this, &ManagementAddonsView::closePanels);
  connect(panel_, &NewAddonGroupPanel::saveRequested, this, &ManagementAddonsView::saveFromPanel);
  sideHost_->show();
  applyWidth();
}

void ManagementAddonsView::openNewGroup() { openPanel(std::nullopt, false, std::nullopt); }

void ManagementAddonsView::openEditGroup() {
  if (childSelected() && selectedGroupId_) openPanel(selectedGroupId_, false, std::nullopt);
}

void ManagementAddonsView::openNewOption() {
  if (childSelected() && selectedGroupId_) openPanel(selectedGroupId_, true, std::nullopt);
}

void ManagementAddonsView::openEditOption() {
  if (childSelected() && selectedGroupId_ && selectedOption_) openPanel(selectedGroupId_, true, selectedOption_);
}

// The panel is deleted later and not at once, because this can run from the panel's own
// closeRequested signal. Clearing panel_ right away stops applyWidth() from hiding the list and
// toolbar again.
void ManagementAddonsView::closePanels() {
  if (panel_) panel_->deleteLater();
  panel_ = nullptr;
  sideHost_->hide();
  browser_->show();
  toolbar_->show();
}

void ManagementAddonsView::showMessage(const QString& text) {
  messageBar_->setText(text);
  messageBar_->show();
  QPointer<QLabel> bar(messageBar_);
  // The label is the timer's context object, so the callback is dropped if the label is destroyed
  // within the four seconds.
  QTimer::singleShot(4000, bar, [bar] {
    if (bar) bar->hide();
  });
}

// Collects from the editor what the save needs, before the coroutine can wait: the draft, the
// target id, the notice and whether options are required. A running delete blocks it too, through
// saving_.
void ManagementAddonsView::saveFromPanel() {
  if (!panel_ || saving_ || !panel_->canSave()) return;
  const QVariant editing = panel_->property("editingGroupId");
  const std::optional<qint64> id = editing.isValid() ? std::optional<qint64>(editing.toLongLong()) : std::nullopt;
  // An option editor whose group is gone saves nothing.
  if (panel_->optionMode() && !groupById(id)) {
    panel_->showError(addonsText(QStringLiteral("group_gone")));
    return;
  }
  std::optional<QString> exclusion;
  // The group's present name is left out of the check for duplicates, or saving a group without
  // renaming it would be refused because of itself.
  if (const std::optional<AddonGroup> g = groupById(id)) exclusion = g->name;
  const bool needsOption = !panel_->optionMode();
  const QString notice = panel_->nameNotice();
  // The lambda refers to local variables, so it is valid only until this method returns. runSave()
  // takes its arguments by value, which puts them in the coroutine's own frame where they outlast
  // the wait.
  spawn(
      this,
      [&] {
        return runSave(QPointer<ManagementAddonsView>(this), panel_->buildDraft(), id, exclusion, needsOption, notice);
      },
      "management addons save");
}

// Static, with a guarded pointer to the view, because the view can be destroyed while the save is
// waiting. The checks run in order and the first problem found ends them: reserved name, name in
// use, no option. Only then is the group saved.
QCoro::Task<> ManagementAddonsView::runSave(QPointer<ManagementAddonsView> self, AddonGroupDraft draft,
                                            std::optional<qint64> id, std::optional<QString> exclusion,
                                            bool needsOption, QString notice) {
  self->saving_ = true;
  QPointer<NewAddonGroupPanel> panel = self->panel_;
  if (panel) panel->setSaving(true);
  // Fetched before the first wait, since self may be null after it and must not be followed then.
  ProviderContainer* container = self->container_;
  std::exception_ptr failure;
  QString problem;
  AddonGroup saved;
  try {
    // This value marks the root of the tree. selectNode() would take a group of that name for the
    // whole list, and the group could not be opened.
    if (draft.name.trimmed() == kAddonRootNode) {
      problem = addonsText(QStringLiteral("group_name_reserved"));
    } else if (co_await container->notifier(mgmtAddonGroupsProvider).nameExists(draft.name, exclusion)) {
      problem = addonsText(QStringLiteral("group_name_exists"));
    } else if (needsOption && draft.options.empty()) {
      // Rows without a name were left out; a group needs at least one option.
      problem = addonsText(QStringLiteral("option_required"));
    } else {
      saved = co_await container->notifier(mgmtAddonGroupsProvider).saveGroup(draft, id);
    }
  } catch (...) {
    // Keeping the exception instead of handling it here lets success and failure pass through the
    // same steps below, so saving_ is reset in both cases.
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->saving_ = false;
  // The panel has its own guarded pointer, as the editor can be closed during the save while the
  // view lives on.
  if (panel) panel->setSaving(false);
  // The name's problems stand in the editor under the name; a refused or failed save is said once, in the
  // message bar. Either way the editor stays open with its input.
  if (failure) {
    self->showMessage(addonFailureText(failure));
    co_return;
  }
  if (!problem.isEmpty()) {
    if (panel) panel->showError(problem);
    co_return;
  }
  // The selection follows the saved group, so a new group is entered and a renamed one stays
  // chosen under its new name. This has to precede rebuild(), which reads both members.
  self->selectedNode_ = saved.name;
  self->selectedGroupId_ = saved.id;
  self->closePanels();
  self->rebuild();
  // The notice was collected before the save because the editor is already closed here.
  if (!notice.isEmpty()) showPosSuccessNotification(self, notice);
}

// Asks before deleting. It does nothing at the root, for a group that is gone, or while a save or
// delete is running.
void ManagementAddonsView::deleteSelectedGroup() {
  const std::optional<AddonGroup> group = groupById(selectedGroupId_);
  if (!childSelected() || !group || saving_) return;
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("deleteAddonGroupDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(addonsText(QStringLiteral("delete_group")));
  auto* l = new QVBoxLayout(dialog);
  auto* text = new QLabel(orvo::tr(QStringLiteral("management.addons.delete_group_confirm"), {{QStringLiteral("name"), questionName(group->name, this)}}));
  text->setWordWrap(true);
  l->addWidget(text);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(commonLabel(QStringLiteral("cancel")), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
  buttons->addButton(commonLabel(QStringLiteral("delete")), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("confirm"));
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QPointer<ManagementAddonsView> self(this);
  // The id is copied now, so a confirmation deletes the group the question named, whatever is
  // selected by then.
  const qint64 id = group->id;
  connect(dialog, &QDialog::accepted, this, [self, id] {
    if (self) spawn(self.data(), [&] { return runDelete(self, id); }, "management addons delete");
  });
  // open() returns at once and does not wait for the answer; the deletion hangs on the accepted
  // signal above, and the dialog frees itself when closed.
  dialog->open();
}

// Follows the pattern of runSave(): mark as busy, keep the container, hold a failure, and check
// self after the wait. A failure leaves the selection and an open editor as they were.
QCoro::Task<> ManagementAddonsView::runDelete(QPointer<ManagementAddonsView> self, qint64 id) {
  self->saving_ = true;
  ProviderContainer* container = self->container_;
  std::exception_ptr failure;
  try {
    co_await container->notifier(mgmtAddonGroupsProvider).deleteGroup(id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->saving_ = false;
  if (failure) {
    self->showMessage(addonFailureText(failure));
    co_return;
  }
  // Editors of the deleted group close with it.
  if (self->panel_ && self->panel_->property("editingGroupId").toLongLong() == id) self->closePanels();
  // The chosen node named a group that no longer exists, so the view returns to the list of all
  // groups. The id and option index are cleared with it, because both pointed into that group.
  self->selectedNode_ = kAddonRootNode;
  self->selectedGroupId_.reset();
  self->selectedOption_.reset();
  self->rebuild();
}

}  // namespace orvo
