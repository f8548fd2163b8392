/*
 * Builds and runs the settings panel where an invoice or kitchen printer is described, tested and
 * saved. Members hold the entered values, apart from host and port, which live in two long-lived
 * line edits. render() rebuilds header, body and footer from that state, so a handler changes a
 * member and then calls render(). After the first frame start() loads the stored print settings
 * and, for a new printer, lists the queues. buildDraft() turns the state into a device record for
 * both the test print and the save. The coroutines may outlive the panel, so they check a QPointer
 * after a wait, and busy_ keeps a test and a save from overlapping.
 */
#include "features/settings/views/printer_connect_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/layout/app_adaptive.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/printing_providers.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/settings/views/printer_print_options.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/post_to_event_loop.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {

namespace {

// The port-range refusal of the network printer check, also given for a port that is not a whole number.
const QString kPortRangeMessage = QStringLiteral("Port must be between 1 and 65535");

// Returns a chip in the look that is active, with one callback for both. The chip shows its
// selection but does not change the panel's state: onTap does that, and the following render()
// builds new chips.
QPushButton* squareChip(const QString& label, bool selected, bool modern, std::function<void()> onTap, QWidget* parent) {
  QPushButton* chip = nullptr;
  if (modern) {
    // The bool from the modern chip is dropped, so a tap on the chip already selected runs onTap
    // as well, just as clicked does in the other look.
    chip = new SettingsChoiceChip(label, selected, [onTap](bool) { onTap(); }, parent);
  } else {
    chip = new QPushButton(label, parent);
    chip->setProperty("squareChip", true);
    setSelectedStyle(chip, selected);
    // The chip is also the context object, so the connection and the copy of onTap inside it end
    // with the chip.
    QObject::connect(chip, &QPushButton::clicked, chip, [onTap] { onTap(); });
  }
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

// Controls side by side while each fits whole, else one above the other at the full width: a narrow panel
// never widens its page past its own edge for them.
class SideBySideOrStacked : public QWidget {
public:
  // The constructor starts side by side; resizeEvent() picks the real direction once a width is
  // known. The spacing is set explicitly because the size sums below add it by hand and need the
  // same gap in both directions.
  explicit SideBySideOrStacked(QWidget* parent) : QWidget(parent) {
    row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    // The side-by-side minimum is no minimum of the widget: below it the controls stack.
    row_->setSizeConstraint(QLayout::SetNoConstraint);
  }
  void add(QWidget* control) { row_->addWidget(control); }
  bool isStacked() const { return row_->direction() == QBoxLayout::TopToBottom; }

  // The width is that of the widest control, since stacking is possible at that width. For
  // controls of 150x40 and 180x40 with the gap of 8 this gives 180 wide, and 40 + 8 + 40 = 88 high
  // while stacked, or the row's own minimum height while side by side.
  QSize minimumSizeHint() const override {
    int width = 0;
    int height = 0;
    for (int i = 0; i < row_->count(); ++i) {
      const QSize each = row_->itemAt(i)->minimumSize();
      width = std::max(width, each.width());
      // The gap is added before each control but the first, so n controls count n - 1 gaps.
      height += each.height() + (i > 0 ? row_->spacing() : 0);
    }
    return {width, isStacked() ? height : row_->minimumSize().height()};
  }
  // The layout's hint is raised to the minimum above, so the preferred size is never smaller than
  // what the widget says it needs.
  QSize sizeHint() const override { return row_->sizeHint().expandedTo(minimumSizeHint()); }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The threshold comes from the controls' own minimum widths and not from the current
    // direction, so it is the same when growing and when shrinking. Minimums of 150 and 180 give 8
    // + 150 + 180 = 338: at 338 the row stays side by side, at 337 it stacks. The max() keeps the
    // gap total from going negative when there are no controls.
    int sideBySide = row_->spacing() * std::max(0, row_->count() - 1);
    for (int i = 0; i < row_->count(); ++i) sideBySide += row_->itemAt(i)->minimumSize().width();
    const QBoxLayout::Direction direction = width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Leaving early when nothing changes keeps ordinary resizes from asking the parent for a new
    // layout, which could resize this widget again.
    if (direction == row_->direction()) return;
    row_->setDirection(direction);
    // The minimum height depends on the direction, so the parent layout has to ask for the hints
    // again after a flip.
    updateGeometry();
  }

private:
  QBoxLayout* row_;
};

}  // namespace

