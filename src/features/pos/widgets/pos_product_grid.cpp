/*
 * Lays products out in equal cells computed from the viewport's width and the scroll value, paints
 * the rows in view and turns mouse events into product signals. A cell number links the parts:
 * productAtCell, cellRect and cellAt lead from it to a product, a rectangle or a point, and the
 * back tile shifts the products by one. Setters that change the geometry end in relayout, which
 * renews the scroll range, while painting and hit testing read the same columns(), cellWidth() and
 * rowHeight(). Drawing goes through two caches, whole tiles in tiles_ and shared backgrounds in
 * tileFaces_, whose keys hold the colours, so a new look needs no flush.
 */
#include "features/pos/widgets/pos_product_grid.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/repositories/catalog_names.h"
#include "core/utils/clamp_safe.h"
#include "features/pos/widgets/pos_text_paint.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

namespace {

// The classic grid's measures, equal to the initial padding_ and spacing_ in the header;
// columnsFor counts with these constants and not with the members, so the two must stay in step.
constexpr double kPadding = 4;
constexpr double kSpacing = 2;
constexpr double kInner = 3;

}  // namespace

int PosProductGrid::columnsFor(double width, double tileWidth) {
  // For a width of 800 and tiles of 108 this is 792 / 110 = 7.2, so 7 columns. The lower bound of
  // 1 matters to callers, which divide by the column count.
  const double raw = std::floor((width - 2 * kPadding) / (tileWidth + kSpacing));
  return static_cast<int>(clampSafe(raw, 1.0, 99.0));
}

// The sizes shrink with the tile down to a floor: a tile of 108 has a name of 12 and a price of
// 11, a tile of 99 a name of 11, and below 90 the name stays at 10.
double PosProductGrid::nameSizeFor(double tileWidth) { return clampSafe(tileWidth / 108 * 12, 10.0, 12.0); }
double PosProductGrid::priceSizeFor(double tileWidth) { return clampSafe(tileWidth / 108 * 11, 9.0, 11.0); }
double PosProductGrid::rowHeightFor(double tileWidth) {
  // The tile's width for the picture, two name lines at 1.15 line height, the price and 14 for
  // gaps: a tile of 108 gives 108 + 27.6 + 11 + 14 = 160.6.
  return tileWidth + nameSizeFor(tileWidth) * 1.15 * 2 + priceSizeFor(tileWidth) + 14;
}

PosProductGrid::PosProductGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("posProductGrid"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events would come only while a button is held, and the hover look
  // depends on them.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setObjectName(QStringLiteral("posProductGridViewport"));
  verticalScrollBar()->setSingleStep(24);
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    // setProducts and setShown clear pressed_ without stopping the timer, so it can run out with
    // no cell pressed.
    if (pressed_ < 0) return;
    // Set before the signal goes out, so that the release which ends this press does not sell the
    // product as well.
    longPressFired_ = true;
    if (const Product* product = productAtCell(pressed_)) Q_EMIT productCustomized(*product);
  });
  connect(&ProductImageCache::instance(), &ProductImageCache::settled, this, &PosProductGrid::onImageSettled);
  // The rings of pictures still arriving show how far they are (the cache says so a few times a second).
  connect(&ProductImageCache::instance(), &ProductImageCache::progressed, this, [this] {
    if (isVisible()) viewport()->update();
  });
  // A repaint is enough after a change of look: the new colours make new keys in both caches, and
  // the old pictures are simply no longer found.
  connect(&LookChanges::instance(), &LookChanges::changed, viewport(), qOverload<>(&QWidget::update));
}

PosProductGrid::~PosProductGrid() = default;

void PosProductGrid::setProducts(std::shared_ptr<const std::vector<Product>> products,
                                 std::optional<std::vector<std::size_t>> shown) {
  // The hovered and pressed numbers refer to the old list and are dropped with it. The scroll
  // value stays as far as the new range allows, whereas setShown goes back to the top. A null list
  // counts as empty.
  products_ = std::move(products);
  shown_ = std::move(shown);
  hovered_ = -1;
  pressed_ = -1;
  relayout();
}

