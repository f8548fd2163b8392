/*
 * Lays out and runs the top row of the selling screen: order tabs in a resizable panel, mode
 * buttons, a text field that either filters or takes scanned codes, and a refresh button. The
 * scanner setting is read afresh when it is needed, and it decides what Enter, a tap and the hint
 * do. Typed text leaves through searchTextChanged, while a scanned code goes to the scan queue,
 * whose finish signal brings the focus back to the field. The panel width lives in
 * tabsPanelWidth_, which dragging, a growing tab count and resizing change; it is clamped for
 * display and saved to the settings.
 */
#include "features/pos/widgets/pos_search_bar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/layout/pos_column_resize_handle.h"
#include "core/layout/pos_layout_scope.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_mode_labels.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/services/pos_barcode_search_focus_controller.h"
#include "features/pos/services/pos_view_context.h"
#include "features/pos/realtime/pos_route_observer.h"
#include "features/pos/widgets/pos_order_tabs_bar.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// The focus delays of scanner mode.
constexpr int kTapOutsideMs = 16;
// Used when the scan queue reports a finished scan, and also when the scanner setting is found to
// have changed.
constexpr int kAfterScanMs = 40;
constexpr int kAfterRouteAbovePoppedMs = 80;
constexpr int kAfterResumeMs = 80;

// Null when the widget lies in no layout scope. The callers then use fixed fallback sizes, so the
// bar also works outside the selling screen.
const PosResponsiveMetrics* metricsOf(const QWidget* widget) {
  const PosLayoutScope* scope = PosLayoutScope::find(widget);
  return scope ? &scope->metrics() : nullptr;
}

}  // namespace

PosSearchBar::PosSearchBar(ProviderContainer& container, PosOrderTabsBar* tabsBar, QWidget* parent)
    : QWidget(parent), container_(container), tabsBar_(tabsBar) {
  setObjectName(QStringLiteral("posSearchBar"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("surface", QStringLiteral("searchBar"));
  const AppSettings settings = container_.read(appSettingsProvider);
  tabsPanelWidth_ = settings.orderTabsPanelWidth;
  // Starting from the stored setting means the updatePlaceholder() at the end of the constructor
  // sees no change, so building the bar does not ask for the focus by that path.
  lastScannerMode_ = settings.barcodeScannerEnabled;

  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(4, 2, 4, 3);
  row_->setSpacing(2);

  tabsPanel_ = new QWidget(this);
  tabsPanel_->setObjectName(QStringLiteral("posTabsPanel"));
  auto* panelLayout = new QVBoxLayout(tabsPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  tabsBar_->setParent(tabsPanel_);
  panelLayout->addWidget(tabsBar_);
  row_->addWidget(tabsPanel_);

  handle_ = new PosColumnResizeHandle(this);
  handle_->setObjectName(QStringLiteral("posTabsPanelHandle"));
  row_->addWidget(handle_);
  connect(handle_, &PosColumnResizeHandle::dragStarted, this, [this] {
    dragging_ = true;
    handle_->setActive(true);
  });
  // dx is added to the current width on each report, so it counts as the step since the last one.
  // The clamped result is stored, so pulling far past the limit builds up no hidden distance to
  // undo. Right to left, a dx of -12 widens the panel by 12.
  connect(handle_, &PosColumnResizeHandle::dragUpdated, this, [this](qreal dx) {
    // The handle lies at the panel's end edge: moving it towards the end widens the panel.
    const double change = layoutDirection() == Qt::RightToLeft ? -dx : dx;
    tabsPanelWidth_ = OrderTabsPanelLayout::clampWidth(tabsPanelWidth_ + change, width());
    layoutTabsPanel();
  });
  // Saving waits for the end of the drag, so the settings are not written for every mouse move.
  connect(handle_, &PosColumnResizeHandle::dragEnded, this, [this] {
    dragging_ = false;
    handle_->setActive(false);
    saveTabsPanelWidth();
  });

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("posSearchField"));
  field_->setProperty("variant", QStringLiteral("bare"));
  field_->setClearButtonEnabled(false);
  field_->installEventFilter(this);
  // textEdited fires for typing but not for setText() or clear(). Text put in by the program is
  // therefore not reported back as a search.
  connect(field_, &QLineEdit::textEdited, this, &PosSearchBar::searchTextChanged);
  connect(field_, &QLineEdit::returnPressed, this, &PosSearchBar::submitScan);

  statusIcon_ = new QLabel(this);
  statusIcon_->setObjectName(QStringLiteral("posSearchStatusIcon"));
  statusIcon_->setAlignment(Qt::AlignCenter);

  refresh_ = new PosTileButton(this);
  refresh_->setObjectName(QStringLiteral("posCatalogRefresh"));
  refresh_->setIcon(LineIcon::refresh);
  refresh_->setTone(PosTone::outline);
  refresh_->setTooltipText(orvo::tr(QStringLiteral("pos.catalog.refresh")));
  connect(refresh_, &PosTileButton::tapped, this, [this] {
    // A tap during a running sync is swallowed here, so a second refresh is not requested.
    if (!syncing_) Q_EMIT refreshRequested();
  });
  refreshSpinner_ = new BusySpinner(16, tokensOf(this).colors.primary, 2.0, this);
  refreshSpinner_->setObjectName(QStringLiteral("posCatalogRefreshSpinner"));
  refreshSpinner_->hide();

  // Runs once the row holds exactly the panel and the handle, because the first insertion uses the
  // fixed index 2. The field and the icons are appended behind it.
  rebuildModeButtons();
  row_->addWidget(field_, 1);
  row_->addWidget(statusIcon_);
  row_->addWidget(refresh_);
  row_->addWidget(refreshSpinner_);

  // The callbacks read the mode at the time of the call, so a changed setting needs no new keeper.
  // The QPointer turns null once the bar is gone and lets the keeper see that.
  focusKeeper_ = new PosBarcodeSearchFocusController(
      field_, [this] { return scannerMode(); }, [self = QPointer<PosSearchBar>(this)] { return !self.isNull(); },
      [this]() -> QWidget* { return this; }, this);
  focusKeeper_->attach();
  scanQueue_ = new PosBarcodeScanQueue(posViewContextOf(this), container_, false, this);
  connect(scanQueue_, &PosBarcodeScanQueue::scanFinished, this, [this] { requestScannerFocus(kAfterScanMs); });

  // Coming back from another application may leave the focus elsewhere, and a scanner types into
  // whatever has it.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) requestScannerFocus(kAfterResumeMs);
  });
  // Back from a dialog, panel or sheet, or from a full page the side menu opened over the screen: the
  // scanner field takes the focus back, so the next code scanned adds its product.
  posRouteObserver().subscribe(this, [self = QPointer<PosSearchBar>(this)] {
    if (self) self->requestScannerFocus(kAfterRouteAbovePoppedMs);
  });
  applyMetrics();
  updatePlaceholder();
}

