/*
 * Shows overlays in an OverlayHost laid over a real, exposed window and checks what the pointer,
 * the keyboard and a snapshot then reach. Each test starts from the fixture's window, puts widgets
 * into layers with showOverlay and probes single points through Qt's own hit testing. Removal is
 * part of most checks: it must uncover the content, give back focus and let go of the widget.
 * Removed overlays are deleted through posted events, so tests flush these before they rely on the
 * deletion.
 */
#include "platform/ui/overlay_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace orvo {
namespace {

using Layer = OverlayHost::Layer;
using Placement = OverlayHost::Placement;

// A window whose content is one big button with a text field, and the host laid over it.
class OverlayHostTest : public ::testing::Test {
 protected:
  // The host is created after the content, as its sibling, and gets no overlay here. Waiting for
  // exposure matters because the tests send clicks to the native window and hit-test visible
  // widgets.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    content_ = new QPushButton(window_.get());
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(0, 0, 400, 300);
    field_ = new QLineEdit(content_);
    field_->setGeometry(10, 250, 120, 30);
    host_ = new OverlayHost(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // childAt skips hidden widgets, so a hidden host or overlay lets the widget below it be found.
  QWidget* at(int x, int y) const { return window_->childAt(x, y); }
  // A hit on a child inside the overlay counts as a hit on the overlay; a point with no child at
  // all counts as a miss.
  bool hits(QWidget* overlay, int x, int y) const {
    QWidget* hit = at(x, y);
    return hit && (hit == overlay || overlay->isAncestorOf(hit));
  }
  // The widget has no parent until it is handed to the host. Without a geometry its size is left
  // alone, which suits overlays that the host stretches itself.
  static QWidget* panel(const char* name, QRect geometry = {}) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    if (!geometry.isNull()) widget->setGeometry(geometry);
    return widget;
  }
  // Carries out pending deleteLater calls at once, without waiting for an event loop to do so.
  void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The window owns the content and the host as Qt children, and the content owns the field, so
  // the raw pointers below must not be deleted.
  std::unique_ptr<QWidget> window_;
  QPushButton* content_ = nullptr;
  QLineEdit* field_ = nullptr;
  OverlayHost* host_ = nullptr;
};

TEST_F(OverlayHostTest, LayersStackByLayerNotByShowOrder) {
  struct Case {
    const char* name;
    std::vector<Layer> showOrder;
  };
  const Case cases[] = {
      {"bottom to top", {Layer::SidePanel, Layer::Dialog, Layer::Toast, Layer::GlobalLoader}},
      {"top to bottom", {Layer::GlobalLoader, Layer::Toast, Layer::Dialog, Layer::SidePanel}},
      {"mixed", {Layer::Toast, Layer::SidePanel, Layer::GlobalLoader, Layer::Dialog}},
      {"lock over everything", {Layer::InstallLock, Layer::WaiterBanner, Layer::BottomSheet}},
  };
  const QRect overlap(150, 100, 100, 100);  // every overlay covers the same square
  for (const Case& c : cases) {
    std::map<Layer, QWidget*> shown;
    for (const Layer layer : c.showOrder) {
      // Keyed by layer, the map sorts by enum value, not by show order. Its last entry is the
      // topmost overlay as long as the enum runs from bottom to top.
      shown[layer] = panel("overlay", overlap);
      host_->showOverlay(shown[layer], layer, Placement::Free);
    }
    // Take the overlays away from the top down: each time the highest remaining one is hit.
    while (!shown.empty()) {
      const auto top = std::prev(shown.end());
      // The point (200, 150) lies inside the shared square, which spans 150 to 249 across and 100
      // to 199 down, so stacking alone decides which overlay is hit.
      EXPECT_TRUE(hits(top->second, 200, 150)) << c.name << ", layer " << static_cast<int>(top->first);
      host_->removeOverlay(top->second);
      shown.erase(top);
    }
    // With its last overlay gone the host hides itself, and the same point reaches the content
    // again.
    EXPECT_FALSE(host_->isVisible()) << c.name;
    EXPECT_EQ(at(200, 150), content_) << c.name;
    flushDeletes();
  }
}

TEST_F(OverlayHostTest, PointerInputPassesThroughWhereNoOverlayIsShown) {
  QSignalSpy clicked(content_, &QPushButton::clicked);
  QWidget* toast = panel("toast", QRect(280, 10, 110, 40));
  host_->showOverlay(toast, Layer::Toast, Placement::Free);

  EXPECT_TRUE(hits(toast, 300, 20));
  EXPECT_EQ(at(100, 150), content_);
  // The click goes to the native window, so Qt picks the receiving widget. Sent to the button
  // directly, it would arrive even if the host were in the way.
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(100, 150));
  EXPECT_EQ(clicked.count(), 1);

