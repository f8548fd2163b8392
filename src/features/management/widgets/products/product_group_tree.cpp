/*
 * Shows groups as a root tile, a scrolling list of group tiles and an optional bucket tile
 * beneath, and reports taps and reorders as signals. setState() takes the data and rebuild() makes
 * all tiles anew from it. In a reorder the tile turns mouse events into handle signals, and the
 * tree turns those into a drop place and a marker. endDrag() only announces the move: the tiles
 * keep their order until a new state arrives. A dragIndex_ below 0 means that no drag runs.
 */
#include "features/management/widgets/products/product_group_tree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "features/management/widgets/shared/management_modern_scope.h"

namespace orvo {
namespace {

QColor treeArgb(quint32 value) { return QColor::fromRgba(value); }

// Sizes shared by sizeHint(), handleRect() and paintEvent(); the area that takes a grab matches
// the painted grip only while the last two add them up alike.
constexpr int kTileHandleWidth = 22;
constexpr int kTileFolderSize = 16;
constexpr int kTileGap = 5;
constexpr int kTilePadding = 6;

// A folder on a 24-unit grid: filled when selected, crossed out when the group is disabled.
void paintFolder(QPainter& painter, const QRectF& box, const QColor& color, bool filled, bool crossed) {
  // One grid unit in pixels: a box of 16 gives about 0.67, so the outline runs from 2 to 14 across
  // and the pen is 1.2 wide.
  const double u = box.width() / 24.0;
  QPainterPath path;
  path.moveTo(box.left() + 3 * u, box.top() + 6 * u);
  path.lineTo(box.left() + 9 * u, box.top() + 6 * u);
  path.lineTo(box.left() + 11 * u, box.top() + 8 * u);
  path.lineTo(box.left() + 21 * u, box.top() + 8 * u);
  path.lineTo(box.left() + 21 * u, box.top() + 19 * u);
  path.lineTo(box.left() + 3 * u, box.top() + 19 * u);
  path.closeSubpath();
  painter.setPen(QPen(color, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  painter.drawPath(path);
  if (crossed) painter.drawLine(QPointF(box.left() + 3 * u, box.top() + 3 * u), QPointF(box.left() + 21 * u, box.top() + 22 * u));
}

// Six dots, two columns of three: the grip of a drag handle.
void paintGrip(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QPointF c = box.center();
  // The step of 2 skips 0 and leaves the columns at -2.5 and 2.5 from the middle; with the radius
  // of 1.5 the grip measures 8 by 13.
  for (int col = -1; col <= 1; col += 2) {
    for (int row = -1; row <= 1; ++row) painter.drawEllipse(QPointF(c.x() + col * 2.5, c.y() + row * 5.0), 1.5, 1.5);
  }
}

}  // namespace

// ---- tile -----------------------------------------------------------------------------------------

ProductGroupTile::ProductGroupTile(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  setObjectName(look_.root ? QStringLiteral("groupTileRoot") : QStringLiteral("groupTile"));
  setAccessibleName(look_.label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measures with the same pixel size as paintEvent(). A text height of 15 gives 16 + 12 = 28 in the
// classic look; the modern look adds 2 for the pixel left free above and below the tile.
QSize ProductGroupTile::sizeHint() const {
  const bool modern = ManagementModernScope::isActive(this);
  QFont f = font();
  f.setPixelSize(modern ? 13 : 12);
  const int text = QFontMetrics(f).height();
  return {120, std::max(text, kTileFolderSize) + 2 * kTilePadding + (modern ? 2 : 0)};
}

QRect ProductGroupTile::handleRect() const {
  // The empty rectangle contains no point, so a tile without a handle can never start a drag.
  if (!look_.handle) return {};
  const bool modern = ManagementModernScope::isActive(this);
  const int side = modern ? 6 : 0;
  const int start = side + kTilePadding + look_.indent;
  const QRect r(start, 0, kTileHandleWidth, height());
  // QRect::right() is the last pixel inside, hence the extra 1: at width 200 with indent 22 in the
  // classic look, the handle covers 28 to 49 and mirrors to 150 to 171.
  return isRightToLeft() ? QRect(width() - r.right() - 1, 0, r.width(), r.height()) : r;
}

void ProductGroupTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool modern = ManagementModernScope::isActive(this);
  const bool rtl = isRightToLeft();
  // The tile: flush squares in the classic look, rounded with 6 at the sides and 1 above and below in the
  // modern look.
  const QRectF tile = modern ? QRectF(rect()).adjusted(6, 1, -6, -1) : QRectF(rect());
  if (look_.selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(modern ? treeArgb(0xFFEFF6FF) : treeArgb(0xFF00A1E4));
    painter.drawRoundedRect(tile, modern ? 10 : 0, modern ? 10 : 0);
  }
  QColor content = modern ? treeArgb(0xFF0F172A) : treeArgb(0xFF333333);
  if (look_.selected) {
    content = modern ? treeArgb(0xFF1D4ED8) : QColor(Qt::white);
  } else if (look_.inactive) {
    content = modern ? treeArgb(0xFF94A3B8) : treeArgb(0xFFB5B5B5);
  }
  // Laid out from the start edge; mirrored in right-to-left layouts.
  double x = tile.left() + kTilePadding + look_.indent;
  // Hands out the next w pixels from the start edge. x keeps running in left-to-right terms and
  // only the returned box is flipped, so the order of the calls is the order on screen in both
  // directions.
  auto place = [&](double w) {
    const QRectF r(x, 0, w, height());
    x += w;
    return rtl ? QRectF(width() - r.right(), 0, r.width(), r.height()) : r;
  };
  if (look_.handle) paintGrip(painter, place(kTileHandleWidth), content);
  if (look_.root) {
    const QRectF sign = place(12);
    painter.setPen(content);
    painter.drawText(sign, Qt::AlignCenter, QString(QChar(0x2212)));
  }
  const QRectF iconBox = place(kTileFolderSize);
  // Selection outranks the disabled look: a selected inactive group is drawn filled, without the
  // cross here or the strike-out below.
  paintFolder(painter, QRectF(iconBox.left(), (height() - kTileFolderSize) / 2.0, kTileFolderSize, kTileFolderSize),
              content, look_.selected, look_.inactive && !look_.selected);
  x += kTileGap;
  // A tile too narrow for its icon and padding gets an empty text box instead of a negative width.
  const double textWidth = std::max(0.0, tile.right() - kTilePadding - x);
  const QRectF textBox = place(textWidth);
  QFont f = font();
  f.setPixelSize(modern ? 13 : 12);
  if (modern && look_.selected) f.setWeight(QFont::DemiBold);
  f.setStrikeOut(look_.inactive && !look_.selected);
  painter.setFont(f);
  painter.setPen(content);
  // Measured after the weight is set, since the bolder text of a selected tile is wider and is cut
  // sooner.
  const QString shown = QFontMetrics(f).elidedText(look_.label, Qt::ElideRight, static_cast<int>(textBox.width()));
  painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

void ProductGroupTile::mousePressEvent(QMouseEvent* event) {
  // A press on the grip starts a drag and is kept from the base class; Qt then sends the moves to
  // this tile until the release, even when the pointer has left it.
  if (event->button() == Qt::LeftButton && handleRect().contains(event->position().toPoint())) {
    dragging_ = true;
    Q_EMIT handlePressed(look_.index);
    return;
  }
  QWidget::mousePressEvent(event);
}

void ProductGroupTile::mouseMoveEvent(QMouseEvent* event) {
  // Sent in global coordinates because the tree needs the place within the list, not within this
  // tile.
  if (dragging_) Q_EMIT handleMoved(event->globalPosition().toPoint());
}

void ProductGroupTile::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    // Cleared before the signal, as a receiver may answer it with a new state that retires this
    // tile. The early return keeps a drag from also counting as a tap.
    dragging_ = false;
    Q_EMIT handleReleased();
    return;
  }
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped(look_.value);
}

// ---- tree -----------------------------------------------------------------------------------------

ProductGroupTree::ProductGroupTree(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("productGroupTree"));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("productGroupTreeList"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listBox_ = new QWidget;
  listLayout_ = new QVBoxLayout(listBox_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  scroll_->setWidget(listBox_);
  // A child of the list but not in its layout: it scrolls with the tiles, takes no room among them
  // and outlives each rebuild.
  dropMarker_ = new QWidget(listBox_);
  dropMarker_->setObjectName(QStringLiteral("groupDropMarker"));
  dropMarker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dropMarker_->hide();
  rebuild();
}

void ProductGroupTree::setState(State state) {
  // An equal state returns early, which spares the tiles and a drag in progress. The test of root_
  // makes sure there is something built to keep.
  if (state.groups == state_.groups && state.selected == state_.selected && state.rootLabel == state_.rootLabel &&
      state.bucketKey == state_.bucketKey && state.bucketLabel == state_.bucketLabel &&
      state.inactive == state_.inactive && state.reorderMode == state_.reorderMode &&
      state.reorderable == state_.reorderable && root_) {
    return;
  }
  // The drag indexes refer to the old tiles, so they are dropped before the tiles are.
  cancelDrag();
  state_ = std::move(state);
  rebuild();
}

void ProductGroupTree::rebuild() {
  auto* outer = static_cast<QVBoxLayout*>(layout());
  // A rebuild can be set off by a tile's own signal, so old tiles are hidden and taken out of
  // their layout now but deleted later. The loop that follows removes what is left in the list
  // layout, the stretch of the previous build.
  auto drop = [](QWidget* widget) {
    if (!widget) return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    widget->deleteLater();
  };
  drop(root_);
  drop(bucket_);
  for (ProductGroupTile* tile : tiles_) drop(tile);
  tiles_.clear();
  root_ = nullptr;
  bucket_ = nullptr;
  while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;

  const QString rootLabel = state_.rootLabel.value_or(QStringLiteral("Products"));
  // The root's label is also its value: it is selected when the selection equals the shown label,
  // and a tap reports that label.
  root_ = new ProductGroupTile({.label = rootLabel, .value = rootLabel, .selected = state_.selected == rootLabel,
                                .root = true, .indent = 0});
  connect(root_, &ProductGroupTile::tapped, this, &ProductGroupTree::selected);
  // The scroll area stays in the layout from one build to the next, so the root goes in at 0,
  // ahead of it, while the bucket is appended after it.
  outer->insertWidget(0, root_);
  if (outer->indexOf(scroll_) < 0) outer->addWidget(scroll_, 1);

  const bool handles = showsHandles();
  for (int i = 0; i < state_.groups.size(); ++i) {
    const QString& name = state_.groups[i];
    auto* tile = new ProductGroupTile({.label = name, .value = name, .selected = state_.selected == name,
                                       .inactive = state_.inactive.contains(name), .handle = handles, .indent = 22,
                                       .index = i},
                                      listBox_);
    connect(tile, &ProductGroupTile::tapped, this, &ProductGroupTree::selected);
    connect(tile, &ProductGroupTile::handlePressed, this, &ProductGroupTree::beginDrag);
    // Mapping into the list box takes the scroll offset into account.
    connect(tile, &ProductGroupTile::handleMoved, this,
            [this](QPoint global) { dragTo(listBox_->mapFromGlobal(global).y()); });
    connect(tile, &ProductGroupTile::handleReleased, this, &ProductGroupTree::endDrag);
    listLayout_->addWidget(tile);
    tiles_.append(tile);
  }
  // Keeps a short list packed at the top.
  listLayout_->addStretch(1);

  if (state_.bucketKey) {
    const QString label = state_.bucketLabel.value_or(QStringLiteral("Uncategorized"));
    bucket_ = new ProductGroupTile({.label = label, .value = *state_.bucketKey,
                                    .selected = state_.selected == *state_.bucketKey, .indent = 22});
    bucket_->setObjectName(QStringLiteral("groupTileBucket"));
    connect(bucket_, &ProductGroupTile::tapped, this, &ProductGroupTree::selected);
    // Placed outside the scroll area, so it stays in view however long the list is.
    outer->addWidget(bucket_);
  }
  update();
}

QStringList ProductGroupTree::values() const {
  QStringList out;
  if (root_) out << root_->look().value;
  for (const ProductGroupTile* tile : tiles_) out << tile->look().value;
  if (bucket_) out << bucket_->look().value;
  return out;
}

// Groups are searched before the root and the bucket, so a group with the same value as either is
// found first; among equal names the first tile wins.
ProductGroupTile* ProductGroupTree::tileFor(const QString& value) const {
  for (ProductGroupTile* tile : tiles_) {
    if (tile->look().value == value) return tile;
  }
  if (root_ && root_->look().value == value) return root_;
  if (bucket_ && bucket_->look().value == value) return bucket_;
  return nullptr;
}

void ProductGroupTree::beginDrag(int index) {
  if (!showsHandles() || index < 0 || index >= tiles_.size()) return;
  dragIndex_ = index;
  // Starting on its own place makes a release without a move do nothing.
  dropIndex_ = index;
  updateDropMarker();
}

void ProductGroupTree::dragTo(int listY) {
  if (dragIndex_ < 0) return;
  // The drop place counts the tiles whose middle lies above the pointer, the dragged one included.
  int at = 0;
  // With three tiles 28 high the middles lie at 13, 41 and 69, so a pointer at 50 gives 2, the gap
  // before the third tile. The result runs from 0 to the number of tiles.
  for (const ProductGroupTile* tile : tiles_) {
    if (tile->geometry().center().y() < listY) ++at;
  }
  dropIndex_ = at;
  updateDropMarker();
}

void ProductGroupTree::endDrag() {
  const int from = dragIndex_;
  const int to = dropIndex_;
  // Resets the drag before the signal goes out, since a receiver may set a new state at once; the
  // indexes are copied first for that reason.
  cancelDrag();
  // The gaps just before and just after the dragged tile both leave it where it is. The target
  // still counts that tile: moving 0 to 2 puts it at index 1 once it has been taken out.
  if (from < 0 || to < 0 || to == from || to == from + 1) return;
  Q_EMIT reordered(from, to);
}

void ProductGroupTree::cancelDrag() {
  dragIndex_ = -1;
  dropIndex_ = -1;
  if (dropMarker_) dropMarker_->hide();
}

void ProductGroupTree::updateDropMarker() {
  if (dragIndex_ < 0 || tiles_.isEmpty()) {
    dropMarker_->hide();
    return;
  }
  // A drop place past the last tile has no tile to read, so the lower edge of the last one is
  // used.
  const int y = dropIndex_ < tiles_.size() ? tiles_[dropIndex_]->geometry().top() : tiles_.last()->geometry().bottom() + 1;
  // The bar straddles the boundary: for an edge at 56 it covers rows 55 and 56. At the very top it
  // is held at 0 so that it is not cut off.
  dropMarker_->setGeometry(0, std::max(0, y - 1), listBox_->width(), 2);
  QPalette pal = dropMarker_->palette();
  pal.setColor(QPalette::Window, ManagementModernScope::isActive(this) ? treeArgb(0xFF3B82F6) : treeArgb(0xFF00A1E4));
  dropMarker_->setPalette(pal);
  dropMarker_->setAutoFillBackground(true);
  // Tiles made by a later rebuild() lie above the marker until it is raised.
  dropMarker_->raise();
  dropMarker_->show();
}

void ProductGroupTree::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
}

}  // namespace orvo