// Undoes the registrations made outside the bar. The keeper is a child, deleted by the base
// destructor after this body, so it can still be called here. qApp is null once the application
// object is gone, hence the check.
PosSearchBar::~PosSearchBar() {
  posRouteObserver().unsubscribe(this);
  if (qApp) qApp->removeEventFilter(this);
  focusKeeper_->detach();
}

bool PosSearchBar::scannerMode() const { return container_.read(appSettingsProvider).barcodeScannerEnabled; }

// Replaces the button group, because its size is given at construction. The new group takes the
// old one's index, and the old one is hidden at once so that it takes no room until the event loop
// deletes it. With a bar height of 38 the buttons are 32 high, the same as the fallback.
void PosSearchBar::rebuildModeButtons() {
  const PosResponsiveMetrics* m = metricsOf(this);
  const int h = m ? qRound(m->searchBarHeight) - 6 : 32;
  const int w = m ? qRound(m->searchFilterBtnWidth) : 40;
  int index = 2;  // after the panel and the handle
  if (modeButtons_) {
    index = row_->indexOf(modeButtons_);
    modeButtons_->hide();
    modeButtons_->deleteLater();
  }
  modeButtons_ = new ProductSearchFilterButtons(mode_, h, w, this);
  modeButtons_->setObjectName(QStringLiteral("posSearchModes"));
  connect(modeButtons_, &ProductSearchFilterButtons::modeChosen, this, &PosSearchBar::searchModeChanged);
  row_->insertWidget(index, modeButtons_);
}

