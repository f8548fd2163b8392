/*
 * Shows a session's cash movements as rows and, where they may be managed, lets the user add, edit
 * and delete them. Each of those actions packs its request into a Change, and change() runs it:
 * passcode, busy state, request, clean-up, toast, the owner's callback, busy state off. The panel
 * does not alter movements_ itself after a request; a new list comes in through setMovements().
 * Rows are thrown away and built again rather than updated, so the edited id and its text live in
 * members. The coroutines hold the panel by QPointer because it can close while they wait.
 */
#include "features/pos/session_ui/pos_session_movements_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/app_ui_zoom.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/pos_confirm_dialog.h"
#include "features/pos/providers/cash_movements_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "features/pos/session_ui/movement_type_chip.h"
#include "features/pos/session_ui/session_amounts.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

using session_ui::makeLabel;

namespace {

const QColor kDeleteRed{0xD9, 0x53, 0x4F};

QString typeOf(PosMovementMode mode) { return mode == PosMovementMode::payIn ? QStringLiteral("pay_in") : QStringLiteral("pay_out"); }

// A movement amount field: numbers only, kept to what reads as an amount, in the modern frame where the
// look is modern.
QLineEdit* makeMovementAmountField(QWidget* parent, const QString& text, const QString& objectName, int width, bool modern) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setFixedWidth(width);
  // The hint only steers on-screen keyboards; what a hardware keyboard types is held back by the
  // filter installed below.
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (modern) field->setProperty("field", QStringLiteral("modern"));
  filterMovementAmountField(field);
  return field;
}

// The type a movement is saved back with: only a pay-out stays one.
QString savedTypeOf(const CashMovement& movement) {
  return movement.isPayOut() ? QStringLiteral("pay_out") : QStringLiteral("pay_in");
}

}  // namespace

