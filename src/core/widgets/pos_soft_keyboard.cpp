/*
 * Decides when the touch keyboard may show and publishes the inset it takes from the window.
 * allowIme and hide are the main entries: they start the channel calls as coroutines and schedule
 * later rechecks. Code that resumes after a wait reads imeWanted, and for hides hideGeneration,
 * again, so that a newer request overrides an older one. With virtualKeyboardEnabled off, or with
 * the scanner on and its field focused, a request to show becomes a hide. The state is static and
 * shared by the whole process, and it touches widgets, so calls belong on the GUI thread.
 */
#include "core/widgets/pos_soft_keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/async/completer.h"
#include "platform/async/spawn.h"
#include "platform/system/touch_keyboard_channel.h"

namespace orvo {

namespace {

std::shared_ptr<TouchKeyboardChannel>& channelSlot() {
  static std::shared_ptr<TouchKeyboardChannel> channel;
  return channel;
}

PosSoftKeyboard::Scheduler& schedulerSlot() {
  static PosSoftKeyboard::Scheduler scheduler;
  return scheduler;
}

// Waits `ms` through the keyboard's scheduler.
// Only the scheduled call holds the completer: a scheduler that drops the call releases the wait.
QCoro::Task<void> waitFor(int ms) {
  // The lambda runs at once, so its local completer is gone before the wait below begins; one held
  // in this coroutine's frame would live as long as the wait itself.
  QCoro::Task<bool> waiting = [ms] {
    Completer<bool> elapsed;
    PosSoftKeyboard::Scheduler& scheduler = schedulerSlot();
    auto fire = [elapsed] { elapsed.complete(true); };
    if (scheduler) {
      scheduler(ms, fire);
    } else {
      QTimer::singleShot(ms, qApp, fire);
    }
    return elapsed.future();
  }();
  co_await std::move(waiting);
}

// The channel calls; every failure, a missing channel included, is ignored.
QCoro::Task<void> hideWindowsKeyboard() {
  // This copy keeps the channel alive during the await, even if setChannel replaces it meanwhile.
  const std::shared_ptr<TouchKeyboardChannel> channel = channelSlot();
  if (!channel) co_return;
  try {
    co_await channel->hideOsk();
  } catch (...) {
  }
}

QCoro::Task<void> showWindowsKeyboard() {
  const std::shared_ptr<TouchKeyboardChannel> channel = channelSlot();
  if (!channel) co_return;
  try {
    co_await channel->showOsk();
  } catch (...) {
  }
}

// The toolkit's own text input: let go of the current field's input and hide it.
void detachInputMethod() {
  QInputMethod* input = QGuiApplication::inputMethod();
  input->reset();
  input->hide();
}

bool sinkCanTakeFocus() {
  QWidget* sink = PosSoftKeyboard::keyboardSink;
  return sink && sink->isEnabled() && sink->isVisible();
}

// Shows the keyboard, then measures its inset twice, the second time to catch a size that was not
// final at the first. The widget may die and the wish may be withdrawn during a wait, so both are
// checked again after it.
QCoro::Task<void> showSequence(QPointer<QWidget> context, bool hasContext) {
  QGuiApplication::inputMethod()->show();
  co_await showWindowsKeyboard();
  if (!hasContext || !context || !PosSoftKeyboard::imeWanted) co_return;
  co_await waitFor(PosSoftKeyboard::kInsetFirstWait);
  if (!context || !PosSoftKeyboard::imeWanted) co_return;
  co_await PosSoftKeyboard::refreshInset(context);
  co_await waitFor(PosSoftKeyboard::kInsetSecondWait);
  if (!context || !PosSoftKeyboard::imeWanted) co_return;
  co_await PosSoftKeyboard::refreshInset(context);
}

// Repeats a hide after a delay. It gives up when a newer hide has raised the generation (a recheck
// from hide 2 does nothing once hide 3 has run), when a show was requested, or when an editable
// field has taken the focus.
QCoro::Task<void> hideRecheck(int generation) {
  if (PosSoftKeyboard::hideGeneration != generation || PosSoftKeyboard::imeWanted ||
      PosSoftKeyboard::editableHasFocus()) {
    co_return;
  }
  if (!PosSoftKeyboard::virtualKeyboardEnabled) {
    co_await PosSoftKeyboard::blockOnScreenKeyboardOnly();
    co_return;
  }
  detachInputMethod();
  co_await hideWindowsKeyboard();
  // Read after the await, since the focus may have moved into a text field meanwhile and must not
  // be taken from it.
  QWidget* sink = PosSoftKeyboard::keyboardSink;
  if (sink && sinkCanTakeFocus() && !sink->hasFocus() && !PosSoftKeyboard::editableHasFocus()) {
    sink->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace

double PosSoftKeyboard::manualInset() { return insetListenable().value(); }

SoftKeyboardInset& PosSoftKeyboard::insetListenable() {
  static SoftKeyboardInset* inset = new SoftKeyboardInset;  // lives for the process
  return *inset;
}

void PosSoftKeyboard::setInset(double inset) {
  SoftKeyboardInset& published = insetListenable();
  // Compares with the last published value: going from 300 to 300.4 publishes nothing, 300 to
  // 300.5 does. Small steps therefore add up until they count.
  if (std::abs(published.value_ - inset) < 0.5) return;
  published.value_ = inset;
  Q_EMIT published.changed(inset);
}

double PosSoftKeyboard::platformInset() {
  const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
  return keyboard.isValid() ? keyboard.height() : 0.0;
}

void PosSoftKeyboard::setChannel(std::shared_ptr<TouchKeyboardChannel> channel) { channelSlot() = std::move(channel); }

std::shared_ptr<TouchKeyboardChannel> PosSoftKeyboard::channel() { return channelSlot(); }

void PosSoftKeyboard::setScheduler(Scheduler scheduler) { schedulerSlot() = std::move(scheduler); }

// The inset returns to 0 without a changed signal, so listeners are not told. The channel and the
// scheduler stay set.
void PosSoftKeyboard::resetState() {
  virtualKeyboardEnabled = false;
  imeWanted = false;
  hideGeneration = 0;
  keyboardSink = nullptr;
  barcodeSearchFocus = nullptr;
  scannerEnabled = nullptr;
  insetListenable().value_ = 0.0;
}

void PosSoftKeyboard::schedule(int ms, std::function<void()> fn) {
  if (Scheduler& scheduler = schedulerSlot()) {
    scheduler(ms, std::move(fn));
  } else {
    QTimer::singleShot(ms, qApp, std::move(fn));
  }
}

bool PosSoftKeyboard::scannerFieldBlocksKeyboard() {
  return scannerEnabled && scannerEnabled() && barcodeSearchFocus;
}

bool PosSoftKeyboard::isBarcodeSearchFocus(const QWidget* widget) {
  const QWidget* field = barcodeSearchFocus;
  if (!field || !widget) return false;
  // The focus may sit on a child inside the field, so descendants count as the field too.
  return widget == field || field->isAncestorOf(widget);
}

bool PosSoftKeyboard::pointerOverBarcodeSearch(const QPoint& globalPos) {
  const QWidget* field = barcodeSearchFocus;
  if (!field || !field->isVisible()) return false;
  const QPoint local = field->mapFromGlobal(globalPos);
  // The far edges count as inside: on a field 200 wide, x = 200 still hits.
  return local.x() >= 0 && local.y() >= 0 && local.x() <= field->width() && local.y() <= field->height();
}

// Walks up from the widget, because the focus can be on an inner part such as a text edit's
// viewport. The nearest editor decides, and the walk ends at the window.
bool PosSoftKeyboard::isEditableText(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (w->isWindow()) break;
  }
  return false;
}

bool PosSoftKeyboard::editableHasFocus() { return isEditableText(QApplication::focusWidget()); }

QCoro::Task<void> PosSoftKeyboard::blockOnScreenKeyboardOnly() {
  imeWanted = false;
  setInset(0);
  co_await hideWindowsKeyboard();
}

QCoro::Task<void> PosSoftKeyboard::suppressSoftKeyboardOnly() {
  imeWanted = false;
  setInset(0);
  co_await hideWindowsKeyboard();
  // Checked after the await, so a text field focused by then keeps its input method.
  if (!editableHasFocus()) QGuiApplication::inputMethod()->hide();
}

// Hides at once and again after each delay in kScannerRechecks, in case the keyboard opens late. A
// show requested in between sets imeWanted, which turns the remaining hides into nothing.
void PosSoftKeyboard::suppressAfterScannerFocus() {
  imeWanted = false;
  setInset(0);
  spawn(QCoreApplication::instance(), [&] { return hideWindowsKeyboard(); }, "touch keyboard hide");
  for (const int ms : kScannerRechecks) {
    schedule(ms, [] {
      if (!imeWanted) spawn(QCoreApplication::instance(), [&] { return hideWindowsKeyboard(); }, "touch keyboard hide");
    });
  }
}

// The scanner rule is tested first, so it wins even with virtualKeyboardEnabled on. A null context
// still shows the keyboard, but then no inset is measured.
void PosSoftKeyboard::allowIme(QWidget* context) {
  if (scannerFieldBlocksKeyboard() && isBarcodeSearchFocus(QApplication::focusWidget())) {
    suppressAfterScannerFocus();
    return;
  }
  if (virtualKeyboardEnabled) {
    imeWanted = true;
    spawn(QCoreApplication::instance(), [&] { return showSequence(QPointer<QWidget>(context), context != nullptr); }, "touch keyboard show");
    return;
  }
  spawn(QCoreApplication::instance(), [&] { return blockOnScreenKeyboardOnly(); }, "touch keyboard block");
  for (const int ms : kHideRechecks) {
    schedule(ms, [] {
      // Read when the delay ends, as the setting may have been turned on since.
      if (!virtualKeyboardEnabled) spawn(QCoreApplication::instance(), [&] { return blockOnScreenKeyboardOnly(); }, "touch keyboard block");
    });
  }
}

QCoro::Task<void> PosSoftKeyboard::hide() {
  if (!virtualKeyboardEnabled) {
    co_await blockOnScreenKeyboardOnly();
    co_return;
  }
  // Cleared before the first await so that a running showSequence stops at its next check.
  imeWanted = false;
  const int generation = ++hideGeneration;
  setInset(0);
  // The field must lose the focus here, otherwise hideRecheck would find it focused and give up.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  detachInputMethod();
  co_await hideWindowsKeyboard();
  if (sinkCanTakeFocus()) keyboardSink->setFocus(Qt::OtherFocusReason);
  for (const int ms : kHideRechecks) {
    schedule(ms, [generation] { spawn(QCoreApplication::instance(), [&] { return hideRecheck(generation); }, "touch keyboard hide"); });
  }
}

void PosSoftKeyboard::onBarcodeSearchTap() {
  if (scannerFieldBlocksKeyboard()) {
    suppressAfterScannerFocus();
    return;
  }
  allowIme(barcodeSearchFocus);
}

QCoro::Task<void> PosSoftKeyboard::refreshInset(QPointer<QWidget> context) {
  if (!context) co_return;
  // When the toolkit reports a keyboard rectangle of its own, the manual inset is dropped so that
  // the two don't stand side by side.
  if (platformInset() > 0) {
    setInset(0);
    co_return;
  }
  const std::shared_ptr<TouchKeyboardChannel> channel = channelSlot();
  try {
    // Thrown into the catch below, so a missing channel and a failed call both end with inset 0.
    if (!channel) throw std::runtime_error("no keyboard channel");
    const double answer = co_await channel->getOskInset();
    // A hide during the call has already set the inset to 0, and a late answer must not bring it
    // back.
    if (!imeWanted) co_return;
    // Finiteness is tested first because clamp would let NaN through. An answer of -5 gives 0, and
    // one above kMaxInset gives kMaxInset.
    setInset(std::isfinite(answer) ? std::clamp(answer, 0.0, kMaxInset) : 0.0);
  } catch (...) {
    setInset(0);
  }
}

// Sets present_ without asking the system; the co_return makes this a coroutine although it awaits
// nothing.
QCoro::Task<void> ExternalKeyboard::prewarm() {
  present_ = true;
  co_return;
}

}  // namespace orvo