// Reapplies every size and also the status icon, so it must run again when the scanner mode
// changes. With the fallbacks of 38 and 40, the refresh button becomes 38 wide and 32 high, which
// fits the 33 pixels left between the row's margins.
void PosSearchBar::applyMetrics() {
  const PosResponsiveMetrics* m = metricsOf(this);
  const double barHeight = m ? m->searchBarHeight : 38;
  const double buttonWidth = m ? m->searchFilterBtnWidth : 40;
  const double fontSize = m ? m->searchFontSize : 13;
  const double iconSize = m ? m->searchIconSize : 20;
  setFixedHeight(qRound(barHeight));
  QFont f = field_->font();
  f.setPixelSize(qRound(fontSize));
  field_->setFont(f);
  statusIcon_->setFixedWidth(qRound(buttonWidth - 2));
  const bool scanner = scannerMode();
  statusIcon_->setPixmap(lineIconPixmap(scanner ? LineIcon::scanner : LineIcon::search, tokensOf(this).colors.muted,
                                        qRound(iconSize + 2)));
  refresh_->setFixedSize(qRound(buttonWidth - 2), qRound(barHeight) - 6);
  refresh_->setIconPx(iconSize + 1);
  refreshSpinner_->setFixedSize(qRound(buttonWidth - 2), qRound(iconSize));
  // Without metrics the group already has the fallback size from the constructor, so rebuilding it
  // would change nothing.
  if (modeButtons_ && m) rebuildModeButtons();
  layoutTabsPanel();
}

void PosSearchBar::setSearchMode(ProductSearchMode mode) {
  mode_ = mode;
  if (modeButtons_) modeButtons_->setCurrentMode(mode);
  updatePlaceholder();
}

// The button and the spinner swap places: exactly one of them is meant to show, so the row keeps
// its shape during a sync.
void PosSearchBar::setSyncing(bool syncing) {
  syncing_ = syncing;
  refresh_->setVisible(!syncing);
  refreshSpinner_->setVisible(syncing);
}

void PosSearchBar::setText(const QString& text) {
  // Setting equal text again would move the cursor to the end while the cashier is typing in the
  // middle.
  if (field_->text() != text) field_->setText(text);
}

// Also the place where a changed scanner setting is noticed. Only a real change resizes the bar,
// swaps the icon and asks for the focus; other calls just renew the hint. In scanner mode the scan
// hint wins over the one for mode_.
void PosSearchBar::updatePlaceholder() {
  const bool scanner = scannerMode();
  field_->setPlaceholderText(scanner ? orvo::tr(QStringLiteral("pos.barcode.scan_hint"))
                                     : ProductSearchModeLabels::placeholder(mode_));
  if (scanner != lastScannerMode_) {
    lastScannerMode_ = scanner;
    applyMetrics();
    requestScannerFocus(kAfterScanMs);
  }
}

void PosSearchBar::requestScannerFocus(int delayMs) { focusKeeper_->requestFocus(delayMs); }

// Clamps a copy, so a narrow window shows a smaller panel without losing the wider width held in
// tabsPanelWidth_.
double PosSearchBar::shownTabsPanelWidth() const { return OrderTabsPanelLayout::clampWidth(tabsPanelWidth_, width()); }

void PosSearchBar::layoutTabsPanel() {
  if (width() <= 0) return;
  tabsPanel_->setFixedWidth(static_cast<int>(std::lround(shownTabsPanelWidth())));
  tabsBar_->setFixedHeight(std::max(24, height() - 6));
}

// Fewer or equally many tabs take the direct path, which can only widen. Closing tabs therefore
// leaves the panel as wide as it was.
void PosSearchBar::setTabCount(int count) {
  const int previous = lastTabCount_;
  lastTabCount_ = count;
  if (count > previous) {
    // After the frame the bar measures itself and widens the panel to the new preferred width.
    QTimer::singleShot(0, this, [self = QPointer<PosSearchBar>(this)] {
      if (self) self->growToPreferredWidth(true);
    });
  } else {
    growToPreferredWidth(false);
  }
}

// Does nothing during a drag, so the cashier's hand wins. When measuring, the larger of preferred
// and current width is clamped, so the result may also be narrower if the bar has no room.
// Otherwise only a gain of more than half a pixel counts: from 300, a target of 300.4 is ignored
// and 301 is taken.
void PosSearchBar::growToPreferredWidth(bool measuring) {
  if (dragging_ || lastTabCount_ < 1 || width() <= 0) return;
  const double preferred = OrderTabsPanelLayout::preferredWidthForTabCount(lastTabCount_);
  double target;
  if (measuring) {
    target = OrderTabsPanelLayout::clampWidth(std::max(preferred, tabsPanelWidth_), width());
    if (std::abs(target - tabsPanelWidth_) < 0.5) return;
  } else {
    if (!(preferred > tabsPanelWidth_)) return;
    target = OrderTabsPanelLayout::clampWidth(preferred, width());
    if (!(target > tabsPanelWidth_ + 0.5)) return;
  }
  tabsPanelWidth_ = target;
  layoutTabsPanel();
  saveTabsPanelWidth();
}