PosSessionMovementsPanel::PosSessionMovementsPanel(ProviderContainer& container, QString sessionId,
                                                   QList<CashMovement> movements, bool allowMovementEdits, bool modern,
                                                   ChangeCallback onChanged, Toast toast, QWidget* parent)
    : QWidget(parent),
      container_(container),
      sessionId_(std::move(sessionId)),
      movements_(std::move(movements)),
      allowMovementEdits_(allowMovementEdits),
      modern_(modern),
      onChanged_(std::move(onChanged)),
      toast_(std::move(toast)) {
  setObjectName(QStringLiteral("sessionMovementsPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // The add area: amount and note, then the type of the movement and the add button.
  addArea_ = new QWidget(this);
  addArea_->setObjectName(QStringLiteral("movementAddArea"));
  auto* addColumn = new QVBoxLayout(addArea_);
  addColumn->setContentsMargins(0, 0, 0, 0);
  addColumn->setSpacing(8);
  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  amount_ = makeMovementAmountField(addArea_, QString(), QStringLiteral("movementAmount"), modern ? 110 : 120, modern);
  amount_->setPlaceholderText(orvo::tr(QStringLiteral("pos.session.movement_amount")));
  note_ = new QLineEdit(addArea_);
  note_->setObjectName(QStringLiteral("movementNote"));
  note_->setPlaceholderText(orvo::tr(QStringLiteral("pos.session.movement_note")));
  if (modern) note_->setProperty("field", QStringLiteral("modern"));
  fields->addWidget(amount_);
  fields->addWidget(note_, 1);
  addColumn->addLayout(fields);
  // The add button depends on the text through canAdd(), so it is worked out again on each change
  // of the field.
  connect(amount_, &QLineEdit::textChanged, this, [this] { refresh(); });

  auto* types = new QHBoxLayout;
  types->setSpacing(8);
  const auto typeButton = [&](PosMovementMode mode) {
    const bool in = mode == PosMovementMode::payIn;
    auto* button = new MovementTypeChip(in, modern, addArea_);
    button->setObjectName(in ? QStringLiteral("movementTypeIn") : QStringLiteral("movementTypeOut"));
    button->setText(orvo::tr(in ? QStringLiteral("pos.session.movement_cash_in") : QStringLiteral("pos.session.movement_cash_out")));
    connect(button, &QToolButton::clicked, this, [this, mode] {
      // refresh() does not disable the chips, so a tap during busy input is dropped here. While a
      // movement is being saved a tap still counts, which is harmless to that request because its
      // type was taken when it was made.
      if (!busyInput_) setMode(mode);
    });
    types->addWidget(button);
    return button;
  };
  payIn_ = typeButton(PosMovementMode::payIn);
  payOut_ = typeButton(PosMovementMode::payOut);
  // Only the classic look has the side totals. refresh() tests inTotal_ alone before using both
  // labels, so the two must be created together.
  if (!modern) {
    inTotal_ = makeLabel(addArea_, QString(), QStringLiteral("success"), 12, QFont::DemiBold, QStringLiteral("movementInTotal"));
    outTotal_ = makeLabel(addArea_, QString(), QStringLiteral("error"), 12, QFont::DemiBold, QStringLiteral("movementOutTotal"));
    types->addSpacing(4);
    types->addWidget(inTotal_);
    types->addWidget(outTotal_);
  }
  types->addStretch();
  addButton_ = new session_ui::SpinnerButton(orvo::tr(QStringLiteral("pos.session.movement_add")), QStringLiteral("primary"),
                                             QStringLiteral("movementAdd"), addArea_);
  connect(addButton_, &QPushButton::clicked, this, &PosSessionMovementsPanel::addMovement);
  types->addWidget(addButton_);
  addColumn->addLayout(types);
  if (modern) addColumn->addWidget(session_ui::makeDivider(addArea_));
  column->addWidget(addArea_);

  list_ = new QWidget(this);
  list_->setObjectName(QStringLiteral("movementList"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(6);
  column->addWidget(list_);

  // Comes last because the callback ends in rebuildList() and refresh(), which use the fields,
  // chips, button and list created above.
  consumer_ = new Consumer(this, container_);
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    // A built list is never empty, since a session without movements gets a placeholder label. A
    // count of 0 therefore means the first build is still due, and it happens even when the
    // setting equals the initial value.
    if (settings.enableCashInOut == cashInOutEnabled_ && list_->layout()->count() > 0) return;
    cashInOutEnabled_ = settings.enableCashInOut;
    rebuildList();
  });
}

PosSessionMovementsPanel::~PosSessionMovementsPanel() = default;

// Reads the setting as it stands now, while cashInOutEnabled_ is the watched copy that the rows
// were built from.
bool PosSessionMovementsPanel::enableCashInOut() const { return container_.read(appSettingsProvider).enableCashInOut; }

bool PosSessionMovementsPanel::isManaged() const {
  // The modern look ignores allowMovementEdits_; there the setting alone decides.
  return modern_ ? cashInOutEnabled_ : allowMovementEdits_ && cashInOutEnabled_;
}

void PosSessionMovementsPanel::setMode(PosMovementMode mode) {
  mode_ = mode;
  refresh();
}

bool PosSessionMovementsPanel::canAdd() const {
  return parseMovementAmount(amount_->text()).has_value() && !saving_ && !busyInput_;
}

// Leaves editingId_ and editText_ alone, so a row being edited stays open with the typed text if
// its movement is still in the new list.
void PosSessionMovementsPanel::setMovements(QList<CashMovement> movements) {
  movements_ = std::move(movements);
  rebuildList();
}

void PosSessionMovementsPanel::setBusyInput(bool busy) {
  busyInput_ = busy;
  // The rows take their enabled state when they are built, so a change of the busy flag needs a
  // rebuild and not just a refresh().
  rebuildList();
}

// Adds up sizes without signs, and whatever is not a pay-in counts as out. Pay-ins of 100 and 20
// with a pay-out stored as -50 give {120, 50}.
std::pair<double, double> PosSessionMovementsPanel::sideTotals(const QList<CashMovement>& movements) {
  double in = 0;
  double out = 0;
  for (const CashMovement& movement : movements) {
    (movement.isPayIn() ? in : out) += std::abs(movement.amount);
  }
  return {in, out};
}

// Brings the add area in line with the current state without touching the rows, so it can run on
// each keystroke without disturbing an open edit field.
void PosSessionMovementsPanel::refresh() {
  const bool managed = isManaged();
  addArea_->setVisible(managed);
  // In the modern look the fields stay usable while something is saved; canAdd() still holds the
  // button back.
  const bool fieldsHeld = !modern_ && (busyInput_ || saving_);
  amount_->setEnabled(!fieldsHeld);
  note_->setEnabled(!fieldsHeld);
  payIn_->setChosen(mode_ == PosMovementMode::payIn);
  payOut_->setChosen(mode_ == PosMovementMode::payOut);
  // The modern chip of the chosen type is filled with the type's colour: its arrow takes the text's
  // contrasting colour there, and the type's colour otherwise.
  const ColorTokens colours = tokensOf(this).colors;
  // The icons are made again on each refresh because their colour depends on the chosen mode as
  // well as on the current look.
  for (const auto& [button, mode] : {std::pair{payIn_, PosMovementMode::payIn}, std::pair{payOut_, PosMovementMode::payOut}}) {
    const bool in = mode == PosMovementMode::payIn;
    const bool filled = modern_ && mode_ == mode;
    button->setIcon(lineIconSet(in ? LineIcon::arrowDown : LineIcon::arrowUp,
                                filled ? colours.onStatus : (in ? colours.success : colours.error), 16));
  }
  if (inTotal_) {
    const auto [in, out] = sideTotals(movements_);
    // A side that adds up to zero has its label emptied and hidden, so a list with pay-ins only
    // shows no pay-out total.
    inTotal_->setText(in > 0 ? QStringLiteral("+ ") + formatSar(in) : QString());
    outTotal_->setText(out > 0 ? QStringLiteral("− ") + formatSar(out) : QString());
    inTotal_->setVisible(in > 0 && !movements_.isEmpty());
    outTotal_->setVisible(out > 0 && !movements_.isEmpty());
  }
  addButton_->setBusy(saving_);
  addButton_->setAllowed(canAdd());
}

void PosSessionMovementsPanel::rebuildList() {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // A rebuild can start from a click on a button inside the row, whose handler still reads the
      // movement it captured: startEdit() uses it after cancelEdit() has rebuilt the list.
      // Deleting the row at once would pull both away, so it is deleted later, and hidden now
      // because it would otherwise stay visible until then.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
    delete item;
  }
  // The old field lives on until its delayed deletion, so the QPointer would not become null by
  // itself yet.
  editField_.clear();
  const bool managed = isManaged();
  const bool busy = rowBusy_ || busyInput_;
  if (movements_.isEmpty()) {
    auto* none = makeLabel(list_, orvo::tr(QStringLiteral("pos.session.summary_no_movements")), QStringLiteral("muted"), 13,
                           QFont::Normal, QStringLiteral("movementEmpty"));
    listLayout_->addWidget(none);
    none->show();
  }
  for (const CashMovement& movement : movements_) {
    const bool in = movement.isPayIn();
    const bool editing = editingId_ && *editingId_ == movement.id;
    auto* row = new QFrame(list_);
    row->setObjectName(QStringLiteral("movementRow"));
    row->setProperty("movementId", movement.id);
    row->setProperty("tile", QStringLiteral("row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(8);
    if (modern_) {
      auto* mark = new LookIcon(in ? LineIcon::arrowDown : LineIcon::arrowUp, &ColorTokens::onNeutralTile, 16, row);
      mark->setProperty("iconTile", QStringLiteral("neutral"));
      mark->setFixedSize(30, 30);
      line->addWidget(mark);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // A missing, empty or blank note all end up as an empty text here, and the row then has no
    // note label.
    const QString note = movement.note.value_or(QString()).trimmed();
    if (modern_) {
      texts->addWidget(makeLabel(row, orvo::tr(in ? QStringLiteral("pos.session.movement_cash_in")
                                            : QStringLiteral("pos.session.movement_cash_out")),
                                 QStringLiteral("strong"), 12, QFont::DemiBold, QStringLiteral("movementKind")));
      if (!note.isEmpty()) texts->addWidget(makeLabel(row, note, QStringLiteral("muted"), 11, QFont::Normal, QStringLiteral("movementNoteText")));
    } else {
      auto* head = new QHBoxLayout;
      head->setSpacing(0);
      head->addWidget(makeLabel(row, in ? QStringLiteral("+ In") : QStringLiteral("− Out"),
                                in ? QStringLiteral("success") : QStringLiteral("error"), 13, QFont::Bold,
                                QStringLiteral("movementKind")));
      if (!note.isEmpty()) {
        head->addWidget(makeLabel(row, QStringLiteral(" — ") + note, QStringLiteral("muted"), 13, QFont::Normal,
                                  QStringLiteral("movementNoteText")));
      }
      head->addStretch();
      texts->addLayout(head);
    }
    if (movement.userName && !movement.userName->isEmpty()) {
      texts->addWidget(makeLabel(row, *movement.userName, QStringLiteral("muted"), 11, QFont::Normal,
                                 QStringLiteral("movementUser")));
    }
    line->addLayout(texts, 1);

    if (editing) {
      // Filled from editText_ and not from the movement, so a rebuild in the middle of an edit
      // keeps what was typed.
      QLineEdit* field = makeMovementAmountField(row, editText_, QStringLiteral("movementEditAmount"), 110, modern_);
      // AlignTrailing changes sides with the layout direction; AlignAbsolute keeps the classic
      // field's text on the right in right-to-left screens too.
      field->setAlignment(modern_ ? Qt::AlignTrailing | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
      field->setEnabled(modern_ || !busy);
      // The field's text as it stands once its input filter ran (the change signal may carry the text
      // from before the filter).
      QPointer<QLineEdit> edit(field);
      connect(field, &QLineEdit::textChanged, this, [this, edit] {
        if (edit) editText_ = edit->text();
      });
      // The handlers of a row capture a copy of the movement, because movements_ can be replaced
      // while the row still exists.
      connect(field, &QLineEdit::returnPressed, this, [this, movement] { saveEdit(movement); });
      line->addWidget(field);
      editField_ = field;
    } else {
      // Shown without its sign; the side is told by the kind label, and by the colour or the
      // arrow.
      line->addWidget(makeLabel(row, formatSar(std::abs(movement.amount)),
                                modern_ ? QStringLiteral("strong") : (in ? QStringLiteral("success") : QStringLiteral("error")),
                                modern_ ? 12 : 13, modern_ ? QFont::DemiBold : QFont::Bold, QStringLiteral("movementAmountText")));
    }
    // Edit and delete requests name the movement by its id, so a movement without a positive one
    // is shown without buttons.
    if (managed && movement.id > 0) {
      const auto button = [&](LineIcon icon, QColor ColorTokens::*role, const QString& tip, const QString& name) {
        QToolButton* b = session_ui::makeIconButton(row, icon, role, modern_ ? QString() : tip, name, 16);
        b->setEnabled(!busy);
        line->addWidget(b);
        return b;
      };
      if (editing) {
        QToolButton* save = button(LineIcon::check, modern_ ? &ColorTokens::primary : &ColorTokens::success,
                                   orvo::tr(QStringLiteral("common.save")), QStringLiteral("movementSave"));
        connect(save, &QToolButton::clicked, this, [this, movement] { saveEdit(movement); });
        QToolButton* cancel = button(LineIcon::close, &ColorTokens::muted, orvo::tr(QStringLiteral("common.cancel")),
                                     QStringLiteral("movementCancelEdit"));
        connect(cancel, &QToolButton::clicked, this, &PosSessionMovementsPanel::cancelEdit);
      } else {
        QToolButton* edit = button(LineIcon::pencil, &ColorTokens::muted, orvo::tr(QStringLiteral("common.edit")),
                                   QStringLiteral("movementEdit"));
        connect(edit, &QToolButton::clicked, this, [this, movement] { startEdit(movement); });
        QToolButton* remove = button(LineIcon::trash, modern_ ? &ColorTokens::muted : &ColorTokens::error,
                                     orvo::tr(QStringLiteral("common.delete")), QStringLiteral("movementDelete"));
        connect(remove, &QToolButton::clicked, this, [this, movement] { confirmDelete(movement); });
      }
    }
    listLayout_->addWidget(row);
    // A widget created under an already visible parent starts hidden, so the new row is shown in
    // the same pass that hid the old ones.
    row->show();
  }
  refresh();
}

QCoro::Task<bool> PosSessionMovementsPanel::passcode() {
  auto asking = verifyPosPasscodeForAction(posViewContextOf(this), container_, PosPasscodeAction::cashInOut, modern_);
  co_return co_await std::move(asking);
}

// Works through the container alone and uses no member of the panel, so it can finish after the
// panel has closed. The movements are invalidated only once the session refresh has completed.
QCoro::Task<void> PosSessionMovementsPanel::catchUp(ProviderContainer* container) {
  auto refreshing = container->notifier(posSessionProvider).refresh();
  co_await std::move(refreshing);
  container->invalidate(cashMovementsProvider);
}

// Adding and row changes have separate flags: saving_ holds the add button and leaves the row
// buttons usable, while rowBusy_ disables the row buttons and leaves the add button alone.
void PosSessionMovementsPanel::setChanging(bool rows, bool busy) {
  if (rows) {
    rowBusy_ = busy;
    rebuildList();
  } else {
    saving_ = busy;
    refresh();
  }
}

// The common path of add, edit and delete. After each wait, self is checked before the panel is
// used again, while the container is a plain pointer and must outlive the coroutine. `change` is
// taken by value, so its callbacks and their captures live as long as the request.
QCoro::Task<void> PosSessionMovementsPanel::change(QPointer<PosSessionMovementsPanel> self, ProviderContainer* container,
                                                   Change change) {
  auto asking = self->passcode();
  const bool granted = co_await std::move(asking);
  // The passcode is asked for before the busy state is set, so a refusal has nothing to undo.
  if (!granted || !self) co_return;
  self->setChanging(change.rows, true);
  // Copied out now because the panel may be gone by the time the request has been answered.
  const bool followScreens = self->modern_ || self->allowMovementEdits_;
  const QString sessionId = self->sessionId_;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<CashierSessionsApi> api = container->read(cashierSessionsApiProvider);
    auto sending = change.send(*api, sessionId);
    co_await std::move(sending);
    // Done without asking for self: the movement has been sent, so the other screens should follow
    // even if the panel closed meanwhile. A classic panel without movement edits skips it.
    if (followScreens) {
      auto following = catchUp(container);
      co_await std::move(following);
    }
    if (self) {
      // Runs only after success, so a failed request leaves the typed values in place for another
      // try. It comes before the owner's callback, which may already bring new rows.
      change.whenDone(*self);
      self->toast_(orvo::tr(change.doneMessage), false);
      auto reloading = self->onChanged_();
      co_await std::move(reloading);
    }
  } catch (...) {
    // Only kept here, so that success and failure both go through the self check and the release
    // of the busy state below.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) self->toast_(session_ui::stepFailureText(failure), true);
  self->setChanging(change.rows, false);
}

// ---- add -------------------------------------------------------------------------------------------

void PosSessionMovementsPanel::addMovement() {
  if (saving_) return;
  // Asks for the current setting instead of the watched copy, so the add is refused with a message
  // if cash movements are switched off.
  if (!enableCashInOut()) {
    toast_(orvo::tr(QStringLiteral("settings.passcode.cash_in_out_disabled")), true);
    return;
  }
  const std::optional<double> amount = parseMovementAmount(amount_->text());
  if (!amount) {
    toast_(orvo::tr(QStringLiteral("pos.session.movement_invalid_amount")), true);
    return;
  }
  const QString note = note_->text().trimmed();
  std::optional<QString> sentNote;
  // A blank note is passed on as no note at all, not as an empty text.
  if (!note.isEmpty()) sentNote = note;
  // The view context, type and amount are taken at the press, so later changes in the add area do
  // not reach this request. Unlike edit and delete, it does not use the API object it is handed.
  Change adding{
      // Under its own key, an earlier movement of the session whose answer never came settled first.
      .send = [view = posViewContextOf(this), container = &container_, sentNote, type = typeOf(mode_),
               amount = *amount](CashierSessionsApi&, QString sessionId) {
        return addCashMovement(view, *container, std::move(sessionId), sentNote, type, amount);
      },
      .rows = false,
      .doneMessage = QStringLiteral("pos.session.movement_saved"),
      // The fields empty, the mode as it was.
      .whenDone =
          [](PosSessionMovementsPanel& panel) {
            panel.amount_->clear();
            panel.note_->clear();
          },
  };
  // The lambda refers to locals of this function, so spawn has to call it before returning; the
  // coroutine then owns its own copies.
  spawn(container_, [&] { return change(this, &container_, std::move(adding)); }, "cash movement add");
}

// ---- inline edit -----------------------------------------------------------------------------------

void PosSessionMovementsPanel::startEdit(const CashMovement& movement) {
  // The classic look also drops another row's open edit first; the modern look simply overwrites
  // the edited id and text, and the rebuild moves the field.
  if (!modern_ && (rowBusy_ || busyInput_)) return;
  if (!modern_ && editingId_ && *editingId_ != movement.id) cancelEdit();
  editingId_ = movement.id;
  // Starts from the size without the sign: a pay-out stored as -50 is edited as 50.
  editText_ = formatMoney(std::abs(movement.amount));
  rebuildList();
  if (!modern_) {
    QPointer<QLineEdit> field = editField_;
    // Focus is given once the current click has been dealt with. Another rebuild may have removed
    // the field by then, hence the QPointer, and the timer is dropped if the panel goes first.
    QTimer::singleShot(0, this, [field] {
      if (field) field->setFocus(Qt::OtherFocusReason);
    });
  }
}

void PosSessionMovementsPanel::saveEdit(const CashMovement& movement) {
  // Reads editText_, which the field keeps up to date, so the Return key and the save button send
  // the same value.
  const std::optional<double> amount = parseMovementAmount(editText_);
  if (!amount) {
    toast_(orvo::tr(QStringLiteral("pos.session.movement_invalid_amount")), true);
    return;
  }
  Change updating{
      // Only the amount changes: the note and the side go back as they were.
      .send = [movement, amount = *amount](CashierSessionsApi& api, QString sessionId) {
        // A movement without a note is sent back with an empty one.
        return api.updateCashMovement(movement.id, movement.note.value_or(QString()), std::move(sessionId),
                                      savedTypeOf(movement), amount);
      },
      .rows = true,
      .doneMessage = QStringLiteral("pos.session.movement_updated"),
      .whenDone =
          [](PosSessionMovementsPanel& panel) {
            // Does not rebuild by itself: the row leaves edit mode at the next rebuild, at the
            // latest when change() ends the busy state.
            panel.editingId_.reset();
            panel.editText_.clear();
          },
  };
  spawn(container_, [&] { return change(this, &container_, std::move(updating)); }, "cash movement update");
}

void PosSessionMovementsPanel::cancelEdit() {
  if (editField_) editField_->clearFocus();
  editText_.clear();
  // Must come before the rebuild, which picks the row that gets the edit field by this id.
  editingId_.reset();
  rebuildList();
}

// ---- delete ----------------------------------------------------------------------------------------

void PosSessionMovementsPanel::confirmDelete(const CashMovement& movement) {
  spawn(container_, [&] { return remove(this, &container_, movement, true); }, "cash movement delete");
}

// The confirmation comes first and the passcode after it, inside change(). The movement is taken
// by value because the row that started this can be rebuilt while the dialog is open.
QCoro::Task<void> PosSessionMovementsPanel::remove(QPointer<PosSessionMovementsPanel> self, ProviderContainer* container,
                                                   CashMovement movement, bool confirmFirst) {
  if (confirmFirst) {
    auto confirming = showPosConfirmDialog(self, kDeleteRed, orvo::tr(QStringLiteral("common.delete")),
                                           orvo::tr(QStringLiteral("pos.session.movement_delete_confirm")),
                                           orvo::tr(QStringLiteral("pos.session.movement_delete_title")), self->modern_,
                                           orvo::tr(QStringLiteral("common.cancel")));
    const bool confirmed = co_await std::move(confirming);
    // The panel can close while the question is open, so a confirmed answer alone is not enough to
    // go on.
    if (!confirmed || !self) co_return;
  }
  Change deleting{
      .send = [id = movement.id](CashierSessionsApi& api, QString sessionId) {
        return api.deleteCashMovement(id, std::move(sessionId));
      },
      .rows = true,
      .doneMessage = QStringLiteral("pos.session.movement_deleted"),
      // The classic look empties the add fields too.
      .whenDone =
          [](PosSessionMovementsPanel& panel) {
            // The modern look keeps an amount and note that were typed but not yet added.
            if (panel.modern_) return;
            panel.amount_->clear();
            panel.note_->clear();
          },
  };
  auto changing = change(self, container, std::move(deleting));
  // Waited for here, so the spawned task lasts until the deletion has ended, and self is handed on
  // as a QPointer for change() to check.
  co_await std::move(changing);
}

}  // namespace orvo