void PosProductGrid::setShown(std::optional<std::vector<std::size_t>> shown) {
  // These are indexes into products_, in the order to show them; the list itself is neither copied
  // nor reordered.
  shown_ = std::move(shown);
  hovered_ = -1;
  pressed_ = -1;
  relayout();
  verticalScrollBar()->setValue(0);
}

void PosProductGrid::setBackTile(bool enabled) {
  if (backTile_ == enabled) return;
  backTile_ = enabled;
  relayout();
}

void PosProductGrid::setTileWidth(double tileWidth) {
  if (tileWidth_ == tileWidth) return;
  tileWidth_ = tileWidth;
  relayout();
}

void PosProductGrid::setModernColumns(int columns, bool narrow) {
  const double padding = columns > 0 ? (narrow ? 8 : 12) : kPadding;
  const double spacing = columns > 0 ? (narrow ? 8 : 10) : kSpacing;
  if (modernColumns_ == columns && padding_ == padding && spacing_ == spacing) return;
  // setPhoneGrid sets the modern columns to 0 whenever it switches, in either direction, so a
  // caller that needs both must call this one after it. A negative count is stored as 0, the
  // tile-width grid.
  modernColumns_ = std::max(0, columns);
  padding_ = padding;
  spacing_ = spacing;
  relayout();
}

void PosProductGrid::setModernMinimumCardWidth(double width) {
  if (modernMinimumCard_ == width) return;
  modernMinimumCard_ = width;
  relayout();
}

void PosProductGrid::setPhoneGrid(bool phone) {
  if (phone_ == phone) return;
  phone_ = phone;
  modernColumns_ = 0;
  padding_ = phone ? 8 : kPadding;
  spacing_ = phone ? 6 : kSpacing;
  relayout();
}

double PosProductGrid::cellWidth() const {
  const int cols = columns();
  // The columns share what the padding and the gaps leave: a width of 1000 with 4 modern columns
  // gives (976 − 30) / 4 = 236.5. Classic tiles are stretched the same way, 7 columns in 800 being
  // about 111.4 wide for a tile width of 108.
  return std::max(0.0, (std::max(0.0, viewport()->width() - 2 * padding_) - (cols - 1) * spacing_) / cols);
}

void PosProductGrid::setEmptyText(const QString& text) {
  emptyText_ = text;
  viewport()->update();
}

void PosProductGrid::setLanguage(const QString& languageCode) {
  language_ = languageCode;
  viewport()->update();
}

int PosProductGrid::productCount() const {
  if (!products_) return 0;
  return static_cast<int>(shown_ ? shown_->size() : products_->size());
}

int PosProductGrid::cellCount() const { return productCount() + (backTile_ ? 1 : 0); }

int PosProductGrid::columns() const {
  // The phone grid is checked first here and in rowHeight, so its 3 columns win over any modern
  // count.
  if (phone_) return 3;
  if (modernColumns_ <= 0) return columnsFor(viewport()->width(), tileWidth_);
  if (modernMinimumCard_ <= 0) return modernColumns_;
  const double room = std::max(0.0, viewport()->width() - 2 * padding_);
  // One gap is added to the room because n cards have only n − 1 gaps. With a room of 976, cards
  // of at least 200 and gaps of 10 this is 986 / 210 = 4.7, so 4 cards fit; a given count of 3
  // would still cap it at 3.
  const int fit = static_cast<int>((room + spacing_) / (modernMinimumCard_ + spacing_));
  return std::clamp(fit, 1, modernColumns_);
}

double PosProductGrid::rowHeight() const {
  if (phone_) return cellWidth() + 49.3;
  // The modern row grows with the real cell, 236.5 wide giving 298.5. The classic row follows the
  // nominal tile width, so stretched columns do not make it taller.
  return modernColumns_ > 0 ? cellWidth() + 62 : rowHeightFor(tileWidth_);
}

