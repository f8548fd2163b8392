/*
 * Keeps one full-size pane per layer over the parent's content and records the held overlays in a
 * list. When an overlay is shown, removed, destroyed, moved or hidden, refresh() recomputes the
 * masks, the visible panes, the blocking layer and the keyboard focus from that list. An
 * application-wide event filter reports the geometry and visibility changes to it and drops keys
 * meant for what lies below a blocking layer. Backdrops come either from drawing the widgets anew
 * or from copying the window's backing store into a reused buffer, whose memory a worker prepares
 * after a resize.
 */
#include "platform/ui/overlay_host.h"

#include <QApplication>
#include <QBackingStore>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/async/next_signal.h"
#include "platform/async/spawn.h"
#include "platform/async/work_pool.h"

namespace orvo {

namespace {

// The first look also waits for the timer, so 20 looks spread over about 5 seconds before it gives
// up until the next resize.
constexpr int kBufferTries = 20;  // 250 ms apart: the window may take a while to draw first

}  // namespace

// One full-size pane per layer. A blocking pane takes every pointer event that reaches it and keeps
// keyboard focus moving among its own overlays.
class OverlayHost::LayerWidget : public QWidget {
 public:
  LayerWidget(QWidget* parent, bool blocking) : QWidget(parent), blocking_(blocking) {}

 protected:
  bool event(QEvent* event) override {
    if (blocking_) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
          // Accepting and returning true ends the event here; an ignored pointer event would
          // travel on to the host and then to the parent.
          event->accept();
          return true;
        default:
          break;
      }
    }
    return QWidget::event(event);
  }

  // A child's Tab press climbs from parent to parent until it reaches this override, so the pane
  // decides for everything inside it.
  bool focusNextPrevChild(bool next) override {
    if (!blocking_) return QWidget::focusNextPrevChild(next);
    // Cycle within this pane so Tab never lands in the content below.
    QWidget* current = QApplication::focusWidget();
    QWidget* start = current && isAncestorOf(current) ? current : this;
    QWidget* candidate = start;
    // The bound ends the walk even if the focus chain never comes back to the start.
    for (int guard = 0; guard < 10000; ++guard) {
      candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
      if (!candidate || candidate == start) break;
      if (isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled() &&
          (candidate->focusPolicy() & Qt::TabFocus)) {
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
    // True even when nothing else can take focus: focus then stays where it is instead of the
    // search going on outside the pane.
    return true;
  }

 private:
  bool blocking_;
};

// A new layer has to be listed here, because a value the switch does not name falls through to the
// final return and counts as not blocking.
bool OverlayHost::blocksInput(Layer layer) {
  switch (layer) {
    case Layer::Dialog:
    case Layer::GlobalLoader:
    case Layer::InstallLock:
      return true;
    case Layer::SidePanel:
    case Layer::BottomSheet:
    case Layer::Toast:
    case Layer::WaiterBanner:
      return false;
  }
  return false;
}

OverlayHost::OverlayHost(QWidget* parent) : QWidget(parent), bufferTimer_(new QTimer(this)) {
  Q_ASSERT(parent);
  bufferTimer_->setSingleShot(true);
  bufferTimer_->setInterval(250);
  connect(bufferTimer_, &QTimer::timeout, this, &OverlayHost::prepareShownBuffer);
  setObjectName(QStringLiteral("overlayHost"));
  for (int i = 0; i < kLayerCount; ++i) {
    layers_[i] = new LayerWidget(this, blocksInput(static_cast<Layer>(i)));
    layers_[i]->hide();  // created bottom to top, so sibling order is the stacking order
  }
  // One application-wide filter sees the parent's resizes, the overlays' geometry changes and the
  // keys that a blocking layer must keep from the content.
  qApp->installEventFilter(this);
  followParent();
  hide();
}

// The panes and their overlays are deleted after this body, by QWidget's destructor. Without the
// disconnect, each overlay's destroyed signal would then call forget() on a host whose members are
// already gone.
OverlayHost::~OverlayHost() {
  qApp->removeEventFilter(this);
  for (const Entry& entry : entries_) {
    if (entry.widget) disconnect(entry.widget, nullptr, this, nullptr);
  }
  entries_.clear();
}

void OverlayHost::showOverlay(QWidget* widget, Layer layer, Placement placement) {
  if (!widget || widget == this) return;
  // Dropping an earlier entry first keeps one entry per widget, so a move to another layer also
  // emits overlayRemoved for the old one.
  forget(widget);
  LayerWidget* pane = layerWidget(layer);
  widget->setParent(pane);
  if (placement == Placement::Fill) widget->setGeometry(pane->rect());
  entries_.append({widget, layer, placement});
  connect(widget, &QObject::destroyed, this, [this, widget] { forget(widget); });
  // setParent() hides a widget, so it has to be shown again even if it was visible before.
  widget->show();
  refresh();
  // refresh() leaves focus alone when it is already inside the blocking layer, so a second dialog
  // has to take it here. A dialog shown under the global loader does not, since the loader's layer
  // is then the blocking one.
  if (blocksInput(layer) && blockingLayer_ == layer) widget->setFocus(Qt::OtherFocusReason);
  Q_EMIT overlayShown(widget, layer);
}

// At each step up it tests the widget itself, then its direct children, so the host nearest to the
// widget wins.
OverlayHost* OverlayHost::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* host = qobject_cast<OverlayHost*>(const_cast<QWidget*>(w))) return host;
    for (QObject* child : w->children()) {
      if (auto* host = qobject_cast<OverlayHost*>(child)) return host;
    }
  }
  return nullptr;
}