  toast->hide();  // an overlay its owner hides covers nothing
  EXPECT_EQ(at(300, 20), content_);
  // No second showOverlay is needed: a hidden overlay keeps its place in the host and covers its
  // area again once shown.
  toast->show();
  EXPECT_TRUE(hits(toast, 300, 20));
}

TEST_F(OverlayHostTest, BlockingLayerStopsPointerInputEverywhereBelowIt) {
  struct Case {
    const char* name;
    Layer layer;
    bool blocks;
  };
  const Case cases[] = {
      {"side panel", Layer::SidePanel, false},   {"bottom sheet", Layer::BottomSheet, false},
      {"dialog", Layer::Dialog, true},           {"toast", Layer::Toast, false},
      {"waiter banner", Layer::WaiterBanner, false}, {"global loader", Layer::GlobalLoader, true},
      {"install lock", Layer::InstallLock, true},
  };
  QSignalSpy clicked(content_, &QPushButton::clicked);
  for (const Case& c : cases) {
    // The overlay starts at (150, 100), so the clicks at (20, 20) miss it. Whatever stops them is
    // the layer's blocking, not the overlay's own area.
    QWidget* overlay = panel("small", QRect(150, 100, 100, 100));
    host_->showOverlay(overlay, c.layer, Placement::Free);
    EXPECT_EQ(host_->isBlockingInput(), c.blocks) << c.name;

    clicked.clear();
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicked.count(), c.blocks ? 0 : 1) << c.name;
    // Hit testing must agree with the click: the content is found at the point exactly when the
    // layer does not block.
    EXPECT_EQ(at(20, 20) == content_, !c.blocks) << c.name;

    host_->removeOverlay(overlay);
    // The second click shows that the block ends with the overlay; one left behind would also
    // spoil the cases that follow.
    clicked.clear();
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicked.count(), 1) << c.name << " after removal";
  }
  flushDeletes();
}

TEST_F(OverlayHostTest, ToastAboveADialogStillTakesItsOwnClicks) {
  auto* close = new QPushButton(QStringLiteral("x"));
  close->setGeometry(300, 10, 80, 30);
  QSignalSpy closed(close, &QPushButton::clicked);
  // Without a placement the overlay fills the host, so the dialog also lies under the toast's
  // button.
  host_->showOverlay(panel("dialog"), Layer::Dialog);
  host_->showOverlay(close, Layer::Toast, Placement::Free);

  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(320, 20));
  EXPECT_EQ(closed.count(), 1);
  // Beside the toast the dialog still covers the content.
  EXPECT_NE(at(100, 150), content_);
}

TEST_F(OverlayHostTest, BlockingLayerKeepsKeysAndShortcutsFromTheContent) {
  // The shortcut and the focus checks work only in an active window.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), content_);
  QSignalSpy fired(shortcut, &QShortcut::activated);
  // Gives the field the focus before the dialog opens, so that removal has something to give it
  // back to.
  field_->setFocus();
  ASSERT_TRUE(field_->hasFocus());

  auto* dialog = new QWidget;
  auto* first = new QLineEdit(dialog);
  auto* second = new QLineEdit(dialog);
  first->setGeometry(10, 10, 100, 30);
  second->setGeometry(10, 50, 100, 30);
  // Focus given to the dialog goes on to its first field, which is how that field has it right
  // after showOverlay.
  dialog->setFocusProxy(first);
  host_->showOverlay(dialog, Layer::Dialog);

  EXPECT_TRUE(first->hasFocus());
  // These keys are sent straight to the field, whichever widget has the focus. Moving the focus to
  // the dialog would not stop them; the host has to hold them back.
  QTest::keyClicks(field_, QStringLiteral("abc"));
  QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(field_->text(), QString());
  EXPECT_EQ(fired.count(), 0);

  // Tab moves among the dialog's own fields and never into the content below.
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(second->hasFocus());
  // With two fields, the next Tab must wrap round to the first instead of leaving the dialog.
  QTest::keyClick(second, Qt::Key_Tab);
  EXPECT_TRUE(first->hasFocus());
  QTest::keyClicks(first, QStringLiteral("ok"));
  EXPECT_EQ(first->text(), QStringLiteral("ok"));

  host_->removeOverlay(dialog);
  EXPECT_TRUE(field_->hasFocus());
  QTest::keyClicks(field_, QStringLiteral("abc"));
  QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(field_->text(), QStringLiteral("abc"));
  // One in total: the press made while the dialog was open was dropped, not kept for later.
  EXPECT_EQ(fired.count(), 1);
  flushDeletes();
}

