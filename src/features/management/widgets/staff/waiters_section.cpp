/*
 * Shows a list of waiters as a table with a toolbar and side editor, and lets their order be
 * changed by dragging rows. Provider updates land in the view's waiter list, and redraw then fills
 * either the table or the drag list, depending on the mode. In reorder mode an id snapshot fixes
 * the row order, so a drop shows at once while the new order is still being saved. Column widths
 * belong to the table: the drag header reads and resizes them there, then signals the view to pass
 * them on to the drag rows. Saves run as coroutines that may outlive the widget that started them,
 * so they check a guarded pointer before touching it.
 */
#include "features/management/widgets/staff/waiters_section.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/labels.h"
#include "core/providers/app_providers.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/action_outcome.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QString kWaitersSection = QStringLiteral("waiters");

// Each entry gives a column's id, its default width and whether its text is centred. The order
// matters: width lists are matched to it by position, and the first entry is the one that takes
// spare width. An id added here also needs a branch in waiterCell, or its cells stay blank.
const StaffColumnDef kWaiterColumns[] = {
    {"name", 200, false}, {"name_ar", 180, false}, {"code", 120, false}, {"sort_order", 80, true}, {"status", 90, true},
};

QString waiterStatusText(const PosWaiter& w) {
  return orvo::tr(w.active ? QStringLiteral("management.waiters_view.status_active")
                           : QStringLiteral("management.waiters_view.status_disabled"));
}

// Both the table source and the drag list take their text from here, so a row reads the same in
// either mode. A missing nameAr and an unknown column id both give an empty string.
QString waiterCell(const PosWaiter& w, const QString& column) {
  if (column == u"name") return w.name;
  if (column == u"name_ar") return w.nameAr.value_or(QString());
  if (column == u"code") return w.code;
  if (column == u"sort_order") return QString::number(w.sortOrder);
  if (column == u"status") return waiterStatusText(w);
  return QString();
}

// Table source over its own list of waiters, replaced as a whole on a redraw instead of being
// changed in place. Row numbers are not checked, so callers must stay below rowCount.
class WaiterRows final : public ManagementTableSource {
public:
  explicit WaiterRows(QList<PosWaiter> waiters) : waiters_(std::move(waiters)) {}
  int rowCount() const override { return static_cast<int>(waiters_.size()); }
  QString rowKey(int row) const override { return waiters_[row].id; }
  QString cellText(int row, const QString& columnId) const override { return waiterCell(waiters_[row], columnId); }
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override {
    ManagementCellEmphasis emphasis;
    emphasis.bold = columnId == u"name";
    // Muting is limited to the status cell of a disabled waiter; the other cells of his row keep
    // their normal look.
    emphasis.muted = columnId == u"status" && !waiters_[row].active;
    return emphasis;
  }

private:
  QList<PosWaiter> waiters_;
};

// The cells of the columns in a reorder row or header `width` wide, after the handle's cell: the columns
// at `own` widths, the first one taking what is left when they are narrower than the row, mirrored in a
// right-to-left layout.
QRect waiterColumnCell(const QList<int>& own, int width, int height, bool rightToLeft, const QString& columnId) {
  int natural = 0;
  for (int w : own) natural += w;
  // With widths 200, 180, 120, 80 and 90 the columns need 670, plus 28 for the handle. A row 800
  // wide thus has 102 to spare, while one narrower than 698 gets 0 and its last cells run past the
  // edge.
  const int spare = std::max(0, width - WaiterReorderList::kHandleWidth - natural);
  int x = WaiterReorderList::kHandleWidth;
  int index = 0;
  for (const StaffColumnDef& def : kWaiterColumns) {
    // Continuing the 800 wide example, the first cell starts at 28 and is 200 + 102 = 302 wide, so
    // the second starts at 330 and keeps its own 180.
    const int w = (index < own.size() ? own[index] : static_cast<int>(def.width)) + (index == 0 ? spare : 0);
    ++index;
    if (columnId == QLatin1String(def.id)) {
      QRect cell(x, 0, w, height);
      // Mirrors the cell about the row's middle: the first cell, at x 28 from the left, gets its
      // right edge at 800 - 1 - 28 = 771, which leaves the 28 pixels at the right for the handle.
      if (rightToLeft) cell.moveRight(width - 1 - x);
      return cell;
    }
    x += w;
  }
  return {};
}

}  // namespace

// ---- reorder list ---------------------------------------------------------------------------------

WaiterReorderList::WaiterReorderList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("waitersReorderList"));
  // Without tracking, move events arrive just while a button is held, which is all a drag needs.
  setMouseTracking(false);
}