QPixmap OverlayHost::snapshotBelow(Layer layer) const {
  QWidget* parent = parentWidget();
  const QWindow* window = parent->window()->windowHandle();
  const qreal ratio = window ? window->devicePixelRatio() : parent->devicePixelRatioF();
  QPixmap shot(parent->size() * ratio);
  shot.setDevicePixelRatio(ratio);
  // drawBelow() draws the parent's children but not the parent, so its background colour is laid
  // down first for the gaps between them.
  shot.fill(parent->palette().color(parent->backgroundRole()));
  QPainter painter(&shot);
  drawBelow(painter, layer);
  return shot;
}

QImage OverlayHost::snapshotImageBelow(Layer layer, qreal scale) const {
  QWidget* parent = parentWidget();
  const QWindow* window = parent->window()->windowHandle();
  const qreal ratio = window ? window->devicePixelRatio() : parent->devicePixelRatioF();
  // With a pixel ratio of 2 and a scale of 0.25 the factor is 0.5, so an 800-pixel-wide parent
  // gives an image 400 pixels wide. The clamp and the minimum of 1 keep the image from being
  // empty.
  const qreal factor = ratio * std::clamp(scale, 0.01, 1.0);
  const QSize size(std::max(1, qCeil(parent->width() * factor)), std::max(1, qCeil(parent->height() * factor)));
  QImage shot(size, QImage::Format_ARGB32_Premultiplied);
  shot.fill(parent->palette().color(parent->backgroundRole()));
  {
    QPainter painter(&shot);
    painter.scale(factor, factor);
    drawBelow(painter, layer);
  }
  // Set only after painting: a painter opened on an image that already had this ratio would apply
  // it on top of the scale above.
  shot.setDevicePixelRatio(ratio);
  return shot;
}

namespace {

// The image the window draws into and the part of it over `host`, or nothing where it cannot be read.
std::optional<std::pair<const QImage*, QRect>> drawnArea(const QWidget* host) {
  QWidget* window = host->window();
  QBackingStore* store = window->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  const auto* drawn = static_cast<const QImage*>(device);
  const qreal ratio = drawn->devicePixelRatio();
  const QRect area(QPointF(host->mapTo(window, QPoint(0, 0)) * ratio).toPoint(), (QSizeF(host->size()) * ratio).toSize());
  // The host's area can reach past the image while the window is being resized, and a row copy
  // needs whole bytes per pixel.
  if (area.isEmpty() || !drawn->rect().contains(area) || drawn->depth() % 8 != 0) return std::nullopt;
  return std::pair{drawn, area};
}

}  // namespace