const Product* PosProductGrid::productAtCell(int cell) const {
  // With the back tile on, cell 0 becomes index −1 and yields null, as does the −1 that cellAt
  // returns for no cell. The pointer leads into products_ and holds only as long as that list
  // does.
  const int index = cell - (backTile_ ? 1 : 0);
  if (!products_ || index < 0 || index >= productCount()) return nullptr;
  const std::size_t at = shown_ ? (*shown_)[index] : static_cast<std::size_t>(index);
  // An index in shown_ that lies past the end of the list gives null, and its cell stays blank.
  return at < products_->size() ? &(*products_)[at] : nullptr;
}

QRect PosProductGrid::cellRect(int cell) const {
  const int cols = columns();
  const double cellWidth = this->cellWidth();
  const int row = cell / cols;
  const int col = cell % cols;
  const double x = padding_ + col * (cellWidth + spacing_);
  const double y = padding_ + row * (rowHeight() + spacing_) - verticalScrollBar()->value();
  QRectF box(x, y, cellWidth, rowHeight());
  // Mirrors the box in the viewport: at a width of 800 a cell from 4 to 104 moves to 696 to 800 −
  // 4. cellAt mirrors the point instead, and the two must agree for taps to hit the tile that is
  // seen.
  if (layoutDirection() == Qt::RightToLeft) box.moveLeft(viewport()->width() - box.right());
  // toAlignedRect grows the box outwards to whole pixels, so one pixel comes off the right and the
  // bottom.
  return box.toAlignedRect().adjusted(0, 0, -1, -1);
}

void PosProductGrid::scrollToCell(int cell) {
  const int cols = columns();
  const int row = cell / cols;
  const int top = qRound(padding_ + row * (rowHeight() + spacing_));
  QScrollBar* bar = verticalScrollBar();
  // Moves no further than needed: a row above the view goes to its top, a row cut off below goes
  // to its bottom plus the padding, and a row in full view leaves the bar alone.
  if (top < bar->value()) {
    bar->setValue(top);
  } else if (top + rowHeight() > bar->value() + viewport()->height()) {
    bar->setValue(qRound(top + rowHeight() - viewport()->height() + padding_));
  }
}

void PosProductGrid::relayout() {
  const int cols = columns();
  // Rounds up so that a partly filled last row counts: 15 cells in 7 columns make (15 + 6) / 7 = 3
  // rows. With classic rows of 160.6 the content is 8 + 481.8 + 4 = 493.8, and a viewport 400 high
  // gets a range of 0 to 94.
  const int rows = (cellCount() + cols - 1) / cols;
  const double content = rows > 0 ? 2 * padding_ + rows * rowHeight() + (rows - 1) * spacing_ : 0;
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, qCeil(content) - viewport()->height()));
  viewport()->update();
}

int PosProductGrid::cellAt(const QPoint& pos) const {
  const int cols = columns();
  const double cellWidth = this->cellWidth();
  double x = pos.x();
  if (layoutDirection() == Qt::RightToLeft) x = viewport()->width() - x;
  const double y = pos.y() + verticalScrollBar()->value();
  // The casts below cut towards zero, so without this test a point in the padding would fall into
  // row or column 0.
  if (x < padding_ || y < padding_) return -1;
  const int col = static_cast<int>((x - padding_) / (cellWidth + spacing_));
  const int row = static_cast<int>((y - padding_) / (rowHeight() + spacing_));
  if (col >= cols) return -1;
  // The gaps between cells belong to no cell.
  if (x - padding_ - col * (cellWidth + spacing_) > cellWidth) return -1;
  if (y - padding_ - row * (rowHeight() + spacing_) > rowHeight()) return -1;
  const int cell = row * cols + col;
  // The last row may be partly filled, and its free places belong to no cell.
  return cell < cellCount() ? cell : -1;
}