void WaiterReorderList::setWaiters(QList<PosWaiter> waiters, QString selectedId) {
  waiters_ = std::move(waiters);
  selectedId_ = std::move(selectedId);
  // New rows cancel a drag in progress, because its index refers to the old list. The release that
  // follows finds no drag and reports no move.
  dragging_ = -1;
  gap_ = -1;
  updateGeometry();
  // The surrounding scroll area resizes this widget to its viewport, so the minimum height is what
  // makes it scroll once the rows no longer fit.
  setMinimumHeight(static_cast<int>(waiters_.size()) * rowHeight());
  update();
}

void WaiterReorderList::setColumnWidths(QList<int> widths) {
  columnWidths_ = std::move(widths);
  update();
}

// The extra pixel is the divider line under the row. Painting, hit testing and the widget's height
// all use this value and have to agree on it.
int WaiterReorderList::rowHeight() const { return ManagementTableStyle::of(this).rowHeight + 1; }

QSize WaiterReorderList::sizeHint() const { return {600, static_cast<int>(waiters_.size()) * rowHeight()}; }

QPoint WaiterReorderList::handleCentre(int row) const {
  const int x = layoutDirection() == Qt::RightToLeft ? width() - kHandleWidth / 2 : kHandleWidth / 2;
  return {x, row * rowHeight() + rowHeight() / 2};
}

// Turns a y position into the gap between rows nearest to it, from 0 above the first row to the
// row count below the last. Adding half a row rounds to the nearer edge: with rows 41 high, y 20
// gives gap 0 and y 21 gives gap 1. Positions outside the list are clamped to the end gaps.
int WaiterReorderList::gapAt(int y) const {
  const int gap = (y + rowHeight() / 2) / rowHeight();
  return std::clamp(gap, 0, static_cast<int>(waiters_.size()));
}

void WaiterReorderList::paintEvent(QPaintEvent*) {
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int h = rowHeight();
  for (int i = 0; i < waiters_.size(); ++i) {
    const PosWaiter& w = waiters_[i];
    // One pixel short of the row height, to leave room for the divider: with a height of 41, the
    // first row fills y 0 to 39 and its line lies at y 40.
    const QRect row(0, i * h, width(), h - 1);
    const bool selected = w.id == selectedId_;
    // The dragged row's colour wins over the selection colour, so a selected row still shows that
    // it is being moved.
    painter.fillRect(row, i == dragging_ ? style.rowHover : selected ? style.selectedRowBackground : style.rowBackground);
    const QRect handle(rtl ? width() - kHandleWidth : 0, row.top(), kHandleWidth, row.height());
    paintLineIcon(painter, LineIcon::menu, QRectF(handle.center().x() - 9, handle.center().y() - 9, 18, 18),
                  QColor::fromRgba(0xFFB5B5B5));
    for (const StaffColumnDef& def : kWaiterColumns) {
      const QString id = QString::fromLatin1(def.id);
      // Padding is taken off both sides, so it holds in either layout direction; the last pixel at
      // the bottom keeps text clear of the divider.
      const QRect cell = cellRect(i, id).adjusted(style.cellHorizontalPadding, 0, -style.cellHorizontalPadding, -1);
      painter.setFont(style.cellFont(id == u"name" ? 600 : 400));
      painter.setPen(style.cellTextColor(id == u"status" && !w.active));
      const Qt::Alignment align = def.centred ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignLeading);
      painter.drawText(cell, static_cast<int>(QStyle::visualAlignment(layoutDirection(), align)),
                       painter.fontMetrics().elidedText(waiterCell(w, id), Qt::ElideRight, cell.width()));
    }
    painter.fillRect(QRect(0, row.bottom() + 1, width(), 1), QColor::fromRgba(0xFFDCDCDC));
  }
  // Drawn after the rows so that the drop marker, which straddles the edge between two of them, is
  // not painted over.
  if (dragging_ >= 0 && gap_ >= 0) {
    painter.fillRect(QRect(0, gap_ * h - 1, width(), 2), style.accent);
  }
}

QRect WaiterReorderList::cellRect(int row, const QString& columnId) const {
  const QRect cell =
      waiterColumnCell(columnWidths_, width(), rowHeight(), layoutDirection() == Qt::RightToLeft, columnId);
  // An empty cell means an unknown column and is returned unmoved, so it stays empty at the origin
  // for the caller to test.
  return cell.isEmpty() ? cell : cell.translated(0, row * rowHeight());
}