// The initializers of copies_ and openCashDrawer_ read options_, not the moved-from parameter, so
// options_ has to be declared ahead of them in the class. newId_ is taken once from the clock in
// milliseconds, which gives repeated tests and saves of a new printer the same id. The copies are
// clamped to the stepper's range: 0 becomes 1 and 25 becomes 10.
PrinterConnectDialog::PrinterConnectDialog(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent),
      container_(container),
      options_(std::move(options)),
      modern_(SettingsModernScope::isActive(parent)),
      newId_(QString::number(QDateTime::currentMSecsSinceEpoch())),
      copies_(std::clamp(options_.copies, 1, 10)),
      openCashDrawer_(options_.openCashDrawer) {
  setObjectName(QStringLiteral("printerConnectDialog"));
  setAttribute(Qt::WA_StyledBackground, true);
  setProperty("surface", QStringLiteral("plain"));
  setProperty("settingsPanel", true);
  host_ = new QLineEdit(this);
  host_->setObjectName(QStringLiteral("printerHostField"));
  port_ = new QLineEdit(QStringLiteral("9100"), this);
  port_->setObjectName(QStringLiteral("printerPortField"));
  port_->setInputMethodHints(Qt::ImhDigitsOnly);
  if (const std::optional<SavedPrinterDevice>& device = options_.device) {
    kind_ = device->kind;
    paperWidth_ = device->paperWidth;
    // The indexes 0 to 3 stand for top, bottom, left and right. buildDraft(), the PrinterMargins
    // value in render() and the cast of PrinterMarginsCross::Side to an index all rely on this
    // order, so a change here has to be made there too.
    margins_[0] = device->marginTop;
    margins_[1] = device->marginBottom;
    margins_[2] = device->marginLeft;
    margins_[3] = device->marginRight;
    kotFonts_ = device->kotFonts;
    switch (device->kind) {
      case PrinterConnectionKind::tcp:
        host_->setText(device->host.value_or(QString()));
        port_->setText(QString::number(device->port));
        break;
      case PrinterConnectionKind::usb: {
        // The display name stands in when the device has no queue name. The queue becomes the
        // single list entry, so the dropdown can show it at once: start() runs no discovery for an
        // edited printer. A blank name leaves nothing selected.
        const QString queue = device->queueName.value_or(device->displayName).trimmed();
        if (!queue.isEmpty()) {
          selectedQueue_ = queue;
          queues_ = {queue};
        }
        break;
      }
      case PrinterConnectionKind::bluetooth:
        // The address is taken from bluetoothAddress, or from host when that is absent.
        // buildDraft() writes it back to both fields.
        bluetoothAddress_ = device->bluetoothAddress.value_or(device->host.value_or(QString())).trimmed();
        bluetoothName_ = device->displayName;
        break;
      case PrinterConnectionKind::internal:
        break;
    }
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setObjectName(QStringLiteral("printerConnectScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  bodyColumn_ = new QVBoxLayout(page);
  bodyColumn_->setContentsMargins(14, 10, 14, 10);
  // The stretch stays last in the page: render() inserts the body at index 0, above it, so a short
  // body sits at the top instead of spreading over the height.
  bodyColumn_->addStretch(1);
  scroll->setWidget(page);
  column->addWidget(scroll, 1);
  // The first render shows the panel with the values known so far. Loading waits until after the
  // first frame, and start() renders again with the stored settings.
  render();
  afterFirstFrame(this, [this] { spawn(this, [&] { return start(); }, "settings printer open"); });
}

// A failed load is reported but does not end the start: the panel goes on with whatever width and
// mode the facade returns.
QCoro::Task<> PrinterConnectDialog::start() {
  QPointer<PrinterConnectDialog> self(this);
  const std::shared_ptr<PrinterFacade> facade = container_.read(printerFacadeProvider);
  try {
    auto loading = facade->ensureLoaded();
    co_await std::move(loading);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
  }
  if (!self) co_return;
  // An edited printer shows the width saved with it, a new one the width the facade holds. The
  // Arabic mode has no field in the device draft, so it comes from the facade in both cases.
  paperWidth_ = options_.device ? options_.device->paperWidth : facade->paperWidth();
  arabicMode_ = facade->arabicPrintMode();
  render();
  if (!options_.device) {
    auto listing = discoverQueues();
    co_await std::move(listing);
  }
}

// Tells a whole number from other text, without a range check. "9100" with spaces around it gives
// 9100, while an empty field, "91a" or a number too large for int gives nullopt; "70000" comes
// back as 70000.
std::optional<int> PrinterConnectDialog::portNumber() const {
  bool ok = false;
  const int port = port_->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return port;
}

// Builds the device from the current state without validating it; the callers refuse a missing
// queue, host or port where they need one. Copies and the cash drawer are not part of the draft:
// connectPrinter() hands them to onConnected separately.
SavedPrinterDevice PrinterConnectDialog::buildDraft() const {
  SavedPrinterDevice draft;
  // Keeping the id of an edited printer lets the receiver of the draft match it to the existing
  // entry.
  draft.id = options_.device ? options_.device->id : newId_;
  draft.kind = kind_;
  draft.port = 9100;
  switch (kind_) {
    case PrinterConnectionKind::usb:
      draft.displayName = selectedQueue_.value_or(QStringLiteral("USB printer"));
      draft.queueName = selectedQueue_;
      break;
    case PrinterConnectionKind::tcp:
      // The name is put together from the texts as typed, so host "till" and port "9100" give
      // "Network till:9100".
      draft.displayName = QStringLiteral("Network ") + host_->text().trimmed() + QLatin1Char(':') + port_->text().trimmed();
      draft.host = host_->text().trimmed();
      // The fallback merely fills the field when the text is no number. testArabicPrint() and
      // connectPrinter() test portNumber() themselves, so such a draft is neither printed nor
      // saved.
      draft.port = portNumber().value_or(9100);
      break;
    case PrinterConnectionKind::bluetooth:
      draft.displayName = bluetoothName_.trimmed().isEmpty() ? QStringLiteral("Bluetooth printer") : bluetoothName_.trimmed();
      draft.host = bluetoothAddress_.trimmed();
      draft.bluetoothAddress = bluetoothAddress_.trimmed();
      break;
    case PrinterConnectionKind::internal:
      draft.displayName = QStringLiteral("Built-in printer");
      break;
  }
  draft.paperWidth = paperWidth_;
  draft.marginTop = margins_[0];
  draft.marginBottom = margins_[1];
  draft.marginLeft = margins_[2];
  draft.marginRight = margins_[3];
  draft.kotFonts = kotFonts_;
  return draft;
}

// Rebuilds the three parts from the members and may be called at any time on the GUI thread, also
// from a handler of a widget it is about to replace. Anything a control must keep across a rebuild
// has to be in a member before the call.
void PrinterConnectDialog::render() {
  const bool phone = AppAdaptive::isMobile(this);
  // The sheet is built again on every change; it stays scrolled where the cashier left it. The focus
  // leaves the old body first, so that it does not wander to the top of the sheet as the body goes.
  const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  if (body_ && body_->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
  // Header: the title, discover and cancel.
  if (header_) {
    // deleteLater() is needed because the click being handled may come from a button inside the
    // old header; deleting it directly would destroy the sender in the middle of its signal. Until
    // the event loop deletes it, hide() keeps it from showing and from taking room in the layout.
    // Body and footer are replaced the same way.
    header_->hide();
    header_->deleteLater();
  }
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("printerConnectHeader"));
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(14, 10, 8, 10);
  headerRow->addWidget(dialogLabel(options_.title, 16, QFont::DemiBold, "title", header_), 1);
  // The spinner takes the place of the discover button, so a second discovery cannot be started
  // from here while one runs.
  if (discovering_) {
    auto* spinner = new BusySpinner(16, tokensOf(this).colors.primary, 2.0, header_);
    spinner->setObjectName(QStringLiteral("printerDiscovering"));
    headerRow->addWidget(spinner);
  } else {
    auto* discover = new IconPushButton(LineIcon::refresh, &ColorTokens::onSurface, 18, {}, header_);
    discover->setObjectName(QStringLiteral("printerDiscoverButton"));
    discover->setProperty("variant", QStringLiteral("ghost"));
    discover->setToolTip(orvo::tr(QStringLiteral("settings.print.conn_discover")));
    discover->setEnabled(!busy_);
    connect(discover, &QPushButton::clicked, this, [this] { spawn(this, [&] { return discoverQueues(); },
                                                                  "settings printer discover"); });
    headerRow->addWidget(discover);
  }
  auto* cancel = new IconPushButton(LineIcon::close, &ColorTokens::onSurface, 18, {}, header_);
  cancel->setObjectName(QStringLiteral("printerCancelButton"));
  cancel->setProperty("variant", QStringLiteral("ghost"));
  cancel->setToolTip(orvo::tr(QStringLiteral("common.cancel")));
  cancel->setEnabled(!busy_);
  connect(cancel, &QPushButton::clicked, this, [this] {
    // The panel does not close itself; that is left to the callback. The check is needed because
    // calling an empty std::function throws.
    if (options_.onCancel) options_.onCancel();
  });
  headerRow->addWidget(cancel);
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, header_);

  // Body.
  host_->setParent(this);
  port_->setParent(this);
  host_->hide();
  port_->hide();
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(settingsLabel(orvo::tr(options_.kitchen ? QStringLiteral("settings.print.conn_kitchen_hint")
                                                            : QStringLiteral("settings.print.conn_invoice_hint")),
                                  12, QFont::Normal, "muted", body_));
  // The kinds of this platform; an edited Bluetooth or built-in printer keeps its own.
  QList<PrinterConnectionKind> kinds = printer_connection_kind::availableOnPlatform();
  if (!kinds.contains(kind_)) kinds.append(kind_);
  auto* kindRow = new QWidget(body_);
  auto* kindLayout = new QHBoxLayout(kindRow);
  kindLayout->setContentsMargins(0, 0, 0, 0);
  kindLayout->setSpacing(6);
  for (PrinterConnectionKind kind : kinds) {
    // The kind is captured by value since the loop variable is gone by the time of a tap.
    // Switching leaves the queue, host, port and Bluetooth values alone, so going back to a kind
    // finds its entries again.
    QPushButton* chip = squareChip(printer_connection_kind::code(kind), kind == kind_, modern_, [this, kind] {
      kind_ = kind;
      render();
    }, kindRow);
    chip->setObjectName(QStringLiteral("printerKind_") + printer_connection_kind::valueName(kind));
    kindLayout->addWidget(chip);
  }
  kindLayout->addStretch(1);
  column->addWidget(kindRow);

  switch (kind_) {
    case PrinterConnectionKind::usb: {
      QList<SettingsDropdown::Item> items;
      for (const QString& queue : queues_) items.append({queue, queue});
      std::optional<QString> value = selectedQueue_ ? selectedQueue_ : (queues_.isEmpty() ? std::nullopt : std::optional(queues_.first()));
      // With no queues the list gets one placeholder entry with an empty value, telling whether a
      // search is running or has yet to be made. The dropdown is disabled then, and the callback
      // ignores an empty value, so the placeholder cannot become the selected queue.
      if (items.isEmpty()) {
        items.append({QString(), orvo::tr(discovering_ ? QStringLiteral("settings.print.conn_discovering")
                                                       : QStringLiteral("settings.print.conn_discover_first"))});
        value = QString();
      }
      auto* queues = new SettingsDropdown(value, items, [this](QString chosen) {
        if (!chosen.isEmpty()) selectedQueue_ = chosen;
      }, 360, body_);
      queues->setObjectName(QStringLiteral("printerQueueDropdown"));
      queues->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      queues->setMinimumWidth(0);
      queues->setMaximumWidth(QWIDGETSIZE_MAX);
      queues->setEnabled(!queues_.isEmpty());
      column->addWidget(queues);
      break;
    }
    case PrinterConnectionKind::tcp: {
      host_->setParent(body_);
      port_->setParent(body_);
      host_->show();
      port_->show();
      settingsInputDecoration(host_);
      settingsInputDecoration(port_);
      column->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.conn_host")), 12, QFont::Normal, "fieldLabel", body_));
      column->addWidget(host_);
      column->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.conn_port")), 12, QFont::Normal, "fieldLabel", body_));
      column->addWidget(port_);
      break;
    }
    case PrinterConnectionKind::bluetooth:
      column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.conn_bluetooth_android_only")), 12,
                                      QFont::Normal, "muted", body_));
      break;
    case PrinterConnectionKind::internal:
      column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.conn_internal_android_only")), 12,
                                      QFont::Normal, "error", body_));
      break;
  }

  // Paper width: one value for every printer, stored at once.
  column->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.conn_paper_width")), 13, QFont::DemiBold, "title", body_));
  auto* paperRow = new QWidget(body_);
  auto* paperLayout = new QHBoxLayout(paperRow);
  paperLayout->setContentsMargins(0, 0, 0, 0);
  paperLayout->setSpacing(6);
  for (ThermalPaperWidth width : {ThermalPaperWidth::mm50, ThermalPaperWidth::mm70, ThermalPaperWidth::mm80}) {
    // The chip changes nothing by itself: the selection moves when storePaperWidth() has stored
    // the value and renders again.
    QPushButton* chip = squareChip(thermal_paper_width::chipLabel(width), width == paperWidth_, modern_, [this, width] {
      spawn(this, [&] { return storePaperWidth(width); }, "settings printer paper");
    }, paperRow);
    chip->setObjectName(QStringLiteral("paperWidth_") + thermal_paper_width::chipLabel(width));
    paperLayout->addWidget(chip);
  }
  paperLayout->addStretch(1);
  column->addWidget(paperRow);

  column->addWidget(new PrinterMarginsCross(PrinterMargins{margins_[0], margins_[1], margins_[2], margins_[3]},
                                            [this](PrinterMarginsCross::Side side, int value) {
                                              // The value is stored without render(), unlike in
                                              // most handlers here, so the margins control is not
                                              // replaced while the cashier is still editing it.
                                              margins_[static_cast<int>(side)] = value;
                                            },
                                            body_));
  if (options_.kitchen) {
    column->addWidget(new KotFontSizesEditor(kotFonts_, [this](KotFontSizes sizes) {
      kotFonts_ = sizes;
      render();
    }, body_));
  }

  // Arabic mode: stored at once.
  column->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.conn_arabic_mode")), 13, QFont::DemiBold, "title", body_));
  column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.conn_arabic_mode_hint")), 12, QFont::Normal, "muted", body_));
  auto* arabicRow = new QWidget(body_);
  auto* arabicLayout = new QHBoxLayout(arabicRow);
  arabicLayout->setContentsMargins(0, 0, 0, 0);
  arabicLayout->setSpacing(6);
  for (ArabicPrintMode mode : {ArabicPrintMode::text, ArabicPrintMode::image}) {
    const QString key = mode == ArabicPrintMode::text ? QStringLiteral("settings.print.conn_arabic_text")
                                                      : QStringLiteral("settings.print.conn_arabic_image");
    QPushButton* chip = squareChip(orvo::tr(key), mode == arabicMode_, modern_, [this, mode] {
      spawn(this, [&] { return storeArabicMode(mode); }, "settings printer arabic");
    }, arabicRow);
    chip->setObjectName(QStringLiteral("arabicMode_") + arabic_print_mode::storageKey(mode));
    arabicLayout->addWidget(chip);
  }
  arabicLayout->addStretch(1);
  column->addWidget(arabicRow);

  // The two test prints: one above the other on a phone in the modern look; elsewhere side by side while
  // both fit the panel whole.
  QWidget* tests = nullptr;
  // Gives the two containers one way to take a button, as one is filled through its layout and the
  // other through add(). The captured pointers are used only within this call.
  std::function<void(QWidget*)> addTest;
  if (modern_ && phone) {
    tests = new QWidget(body_);
    auto* testLayout = new QVBoxLayout(tests);
    testLayout->setContentsMargins(0, 0, 0, 0);
    testLayout->setSpacing(8);
    addTest = [testLayout](QWidget* button) { testLayout->addWidget(button); };
  } else {
    auto* pair = new SideBySideOrStacked(body_);
    tests = pair;
    addTest = [pair](QWidget* button) { pair->add(button); };
  }
  tests->setObjectName(QStringLiteral("printerTests"));
  auto* testText = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("settings.print.conn_test_arabic_text")),
                                      LineIcon::formList, [this] { spawn(this, [&] { return testArabicPrint(ArabicPrintMode::text); },
                                                                         "settings printer test"); }, tests);
  testText->setObjectName(QStringLiteral("printerTestText"));
  auto* testImage = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("settings.print.conn_test_arabic_image")),
                                       LineIcon::brokenImage, [this] { spawn(this, [&] { return testArabicPrint(ArabicPrintMode::image); },
                                                                             "settings printer test"); }, tests);
  testImage->setObjectName(QStringLiteral("printerTestImage"));
  for (SettingsButton* button : {testText, testImage}) {
    // Both tests are disabled while a test or a save is running; testArabicPrint() checks busy_
    // too.
    button->setEnabled(!busy_);
    button->setFullWidth(true);
    addTest(button);
  }
  column->addWidget(tests);

  column->addWidget(dialogLabel(orvo::tr(QStringLiteral("settings.print.number_of_copies")), 13, QFont::DemiBold, "title", body_));
  // The limits 1 and 10 match the clamp in the constructor, so the starting value is always within
  // the stepper's range.
  auto* copies = new SettingsNumberStepper(copies_, [this](int value) {
    copies_ = value;
    render();
  }, 1, 10, 48, body_);
  copies->setObjectName(QStringLiteral("printerCopies"));
  column->addWidget(copies, 0, Qt::AlignLeading);
  // The drawer switch is shown for invoice printers alone. For a kitchen printer openCashDrawer_
  // keeps the value from the options and still goes to onConnected.
  if (!options_.kitchen) {
    auto* drawer = new SettingsToggle(openCashDrawer_, [this](bool on) {
      openCashDrawer_ = on;
      render();
    }, body_);
    drawer->setObjectName(QStringLiteral("printerCashDrawer"));
    column->addWidget(new SettingsFormRow(orvo::tr(QStringLiteral("settings.print.open_cash_drawer")), drawer,
                                          orvo::tr(QStringLiteral("settings.print.open_cash_drawer_hint")), body_, 160));
  }
  bodyColumn_->insertWidget(0, body_);

  // Footer: the error and the save button.
  if (footer_) {
    footer_->hide();
    footer_->deleteLater();
  }
  footer_ = new QWidget(this);
  footer_->setObjectName(QStringLiteral("printerConnectFooter"));
  auto* footerColumn = new QVBoxLayout(footer_);
  footerColumn->setContentsMargins(14, 8, 14, 12);
  footerColumn->setSpacing(6);
  if (error_) {
    QLabel* error = settingsLabel(*error_, 12, QFont::Normal, "error", footer_);
    error->setObjectName(QStringLiteral("printerConnectError"));
    footerColumn->addWidget(error);
  }
  auto* save = new SettingsButton(SettingsButton::Kind::primary,
                                  orvo::tr(options_.kitchen ? QStringLiteral("settings.print.conn_save_kitchen")
                                                            : QStringLiteral("settings.print.conn_save_invoice")),
                                  LineIcon::check, [this] { spawn(this, [&] { return connectPrinter(); },
                                                                  "settings printer save"); }, footer_);
  save->setObjectName(QStringLiteral("printerSaveButton"));
  save->setFullWidth(true);
  save->setBusy(busy_);
  footerColumn->addWidget(save);
  // The footer is appended and the header inserted at index 0, which keeps the scroll area between
  // them on each rebuild.
  layout()->addWidget(footer_);
  if (scroll_ && scrolled > 0) {
    // Once the new body is laid out (the page takes its size on the next turn) the value is there again.
    scroll_->widget()->layout()->activate();
    scroll_->verticalScrollBar()->setValue(scrolled);
    const QPointer<QScrollArea> scroll(scroll_);
    postToEventLoop(this, [scroll, scrolled] {
      if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
    });
  }
}

