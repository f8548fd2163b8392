/*
 * Lists the branch's shifts in a table and creates, edits or deletes them, with a side panel for
 * name, times and week days. The section keeps the provider's latest list in shifts_ and the
 * chosen row in selectedId_, and finds the shift again whenever a command needs it. The panel
 * keeps times and days in start_, end_ and days_, and refresh() copies them to the buttons, so a
 * change goes to the members first. Saving builds a payload from those members, waits for the
 * notifier in a coroutine and emits saved on success, which closes the panel.
 */
#include "features/management/widgets/staff/shifts_section.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/models/business_shift_payload.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/action_outcome.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_table.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QString kShiftsSection = QStringLiteral("shifts");

QString shiftsViewText(const char* key) { return orvo::tr(QStringLiteral("management.shifts_view.") + QLatin1String(key)); }

// Paired by index with shiftWeekDays(): entry 0, "Sat", labels "saturday". A change of order or
// length must be made in both lists.
const char* const kShiftDayLabels[] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};

const StaffColumnDef kShiftColumns[] = {{"name", 220, false}, {"start", 110, true}, {"end", 110, true}, {"days", 280, false}};

// The column names here must match the keys in kShiftColumns; an unknown name gives an empty cell.
QString shiftCell(const BusinessShift& s, const QString& column) {
  if (column == u"name") return s.name;
  if (column == u"start") return BusinessShift::fmt(s.startTime);
  if (column == u"end") return BusinessShift::fmt(s.endTime);
  if (column == u"days") return s.daysLabel();
  return QString();
}

// Works on its own copy of the shifts, so replacing shifts_ does not disturb a source the table
// still holds. Row keys are the shift ids as they are, with no conversion.
class ShiftRows final : public ManagementTableSource {
public:
  explicit ShiftRows(QList<BusinessShift> shifts) : shifts_(std::move(shifts)) {}
  int rowCount() const override { return static_cast<int>(shifts_.size()); }
  QString rowKey(int row) const override { return shifts_[row].id; }
  QString cellText(int row, const QString& columnId) const override { return shiftCell(shifts_[row], columnId); }
  ManagementCellEmphasis cellEmphasis(int, const QString& columnId) const override {
    ManagementCellEmphasis emphasis;
    emphasis.bold = columnId == u"name";
    return emphasis;
  }

private:
  QList<BusinessShift> shifts_;
};

const QString kShiftChipStyle = QStringLiteral(
    "QPushButton{border:1px solid #DCDCDC;background:white;color:#333333;font-size:12px;font-weight:600;padding:8px 14px}"
    "QPushButton:checked{background:#00A1E4;color:white;border-color:#00A1E4}");
const QString kShiftTimeStyle = QStringLiteral(
    "QPushButton{border:1px solid #DCDCDC;background:white;color:#333333;font-size:12px;text-align:left;padding:0 8px}");

}  // namespace

// The order fixes three things at once: the positions in chips_, the labels beside them and the
// order of days in the payload. The list is built on the first call and lives until the program
// ends, so the reference stays valid.
const QStringList& shiftWeekDays() {
  static const QStringList days{QStringLiteral("saturday"),  QStringLiteral("sunday"),   QStringLiteral("monday"),
                                QStringLiteral("tuesday"),   QStringLiteral("wednesday"), QStringLiteral("thursday"),
                                QStringLiteral("friday")};
  return days;
}

// ---- editor ---------------------------------------------------------------------------------------