void WaiterReorderList::mousePressEvent(QMouseEvent* event) {
  const int row = static_cast<int>(event->position().y()) / rowHeight();
  const int x = static_cast<int>(event->position().x());
  const bool onHandle = layoutDirection() == Qt::RightToLeft ? x >= width() - kHandleWidth : x < kHandleWidth;
  // A drag starts just with the left button on a handle of an existing row. The widget can be
  // taller than its rows, so a press in the blank area below them is turned away by the row count.
  if (event->button() != Qt::LeftButton || !onHandle || row < 0 || row >= waiters_.size()) return;
  dragging_ = row;
  // The marker starts at the row's own upper edge, which is a drop that leaves the order as it is.
  gap_ = row;
  update();
}

void WaiterReorderList::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ < 0) return;
  gap_ = gapAt(static_cast<int>(event->position().y()));
  update();
}

void WaiterReorderList::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ < 0) return;
  const int from = dragging_;
  const int to = gapAt(static_cast<int>(event->position().y()));
  // The drag state is cleared before the signal goes out, because the view's slot redraws and
  // calls setWaiters on this widget during the emit. The two indices are kept in locals for that
  // reason.
  dragging_ = -1;
  gap_ = -1;
  update();
  Q_EMIT moved(from, to);
}

// ---- reorder header -------------------------------------------------------------------------------

WaiterReorderHeader::WaiterReorderHeader(ManagementTable* table, QWidget* parent) : QWidget(parent), table_(table) {
  setObjectName(QStringLiteral("waitersReorderHeader"));
  setFixedHeight(ManagementTableStyle::of(table_).headerHeight);
  // Tracking delivers moves without a pressed button, which mouseMoveEvent needs to show the
  // resize cursor while hovering over a grip.
  setMouseTracking(true);
}

QSize WaiterReorderHeader::sizeHint() const { return {600, ManagementTableStyle::of(table_).headerHeight}; }

QRect WaiterReorderHeader::cellRect(const QString& columnId) const {
  QList<int> own;
  // Widths are read from the table anew for each call, so after a resize a repaint is enough here,
  // while the rows have to be handed a new list.
  for (const StaffColumnDef& def : kWaiterColumns) own << static_cast<int>(table_->ownWidth(QString::fromLatin1(def.id)));
  return waiterColumnCell(own, width(), height(), layoutDirection() == Qt::RightToLeft, columnId);
}

// Returns the id of the column whose resize grip lies under the position, or an empty string. The
// grip lies inside its cell at the trailing edge, which is the left one in a right-to-left layout.
QString WaiterReorderHeader::gripAt(const QPoint& pos) const {
  for (const StaffColumnDef& def : kWaiterColumns) {
    const QString id = QString::fromLatin1(def.id);
    const QRect cell = cellRect(id);
    const int grip = ManagementTableHeader::kGripWidth;
    // QRect's right edge is the last pixel inside the cell, hence the + 1 before the grip width is
    // taken off.
    const QRect edge = layoutDirection() == Qt::RightToLeft ? QRect(cell.left(), 0, grip, height())
                                                            : QRect(cell.right() + 1 - grip, 0, grip, height());
    if (edge.contains(pos)) return id;
  }
  return {};
}

void WaiterReorderHeader::paintEvent(QPaintEvent*) {
  const ManagementTableStyle& style = ManagementTableStyle::of(table_);
  QPainter painter(this);
  painter.fillRect(rect(), style.headerBackground);
  const QFont font = style.headerFont(table_->headerFontSize());
  painter.setFont(font);
  for (const StaffColumnDef& def : kWaiterColumns) {
    const QString id = QString::fromLatin1(def.id);
    // The bottom pixel is left out for the divider that is drawn across the whole header at the
    // end.
    const QRect cell = cellRect(id).adjusted(0, 0, 0, -1);
    const QRect content = cell.adjusted(style.cellHorizontalPadding, 0, -style.cellHorizontalPadding, 0);
    const Qt::Alignment align = def.centred ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignLeading);
    painter.setPen(style.text);
    painter.drawText(content, static_cast<int>(QStyle::visualAlignment(layoutDirection(), align)),
                     painter.fontMetrics().elidedText(table_->shownLabel(id), Qt::ElideRight, content.width()));
    const bool resizing = resizing_ == id;
    const int edgeWidth = resizing ? 2 : 1;
    // The line stays inside its cell, on the same side as the grip, and grows from one pixel to
    // two while that column is being resized.
    const int edgeX = layoutDirection() == Qt::RightToLeft ? cell.left() : cell.right() + 1 - edgeWidth;
    painter.fillRect(QRect(edgeX, cell.top(), edgeWidth, cell.height()), resizing ? style.sortIndicator : style.border);
  }
  painter.fillRect(QRect(0, height() - 1, width(), 1), style.headerDivider());
}

void WaiterReorderHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  resizing_ = gripAt(event->position().toPoint());
  if (resizing_.isEmpty()) return;  // a tap on a label neither sorts nor selects here
  // Global coordinates are used because this header can itself be widened or scrolled during the
  // drag, which would shift local ones under a pointer that has not moved.
  table_->beginColumnResize(resizing_, event->globalPosition().x());
  update();
}

void WaiterReorderHeader::mouseMoveEvent(QMouseEvent* event) {
  // No resize is running, so the move is a hover and just sets the cursor.
  if (resizing_.isEmpty()) {
    setCursor(gripAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::SplitHCursor);
    return;
  }
  table_->updateColumnResize(resizing_, event->globalPosition().x());
  update();
  // The view answers by copying the table's widths to the rows and renewing both minimum widths,
  // which keeps header and rows aligned during the drag.
  Q_EMIT columnsResized();
}

void WaiterReorderHeader::mouseReleaseEvent(QMouseEvent*) {
  if (resizing_.isEmpty()) return;
  // Cleared before the repaint so that the column's edge is drawn thin again.
  resizing_.clear();
  table_->endColumnResize();
  update();
  Q_EMIT columnsResized();
}

// ---- editor ---------------------------------------------------------------------------------------

NewWaiterPanel::NewWaiterPanel(ProviderContainer& container, std::optional<PosWaiter> waiter, QWidget* parent)
    : QWidget(parent), container_(container), waiter_(std::move(waiter)) {
  // The test uses the member, since the parameter has already been moved from.
  setObjectName(waiter_ ? QStringLiteral("edit-waiter-") + waiter_->id : QStringLiteral("new-waiter"));
  // Read once when the panel is built; a title changed in the settings later does not reach a
  // panel that is already open.
  waiterTitle_ = container_.read(appSettingsProvider).waiterTitle;
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Adds a label, an input and a gap to the form and returns the input. The object name is what
  // field() looks up, so renaming one breaks that lookup. A width of 0 lets the input fill the
  // form.
  const auto addField = [&](const char* name, const char* labelKey, int width = 0) {
    layout->addWidget(new ManagementEditorFieldLabel(orvo::tr(QStringLiteral("management.waiters_view.") + QLatin1String(labelKey)), false));
    auto* field = new QLineEdit(form);
    field->setObjectName(QString::fromLatin1(name));
    applyManagementEditorDecoration(field);
    if (width > 0) {
      field->setFixedWidth(width);
      layout->addWidget(field, 0, Qt::AlignLeading);
    } else {
      layout->addWidget(field);
    }
    layout->addSpacing(6);
    return field;
  };
  name_ = addField("waiterName", "name");
  nameAr_ = addField("waiterNameAr", "name_ar");
  code_ = addField("waiterCode", "code");
  sortOrder_ = addField("waiterSortOrder", "sort_order", 120);
  // The pattern accepts empty text as well, so save still has to handle a missing number.
  sortOrder_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sortOrder_));
  sortOrder_->setInputMethodHints(Qt::ImhDigitsOnly);
  active_ = new ManagementSplitToggle(orvo::tr(QStringLiteral("management.waiters_view.active")), true, form);
  active_->setObjectName(QStringLiteral("waiterActive"));
  layout->addWidget(active_);
  layout->addStretch(1);

  if (waiter_) {
    name_->setText(waiter_->name);
    nameAr_->setText(waiter_->nameAr.value_or(QString()));
    code_->setText(waiter_->code);
    sortOrder_->setText(QString::number(waiter_->sortOrder));
    active_->setValue(waiter_->active);
  } else {
    // One above the greatest sort order of the list (disabled waiters included), or 1.
    qint64 next = 1;
    const AsyncValue<QList<PosWaiter>> listed = container_.read(mgmtWaitersProvider);
    // While the list is not loaded, or has no waiters, next stays 1. Otherwise sort orders 3, 7
    // and 5 give 8; unused numbers below the greatest are not filled.
    if (const auto list = listed.valueOrNull(); list && !list->isEmpty()) {
      next = std::max_element(list->begin(), list->end(), [](const PosWaiter& a, const PosWaiter& b) {
               return a.sortOrder < b.sortOrder;
             })->sortOrder + 1;
    }
    sortOrder_->setText(QString::number(next));
  }

  scaffold_ = new ManagementEditorScaffold(
      waiterRoleTr(waiter_ ? QStringLiteral("management.waiters_view.edit_title") : QStringLiteral("management.waiters_view.new_title"),
                   waiterTitle_),
      form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewWaiterPanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewWaiterPanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewWaiterPanel::closed);
  // Connected after the fields are filled, so setting the initial text triggers no refresh; the
  // call at the end of the constructor sets the first state instead.
  connect(name_, &QLineEdit::textChanged, this, &NewWaiterPanel::refresh);
  connect(active_, &ManagementSplitToggle::toggled, this, [this](bool value) {
    if (saving_) active_->setValue(!value);  // no change while saving
  });
  refresh();
}