void OverlayHost::prepareShownBuffer() {
  // One worker at a time; fillAside() calls back here when it ends, which catches a size that
  // changed in between.
  if (preparingBuffer_) return;
  const auto found = drawnArea(this);
  if (!found) {
    // The window has not drawn yet.
    if (--bufferTries_ > 0) bufferTimer_->start();
    return;
  }
  const QSize size = found->second.size();
  const QImage::Format format = found->first->format();
  if (shownBuffer_.size() == size && shownBuffer_.format() == format) return;
  preparingBuffer_ = true;
  spawn(this, [&] { return fillAside(QPointer<OverlayHost>(this), size, format); }, "overlay picture memory");
}

// Static, with a guarded pointer, because the host may be deleted while the worker runs; it is
// tested again after the wait, before any member is touched.
QCoro::Task<> OverlayHost::fillAside(QPointer<OverlayHost> self, QSize size, QImage::Format format) {
  // Fresh memory costs most on its first write: the worker makes that write.
  QImage filled = co_await awaitFuture(QtConcurrent::run(&workPool(), [size, format] {
    QImage image(size, format);
    image.fill(0);
    return image;
  }));
  if (!self) co_return;
  self->preparingBuffer_ = false;
  // Kept unless a copy made meanwhile already holds memory of that size.
  if (self->shownBuffer_.size() != size || self->shownBuffer_.format() != format) self->shownBuffer_ = std::move(filled);
  // The window may have been resized meanwhile.
  self->prepareShownBuffer();
}

QImage OverlayHost::shownPicture() const {
  const auto found = drawnArea(this);
  if (!found) return {};
  const auto [drawn, area] = *found;
  // The picture's memory is kept for the next time once nobody holds it: fresh memory costs more to fill.
  if (shownBuffer_.size() != area.size() || shownBuffer_.format() != drawn->format())
    shownBuffer_ = QImage(area.size(), drawn->format());
  const int bytes = drawn->depth() / 8;
  uchar* into = shownBuffer_.bits();  // copies first only while an earlier picture is still held
  for (int y = 0; y < area.height(); ++y) {
    // Copied row by row because the two images have different line lengths. At 4 bytes per pixel,
    // an area starting at x = 10 begins 40 bytes into each source line.
    std::memcpy(into + y * shownBuffer_.bytesPerLine(), drawn->constScanLine(area.y() + y) + area.x() * bytes,
                static_cast<size_t>(area.width()) * bytes);
  }
  shownBuffer_.setDevicePixelRatio(drawn->devicePixelRatio());
  return shownBuffer_;
}

// Works only on a widget the host already holds. Showing an overlay again makes a new entry with
// covers false, so this has to be called again after that.
void OverlayHost::setCoversBelow(QWidget* overlay, bool covers) {
  for (Entry& entry : entries_) {
    if (entry.widget != overlay || entry.covers == covers) continue;
    entry.covers = covers;
    followCover();
  }
}