void PosProductGrid::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const ColorTokens c = tokensOf(this).colors;
  p.fillRect(viewport()->rect(), c.surface);
  lastPainted_ = 0;
  const int total = cellCount();
  if (total == 0) {
    // No products and no back tile: the grey note in the middle.
    QFont f = font();
    f.setPixelSize(14);
    p.setPen(c.muted);
    drawPosText(p, PosTextBlock{emptyText_, f, 3, Qt::AlignCenter, 0}, QRectF(viewport()->rect()).adjusted(12, 0, -12, 0));
    return;
  }
  const int cols = columns();
  const double step = rowHeight() + spacing_;
  const int scroll = verticalScrollBar()->value();
  // Finds the rows from the scroll value alone: at 500, with steps of 162.6 and a viewport 400
  // high, 496 / 162.6 gives row 3 first and 896 / 162.6 gives row 5 last.
  const int firstRow = std::max(0, static_cast<int>((scroll - padding_) / step));
  const int lastRow = static_cast<int>((scroll + viewport()->height() - padding_) / step);
  // Only the cells the repaint reaches: the painter draws nothing outside it anyway.
  const QRect exposed = event->rect();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int cell = row * cols + col;
      // Cells are visited in rising order, so the first number past the end finishes the painting.
      if (cell >= total) return;
      const QRect box = cellRect(cell);
      if (!box.intersects(exposed)) continue;
      ++lastPainted_;
      if (backTile_ && cell == 0) {
        paintBack(p, box, hovered_ == cell);
      } else if (const Product* product = productAtCell(cell)) {
        drawProductTile(p, box, *product, hovered_ == cell);
      }
    }
  }
}

void PosProductGrid::drawProductTile(QPainter& p, const QRect& cell, const Product& product, bool hovered) {
  // The picture's state decides the path: while loading, the tile is painted straight onto the
  // grid and not cached; loaded, failed or absent pictures become part of the key, and the tile is
  // copied from the cache or made once.
  const QString url = product.imageUrl.value_or(QString()).trimmed();
  qint64 picture = 0;
  if (!url.isEmpty()) {
    QImage image;
    switch (ProductImageCache::instance().request(url, &image)) {
      case ProductImageCache::Status::loaded:
        // The key of the image data changes with the image, so a different picture under the same
        // address leads to a new tile.
        picture = image.cacheKey();
        break;
      case ProductImageCache::Status::failed:
        picture = -1;
        break;
      case ProductImageCache::Status::loading:
        paintProduct(p, cell, product, hovered);
        return;
    }
  }
  const ColorTokens c = tokensOf(this).colors;
  // Whatever paintProduct reads must be in this key, or an outdated tile would be copied. The
  // language enters through the resolved name, the look and the theme through the flags and the
  // colours.
  TileKey key;
  key.name = productDisplayName(product, language_);
  key.price = product.posDisplayPrice();
  key.url = url;
  key.picture = picture;
  key.size = cell.size();
  key.pixelRatio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  key.hovered = hovered;
  key.addons = product.hasAddonGroups();
  key.modern = modernColumns_ > 0;
  key.rightToLeft = layoutDirection() == Qt::RightToLeft;
  key.tileWidth = tileWidth_;
  key.font = font().key();
  key.colours = {c.surface.rgba(),     c.onSurface.rgba(),   c.primary.rgba(), c.primarySubtle.rgba(),
                 c.muted.rgba(),       c.textStrong.rgba(),  c.border.rgba(),  c.neutralTile.rgba()};
  if (const QPixmap* drawn = tiles_.object(key)) {
    p.drawPixmap(cell.topLeft(), *drawn);
    return;
  }
  // Drawn over the grid's own background, as it would be in place.
  auto tile = std::make_unique<QPixmap>(QSize(std::max(1, qCeil(cell.width() * key.pixelRatio)),
                                              std::max(1, qCeil(cell.height() * key.pixelRatio))));
  // With the ratio set, the painter below works in the cell's own units: a cell of 110 × 160 at a
  // ratio of 2 is 220 × 320 pixels.
  tile->setDevicePixelRatio(key.pixelRatio);
  tile->fill(c.surface);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the pixmap
    // is copied.
    QPainter t(tile.get());
    t.setRenderHint(QPainter::Antialiasing);
    paintProduct(t, QRect(QPoint(0, 0), cell.size()), product, hovered);
  }
  // Copied to the grid before the insert, because the cache then owns the tile and may delete it
  // at once if it costs more than the whole cache holds.
  p.drawPixmap(cell.topLeft(), *tile);
  // The cost is the tile's size in KiB at 4 bytes a pixel: 220 × 320 pixels cost 275, so about 89
  // such tiles fit in the 24576 KiB.
  const qsizetype kib = std::max<qsizetype>(1, static_cast<qsizetype>(tile->width()) * tile->height() * 4 / 1024);
  tiles_.insert(key, tile.release(), kib);
}