QLineEdit* NewWaiterPanel::field(const QString& name) const { return findChild<QLineEdit*>(name); }

// Decides whether the scaffold offers saving. save() makes its own checks, so calling it directly
// with a blank name ends in a notification, not in a request.
bool NewWaiterPanel::canSave() const { return !saving_ && !name_->text().trimmed().isEmpty(); }

void NewWaiterPanel::refresh() {
  if (!scaffold_) return;
  // The name is marked as wrong just after a first attempt to save, so a fresh form does not open
  // with an error. The mark goes away as soon as the name holds more than spaces.
  applyManagementEditorDecoration(name_, QString(), submitted_ && name_->text().trimmed().isEmpty());
  for (QLineEdit* f : {name_, nameAr_, code_, sortOrder_}) f->setEnabled(!saving_);
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
}

// The editor goes on with a waiter the back end created: a further save edits him.
void NewWaiterPanel::becomeEditorOf(const PosWaiter& waiter) {
  // From here isEdit() is true, and the next save passes this waiter on as the one to edit.
  waiter_ = waiter;
  setObjectName(QStringLiteral("edit-waiter-") + waiter.id);
  scaffold_->header()->setTitle(waiterRoleTr(QStringLiteral("management.waiters_view.edit_title"), waiterTitle_));
}

// Checks the name, locks the form and starts a coroutine that creates or edits the waiter. The
// method itself returns before the outcome is known; the coroutine unlocks the form and emits the
// signals.
void NewWaiterPanel::save() {
  if (saving_) return;
  // Set before refresh, which needs it to mark an empty name.
  submitted_ = true;
  refresh();
  if (name_->text().trimmed().isEmpty()) {
    showPosErrorNotification(this, waiterRoleTr(QStringLiteral("management.waiters_view.name_required"), waiterTitle_));
    return;
  }
  WaiterPayload payload;
  payload.name = name_->text().trimmed();
  payload.nameAr = nameAr_->text().trimmed();
  payload.code = code_->text().trimmed();
  bool ok = false;
  const qint64 order = sortOrder_->text().trimmed().toLongLong(&ok);
  // Empty text, or a number too large for 64 bits, does not convert and falls back to 1.
  payload.sortOrder = ok ? order : 1;
  saving_ = true;
  refresh();
  // The lambda captures nothing and takes what it needs as parameters, because a coroutine keeps
  // its parameters alive across suspensions but not the captures of a lambda that is already gone.
  // The QPointer turns null when the panel is destroyed.
  const auto saveWaiter = [](QPointer<NewWaiterPanel> self, MgmtWaitersNotifier* notifier,
                             std::optional<PosWaiter> editing, WaiterPayload payload, bool active) -> QCoro::Task<> {
    std::exception_ptr failure;
    PosWaiter saved;
    try {
      if (!editing) {
        saved = co_await notifier->create(payload);
        // The panel may have gone while the request ran. It is told about the new waiter before
        // the status step, so a failure there cannot lose the link to him.
        if (self) {
          self->becomeEditorOf(saved);
          Q_EMIT self->created(saved.id);
        }
        // The payload has no status field, so creating a disabled waiter takes two requests. The
        // second one goes out even if the panel has been closed in the meantime.
        if (!active) co_await notifier->disable(saved.id);
      } else {
        saved = co_await notifier->edit(editing->id, payload);
        // Compared with the status the waiter had when the save began, so an unchanged toggle
        // sends no status request.
        if (active != editing->active) {
          if (active) {
            co_await notifier->enable(editing->id);
          } else {
            co_await notifier->disable(editing->id);
          }
        }
      }
    } catch (...) {
      // co_await cannot be used inside a catch block, and handling the outcome after it gives
      // success and failure one shared path.
      failure = std::current_exception();
    }
    if (!self) co_return;
    // Reset on failure too, otherwise the fields would stay locked and a further save would return
    // at once.
    self->saving_ = false;
    // A waiter created before a failed step stays the one edited (becomeEditorOf), so saving again changes
    // him instead of creating another.
    self->refresh();
    const QString done = waiterRoleTr(QStringLiteral("management.waiters_view.saved"), self->waiterTitle_);
    if (showActionOutcome(self, failure, done)) Q_EMIT self->saved(saved.name);
  };
  spawn(container_, [&] {
    return saveWaiter(QPointer<NewWaiterPanel>(this), &container_.notifier(mgmtWaitersProvider), waiter_, payload,
                      active_->value());
  }, "waiter save");
}