// Rounds to a tenth and skips changes under half a pixel, to spare needless writes. A width of
// 251.26 becomes 251.3; with 251 stored the difference is 0.3 and nothing is saved.
void PosSearchBar::saveTabsPanelWidth() {
  const double rounded = std::round(tabsPanelWidth_ * 10) / 10;
  const AppSettings settings = container_.read(appSettingsProvider);
  if (std::abs(rounded - settings.orderTabsPanelWidth) < 0.5) return;
  spawn(
      container_,
      [&] { return container_.notifier(appSettingsProvider).save(settings.copyWith({.orderTabsPanelWidth = rounded})); },
      "selling.search.saveTabsWidth");
}

// Empties the field before queueing, so the next code starts clean. clear() does not fire
// textEdited, so the empty search text is sent by hand; otherwise the catalogue would stay
// filtered by the code. Blank input is ignored.
void PosSearchBar::submitScan() {
  if (!scannerMode()) return;
  const QString code = field_->text().trimmed();
  if (code.isEmpty()) return;
  field_->clear();
  Q_EMIT searchTextChanged(QString());
  // The queue takes codes in order; one scanned while another is looked up waits, it is not dropped.
  scanQueue_->submit(code);
}

void PosSearchBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTabsPanel();
  // A run of resize events leads to one growth check on the next turn of the event loop. A wider
  // bar may now have room for the preferred width that the clamp cut before.
  if (!growScheduled_) {
    growScheduled_ = true;
    QTimer::singleShot(0, this, [self = QPointer<PosSearchBar>(this)] {
      if (!self) return;
      self->growScheduled_ = false;
      self->growToPreferredWidth(false);
    });
  }
}

void PosSearchBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Watching the whole application is what lets the bar see presses on other widgets. Qt moves a
  // filter that is installed again instead of adding it twice, so repeated showing is harmless.
  qApp->installEventFilter(this);
}

void PosSearchBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) layoutTabsPanel();
}

// Only observes: the base result is returned, so the press still reaches the widget that was hit.
// Presses in other windows, such as a separate dialog, are left alone.
bool PosSearchBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == field_) {
      if (scannerMode()) {
        PosSoftKeyboard::onBarcodeSearchTap();
      } else {
        PosSoftKeyboard::allowIme(field_);
      }
      updatePlaceholder();
    } else if (auto* target = qobject_cast<QWidget*>(watched); target && target->window() == window() &&
                                                                target != field_ && isVisible()) {
      // A tap elsewhere in the window: scanner mode takes the focus back; otherwise a tap away from any
      // text field puts the on-screen keyboard away.
      if (scannerMode()) {
        requestScannerFocus(kTapOutsideMs);
      } else if (field_->hasFocus() && !PosSoftKeyboard::isEditableText(target)) {
        spawn(this, [&] { return PosSoftKeyboard::hide(); }, "selling.search.hideKeyboard");
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Equal stretches above and below keep the icon and the two texts in the middle, whatever the
// height.
PosSearchProductsHint::PosSearchProductsHint(bool modern, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posSearchProductsHint"));
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("posSearchHintIcon"));
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(lineIconPixmap(LineIcon::search, tokensOf(this).colors.muted, 48));
  column->addWidget(icon);
  auto* title = new QLabel(orvo::tr(QStringLiteral("pos.catalog.search_to_show_title")), this);
  title->setObjectName(QStringLiteral("posSearchHintTitle"));
  title->setProperty("role", QStringLiteral("title"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  QFont f = title->font();
  f.setPixelSize(16);
  f.setBold(true);
  title->setFont(f);
  column->addWidget(title);
  auto* subtitle = new QLabel(orvo::tr(QStringLiteral("pos.catalog.search_to_show_subtitle")), this);
  subtitle->setObjectName(QStringLiteral("posSearchHintSubtitle"));
  subtitle->setProperty("role", QStringLiteral("muted"));
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  column->addWidget(subtitle);
  column->addStretch(1);
  Q_UNUSED(modern);
}

}  // namespace orvo