TEST_F(OverlayHostTest, FollowsTheParentSize) {
  // The spy is attached after the window is shown, so it counts the resize below and not the first
  // layout.
  QSignalSpy resized(host_, &OverlayHost::areaResized);
  QWidget* filled = panel("loader");
  QWidget* free = panel("toast", QRect(10, 10, 50, 20));
  host_->showOverlay(filled, Layer::GlobalLoader);
  host_->showOverlay(free, Layer::Toast, Placement::Free);
  EXPECT_EQ(filled->geometry(), QRect(0, 0, 400, 300));

  window_->resize(640, 480);
  EXPECT_EQ(host_->geometry(), QRect(0, 0, 640, 480));
  EXPECT_EQ(filled->geometry(), QRect(0, 0, 640, 480));
  // A freely placed overlay keeps its geometry; following the new size is left to its owner, who
  // can listen to areaResized.
  EXPECT_EQ(free->geometry(), QRect(10, 10, 50, 20));
  ASSERT_EQ(resized.count(), 1);
  EXPECT_EQ(resized.at(0).at(0).toSize(), QSize(640, 480));
  // This point lies outside the old 400 by 300 area, so it is hit only if the host and the filled
  // overlay really grew.
  EXPECT_TRUE(hits(filled, 630, 470));
}

TEST_F(OverlayHostTest, ContentAddedLaterStaysBelow) {
  QWidget* toast = panel("toast", QRect(10, 10, 100, 40));
  host_->showOverlay(toast, Layer::Toast, Placement::Free);
  // Qt puts a new child above its older siblings, so the host has to get back on top for the toast
  // to be hit.
  auto* later = new QWidget(window_.get());
  later->setGeometry(0, 0, 400, 300);
  later->show();
  EXPECT_TRUE(hits(toast, 20, 20));
  EXPECT_EQ(at(200, 200), later);
}