// ---- section --------------------------------------------------------------------------------------

ManagementWaitersView::ManagementWaitersView(ProviderContainer& container, QWidget* parent)
    : StaffSectionBase(container, QStringLiteral("managementWaitersView"), parent) {
  setProperty("sectionId", kWaitersSection);
  setUpTable(kWaitersSection, QStringLiteral("waitersTable"), kWaiterColumns);
  connectRows([this](const QString& id) { select(id); });
  auto* reorderPage = new QWidget;
  auto* reorderLayout = new QVBoxLayout(reorderPage);
  reorderLayout->setContentsMargins(0, 0, 0, 0);
  reorderLayout->setSpacing(0);
  // The header rides in a strip of its own that follows the rows' sideways scrolling; only the rows
  // scroll by hand.
  reorderHeader_ = new WaiterReorderHeader(table_);
  auto* headerStrip = new QScrollArea;
  headerStrip->setObjectName(QStringLiteral("waitersReorderHeaderStrip"));
  headerStrip->setFrameShape(QFrame::NoFrame);
  headerStrip->setWidgetResizable(true);
  headerStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headerStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headerStrip->setFocusPolicy(Qt::NoFocus);
  headerStrip->setFixedHeight(reorderHeader_->height());
  // The scroll area takes ownership of the header, which is why it was created without a parent.
  headerStrip->setWidget(reorderHeader_);
  // Sends the strip's wheel events through eventFilter, which swallows them.
  headerStrip->viewport()->installEventFilter(this);
  // Over the rows' vertical scroll bar a blank corner, so the header strip is exactly as wide as the rows'
  // view and both scroll just as far.
  auto* headerRow = new QHBoxLayout;
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(0);
  headerRow->addWidget(headerStrip, 1);
  auto* corner = new QWidget;
  corner->setObjectName(QStringLiteral("waitersReorderHeaderCorner"));
  corner->setFixedHeight(reorderHeader_->height());
  // Hidden until the rows need a vertical scroll bar; the range handler below shows it.
  corner->hide();
  headerRow->addWidget(corner);
  reorderLayout->addLayout(headerRow);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("waitersReorderScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  reorderList_ = new WaiterReorderList;
  scroll->setWidget(reorderList_);
  reorderLayout->addWidget(scroll, 1);
  reorderScroll_ = scroll;
  reorderHeaderStrip_ = headerStrip;
  const auto follow = [headerStrip, scroll] {
    headerStrip->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value());
  };
  connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, headerStrip, follow);
  // The range changes when columns or the window are resized, and the header has to be lined up
  // again even if the rows' scroll value stays the same.
  connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, headerStrip, follow);
  connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, corner, [corner, scroll](int, int max) {
    corner->setFixedWidth(scroll->verticalScrollBar()->sizeHint().width());
    // A maximum above 0 means the rows are taller than their view and the vertical bar is showing;
    // at 0 the corner goes away and the strip gets the full width.
    corner->setVisible(max > 0);
  });
  // This page has to be at index 1 of the stack, with the table at 0, because redraw switches
  // between them by number.
  content_->addWidget(reorderPage);
  connect(reorderList_, &WaiterReorderList::moved, this, &ManagementWaitersView::moveWaiter);
  connect(reorderHeader_, &WaiterReorderHeader::columnsResized, this, &ManagementWaitersView::syncReorderWidths);

  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    waiterTitle_ = settings.waiterTitle;
    redraw();
  });
  // No redraw is needed, as the value is looked at just when reorder mode is switched on. It is
  // empty while the state is unknown.
  consumer_->watch(isOnlineProvider, [this](const AsyncValue<bool>& online) { online_ = online.valueOrNull(); });
  consumer_->watch(mgmtWaitersProvider, [this](const AsyncValue<QList<PosWaiter>>& state) {
    takeListState(state);
    // A state without a value, such as an error, leaves the last known waiters in place.
    if (const auto list = state.valueOrNull()) waiters_ = *list;
    redraw();
  });
}