void PosProductGrid::paintProduct(QPainter& p, const QRect& cell, const Product& product, bool hovered) {
  if (modernColumns_ > 0) {
    paintModernProduct(p, cell, product, hovered);
    return;
  }
  const ColorTokens c = tokensOf(this).colors;
  const double nameSize = nameSizeFor(tileWidth_);
  const double priceSize = priceSizeFor(tileWidth_);
  const QRectF inner = QRectF(cell).adjusted(kInner, kInner, -kInner, -kInner);
  const double nameBox = nameSize * 1.15 * 2;
  const double priceLine = priceSize + 4;
  // The picture takes what the texts leave; the last 4 are the gaps of 3 above the name and 1
  // above the price. A cell 160 tall at a tile width of 108 gives 154 − 27.6 − 15 − 4 = 107.4.
  // tileFace repeats this sum for the symbol's square, so change both together.
  const double imageHeight = std::max(8.0, inner.height() - nameBox - priceLine - 4);
  const QRectF imageBox(inner.left(), inner.top(), inner.width(), imageHeight);

  // The picture covers its square; a ring while it loads, a broken picture after a failure. Without a
  // picture the square and its symbol come with the tile's face.
  const QString url = product.imageUrl.value_or(QString()).trimmed();
  p.drawPixmap(cell.topLeft(), tileFace(p, cell.size(), hovered, url.isEmpty()));
  if (!url.isEmpty()) paintPicture(p, imageBox, product, 2, 0.42);

  QFont nameFont = font();
  nameFont.setPixelSize(std::max(1, qRound(nameSize)));
  nameFont.setWeight(QFont::Medium);
  p.setPen(c.onSurface);
  const QRectF nameRect(inner.left(), imageBox.bottom() + 3, inner.width(), nameBox);
  drawPosText(p, PosTextBlock{productDisplayName(product, language_), nameFont, 2, Qt::AlignHCenter | Qt::AlignTop, 1.15},
              nameRect);

  QFont priceFont = font();
  priceFont.setPixelSize(std::max(1, qRound(priceSize)));
  priceFont.setBold(true);
  const QRectF priceRect(inner.left(), nameRect.bottom() + 1, inner.width(), priceLine);
  const QString price = product.posDisplayPrice();
  if (product.hasAddonGroups()) {
    const QFontMetricsF metrics(priceFont);
    const double textWidth = metrics.horizontalAdvance(price);
    const double mark = priceSize + 1;
    // Price, gap and mark are centred as one group: a price 40 wide with a mark of 12 takes 55, so
    // it starts 27.5 left of the middle.
    const double startX = priceRect.center().x() - (textWidth + 3 + mark) / 2;
    QRectF textBox(startX, priceRect.top(), textWidth, priceRect.height());
    QRectF markBox(startX + textWidth + 3, priceRect.center().y() - mark / 2, mark, mark);
    if (layoutDirection() == Qt::RightToLeft) {
      // The sum of the row's edges minus a box's right edge is its mirrored left edge, which puts
      // the mark to the left of the price.
      const double mirror = priceRect.left() + priceRect.right();
      textBox.moveLeft(mirror - textBox.right());
      markBox.moveLeft(mirror - markBox.right());
    }
    p.setPen(c.primary);
    drawPosText(p, PosTextBlock{price, priceFont, 1, Qt::AlignCenter, 0}, textBox.adjusted(-1, 0, 1, 0));
    paintLineIcon(p, LineIcon::tune, markBox, c.muted);
  } else {
    p.setPen(c.primary);
    drawPosText(p, PosTextBlock{price, priceFont, 1, Qt::AlignCenter, 0}, priceRect);
  }
}

