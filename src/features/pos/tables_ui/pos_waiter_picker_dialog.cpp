/*
 * One panel widget backs both pickers, and the two functions at the end put it in a sliding shell
 * and await its answer. Button handlers change a few flags and then call rebuild(), which derives
 * the state of buttons, form and list from those flags. The rows come from posWaitersProvider
 * through a consumer, so a reload or a newly added waiter reaches the list without the form being
 * touched. Leaving through choose() finishes the shell, and that result is what the awaiting
 * function returns. Reload and save run as coroutines that may outlast the panel, so they hold it
 * by QPointer and test it after waiting.
 */
#include "features/pos/tables_ui/pos_waiter_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/table_picker_layout.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

// A classic row: the waiter's label and code; the current waiter's row in blue on pale blue with a check.
class WaiterRow : public TappableFrame {
public:
  // The mark is fixed when the row is built: colours, font weight and the check are chosen here
  // and paintEvent reads the same flag. To show another state the list builds new rows.
  WaiterRow(const PosWaiter& waiter, bool chosen, QWidget* parent) : TappableFrame(parent), chosen_(chosen) {
    setObjectName(QStringLiteral("waiterRow"));
    setProperty("waiterId", waiter.id);
    setProperty("chosen", chosen);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const TablesUiPalette palette = tablesUiPalette(Look::Classic);
    const ColorTokens colors = lookTokens(Look::Classic).colors;
    const QColor ink = chosen ? palette.chosenWaiter : colors.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    row->addWidget(new TablesIconLabel(LineIcon::person, ink, 20, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = plainTextLabel(waiter.labelForLocale(TranslationLoader::instance().language()), 14,
                                  chosen ? QFont::Bold : QFont::Medium, chosen ? "accent" : nullptr, this);
    name->setObjectName(QStringLiteral("waiterLabel"));
    texts->addWidget(name);
    // A code made up of spaces counts as none, so such a row keeps a single line of text.
    const QString code = waiter.code.trimmed();
    if (!code.isEmpty()) {
      QLabel* codeLine = plainTextLabel(code, 11.5, QFont::Normal, chosen ? "accent" : "muted", this);
      codeLine->setObjectName(QStringLiteral("waiterCode"));
      texts->addWidget(codeLine);
    }
    // The texts take all spare width, which keeps the check at the far end of the row however
    // short the name is.
    row->addLayout(texts, 1);
    if (chosen) {
      auto* check = new TablesIconLabel(LineIcon::check, palette.chosenWaiter, 18, this);
      check->setObjectName(QStringLiteral("waiterCheck"));
      row->addWidget(check);
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TablesUiPalette palette = tablesUiPalette(Look::Classic);
    // The half-pixel inset puts the centre of the pen inside the widget. In a row 200 by 50 the
    // box runs from 0.5 to 199.5 across, so a frame 1.0 wide covers whole pixels and is not cut
    // off at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(chosen_ ? palette.chosenWaiter : palette.tileFrame, chosen_ ? 1.5 : 1.0));
    painter.setBrush(chosen_ ? palette.chosenWaiterFill : QColor(Qt::white));
    painter.drawRoundedRect(box, 6, 6);
  }

private:
  bool chosen_;
};

// An empty placeholder leaves the input without one. The "field" property is set on modern inputs
// alone, so a style rule can tell the two looks apart.
QLineEdit* field(const QString& placeholder, const char* name, bool modern, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (!placeholder.isEmpty()) edit->setPlaceholderText(placeholder);
  if (modern) edit->setProperty("field", QStringLiteral("modern"));
  edit->setMinimumHeight(modern ? 38 : 34);
  return edit;
}

}  // namespace

// The order matters: the form and list must exist before the consumer is attached, because its
// callback fills listLayout_, and rebuild() comes last because it touches widgets from every
// section above. The container is kept by reference and must outlive the panel.
PosWaiterPickerPanel::PosWaiterPickerPanel(ProviderContainer& container, std::optional<PosWaiter> currentWaiter,
                                           bool modern, PosBlurredDialogShell& shell, QWidget* parent)
    : QWidget(parent), container_(container), current_(std::move(currentWaiter)), modern_(modern), shell_(&shell) {
  setObjectName(modern ? QStringLiteral("modernWaiterPanel") : QStringLiteral("waiterPickerPanel"));
  // Read once, ahead of the first role() call that needs it for the header. A title changed in the
  // settings while the panel is open does not show until it is opened again.
  waiterTitle_ = container.read(appSettingsProvider).waiterTitle;
  const Look look = modern ? Look::Modern : Look::Classic;
  const ColorTokens colors = lookTokens(look).colors;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Filled in by panelHeader through the pointer passed to it; the refresh button goes into that
  // layout.
  QHBoxLayout* extras = nullptr;
  QWidget* header = panelHeader(look, LineIcon::person, colors.primary, role("pos.waiter.picker_title"),
                                [this] { choose(std::nullopt); }, &extras, this);
  if (!modern) header->setProperty("dialogBand", QStringLiteral("header"));
  title_ = header->findChild<QLabel*>(QStringLiteral("dialogTitle"));
  refresh_ = new TablesIconButton(LineIcon::refresh, modern ? colors.muted : colors.onSurface, 18, 34, header);
  refresh_->setObjectName(QStringLiteral("waiterRefresh"));
  if (!modern) refresh_->setToolTip(role("pos.waiter.refresh"));
  connect(refresh_, &QToolButton::clicked, this, &PosWaiterPickerPanel::refresh);
  extras->addWidget(refresh_);
  column->addWidget(header);
  if (modern) column->addWidget(dialogRule(Qt::Horizontal, this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 12, 16, 8);
  buttons->setSpacing(8);
  clear_ = new QPushButton(role("pos.waiter.clear_selection"), this);
  clear_->setObjectName(QStringLiteral("waiterClearSelection"));
  // Closing from the header and clearing both answer no waiter, so a caller cannot tell them apart
  // by the result. The difference is the selection: closing leaves it alone, clearing empties it,
  // and does so before the shell finishes so that whoever awaits the answer already reads the new
  // state.
  connect(clear_, &QPushButton::clicked, this, [this] {
    container_.notifier(selectedPosWaiterProvider).setState(std::nullopt);
    choose(std::nullopt);
  });
  add_ = new QPushButton(role("pos.waiter.add_action"), this);
  add_->setObjectName(QStringLiteral("waiterAdd"));
  add_->setProperty("variant", QStringLiteral("primary"));
  connect(add_, &QPushButton::clicked, this, &PosWaiterPickerPanel::openAddForm);
  for (QPushButton* button : {clear_, add_}) {
    // Ignoring the width hint lets the equal stretch decide alone, so a long translation cannot
    // widen one button or the panel. In a panel 400 wide, 32 of margins and 8 of spacing leave
    // 360, which is 180 for each button.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setMinimumHeight(36);
    buttons->addWidget(button, 1);
  }
  column->addLayout(buttons);

  buildForm();
  column->addWidget(form_);

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(16, 8, 16, 16);
  listLayout_->setSpacing(modern ? 8 : 6);
  QScrollArea* scroll = plainScrollArea(list_, this);
  scroll->setObjectName(QStringLiteral("waiterList"));
  // The list takes the height that is left, so opening the form shortens the list and moves
  // nothing above it.
  column->addWidget(scroll, 1);

  consumer_ = new Consumer(this, container);
  // The whole AsyncValue is kept, not just its rows, because rebuildList() has to tell loading,
  // failed and empty apart.
  consumer_->watch(posWaitersProvider, [this](const AsyncValue<QList<PosWaiter>>& waiters) {
    waiters_ = waiters;
    rebuildList();
  });
  rebuild();
}

QString PosWaiterPickerPanel::role(const char* key) const {
  return waiterRoleTr(QString::fromLatin1(key), waiterTitle_);
}

// Runs once, from the constructor; afterwards rebuild() shows or hides the form. The inputs
// therefore keep their text until openAddForm() clears them.
void PosWaiterPickerPanel::buildForm() {
  form_ = new QWidget(this);
  form_->setObjectName(QStringLiteral("waiterAddForm"));
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(16, 4, 16, 8);
  column->setSpacing(6);
  formTitle_ = plainTextLabel(role("pos.waiter.add_title"), 14, QFont::DemiBold, "title", form_);
  column->addWidget(formTitle_);
  // The classic form puts a label above each input and gives a placeholder just where a key for it
  // is passed; the modern form has no labels, so the placeholder must name the field. For the
  // first name field, classic shows a label and no placeholder, modern shows that label's text as
  // placeholder. For the code, classic shows label and hint, modern the hint alone. The label
  // pointers stay null in the modern form.
  const auto add = [&](const char* labelKey, const char* placeholderKey, const char* name, QLabel** label) {
    const QString text = orvo::tr(QString::fromLatin1(labelKey));
    const QString hint = orvo::tr(QString::fromLatin1(placeholderKey ? placeholderKey : labelKey));
    if (!modern_) {
      *label = plainTextLabel(text, 12, QFont::Medium, "fieldLabel", form_);
      column->addWidget(*label);
    }
    QLineEdit* edit = field(modern_ ? hint : (placeholderKey ? hint : QString()), name, modern_, form_);
    column->addWidget(edit);
    return edit;
  };
  name_ = add("pos.waiter.name", nullptr, "waiterName", &nameLabel_);
  nameAr_ = add("pos.waiter.name_ar", nullptr, "waiterNameAr", &nameArLabel_);
  code_ = add("pos.waiter.code", "pos.waiter.code_hint", "waiterCode", &codeLabel_);
  formErrorLabel_ = plainTextLabel(QString(), 12, QFont::Normal, "error", form_);
  formErrorLabel_->setObjectName(QStringLiteral("waiterFormError"));
  formErrorLabel_->setWordWrap(true);
  column->addWidget(formErrorLabel_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_ = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), form_);
  cancel_->setObjectName(QStringLiteral("waiterFormCancel"));
  connect(cancel_, &QPushButton::clicked, this, &PosWaiterPickerPanel::closeAddForm);
  buttons->addWidget(cancel_);
  save_ = new QPushButton(role("pos.waiter.save"), form_);
  save_->setObjectName(QStringLiteral("waiterFormSave"));
  save_->setProperty("variant", QStringLiteral("primary"));
  // The caption is blanked while a save runs; the minimum width keeps the button from shrinking
  // around the spinner.
  save_->setMinimumWidth(96);
  connect(save_, &QPushButton::clicked, this, &PosWaiterPickerPanel::saveWaiter);
  saveSpinner_ = BusySpinner::centredIn(save_, 16, lookTokens(modern_ ? Look::Modern : Look::Classic).colors.onPrimary);
  saveSpinner_->hide();
  buttons->addWidget(save_);
  column->addLayout(buttons);
  // Enter in any input submits the form. A second Enter during a save is dropped by the guard in
  // saveWaiter().
  for (QLineEdit* edit : {name_, nameAr_, code_}) {
    connect(edit, &QLineEdit::returnPressed, this, &PosWaiterPickerPanel::saveWaiter);
  }
}

// The shell is held by QPointer, so a call after it has been destroyed does nothing.
void PosWaiterPickerPanel::choose(const std::optional<PosWaiter>& waiter) {
  if (!shell_) return;
  if (waiter) {
    shell_->finish(*waiter);
  } else {
    shell_->finish({});
  }
}

// One reload at a time: the header button and the retry button both come here, and a press during
// a running reload is dropped.
void PosWaiterPickerPanel::refresh() {
  if (refreshing_) return;
  spawn(container_, [&] { return runRefresh(this, &container_); }, "waiters.refresh");
}

// Static, with the panel as a QPointer and the container passed separately, because the panel can
// be closed during the wait. Past the co_await nothing of the panel may be used without testing
// self.
QCoro::Task<> PosWaiterPickerPanel::runRefresh(QPointer<PosWaiterPickerPanel> self, ProviderContainer* container) {
  self->refreshing_ = true;
  self->rebuild();
  // The failure is held back until the busy state has been undone, then rethrown to whoever runs
  // the task. Letting it escape at once would leave refreshing_ set and block further reloads.
  std::exception_ptr failure;
  try {
    auto refreshing = container->notifier(posWaitersProvider).refreshFromApi();
    co_await std::move(refreshing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    self->refreshing_ = false;
    self->rebuild();
  }
  if (failure) std::rethrow_exception(failure);
}

void PosWaiterPickerPanel::openAddForm() {
  formOpen_ = true;
  error_.reset();
  name_->clear();
  nameAr_->clear();
  code_->clear();
  rebuild();
  // Comes after rebuild(), which makes the form visible and its inputs enabled.
  name_->setFocus();
}

void PosWaiterPickerPanel::closeAddForm() {
  formOpen_ = false;
  error_.reset();
  saving_ = false;
  rebuild();
}

// The name alone is required, and one of spaces counts as missing. The other two texts are trimmed
// and may be passed on empty.
void PosWaiterPickerPanel::saveWaiter() {
  if (saving_ || !formOpen_) return;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    error_ = role("pos.waiter.name_required");
    rebuild();
    return;
  }
  // Set before the task is spawned, so a further press or Enter cannot start a second save and
  // create the waiter twice.
  saving_ = true;
  error_.reset();
  rebuild();
  spawn(container_, [&] { return runSave(this, &container_, name, nameAr_->text().trimmed(), code_->text().trimmed()); },
        "waiters.create");
}

QCoro::Task<> PosWaiterPickerPanel::runSave(QPointer<PosWaiterPickerPanel> self, ProviderContainer* container,
                                            QString name, QString nameAr, QString code) {
  // Copied before the wait because the handlers below run before self is tested and so may not
  // read it from the panel.
  const bool modern = self->modern_;
  std::optional<PosWaiter> created;
  QString failure;
  try {
    auto creating = container->notifier(posWaitersProvider).createWaiter(name, nameAr, code);
    created = co_await std::move(creating);
  } catch (const ApiException& error) {
    failure = modern ? ApiJson::messageFor(error) : error.message();
  } catch (const std::exception& error) {
    failure = ApiJson::messageFor(error);
  }
  // If the panel was closed during the save, the new waiter is neither selected nor announced, and
  // the sale keeps the choice it had.
  if (!self) co_return;
  // After a failure the form stays open with its texts, unlocked for another try.
  if (!created) {
    self->saving_ = false;
    self->error_ = failure;
    self->rebuild();
    co_return;
  }
  container->notifier(selectedPosWaiterProvider).setState(*created);
  // Shown before choose(), while the panel is still there to serve as the context of the message.
  // saving_ stays set on success, which keeps the form locked while the shell closes.
  if (!modern) showPosNotification(self, self->role("pos.waiter.created_success"));
  self->choose(*created);
}

// Callers change the flags first and then call this. It leaves the text of the inputs alone, so it
// may run while someone is typing.
void PosWaiterPickerPanel::rebuild() {
  refresh_->setBusy(refreshing_);
  // The classic panel locks clearing during a save; the modern one leaves it available.
  clear_->setEnabled(modern_ || !saving_);
  add_->setEnabled(modern_ ? !formOpen_ : (!saving_ && !formOpen_));
  form_->setVisible(formOpen_);
  for (QLineEdit* edit : {name_, nameAr_, code_}) edit->setEnabled(!saving_);
  cancel_->setEnabled(!saving_);
  save_->setEnabled(!saving_);
  setStyleProperty(save_, "busy", saving_ ? QStringLiteral("true") : QStringLiteral("false"));
  save_->setText(saving_ ? QString() : role("pos.waiter.save"));
  saveSpinner_->setVisible(saving_);
  formErrorLabel_->setPlainText(error_.value_or(QString()));
  // An error with an empty message hides the line too, so no blank gap appears in the form.
  formErrorLabel_->setVisible(error_.has_value() && !error_->isEmpty());
  rebuildList();
}

// The cases are tested in order, and rows already known win over loading or failure: a reload with
// five waiters keeps the five on screen. With no rows, loading shows the spinner and a failure
// shows the error with a retry button in the classic panel, while the modern one falls through to
// the empty text. With no rows and the form open, that text is left out and the list stays blank.
void PosWaiterPickerPanel::rebuildList() {
  // takeAt() hands the item over, so it is deleted here; the closing stretch has no widget.
  // Widgets go through deleteLater() because one of them may be the sender of the signal being
  // handled, as when the add button in the empty list opens the form and lands here.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const QList<PosWaiter> waiters = waiters_.valueOrNull().value_or(QList<PosWaiter>{});
  const ColorTokens colors = lookTokens(modern_ ? Look::Modern : Look::Classic).colors;
  if (waiters_.isLoading() && waiters.isEmpty()) {
    auto* spinner = new BusySpinner(26, colors.primary, 3.0, list_);
    spinner->setObjectName(QStringLiteral("waiterSpinner"));
    listLayout_->addWidget(spinner, 0, Qt::AlignHCenter);
  } else if (!modern_ && waiters_.hasError() && waiters.isEmpty()) {
    QLabel* error = plainTextLabel(ApiJson::messageFor(waiters_.error()), 13, QFont::Normal, "error", list_);
    error->setObjectName(QStringLiteral("waiterLoadError"));
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    listLayout_->addWidget(error);
    auto* retry = new QPushButton(role("pos.waiter.refresh"), list_);
    retry->setObjectName(QStringLiteral("waiterRetry"));
    // The button is built anew on each rebuild, so the running reload is reflected here and not in
    // rebuild().
    retry->setEnabled(!refreshing_);
    connect(retry, &QPushButton::clicked, this, &PosWaiterPickerPanel::refresh);
    listLayout_->addWidget(retry, 0, Qt::AlignHCenter);
  } else if (waiters.isEmpty() && !formOpen_) {
    QLabel* empty = plainTextLabel(role("pos.waiter.empty"), 13, QFont::Normal, "muted", list_);
    empty->setObjectName(QStringLiteral("waiterEmpty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    listLayout_->addWidget(empty);
    if (!modern_) {
      auto* add = new QPushButton(role("pos.waiter.add_action"), list_);
      add->setObjectName(QStringLiteral("waiterEmptyAdd"));
      add->setProperty("variant", QStringLiteral("primary"));
      connect(add, &QPushButton::clicked, this, &PosWaiterPickerPanel::openAddForm);
      listLayout_->addWidget(add, 0, Qt::AlignHCenter);
    }
  } else {
    for (const PosWaiter& waiter : waiters) {
      // Compared by id, so a waiter whose name or code changed in a reload is still marked.
      // Without a current waiter no row is.
      const bool chosen = current_ && current_->id == waiter.id;
      QWidget* row = nullptr;
      if (modern_) {
        const QString code = waiter.code.trimmed();
        auto* button = new ModernChoiceButton(LineIcon::person,
                                              waiter.labelForLocale(TranslationLoader::instance().language()), code,
                                              chosen, list_);
        button->setObjectName(QStringLiteral("waiterRow"));
        button->setProperty("waiterId", waiter.id);
        // The waiter is captured by value: the loop variable refers into a local list that is gone
        // by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, waiter] {
          container_.notifier(selectedPosWaiterProvider).setState(waiter);
          choose(waiter);
        });
        row = button;
      } else {
        auto* tile = new WaiterRow(waiter, chosen, list_);
        connect(tile, &TappableFrame::tapped, this, [this, waiter] {
          container_.notifier(selectedPosWaiterProvider).setState(waiter);
          choose(waiter);
        });
        row = tile;
      }
      listLayout_->addWidget(row);
    }
  }
  listLayout_->addStretch(1);
}

// The container is used for as long as the panel is open, so it must outlive the awaited task. The
// builder captures a pointer and its own copy of the waiter, and so does not depend on this
// function's parameters.
QCoro::Task<std::optional<PosWaiter>> showPosWaiterPickerDialog(const QWidget* context, ProviderContainer& container,
                                                                std::optional<PosWaiter> currentWaiter) {
  ProviderContainer* c = &container;
  PosSlidePanelOptions options;
  // Taken from the settings at opening; the clamp below then bounds a wished width by the area
  // available.
  options.initialWidth = container.read(appSettingsProvider).tablePickerPanelWidth;
  options.clampWidth = [](double wished, double area) { return WaiterPickerLayout::clampWidth(wished, area); };
  options.look = Look::Classic;
  PosDialogBuilder builder = [c, currentWaiter](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosWaiterPickerPanel(*c, currentWaiter, false, shell);
  };
  auto shown = showPosSlidePanel<PosWaiter>(context, std::move(options), std::move(builder));
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<PosWaiter>> showPosModernWaiterDialog(const QWidget* context, ProviderContainer& container,
                                                                std::optional<PosWaiter> currentWaiter) {
  ProviderContainer* c = &container;
  PosDialogBuilder builder = [c, currentWaiter](PosBlurredDialogShell& shell) -> QWidget* {
    // The flag selects the modern look and its behaviour throughout the panel; the answer comes
    // back the same way as from the classic picker.
    return new PosWaiterPickerPanel(*c, currentWaiter, true, shell);
  };
  auto shown = showPosModernSidePanel<PosWaiter>(context, std::move(builder), 400, 520, 300);
  co_return co_await std::move(shown);
}

}  // namespace orvo