// The width is taken by value, so the coroutine has its own copy after the tapped chip and its
// lambda are gone. paperWidth_ changes only after the store succeeds: on an error the notification
// appears and the old chip stays selected.
QCoro::Task<> PrinterConnectDialog::storePaperWidth(ThermalPaperWidth width) {
  QPointer<PrinterConnectDialog> self(this);
  const std::shared_ptr<PrinterFacade> facade = container_.read(printerFacadeProvider);
  try {
    auto storing = facade->setPaperWidth(width);
    co_await std::move(storing);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
    co_return;
  }
  if (!self) co_return;
  paperWidth_ = width;
  render();
}

// Works like storePaperWidth(): store first, then change the member and render, so the chips never
// show a mode that failed to be stored.
QCoro::Task<> PrinterConnectDialog::storeArabicMode(ArabicPrintMode mode) {
  QPointer<PrinterConnectDialog> self(this);
  const std::shared_ptr<PrinterFacade> facade = container_.read(printerFacadeProvider);
  try {
    auto storing = facade->setArabicPrintMode(mode);
    co_await std::move(storing);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
    co_return;
  }
  if (!self) co_return;
  arabicMode_ = mode;
  render();
}

// Stores the shared width and Arabic mode, then connects and saves the printer, and reports the
// outcome either through onConnected or as an error in the footer.
QCoro::Task<> PrinterConnectDialog::connectPrinter() {
  if (busy_) co_return;
  QPointer<PrinterConnectDialog> self(this);
  const std::shared_ptr<PrinterFacade> facade = container_.read(printerFacadeProvider);
  // busy_ is set before the first wait, so a second tap during the save returns at the check
  // above. The error of an earlier attempt is cleared in the same render.
  busy_ = true;
  error_.reset();
  render();
  std::optional<PrinterConnectResult> result;
  // The draft is taken before the first wait, so the device that is saved is the one also given to
  // onConnected, whatever is edited meanwhile.
  SavedPrinterDevice draft = buildDraft();
  try {
    auto storingWidth = facade->setPaperWidth(paperWidth_);
    co_await std::move(storingWidth);
    auto storingMode = facade->setArabicPrintMode(arabicMode_);
    co_await std::move(storingMode);
    if (draft.kind == PrinterConnectionKind::tcp && !portNumber()) {
      // A port that is not a whole number is refused rather than saved on 9100 under its text.
      result = PrinterConnectResult{false, kPortRangeMessage};
    } else {
      auto saving = facade->connectAndSave(draft, options_.kitchen);
      result = co_await std::move(saving);
    }
  } catch (...) {
    // The flag has to be cleared here as well, since this path returns early; otherwise the panel
    // would stay busy after an exception.
    if (self) {
      showApiErrorNotification(this, std::current_exception());
      busy_ = false;
      render();
    }
    co_return;
  }
  if (!self) co_return;
  busy_ = false;
  // The result is set on both branches of the try block and the catch returns, so it holds a value
  // here.
  if (result->success) {
    render();
    draft.connectedAt = QDateTime::currentDateTimeUtc();
    // This comes last and is followed by co_return because the callback may close the panel; no
    // member should be touched after it.
    if (options_.onConnected) options_.onConnected(draft, copies_, openCashDrawer_);
    co_return;
  }
  // The message stays in the footer until the next save attempt clears error_, while the
  // notification shows the same text at once. A result without a message gets the general failure
  // text.
  error_ = result->message.value_or(orvo::tr(QStringLiteral("settings.print.conn_failed")));
  render();
  showPosErrorNotification(this, *error_);
}