// Outside reorder mode this is the provider's list as it came. In reorder mode the snapshot gives
// the order and the current list the data, so edited names show up, and an id that is no longer
// listed is skipped.
QList<PosWaiter> ManagementWaitersView::shownWaiters() const {
  if (!reorderMode_ || !snapshot_) return waiters_;
  QList<PosWaiter> out;
  for (const QString& id : *snapshot_) {
    for (const PosWaiter& w : waiters_) {
      if (w.id == id) {
        out << w;
        break;
      }
    }
  }
  return out;
}

// Copies the table's column widths to the drag rows and sets the width below which they scroll
// sideways. With the default widths that is 28 + 670 = 698. Header and rows must get the same
// minimum, or they would scroll by different amounts.
void ManagementWaitersView::syncReorderWidths() {
  QList<int> widths;
  int natural = WaiterReorderList::kHandleWidth;
  for (const StaffColumnDef& def : kWaiterColumns) {
    widths << static_cast<int>(table_->ownWidth(QString::fromLatin1(def.id)));
    natural += widths.last();
  }
  // Header and rows are as wide as the columns and the handle, or as the area where that is wider.
  reorderList_->setMinimumWidth(natural);
  reorderHeader_->setMinimumWidth(natural);
  reorderList_->setColumnWidths(widths);
  reorderHeader_->update();
}

bool ManagementWaitersView::eventFilter(QObject* watched, QEvent* event) {
  // The header strip is never scrolled by the wheel; it only follows the rows.
  if (reorderHeaderStrip_ && watched == reorderHeaderStrip_->viewport() && event->type() == QEvent::Wheel) return true;
  return StaffSectionBase::eventFilter(watched, event);
}

// Looks the selection up by id in the latest list, so the result carries current data. If the
// selected waiter has left the list nothing is returned, and the toolbar disables the actions that
// need him.
std::optional<PosWaiter> ManagementWaitersView::selectedWaiter() const {
  if (selectedId_.isEmpty()) return std::nullopt;
  for (const PosWaiter& w : waiters_) {
    if (w.id == selectedId_) return w;
  }
  return std::nullopt;
}

void ManagementWaitersView::redraw() {
  // The snapshot is taken at the first redraw in reorder mode that has rows, so the mode can be
  // entered before the list has loaded. Later redraws keep it, which lets a dragged order survive
  // provider updates.
  if (reorderMode_ && !snapshot_ && !waiters_.isEmpty()) {
    QStringList ids;
    for (const PosWaiter& w : waiters_) ids << w.id;
    snapshot_ = ids;
  }
  const QList<PosWaiter> shown = shownWaiters();
  if (reorderMode_) {
    syncReorderWidths();
    reorderList_->setWaiters(shown, selectedId_);
    content_->setCurrentIndex(1);
  } else {
    table_->setSource(std::make_shared<WaiterRows>(shown));
    table_->setSelectedKey(selectedId_);
    content_->setCurrentIndex(0);
  }
  showListState(shown.isEmpty(), waiterRoleTr(QStringLiteral("management.waiters_view.empty"), waiterTitle_));
  scheduleToolbar();
}

void ManagementWaitersView::rebuildToolbar() {
  const std::optional<PosWaiter> selected = selectedWaiter();
  // Editing and status changes are blocked in reorder mode, although the selection itself is kept
  // for when the mode ends.
  const bool canAct = selected.has_value() && !reorderMode_;
  const bool active = selected && selected->active;
  QList<LocalizedToolDef> tools;
  LocalizedToolDef refresh = tool(kWaitersSection, "refresh", LineIcon::refresh, true, [this] { refreshList(); });
  refresh.busy = refreshing_;
  tools << refresh;
  tools << tool(kWaitersSection, "new", LineIcon::plus, true, [this] { openNew(); },
                toolbarLabel(kWaitersSection, QStringLiteral("new"), waiterTitle_));
  tools << tool(kWaitersSection, "edit", LineIcon::pencil, canAct, [this] { openEdit(); });
  // One button serves both directions, with its id and icon following the selected waiter's
  // status. With nothing selected it appears as a disabled enable button.
  LocalizedToolDef status = tool(kWaitersSection, active ? "delete" : "enable", active ? LineIcon::ban : LineIcon::checkCircle,
                                 canAct, [this] { toggleStatus(); });
  status.busy = changing_;
  tools << status;
  LocalizedToolDef order = tool(kWaitersSection, "sorting", LineIcon::swap, true, [this] { toggleReorderMode(); });
  order.busy = savingOrders_ > 0;
  order.active = reorderMode_;
  tools << order;
  tools << tool(kWaitersSection, "help", LineIcon::helpCircle, true, nullptr);
  toolbar_->setTools(tools);
}

