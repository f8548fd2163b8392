/*
 * Builds and runs the form that names a product group and picks the printer for its kitchen
 * tickets. The name field and kotPrinterId_ hold what a save hands over. The settings watch and
 * the printer load after the first frame both rebuild the drop-down through refreshKotPrinters,
 * while a choice by the user writes kotPrinterId_. Save goes through handleSave into the runSave
 * coroutine, which awaits the name check and then calls the save handler. The panel may be
 * destroyed during either wait, so both coroutines reach it through a QPointer.
 */
#include "features/management/widgets/products/new_group_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/shared/management_editor.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"

namespace orvo {
namespace {

QLabel* groupPanelLabel(const QString& key) { return new ManagementEditorFieldLabel(panelLabel(key), false); }

QString groupDialogText(const QString& key) { return orvo::tr(QStringLiteral("management.products.group_dialog.") + key); }

// The colour entries are shown as they are.
const QStringList& groupColours() {
  // "Transparent" has to stay the first entry: the colour handler in the constructor compares the
  // chosen text with first() to decide between unfilled and grey swatches.
  static const QStringList colours{QStringLiteral("Transparent"), QStringLiteral("Red"), QStringLiteral("Green"),
                                   QStringLiteral("Blue"), QStringLiteral("Yellow")};
  return colours;
}

// The 14 × 14 swatch before every colour entry: unfilled while "Transparent" is chosen, grey otherwise.
QIcon colourSwatch(bool filled) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(0xFF9E9E9E), 1));
  painter.setBrush(filled ? QBrush(QColor(0xFF9E9E9E)) : QBrush(Qt::NoBrush));
  // The half-pixel inset centres the 1-pixel pen on the outermost pixels: an outline from 0.5 to
  // 13.5 covers 0 to 14, so the 14-pixel pixmap cuts no edge off.
  painter.drawRect(QRectF(0.5, 0.5, 13, 13));
  return QIcon(pixmap);
}

}  // namespace