NewShiftPanel::NewShiftPanel(ProviderContainer& container, std::optional<BusinessShift> shift, QWidget* parent)
    : QWidget(parent), container_(container), shift_(std::move(shift)) {
  // Uses shift_ from here on, since the parameter `shift` was moved from in the initializer list.
  setObjectName(shift_ ? QStringLiteral("shift-panel-") + shift_->id : QStringLiteral("shift-panel-new"));
  if (shift_) {
    start_ = shift_->startTime;
    end_ = shift_->endTime;
    for (const QString& day : shift_->applicableDays) days_.insert(day);
  } else {
    // A new shift starts with all seven days chosen, so the user removes days instead of adding
    // them.
    for (const QString& day : shiftWeekDays()) days_.insert(day);
  }
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(new ManagementEditorFieldLabel(shiftsViewText("name"), false));
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("shiftName"));
  applyManagementEditorDecoration(name_);
  // Set before the signals are connected, so a stored name does not count as touched.
  if (shift_) name_->setText(shift_->name);
  layout->addWidget(name_);
  layout->addSpacing(12);
  auto* times = new QHBoxLayout;
  times->setSpacing(12);
  // Capturing by reference is enough here because the lambda runs only inside the constructor. The
  // click handler in it outlives the constructor and therefore copies `start`.
  const auto timeColumn = [&](bool start) {
    auto* column = new QVBoxLayout;
    column->addWidget(new ManagementEditorFieldLabel(shiftsViewText(start ? "start_time" : "end_time"), false));
    auto* box = new QPushButton(form);
    box->setObjectName(start ? QStringLiteral("shiftStart") : QStringLiteral("shiftEnd"));
    box->setFixedHeight(36);
    box->setStyleSheet(kShiftTimeStyle);
    box->setIcon(lineIconSet(LineIcon::clock, QColor::fromRgba(0xFF777777), 16));
    // A button places its icon at the leading side of its own direction, so the opposite direction
    // moves the clock to the trailing side: right of the text in a left-to-right interface.
    box->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    column->addWidget(box);
    times->addLayout(column, 1);
    connect(box, &QPushButton::clicked, this, [this, start] { pickTime(start); });
    return box;
  };
  startBox_ = timeColumn(true);
  endBox_ = timeColumn(false);
  layout->addLayout(times);
  layout->addSpacing(14);
  layout->addWidget(new ManagementEditorFieldLabel(shiftsViewText("days"), false));
  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  for (int i = 0; i < shiftWeekDays().size(); ++i) {
    auto* chip = new QPushButton(QString::fromLatin1(kShiftDayLabels[i]), form);
    chip->setObjectName(QStringLiteral("day_") + shiftWeekDays()[i]);
    chip->setCheckable(true);
    chip->setStyleSheet(kShiftChipStyle);
    const QString day = shiftWeekDays()[i];
    connect(chip, &QPushButton::clicked, this, [this, day] { toggleDay(day); });
    chips->addWidget(chip);
    // Appended in week order, so chips_[i] belongs to shiftWeekDays()[i]; dayChip() and refresh()
    // index by that rule.
    chips_ << chip;
  }
  chips->addStretch(1);
  layout->addLayout(chips);
  layout->addStretch(1);

  scaffold_ = new ManagementEditorScaffold(shiftsViewText(shift_ ? "edit_title" : "new_title"), form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewShiftPanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewShiftPanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewShiftPanel::closed);
  // Only the user's typing sets touched_, so an empty new form shows no error mark at first;
  // save() sets it as well.
  connect(name_, &QLineEdit::textEdited, this, [this] {
    touched_ = true;
    refresh();
  });
  connect(name_, &QLineEdit::textChanged, this, &NewShiftPanel::refresh);
  refresh();
}

// Gives null for a name outside the seven days, so callers must check the result.
QPushButton* NewShiftPanel::dayChip(const QString& day) const {
  const qsizetype index = shiftWeekDays().indexOf(day);
  return index >= 0 ? chips_[index] : nullptr;
}

// Keeps hours and minutes only: 08:30:45 is stored as 08:30. An invalid time is ignored. Start and
// end are not compared, so 22:00 to 06:00 is taken as given.
void NewShiftPanel::setTime(bool start, const QTime& time) {
  if (saving_ || !time.isValid()) return;
  (start ? start_ : end_) = QTime(time.hour(), time.minute());
  refresh();
}

void NewShiftPanel::toggleDay(const QString& day) {
  if (!saving_) {
    if (days_.contains(day)) {
      days_.remove(day);
    } else {
      days_.insert(day);
    }
  }
  // Needed even when nothing changed: the clicked chip has flipped itself, and during a save this
  // sets it back to what days_ says.
  refresh();
}