// Ignored in reorder mode, so the selection stays as it was when the mode began.
void ManagementWaitersView::select(const QString& waiterId) {
  if (reorderMode_) return;
  selectedId_ = waiterId;
  table_->setSelectedKey(waiterId);
  scheduleToolbar();
}

void ManagementWaitersView::openEditorFor(std::optional<PosWaiter> waiter) {
  auto* panel = new NewWaiterPanel(container_, std::move(waiter));
  editor_ = panel;
  connect(panel, &NewWaiterPanel::closed, this, &ManagementWaitersView::closeEditor);
  // Selects the new waiter as soon as he exists, even if a later step of the same save fails and
  // the editor stays open.
  connect(panel, &NewWaiterPanel::created, this, [this](const QString& id) { select(id); });
  connect(panel, &NewWaiterPanel::saved, this, [this] { closeEditor(); });
  openEditor(panel);
}

void ManagementWaitersView::openNew() { openEditorFor(std::nullopt); }

void ManagementWaitersView::openEdit() {
  if (const std::optional<PosWaiter> selected = selectedWaiter()) openEditorFor(selected);
}

void ManagementWaitersView::refreshList() {
  reloadList([this] { return container_.notifier(mgmtWaitersProvider).refresh(); }, "waiters reload");
}

void ManagementWaitersView::toggleStatus() {
  const std::optional<PosWaiter> selected = selectedWaiter();
  // A second click while a change is running does nothing.
  if (!selected || changing_) return;
  // The lambdas hold their own copy, so the request and the message both follow the status at the
  // time of the click, even if the list is updated in between.
  const PosWaiter waiter = *selected;
  changeRow(
      [this, waiter] {
        MgmtWaitersNotifier& notifier = container_.notifier(mgmtWaitersProvider);
        return waiter.active ? notifier.disable(waiter.id) : notifier.enable(waiter.id);
      },
      [this, active = waiter.active] {
        return waiterRoleTr(active ? QStringLiteral("management.waiters_view.disabled")
                                   : QStringLiteral("management.waiters_view.enabled"),
                            waiterTitle_);
      },
      "waiter status");
}

void ManagementWaitersView::toggleReorderMode() {
  // Blocks entry just when the connection is known to be down; an unknown state lets the user in.
  // Leaving the mode is possible offline as well.
  if (!reorderMode_ && online_ == std::optional<bool>(false)) {
    showPosNotification(this, waiterRoleTr(QStringLiteral("management.waiters_view.reorder_online_required"), waiterTitle_));
    return;
  }
  reorderMode_ = !reorderMode_;
  // Dropped in both directions: on entry redraw takes a fresh one from the current list, and on
  // leaving the provider's order applies again.
  snapshot_.reset();
  if (reorderMode_ && isEditorOpen()) closeEditorWidget();
  redraw();
}

// Applies a drop from the drag list: reorders the shown rows, displays them at once and then saves
// the whole order in the background.
void ManagementWaitersView::moveWaiter(int oldIndex, int newIndex) {
  if (!reorderMode_) return;
  QList<PosWaiter> moved = shownWaiters();
  const int n = static_cast<int>(moved.size());
  // newIndex names a gap, not a row, so it may equal the row count, which means below the last
  // row.
  if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n) return;
  const PosWaiter waiter = moved.takeAt(oldIndex);
  // Taking the row out moves the later gaps up by one. With A B C D, moving 0 to gap 2 inserts at
  // 1 and gives B A C D, while moving 3 to gap 1 needs no correction and gives A D B C.
  moved.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, waiter);
  QStringList ids;
  for (const PosWaiter& w : moved) ids << w.id;
  snapshot_ = ids;
  // A counter, not a flag, because another drop can start a second save before the first has
  // finished; the button stays busy until all of them are done.
  ++savingOrders_;
  redraw();
  const auto reorder = [](QPointer<ManagementWaitersView> self, MgmtWaitersNotifier* notifier,
                                 QList<PosWaiter> order) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await notifier->reorderWaiters(order);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    // Reached after success and failure alike, since the exception was caught above, so each
    // increment gets its decrement while the view exists.
    --self->savingOrders_;
    self->scheduleToolbar();
    showActionOutcome(self, failure, orvo::tr(QStringLiteral("management.waiters_view.reorder_saved")));
  };
  spawn(container_, [&] {
    return reorder(QPointer<ManagementWaitersView>(this), &container_.notifier(mgmtWaitersProvider), moved);
  }, "waiters reorder");
}

}  // namespace orvo