// Reads the names of the print queues, replaces the list with them and makes sure a queue is
// selected when there is one.
QCoro::Task<> PrinterConnectDialog::discoverQueues() {
  QPointer<PrinterConnectDialog> self(this);
  discovering_ = true;
  render();
  const WindowsSpoolerService spooler(container_.read(printQueuesProvider));
  auto listing = spooler.listQueueNames();
  const QStringList names = co_await std::move(listing);
  if (!self) co_return;
  queues_ = names;
  // A queue chosen earlier is kept. With none chosen, the names "A" and "B" select "A", and an
  // empty list leaves the selection unset, which testArabicPrint() then refuses for a USB printer.
  if (!selectedQueue_ || selectedQueue_->isEmpty()) {
    if (!names.isEmpty()) {
      selectedQueue_ = names.first();
    } else {
      selectedQueue_.reset();
    }
  }
  discovering_ = false;
  render();
}

// Prints a test page with the values as they stand in the panel, without saving the printer. The
// mode comes from the button, so testing one mode does not change the stored arabicMode_.
QCoro::Task<> PrinterConnectDialog::testArabicPrint(ArabicPrintMode mode) {
  if (busy_) co_return;
  QPointer<PrinterConnectDialog> self(this);
  // The checks come before busy_ is set, so a refusal needs no cleanup. They cover a blank queue
  // for USB, and a blank host or a port that is no number for a network printer; the other kinds
  // go straight to the transport.
  if (kind_ == PrinterConnectionKind::usb && selectedQueue_.value_or(QString()).trimmed().isEmpty()) {
    showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.print.conn_discover_first")));
    co_return;
  }
  if (kind_ == PrinterConnectionKind::tcp && host_->text().trimmed().isEmpty()) {
    showPosErrorNotification(this, orvo::tr(QStringLiteral("settings.print.conn_host")));
    co_return;
  }
  if (kind_ == PrinterConnectionKind::tcp && !portNumber()) {
    showPosErrorNotification(this, kPortRangeMessage);
    co_return;
  }
  busy_ = true;
  render();
  const std::shared_ptr<PosReceiptTransport> transport = container_.read(posReceiptTransportProvider);
  std::optional<PrinterPrintResult> result;
  try {
    auto printing = transport->printArabicTest(buildDraft(), mode);
    result = co_await std::move(printing);
  } catch (...) {
    if (self) showApiErrorNotification(this, std::current_exception());
  }
  if (!self) co_return;
  // The result stays empty when the transport threw, which was already reported in the catch, so
  // no second notification follows. Both ways continue to the lines that clear busy_ and enable
  // the buttons again.
  if (result) {
    if (result->success) {
      showPosNotification(this, orvo::tr(QStringLiteral("settings.print.test_sent"),
                                         {{QStringLiteral("path"), result->route.value_or(QString())}}));
    } else {
      showPosErrorNotification(this, result->message.value_or(orvo::tr(QStringLiteral("settings.print.conn_failed"))));
    }
  }
  busy_ = false;
  render();
}

}  // namespace orvo