void PosProductGrid::paintPicture(QPainter& p, const QRectF& box, const Product& product, double radius,
                                  double symbolShare) {
  const ColorTokens c = tokensOf(this).colors;
  const QString url = product.imageUrl.value_or(QString()).trimmed();
  // The clip set below must end with the picture, or the name and price painted afterwards would
  // be cut away.
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  p.setClipPath(clip);
  p.fillRect(box, c.neutralTile);
  const double symbol = std::min(box.width(), box.height()) * symbolShare;
  const QRectF symbolBox(box.center().x() - symbol / 2, box.center().y() - symbol / 2, symbol, symbol);
  if (url.isEmpty()) {
    paintLineIcon(p, LineIcon::parcelBox, symbolBox, c.muted);
  } else {
    QImage image;
    switch (ProductImageCache::instance().request(url, &image)) {
      case ProductImageCache::Status::loaded: {
        // Scaled until the box is covered, then centred, with the clip cutting the rest: a picture
        // of 200 × 100 in a box of 100 × 100 keeps its size and loses 50 on each side.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
        break;
      }
      case ProductImageCache::Status::loading: {
        // With the picture's size known, the ring fills clockwise from the top as it arrives, over a pale
        // track; else an open ring that says only "loading".
        const double ring = std::min(18.0, symbol);
        const QRectF ringBox(box.center().x() - ring / 2, box.center().y() - ring / 2, ring, ring);
        if (const std::optional<double> fraction = ProductImageCache::instance().progress(url)) {
          p.setPen(QPen(c.border, 2));
          p.drawEllipse(ringBox);
          p.setPen(QPen(c.primary, 2, Qt::SolidLine, Qt::RoundCap));
          // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: 90 ×
          // 16 is the top and a negative span runs clockwise, so half a picture spans −2880.
          p.drawArc(ringBox, 90 * 16, -qRound(*fraction * 360 * 16));
        } else {
          p.setPen(QPen(c.primary, 2, Qt::SolidLine, Qt::RoundCap));
          p.drawArc(ringBox, 90 * 16, -270 * 16);
        }
        break;
      }
      case ProductImageCache::Status::failed:
        paintLineIcon(p, LineIcon::brokenImage, symbolBox, c.muted);
        break;
    }
  }
  p.restore();
}

//  ┌────────────┐  the modern card: the picture a square the card's width (rounded with the card),
//  │  picture   │  then 62 pixels: the name in a box of 34 (two lines), the price in the accent
//  │            │  colour and the add-on mark at the row's end.
//  ├────────────┤
//  │ Name …     │
//  │ 12.00    ⚙ │
//  └────────────┘
void PosProductGrid::paintModernProduct(QPainter& p, const QRect& cell, const Product& product, bool hovered) {
  const ColorTokens c = tokensOf(this).colors;
  const QRectF card = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
  // The same square that tileFace computes for its symbol; the two must match, or pictures and
  // placeholders would sit differently on their cards.
  const QRectF picture(card.left() + 4, card.top() + 4, card.width() - 8, std::max(8.0, card.width() - 8));
  const bool placeholder = product.imageUrl.value_or(QString()).trimmed().isEmpty();
  p.drawPixmap(cell.topLeft(), tileFace(p, cell.size(), hovered, placeholder));
  if (!placeholder) paintPicture(p, picture, product, 9, 0.36);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF text(card.left() + 8, picture.bottom() + 4, card.width() - 16, card.bottom() - picture.bottom() - 6);
  // Narrow cards take smaller letters, so that names break between words.
  const int textPx = static_cast<int>(clampSafe(std::round(card.width() / 7.5), 10.0, 13.0));
  QFont nameFont = font();
  nameFont.setPixelSize(textPx);
  nameFont.setWeight(QFont::DemiBold);
  p.setPen(c.textStrong);
  const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
  drawPosText(p, PosTextBlock{productDisplayName(product, language_), nameFont, 2, start | Qt::AlignTop, 1.15},
              QRectF(text.left(), text.top(), text.width(), 34));
  QFont priceFont = font();
  priceFont.setPixelSize(textPx);
  priceFont.setBold(true);
  // Starts 2 below the name's box of 34 and takes the rest of the card, but at least 14, so that
  // the mark fits in its height.
  const QRectF priceRow(text.left(), text.top() + 36, text.width(), std::max(14.0, text.bottom() - text.top() - 36));
  const double mark = product.hasAddonGroups() ? 14 : 0;
  // The price keeps clear of the add-on mark at the row's end.
  const double room = mark > 0 ? mark + 2 : 0;
  // The 16 for the mark come off the end of the row, which is the left side when reading from
  // right to left.
  const QRectF priceBox = priceRow.adjusted(rtl ? room : 0, 0, rtl ? 0 : -room, 0);
  p.setPen(c.primary);
  drawPosText(p, PosTextBlock{product.posDisplayPrice(), priceFont, 1, start | Qt::AlignVCenter, 0}, priceBox);
  if (product.hasAddonGroups()) {
    const double x = rtl ? priceRow.left() : priceRow.right() - mark;
    paintLineIcon(p, LineIcon::tune, QRectF(x, priceRow.center().y() - mark / 2, mark, mark), c.muted);
  }
}