TEST_F(OverlayHostTest, RemovingMovingAndDeletingOverlays) {
  // A QPointer turns null when its widget is deleted, which makes the deletion visible further
  // down.
  QPointer<QWidget> sheet = panel("sheet");
  host_->showOverlay(sheet, Layer::BottomSheet);
  EXPECT_EQ(host_->layerOf(sheet), Layer::BottomSheet);

  host_->showOverlay(sheet, Layer::Dialog);  // shown again: moves
  EXPECT_EQ(host_->layerOf(sheet), Layer::Dialog);
  EXPECT_TRUE(host_->overlays(Layer::BottomSheet).isEmpty());
  EXPECT_EQ(host_->overlays(Layer::Dialog), QList<QWidget*>{sheet.data()});

  // This widget lives on the stack, so the host must not take it over or delete it when asked to
  // remove it.
  QWidget stranger;
  host_->removeOverlay(&stranger);  // not held: untouched
  host_->removeOverlay(sheet);
  EXPECT_FALSE(host_->layerOf(sheet).has_value());
  EXPECT_FALSE(host_->isBlockingInput());
  flushDeletes();
  // Removing an overlay also ends its life: it is gone once the pending deletions have run.
  EXPECT_TRUE(sheet.isNull());

  QWidget* banner = panel("banner");
  host_->showOverlay(banner, Layer::WaiterBanner);
  // No removeOverlay call comes first. The host must notice the deletion itself, drop the entry
  // and hide, or it would keep a dangling pointer.
  delete banner;  // deleted by its owner: the host lets go of it
  EXPECT_TRUE(host_->overlays(Layer::WaiterBanner).isEmpty());
  EXPECT_FALSE(host_->isVisible());
  EXPECT_EQ(at(200, 150), content_);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(OverlayHostTest, FindsTheHostFromContentAndFromInsideOverlays) {
  // The local name hides the fixture's panel helper within this test.
  auto* panel = new QWidget;
  auto* inner = new QLineEdit(panel);
  host_->showOverlay(panel, Layer::Dialog);
  EXPECT_EQ(OverlayHost::of(field_), host_);
  EXPECT_EQ(OverlayHost::of(inner), host_);
  // A widget in no host's window yields null, as does a null argument.
  QWidget elsewhere;
  EXPECT_EQ(OverlayHost::of(&elsewhere), nullptr);
  EXPECT_EQ(OverlayHost::of(nullptr), nullptr);
}

TEST_F(OverlayHostTest, TheSnapshotBelowALayerHoldsTheContentAndTheLowerLayersOnly) {
  content_->setStyleSheet(QStringLiteral("background: #00FF00; border: none;"));
  auto filled = [](const char* name, QRect geometry, QColor colour) {
    QWidget* widget = panel(name, geometry);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its palette's window colour, and the
    // snapshot would show green there.
    widget->setAutoFillBackground(true);
    return widget;
  };
  QWidget* side = filled("side", QRect(0, 0, 100, 300), QColor(0xFF, 0x00, 0x00));
  QWidget* toast = filled("toast", QRect(300, 0, 100, 50), QColor(0x00, 0x00, 0xFF));
  host_->showOverlay(side, Layer::SidePanel, Placement::Free);
  host_->showOverlay(toast, Layer::Toast, Placement::Free);

  const QImage shot = host_->snapshotBelow(Layer::Dialog).toImage();
  const qreal ratio = shot.devicePixelRatio();
  // Points are given in window units and scaled to image pixels: at a ratio of 2, (50, 150) reads
  // pixel (100, 300).
  auto colourAt = [&](int x, int y) { return QColor(shot.pixel(QPoint(x, y) * ratio)); };
  EXPECT_EQ(colourAt(50, 150), QColor(0xFF, 0x00, 0x00));   // the side panel lies below dialogs
  EXPECT_EQ(colourAt(250, 150), QColor(0x00, 0xFF, 0x00));  // the content
  EXPECT_EQ(colourAt(350, 20), QColor(0x00, 0xFF, 0x00));   // the toast lies above: not in it
}

// The small drawing a blur starts from holds the same as the snapshot, at that fraction of its size.
TEST_F(OverlayHostTest, TheSmallSnapshotBelowALayerHoldsTheSameAtItsScale) {
  content_->setStyleSheet(QStringLiteral("background: #00FF00; border: none;"));
  QWidget* side = panel("side", QRect(0, 0, 100, 300));
  side->setStyleSheet(QStringLiteral("background: #FF0000;"));
  side->setAttribute(Qt::WA_StyledBackground);
  QWidget* toast = panel("toast", QRect(300, 0, 100, 60));
  toast->setStyleSheet(QStringLiteral("background: #0000FF;"));
  toast->setAttribute(Qt::WA_StyledBackground);
  host_->showOverlay(side, Layer::SidePanel, Placement::Free);
  host_->showOverlay(toast, Layer::Toast, Placement::Free);

  struct Case {
    qreal scale;
    QSize pixels;  // at a pixel ratio of 1
  };
  for (const Case& c : {Case{1.0, {400, 300}}, Case{0.25, {100, 75}}, Case{0.5, {200, 150}}}) {
    const QImage shot = host_->snapshotImageBelow(Layer::Dialog, c.scale);
    const qreal ratio = shot.devicePixelRatio();
    // At a quarter, 400 by 300 becomes 100 by 75, multiplied again by the screen's pixel ratio.
    EXPECT_EQ(shot.size(), c.pixels * ratio) << c.scale;
    // A point of the window, in the small image.
    auto colourAt = [&](int x, int y) { return QColor(shot.pixel((QPointF(x, y) * ratio * c.scale).toPoint())); };
    EXPECT_EQ(colourAt(40, 150), QColor(0xFF, 0x00, 0x00)) << c.scale;   // the side panel lies below dialogs
    EXPECT_EQ(colourAt(250, 150), QColor(0x00, 0xFF, 0x00)) << c.scale;  // the content
    EXPECT_EQ(colourAt(360, 20), QColor(0x00, 0xFF, 0x00)) << c.scale;   // the toast lies above: not in it
    // At a quarter and a ratio of 1 this reads pixel (40, 65), while the side panel ends at column
    // 24.
    EXPECT_EQ(colourAt(160, 260), QColor(0x00, 0xFF, 0x00)) << c.scale;  // past the side panel's edge
  }
}

}  // namespace
}  // namespace orvo
