#pragma once

// The one widget laid over a window's content that carries every overlay: panels, sheets, dialogs,
// toasts, the waiter banner, the global loader and the install lock. Overlays stack by their layer,
// never by the order they were shown. The host follows its parent's size; where no overlay is shown,
// pointer input reaches the content below, and while a layer that blocks input holds an overlay,
// nothing below that layer receives pointer or keyboard input.
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QPainter;

namespace orvo {

class OverlayHost : public QWidget {
  Q_OBJECT

 public:
  // Bottom to top; the window's content lies below all of them.
  enum class Layer { SidePanel, BottomSheet, Dialog, Toast, WaiterBanner, GlobalLoader, InstallLock };
  static constexpr int kLayerCount = 7;

  // Fill: the overlay always covers the whole host. Free: it keeps the geometry its owner gives it
  // (owners reposition on areaResized).
  enum class Placement { Fill, Free };

  // Dialogs, the global loader and the install lock block input; the other layers only take input
  // where their overlays are.
  static bool blocksInput(Layer layer);

  explicit OverlayHost(QWidget* parent);
  ~OverlayHost() override;

  // Shows the widget in the layer and takes ownership of it. Showing a widget that is already shown
  // moves it to the new layer.
  void showOverlay(QWidget* widget, Layer layer, Placement placement = Placement::Fill);
  // Takes the widget out and deletes it later; a widget the host does not hold is left alone.
  void removeOverlay(QWidget* widget);
  // Closes what was opened over the screen, as leaving it for the first one does: every side panel,
  // bottom sheet and dialog. Toasts, the waiter banner, the loader and the install lock stay.
  void removeRouteOverlays();

  // The host that carries the overlays of `widget`'s window: the one laid over the nearest ancestor
  // (or the host the widget lies in); nullptr when there is none.
  static OverlayHost* of(const QWidget* widget);

  QList<QWidget*> overlays(Layer layer) const;
  std::optional<Layer> layerOf(const QWidget* widget) const;
  // True while a blocking layer holds a visible overlay.
  bool isBlockingInput() const { return blockingLayer_.has_value(); }

  // What lies below `layer` as it is drawn now: the content and the overlays of the lower layers, at
  // the host's size and the screen's pixel ratio. For backdrops that blur what they cover.
  QPixmap snapshotBelow(Layer layer) const;
  // The same drawn `scale` times as large (0 to 1) into an image of that many device pixels, its pixel ratio
  // the screen's: a backdrop about to be blurred needs no more, and the smaller drawing costs far less.
  QImage snapshotImageBelow(Layer layer, qreal scale) const;
  // What the window last showed over the host's area, read from its backing store at the screen's pixel
  // ratio: costs a copy, not a drawing, but changes made since the last frame are not in it. Null where the
  // window's drawing cannot be read. The memory it is copied into is kept, and made ready on a worker once
  // the window is shown or resized, so that even the first copy writes to memory already in place.
  QImage shownPicture() const;

  // An overlay that fills the host says it draws every pixel of it opaque (or no longer does). While one
  // does, the host tells the window so, and nothing below it (content or lower layers) is drawn again when
  // the overlay changes; the content shows again, freshly drawn, once no overlay covers it.
  void setCoversBelow(QWidget* overlay, bool covers);
  bool isCoveringBelow() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

 Q_SIGNALS:
  void areaResized(const QSize& size);
  // An overlay was shown in `layer`, or one left it (removed or destroyed).
  void overlayShown(QWidget* widget, Layer layer);
  void overlayRemoved(Layer layer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class LayerWidget;
  struct Entry {
    QPointer<QWidget> widget;
    Layer layer;
    Placement placement;
    bool covers = false;
  };

  // Draws the content and the overlays of the layers below `layer`, in the host's coordinates.
  void drawBelow(QPainter& painter, Layer layer) const;
  void followParent();
  void refresh();
  void followCover();
  void forget(QWidget* widget);
  // Makes the memory shownPicture copies into ready, at the size and format the window draws in, on a worker;
  // tried again a little later while the window has not drawn yet.
  void prepareShownBuffer();
  static QCoro::Task<> fillAside(QPointer<OverlayHost> self, QSize size, QImage::Format format);
  void focusTopBlockingOverlay();
  bool isInsideLayerFrom(const QWidget* widget, Layer lowest) const;
  bool shouldSwallowKey(QObject* receiver) const;
  LayerWidget* layerWidget(Layer layer) const { return layers_[static_cast<int>(layer)]; }

  std::array<LayerWidget*, kLayerCount> layers_{};
  QList<Entry> entries_;
  std::optional<Layer> blockingLayer_;
  QPointer<QWidget> focusBeforeBlocking_;
  bool refreshing_ = false;
  mutable QImage shownBuffer_;
  bool preparingBuffer_ = false;
  QTimer* bufferTimer_;  // a while after the last resize
  int bufferTries_ = 0;
};

}  // namespace orvo