const QPixmap& PosProductGrid::tileFace(const QPainter& p, const QSize& size, bool hovered, bool placeholder) {
  const ColorTokens c = tokensOf(this).colors;
  const bool modern = modernColumns_ > 0;
  // The returned reference points into tileFaces_ and may dangle after the next call, which can
  // clear or grow the table; the callers draw it at once.
  TileFaceKey key{size, p.device() ? p.device()->devicePixelRatioF() : 1.0, modern, hovered, placeholder};
  // Hovering shows in the frame of a modern card and in the fill of a classic tile. The key stores
  // the resulting colours, which are also the ones drawn with below.
  key.border = (modern && hovered ? c.primary : c.border).rgba();
  key.fill = (!modern && hovered ? c.primarySubtle : c.surface).rgba();
  key.tile = c.neutralTile.rgba();
  key.symbol = c.muted.rgba();
  if (const auto found = tileFaces_.constFind(key); found != tileFaces_.cend()) return *found;
  // A few sizes and states at a time; a look or size change starts the set again.
  if (tileFaces_.size() >= 32) tileFaces_.clear();
  QPixmap face(QSize(std::max(1, qCeil(size.width() * key.pixelRatio)), std::max(1, qCeil(size.height() * key.pixelRatio))));
  face.setDevicePixelRatio(key.pixelRatio);
  face.fill(Qt::transparent);
  QPainter f(&face);
  f.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards puts the one-pixel frame on pixel centres, so its straight sides stay
  // sharp and inside the picture.
  const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  f.setPen(QPen(QColor::fromRgba(key.border), 1));
  f.setBrush(QColor::fromRgba(key.fill));
  f.drawRoundedRect(card, modern ? 12 : 3, modern ? 12 : 3);
  if (placeholder) {
    QRectF box;
    double radius = 0;
    double share = 0;
    if (modern) {
      box = QRectF(card.left() + 4, card.top() + 4, card.width() - 8, std::max(8.0, card.width() - 8));
      radius = 9;
      share = 0.36;
    } else {
      const QRectF inner = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(kInner, kInner, -kInner, -kInner);
      const double nameBox = nameSizeFor(tileWidth_) * 1.15 * 2;
      const double priceLine = priceSizeFor(tileWidth_) + 4;
      box = QRectF(inner.left(), inner.top(), inner.width(), std::max(8.0, inner.height() - nameBox - priceLine - 4));
      radius = 2;
      share = 0.42;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    f.setClipPath(clip);
    f.fillRect(box, c.neutralTile);
    const double symbol = std::min(box.width(), box.height()) * share;
    paintLineIcon(f, LineIcon::parcelBox,
                  QRectF(box.center().x() - symbol / 2, box.center().y() - symbol / 2, symbol, symbol), c.muted);
  }
  // The painter must let go of the pixmap before it is moved into the table.
  f.end();
  return *tileFaces_.insert(key, std::move(face));
}

void PosProductGrid::paintBack(QPainter& p, const QRect& cell, bool hovered) {
  const ColorTokens c = tokensOf(this).colors;
  p.setPen(QPen(c.border, 1));
  p.setBrush(hovered ? c.primarySubtle : c.surface);
  p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  const double size = std::min(cell.width(), cell.height()) * 0.32;
  QRectF arrow(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
  p.save();
  // The arrow is flipped about its own centre, moved to the origin, mirrored and moved back, so
  // that it points against the reading direction without leaving its place.
  if (layoutDirection() == Qt::RightToLeft) {
    p.translate(arrow.center());
    p.scale(-1, 1);
    p.translate(-arrow.center());
  }
  paintLineIcon(p, LineIcon::arrowBack, arrow, hovered ? c.primary : c.muted);
  p.restore();
}

void PosProductGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The viewport's width decides the columns and with them the rows, so the scroll range is worked
  // out again on each resize.
  relayout();
}

void PosProductGrid::mousePressEvent(QMouseEvent* event) {
  const int cell = cellAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    event->accept();
    // A right click customises on the press already and leaves pressed_ alone, so its release
    // sells nothing.
    if (const Product* product = productAtCell(cell)) Q_EMIT productCustomized(*product);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  pressed_ = cell;
  longPressFired_ = false;
  // Only a product starts the timer; holding the back tile or an empty place does nothing until
  // the release.
  if (productAtCell(cell)) longPress_.start();
  event->accept();
}

void PosProductGrid::mouseReleaseEvent(QMouseEvent* event) {
  longPress_.stop();
  if (event->button() != Qt::LeftButton) return;
  const int cell = cellAt(event->position().toPoint());
  // Cleared before any signal goes out, so whatever a listener does finds no press still open.
  const int pressed = std::exchange(pressed_, -1);
  // A tap needs press and release on the same cell and no long press in between; one that ends in
  // a gap or on a neighbour is dropped.
  if (longPressFired_ || cell < 0 || cell != pressed) return;
  event->accept();
  if (backTile_ && cell == 0) {
    Q_EMIT backTapped();
  } else if (const Product* product = productAtCell(cell)) {
    const Product copy = *product;  // a listener may replace the list
    Q_EMIT productTapped(copy);
  }
}

void PosProductGrid::mouseMoveEvent(QMouseEvent* event) {
  const int cell = cellAt(event->position().toPoint());
  // Leaving the pressed cell ends the long press for good, but pressed_ stays, so coming back and
  // releasing there still counts as a tap.
  if (cell != pressed_) longPress_.stop();
  if (cell != hovered_) {
    hovered_ = cell;
    viewport()->update();
  }
}

void PosProductGrid::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  if (hovered_ != -1) {
    hovered_ = -1;
    viewport()->update();
  }
}

// The right press has already asked to customise, so the menu event is consumed here and does not
// travel on to the parent.
void PosProductGrid::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void PosProductGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Turning the direction mirrors the cells without changing their number or size, so the scroll
  // range stays valid and a repaint is enough.
  if (event->type() == QEvent::LayoutDirectionChange) viewport()->update();
}

void PosProductGrid::scrollContentsBy(int, int) {
  // After a scroll another cell lies under the pointer; the next mouse move finds it again.
  hovered_ = -1;
  viewport()->update();
}

bool PosProductGrid::viewportEvent(QEvent* event) {
  // The pointer can leave the viewport and still be over the grid, for instance on the scroll bar,
  // so the hover is cleared here as well as in leaveEvent.
  if (event->type() == QEvent::Leave && hovered_ != -1) {
    hovered_ = -1;
    viewport()->update();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void PosProductGrid::onImageSettled(const QString&) {
  // The address is not matched to a cell: the whole view repaints, and tiles that have not changed
  // come from the cache. A hidden grid skips this, as it is painted anyway when shown.
  if (isVisible()) viewport()->update();
}

}  // namespace orvo