// The presence of editingName selects the edit title and fills the name field; without it the
// field starts empty under the new title. Both validateName and onSave may be empty functions,
// since runSave tests each before calling it.
NewGroupPanel::NewGroupPanel(ProviderContainer& container, QStringList parentGroups, QString defaultParent,
                             SaveHandler onSave, NameCheck validateName, std::optional<QString> editingName,
                             std::optional<QString> kotPrinterId, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)), onSave_(std::move(onSave)),
      validateName_(std::move(validateName)), editingName_(std::move(editingName)), kotPrinterId_(std::move(kotPrinterId)) {
  setObjectName(QStringLiteral("groupPanel"));

  // Details: name, parent group, kitchen printer.
  auto* details = new QWidget;
  auto* dl = new QVBoxLayout(details);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->addWidget(groupPanelLabel(QStringLiteral("name")));
  name_ = new QLineEdit(editingName_.value_or(QString()));
  name_->setObjectName(QStringLiteral("groupName"));
  // No cap here: a longer name is cut when saved, and the save says so.
  applyManagementEditorDecoration(name_);
  dl->addWidget(name_);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("groupNameError"));
  error_->setProperty("role", QStringLiteral("fieldError"));
  error_->setWordWrap(true);
  error_->hide();
  dl->addWidget(error_);
  dl->addWidget(groupPanelLabel(QStringLiteral("group")));
  parent_ = new QComboBox;
  parent_->setObjectName(QStringLiteral("groupParent"));
  parent_->addItems(parentGroups);
  // A default parent that is not in the list gives -1 and falls back to the first entry.
  const int parentAt = static_cast<int>(parentGroups.indexOf(defaultParent));
  parent_->setCurrentIndex(parentAt < 0 ? 0 : parentAt);
  dl->addWidget(parent_);
  kotSection_ = new QWidget;
  kotSection_->setObjectName(QStringLiteral("groupKotPrinterSection"));
  auto* kl = new QVBoxLayout(kotSection_);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->addWidget(new ManagementEditorFieldLabel(groupDialogText(QStringLiteral("kot_printer")), false));
  kotNone_ = new QLabel(groupDialogText(QStringLiteral("kot_printer_none")));
  kotNone_->setObjectName(QStringLiteral("groupKotPrinterNone"));
  kotNone_->setProperty("role", QStringLiteral("muted"));
  kl->addWidget(kotNone_);
  kotBox_ = new QComboBox;
  kotBox_->setObjectName(QStringLiteral("groupKotPrinter"));
  kl->addWidget(kotBox_);
  dl->addWidget(kotSection_);
  dl->addStretch();

  // Image and colour: shown and chosen, not stored.
  auto* look = new QWidget;
  auto* ll = new QVBoxLayout(look);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(groupPanelLabel(QStringLiteral("color")));
  color_ = new QComboBox;
  color_->setObjectName(QStringLiteral("groupColour"));
  for (const QString& colour : groupColours()) color_->addItem(colourSwatch(false), colour);
  ll->addWidget(color_);
  ll->addWidget(groupPanelLabel(QStringLiteral("image")));
  auto* buttons = new QHBoxLayout;
  auto* browse = new QPushButton(panelLabel(QStringLiteral("browse")));
  browse->setObjectName(QStringLiteral("groupImageBrowse"));
  browse->setProperty("variant", QStringLiteral("outlinePrimary"));
  auto* clear = new QPushButton(panelLabel(QStringLiteral("clear")));
  clear->setObjectName(QStringLiteral("groupImageClear"));
  clear->setProperty("variant", QStringLiteral("outlinePrimary"));
  clear->setEnabled(false);
  buttons->addWidget(browse);
  buttons->addWidget(clear);
  buttons->addStretch();
  ll->addLayout(buttons);
  ll->addStretch();

  pages_ = new QStackedWidget;
  pages_->addWidget(details);
  pages_->addWidget(look);
  scaffold_ = new ManagementEditorScaffold(groupDialogText(editingName_ ? QStringLiteral("edit_title")
                                                                        : QStringLiteral("new_title")),
                                           pages_, this);
  scaffold_->setTabs(
      new ManagementEditorTabs({panelLabel(QStringLiteral("details")), panelLabel(QStringLiteral("image_color"))}, 0));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);

  connect(scaffold_->tabs(), &ManagementEditorTabs::changed, this, &NewGroupPanel::selectTab);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewGroupPanel::handleSave);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewGroupPanel::closeRequested);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewGroupPanel::closeRequested);
  connect(name_, &QLineEdit::textChanged, this, &NewGroupPanel::onNameChanged);
  // Every entry gets the same swatch, so one choice repaints them all. The signal is activated,
  // which Qt sends for a choice by the user and not for a change made in code.
  connect(color_, &QComboBox::activated, this, [this](int index) {
    const bool filled = color_->itemText(index) != groupColours().first();
    for (int i = 0; i < color_->count(); ++i) color_->setItemIcon(i, colourSwatch(filled));
  });
  // The default entry carries an empty id, which is stored as no printer. Listening to activated
  // matters here: refreshKotPrinters clears and refills the box, and currentIndexChanged would
  // overwrite kotPrinterId_ on each rebuild.
  connect(kotBox_, &QComboBox::activated, this, [this](int index) {
    const QString id = kotBox_->itemData(index).toString();
    kotPrinterId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  });
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    kitchenJobOn_ = isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kKitchenTicket));
    refreshKotPrinters();
  });
  // The name was filled in before textChanged was connected, so the Save button has to be given
  // its first state by hand.
  scaffold_->setCanSave(canSave());
  refreshKotPrinters();
  // The saved printers load once per run; the choice follows once they have.
  QPointer<NewGroupPanel> self(this);
  afterFirstFrame(this, [self] {
    if (!self) return;
    const auto loadPrinters = [](QPointer<NewGroupPanel> panel,
                                                 std::shared_ptr<PrinterFacade> printers) -> QCoro::Task<> {
      // The panel may be gone when the load finishes, hence the second test of the pointer. The
      // coroutine lambda captures nothing and takes the panel pointer and the printers by value,
      // so both live in the coroutine's own frame while it waits.
      co_await printers->ensureLoaded();
      if (panel) panel->refreshKotPrinters();
    };
    spawn(self.data(), [&] { return loadPrinters(self, self->container_->read(printerFacadeProvider)); },
          "management group panel printers");
  });
}