// Asks for the same as save(): a name that is not blank and at least one of the seven days.
bool NewShiftPanel::canSave() const {
  if (saving_ || name_->text().trimmed().isEmpty()) return false;
  // Only the seven days count: a stored name outside them is kept but never sent.
  for (const QString& day : shiftWeekDays()) {
    if (days_.contains(day)) return true;
  }
  return false;
}

void NewShiftPanel::refresh() {
  // scaffold_ is the last of the widgets to be created, so a set pointer means the others used
  // below exist.
  if (!scaffold_) return;
  name_->setEnabled(!saving_);
  applyManagementEditorDecoration(name_, QString(), touched_ && name_->text().trimmed().isEmpty());
  startBox_->setText(BusinessShift::fmt(start_));
  endBox_->setText(BusinessShift::fmt(end_));
  // setChecked() does not emit clicked, so this does not lead back into toggleDay(). Chips and
  // time buttons stay enabled during a save; their handlers check saving_ instead.
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(days_.contains(shiftWeekDays()[i]));
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
}

void NewShiftPanel::pickTime(bool start) {
  if (saving_) return;
  // On the heap: an editor that goes while the picker is open (the session ended) takes it along.
  QPointer<QDialog> dialog = new QDialog(this);
  dialog->setWindowTitle(shiftsViewText(start ? "start_time" : "end_time"));
  auto* edit = new QTimeEdit(start ? start_ : end_, dialog);
  edit->setObjectName(QStringLiteral("shiftTimePicker"));
  edit->setDisplayFormat(QStringLiteral("HH:mm"));
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(commonLabel(QStringLiteral("done")), QDialogButtonBox::AcceptRole);
  buttons->addButton(commonLabel(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  // exec() runs its own event loop, in which this panel can be destroyed. The guard is a local
  // variable, so it can be tested afterwards without touching members.
  QPointer<NewShiftPanel> self(this);
  const int answer = dialog->exec();
  // The dialog is a child of the panel and `edit` a child of the dialog, so if either pointer is
  // null, `edit` must not be read.
  if (!self || !dialog) return;
  // Read before the delete, which destroys the time edit along with the dialog.
  const QTime picked = edit->time();
  delete dialog;
  // setTime() checks saving_ again, since the state may have changed while the dialog was open.
  if (answer == QDialog::Accepted) setTime(start, picked);
}

void NewShiftPanel::save() {
  if (saving_) return;
  // Set before refresh(), so a blank name gets its error mark together with the message below.
  touched_ = true;
  refresh();
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    showPosErrorNotification(this, shiftsViewText("name_required"));
    return;
  }
  BusinessShiftPayload payload;
  payload.name = name;
  payload.startTime = BusinessShift::fmt(start_);
  payload.endTime = BusinessShift::fmt(end_);
  // Walks the fixed week, not the set: days_ with "monday", "saturday" and an unknown "holiday"
  // sends "saturday", "monday". The order of clicking has no effect.
  for (const QString& day : shiftWeekDays()) {
    if (days_.contains(day)) payload.applicableDays << day;
  }
  if (payload.applicableDays.isEmpty()) {
    showPosErrorNotification(this, shiftsViewText("days_required"));
    return;
  }
  // From here a second save() returns at once, and changes to times or days are refused until the
  // coroutine clears the flag.
  saving_ = true;
  refresh();
  // Inputs are parameters, not captures, because the coroutine frame keeps its own copies of them
  // after save() has returned and the lambda object is gone.
  const auto saveShift = [](QPointer<NewShiftPanel> self, MgmtShiftsNotifier* notifier,
                            std::optional<QString> editingId, BusinessShiftPayload payload) -> QCoro::Task<> {
    std::exception_ptr failure;
    BusinessShift saved;
    try {
      if (editingId) {
        saved = co_await notifier->edit(*editingId, payload);
      } else {
        saved = co_await notifier->create(payload);
      }
    } catch (...) {
      // Storing the exception lets success and failure share the steps below, so saving_ is
      // cleared either way and the form can be used again.
      failure = std::current_exception();
    }
    // The panel may have been destroyed during the wait; the notifier call has finished by then,
    // but there is nothing left to update or to show a message on.
    if (!self) co_return;
    self->saving_ = false;
    self->refresh();
    // The panel reports a save only when the outcome is good; otherwise it stays open with what
    // was typed.
    if (showActionOutcome(self, failure, shiftsViewText("saved"))) Q_EMIT self->saved(saved.name);
  };
  spawn(container_, [&] {
    return saveShift(QPointer<NewShiftPanel>(this), &container_.notifier(mgmtShiftsProvider),
                     shift_ ? std::optional<QString>(shift_->id) : std::nullopt, payload);
  }, "shift save");
}

// ---- section --------------------------------------------------------------------------------------

ManagementShiftsView::ManagementShiftsView(ProviderContainer& container, QWidget* parent)
    : StaffSectionBase(container, QStringLiteral("managementShiftsView"), parent) {
  setProperty("sectionId", kShiftsSection);
  setUpTable(kShiftsSection, QStringLiteral("shiftsTable"), kShiftColumns);
  connectRows([this](const QString& id) { select(id); });
  consumer_->watch(mgmtShiftsProvider, [this](const AsyncValue<QList<BusinessShift>>& state) {
    takeListState(state);
    // While a state carries no list, the previous shifts stay in place; redraw() still runs to
    // show that state.
    if (const auto list = state.valueOrNull()) shifts_ = *list;
    redraw();
  });
}

// An empty id means no selection. An id that is no longer in the list also gives nothing, so edit
// and delete then do nothing.
std::optional<BusinessShift> ManagementShiftsView::selectedShift() const {
  if (selectedId_.isEmpty()) return std::nullopt;
  for (const BusinessShift& s : shifts_) {
    if (s.id == selectedId_) return s;
  }
  return std::nullopt;
}

// The selected key is set again after the new source, so the choice carries over to the new rows.
void ManagementShiftsView::redraw() {
  table_->setSource(std::make_shared<ShiftRows>(shifts_));
  table_->setSelectedKey(selectedId_);
  showListState(shifts_.isEmpty(), shiftsViewText("empty"));
  scheduleToolbar();
}

void ManagementShiftsView::rebuildToolbar() {
  toolbar_->setTools(listTools(kShiftsSection, selectedShift().has_value(), [this] { deleteSelected(); }));
}

void ManagementShiftsView::select(const QString& shiftId) {
  selectedId_ = shiftId;
  table_->setSelectedKey(shiftId);
  scheduleToolbar();
}

void ManagementShiftsView::openEditorFor(std::optional<BusinessShift> shift) {
  auto* panel = new NewShiftPanel(container_, std::move(shift));
  editor_ = panel;
  connect(panel, &NewShiftPanel::closed, this, &ManagementShiftsView::closeEditor);
  // The lambda drops the name that `saved` carries; the selection stays as it was before the save.
  connect(panel, &NewShiftPanel::saved, this, [this] { closeEditor(); });
  openEditor(panel);
}

void ManagementShiftsView::openNew() { openEditorFor(std::nullopt); }

void ManagementShiftsView::openEdit() {
  if (const std::optional<BusinessShift> selected = selectedShift()) openEditorFor(selected);
}

void ManagementShiftsView::refreshList() {
  reloadList([this] { return container_.notifier(mgmtShiftsProvider).refresh(); }, "shifts reload");
}

void ManagementShiftsView::deleteSelected() {
  const std::optional<BusinessShift> selected = selectedShift();
  // `selected` is a copy, so the name in the question and the id deleted below belong to the same
  // shift even if the list is replaced meanwhile.
  if (!selected || changing_) return;
  if (!ask(shiftsViewText("delete_title"),
           orvo::tr(QStringLiteral("management.shifts_view.delete_confirm"), {{QStringLiteral("name"), selected->name}}),
           commonLabel(QStringLiteral("delete")))) {
    return;
  }
  changeRow([this, id = selected->id] { return container_.notifier(mgmtShiftsProvider).remove(id); },
            [] { return shiftsViewText("deleted"); }, "shift delete");
}

}  // namespace orvo