void OverlayHost::drawBelow(QPainter& painter, Layer layer) const {
  QWidget* parent = parentWidget();
  // The content: every other child of the parent, in stacking order.
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Skipping the host keeps the upper layers out of the picture; children that are windows of
    // their own are not part of this one.
    if (!child || child == this || child->isHidden() || child->isWindow()) continue;
    child->render(&painter, child->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  for (int i = 0; i < static_cast<int>(layer); ++i) {
    LayerWidget* pane = layers_[i];
    if (pane->isHidden()) continue;
    for (const Entry& entry : entries_) {
      if (entry.layer != static_cast<Layer>(i) || !entry.widget || entry.widget->isHidden()) continue;
      entry.widget->render(&painter, pos() + entry.widget->pos(), QRegion(),
                           QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
}

void OverlayHost::removeOverlay(QWidget* widget) {
  if (!widget || !layerOf(widget)) return;
  // Forgotten before it is hidden, so the hide event no longer concerns a held overlay. Deletion
  // is deferred because the call may come from one of the overlay's own handlers.
  forget(widget);
  widget->hide();
  widget->deleteLater();
}

void OverlayHost::removeRouteOverlays() {
  for (const Layer layer : {Layer::SidePanel, Layer::BottomSheet, Layer::Dialog}) {
    // overlays() returns a list of its own, so entries can be removed while it is walked.
    for (QWidget* overlay : overlays(layer)) removeOverlay(overlay);
  }
}

QList<QWidget*> OverlayHost::overlays(Layer layer) const {
  QList<QWidget*> out;
  for (const Entry& entry : entries_) {
    if (entry.layer == layer && entry.widget) out.append(entry.widget);
  }
  return out;
}

std::optional<OverlayHost::Layer> OverlayHost::layerOf(const QWidget* widget) const {
  for (const Entry& entry : entries_) {
    if (entry.widget == widget) return entry.layer;
  }
  return std::nullopt;
}

void OverlayHost::forget(QWidget* widget) {
  // A widget being destroyed has already cleared its QPointer: drop such entries too.
  QList<Layer> left;
  entries_.removeIf([this, widget, &left](const Entry& entry) {
    if (entry.widget && entry.widget != widget) return false;
    if (entry.widget) disconnect(entry.widget, &QObject::destroyed, this, nullptr);
    left.append(entry.layer);
    return true;
  });
  refresh();
  // Emitted last, once per dropped entry, so that listeners find the list, the masks and the
  // blocking state already up to date.
  for (const Layer layer : left) Q_EMIT overlayRemoved(layer);
}

void OverlayHost::followParent() {
  QWidget* parent = parentWidget();
  const QRect area(QPoint(0, 0), parent->size());
  // Compared before setGeometry(), which would make the two sizes equal.
  const bool resized = size() != area.size();
  setGeometry(area);
  for (LayerWidget* pane : layers_) pane->setGeometry(rect());
  for (const Entry& entry : entries_) {
    if (entry.widget && entry.placement == Placement::Fill) entry.widget->setGeometry(rect());
  }
  refresh();
  if (resized) {
    // Once the window has settled at its new size and drawn it.
    bufferTries_ = kBufferTries;
    // Each further resize restarts the timer, so dragging the window's edge leads to one
    // preparation, 250 ms after the last change.
    bufferTimer_->start();
    Q_EMIT areaResized(area.size());
  }
}

// Masks decide where pointer input goes: a lone 300 by 60 toast leaves the host masked to that
// rectangle and the rest to the content, while a shown dialog widens the mask to the whole host.
// The flag turns away nested calls while panes and host are being changed.
void OverlayHost::refresh() {
  if (refreshing_) return;
  refreshing_ = true;

  std::array<QRegion, kLayerCount> regions;
  std::array<bool, kLayerCount> shown{};
  for (const Entry& entry : entries_) {
    if (!entry.widget || entry.widget->isHidden()) continue;
    const int index = static_cast<int>(entry.layer);
    shown[index] = true;
    regions[index] += entry.widget->geometry();
  }

  QRegion total;
  std::optional<Layer> blocking;
  for (int i = 0; i < kLayerCount; ++i) {
    const Layer layer = static_cast<Layer>(i);
    LayerWidget* pane = layers_[i];
    if (shown[i] && blocksInput(layer)) {
      // The loop runs from bottom to top, so the highest blocking layer with a shown overlay is
      // the one that remains.
      blocking = layer;
      regions[i] = rect();
      pane->clearMask();
    } else if (!regions[i].isEmpty()) {
      // A toast above a dialog thus takes input only over its own rectangle and leaves the rest to
      // the dialog's pane.
      pane->setMask(regions[i]);
    }
    pane->setVisible(shown[i] && !regions[i].isEmpty());
    total += regions[i];
  }

  if (total.isEmpty()) {
    hide();
  } else {
    setMask(total);
    show();
    raise();
  }
  // Has to follow the loop above, as it reads which panes are hidden.
  followCover();

  const bool wasBlocking = blockingLayer_.has_value();
  blockingLayer_ = blocking;
  // Focus is remembered only when blocking begins; a second dialog would otherwise replace the
  // content's widget with one from the first dialog.
  if (blocking && !wasBlocking) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window() && !isAncestorOf(focus)) focusBeforeBlocking_ = focus;
  }
  // Cleared before focus moves, since focus handlers may show or hide overlays and need a full
  // refresh.
  refreshing_ = false;

  if (blocking) {
    focusTopBlockingOverlay();
  } else if (wasBlocking) {
    if (focusBeforeBlocking_) focusBeforeBlocking_->setFocus(Qt::OtherFocusReason);
    focusBeforeBlocking_ = nullptr;
  }
}

void OverlayHost::followCover() {
  // The highest layer whose shown overlay fills the host and covers it: that pane and the host draw every
  // pixel, so the window draws nothing below them.
  std::optional<int> covering;
  for (const Entry& entry : entries_) {
    const int index = static_cast<int>(entry.layer);
    // A covering overlay stops counting as soon as it is hidden or its geometry differs from the
    // host's, for example halfway through a resize.
    if (!entry.covers || !entry.widget || entry.widget->isHidden() || layers_[index]->isHidden() ||
        entry.placement != Placement::Fill || entry.widget->geometry() != rect())
      continue;
    covering = std::max(covering.value_or(index), index);
  }
  for (int i = 0; i < kLayerCount; ++i) layers_[i]->setAttribute(Qt::WA_OpaquePaintEvent, covering == i);
  // Read before the next line changes the attribute it is taken from.
  const bool wasCovering = isCoveringBelow();
  setAttribute(Qt::WA_OpaquePaintEvent, covering.has_value());
  // What lay covered has not been drawn since: the window draws it again.
  if (wasCovering && !covering) update();
}

void OverlayHost::focusTopBlockingOverlay() {
  QWidget* focus = QApplication::focusWidget();
  // Focus in a higher layer is left alone too.
  if (focus && isInsideLayerFrom(focus, *blockingLayer_)) return;
  // Entries are appended as they are shown, so walking backwards picks the overlay shown last.
  for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
    const Entry& entry = entries_[i];
    if (entry.layer == *blockingLayer_ && entry.widget && !entry.widget->isHidden()) {
      entry.widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

bool OverlayHost::isInsideLayerFrom(const QWidget* widget, Layer lowest) const {
  for (int i = static_cast<int>(lowest); i < kLayerCount; ++i) {
    if (layers_[i] == widget || layers_[i]->isAncestorOf(widget)) return true;
  }
  return false;
}

// Call only while a layer blocks, as blockingLayer_ is dereferenced. Receivers with no widget
// above them, and widgets outside the host's parent such as those of another window, keep their
// keys.
bool OverlayHost::shouldSwallowKey(QObject* receiver) const {
  // Shortcuts and actions arrive at their QShortcut or QAction: judge them by their owning widget.
  QObject* object = receiver;
  while (object && !object->isWidgetType()) object = object->parent();
  const auto* widget = static_cast<QWidget*>(object);
  QWidget* parent = parentWidget();
  if (!widget || !parent || (widget != parent && !parent->isAncestorOf(widget))) return false;
  return !isInsideLayerFrom(widget, *blockingLayer_);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (blockingLayer_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                         type == QEvent::ShortcutOverride || type == QEvent::Shortcut)) {
    if (shouldSwallowKey(watched)) return true;
  }
  if (watched == parentWidget()) {
    if (type == QEvent::Resize) {
      followParent();
    } else if (type == QEvent::ChildAdded) {
      // Content added after the host still goes below it.
      auto* child = static_cast<QChildEvent*>(event)->child();
      // The child may still be under construction at this point, so it is asked only whether it is
      // a widget.
      if (child != this && child->isWidgetType()) raise();
    }
    return false;
  }
  // Owners may move or hide a held overlay directly. Without this refresh it would stay clipped to
  // its old mask, or a hidden dialog would go on blocking. The ToParent events arrive even while
  // the pane itself is hidden, when plain show events do not.
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ShowToParent ||
      type == QEvent::HideToParent) {
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && layerOf(widget)) refresh();
  }
  return false;
}

}  // namespace orvo