// Refills the drop-down from the saved kitchen printers and selects the entry for kotPrinterId_,
// without changing that id. It can run at any time and as often as needed, because it starts from
// an emptied box.
void NewGroupPanel::refreshKotPrinters() {
  kotSection_->setVisible(kitchenJobOn_);
  const QList<SavedPrinterDevice> printers = container_->read(printerFacadeProvider)->kitchenPrinters();
  kotNone_->setVisible(printers.isEmpty());
  kotBox_->setVisible(!printers.isEmpty());
  kotBox_->clear();
  kotBox_->addItem(groupDialogText(QStringLiteral("kot_printer_default")), QString());
  for (const SavedPrinterDevice& printer : printers) {
    // A printer id already in the box is skipped, so two saved devices with the same id give one
    // entry, under the name of the first.
    if (kotBox_->findData(printer.id) >= 0) continue;
    kotBox_->addItem(printer.displayName.isEmpty() ? printer.id : printer.displayName, printer.id);
  }
  // A stored printer that is no longer saved shows as the default entry; the stored id stays.
  const int at = kotPrinterId_ ? kotBox_->findData(*kotPrinterId_) : 0;
  kotBox_->setCurrentIndex(at < 0 ? 0 : at);
}

QString NewGroupPanel::nameNotice() const { return catalogueNameNotice({name_->text()}); }

// Tests the cleaned name, the same form that is saved, so text that cleans down to nothing leaves
// Save disabled.
bool NewGroupPanel::canSave() const { return !cleanCatalogueName(name_->text()).isEmpty(); }

NewGroupDraft NewGroupPanel::buildDraft() const { return {cleanCatalogueName(name_->text()), kotPrinterId_}; }

// Serves both the tab bar's signal and direct calls. The page changes first, then the tabs are
// moved only if they show another index, so a change that came from the tabs is not sent back to
// them. An index outside the pages is ignored.
void NewGroupPanel::selectTab(int index) {
  if (index < 0 || index >= pages_->count()) return;
  pages_->setCurrentIndex(index);
  if (scaffold_->tabs()->selectedIndex() != index) scaffold_->tabs()->setSelectedIndex(index);
}

// Any edit withdraws the last refusal, text and field marking alike, because it was about the
// earlier name.
void NewGroupPanel::onNameChanged() {
  error_->clear();
  error_->hide();
  applyManagementEditorDecoration(name_);
  scaffold_->setCanSave(canSave());
}

void NewGroupPanel::handleSave() {
  if (!canSave() || checking_) return;
  // Set before the coroutine starts, so a second Save finds it set even while the first is still
  // waiting for the check.
  checking_ = true;
  spawn(this, [&] { return runSave(QPointer<NewGroupPanel>(this), validateName_, cleanCatalogueName(name_->text())); },
        "management group panel save");
}

// Static, with the check and the name passed by value: after the wait the panel may no longer
// exist, and the coroutine must not depend on its members until self has been tested.
QCoro::Task<> NewGroupPanel::runSave(QPointer<NewGroupPanel> self, NameCheck check, QString name) {
  std::optional<QString> problem;
  try {
    if (check) problem = co_await check(name);
  } catch (...) {
    // Without this reset a check that throws would leave checking_ set and handleSave would ignore
    // every later press. The exception itself still goes on to the caller.
    if (self) self->checking_ = false;
    throw;
  }
  if (!self) co_return;
  self->checking_ = false;
  // A value means the name was refused and is the text to show; the form stays open for a
  // correction.
  if (problem) {
    self->error_->setText(*problem);
    self->error_->show();
    applyManagementEditorDecoration(self->name_, QString(), true);
    co_return;
  }
  // The draft carries the name that was checked.
  if (self->onSave_) self->onSave_({name, self->kotPrinterId_});
}

}  // namespace orvo
