#pragma once

// PosProductGrid: the product tiles the cashier taps to sell, with an optional back tile first that
// leaves the chosen category. The grid paints only the rows in view: a catalogue of thousands of
// products builds no widget per product, and every row has the same height, so scrolling measures
// nothing. The products stay in one shared list; a search only changes which of them are shown.
//
//   ┌──────────┐  one cell: a one-pixel frame, the picture as a square the width of the cell (covering
//   │ picture  │  it; a ring while it loads, filling as it arrives when its size is known, a broken
//   │          │  picture when it failed, a product symbol without one), the name on two lines at most,
//   │          │  then the price with an adjust mark for products that have add-ons. A tap sells, a
//   │ name …   │  long press or a right click customises.
//   │ 12.00  ⚙ │
//   └──────────┘
// In the modern look the cards are rounded, the picture spans the card's width, and the name (two lines
// in a box of 34) and the price row start at the reading edge.
#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/product.h"

namespace orvo {

class PosProductGrid : public QAbstractScrollArea {
  Q_OBJECT

public:
  static constexpr int kLongPressMs = 500;

  explicit PosProductGrid(QWidget* parent = nullptr);
  ~PosProductGrid() override;

  // The whole list and which of its products show, in that order (all when `shown` is none).
  void setProducts(std::shared_ptr<const std::vector<Product>> products,
                   std::optional<std::vector<std::size_t>> shown = std::nullopt);
  void setShown(std::optional<std::vector<std::size_t>> shown);
  // The back tile shows only while it is enabled.
  void setBackTile(bool enabled);
  void setTileWidth(double tileWidth);
  // The modern look's grid: a fixed number of columns sharing the width, cards as tall as they are
  // wide plus 62 for the text, 10 apart inside a padding of 12 (8 and 8 when narrow). Zero columns go
  // back to the tile-width grid.
  void setModernColumns(int columns, bool narrow);
  // While above 0, the modern grid shows fewer columns (one at least) rather than cards narrower than
  // this; 0 keeps the given count whatever the width.
  void setModernMinimumCardWidth(double width);
  bool isModern() const { return modernColumns_ > 0; }
  // The phone layout's grid: 3 columns 6 apart inside a margin of 8, each cell its width plus 49.3 tall,
  // drawn in the classic look.
  void setPhoneGrid(bool phone);
  void setLanguage(const QString& languageCode);
  // What the grid says when it has no cell at all.
  void setEmptyText(const QString& text);
  QString emptyText() const { return emptyText_; }

  int productCount() const;
  int cellCount() const;
  bool hasBackTile() const { return backTile_; }
  int columns() const;
  double rowHeight() const;
  // The product of a cell (the back tile is cell 0 when shown).
  const Product* productAtCell(int cell) const;
  // A cell's rectangle in the viewport's coordinates (as scrolled now).
  QRect cellRect(int cell) const;
  // Scrolls so that the cell is in view.
  void scrollToCell(int cell);
  // How many cells were painted by the last paint (tests check that a long list paints few).
  int lastPaintedCells() const { return lastPainted_; }

  // The layout rules of the grid, for a width and a tile width.
  static int columnsFor(double width, double tileWidth);
  static double nameSizeFor(double tileWidth);
  static double priceSizeFor(double tileWidth);
  static double rowHeightFor(double tileWidth);

Q_SIGNALS:
  void productTapped(const Product& product);
  void productCustomized(const Product& product);
  void backTapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

private:
  void relayout();
  int cellAt(const QPoint& viewportPos) const;
  void paintProduct(QPainter& p, const QRect& cell, const Product& product, bool hovered);
  void paintBack(QPainter& p, const QRect& cell, bool hovered);
  void paintModernProduct(QPainter& p, const QRect& cell, const Product& product, bool hovered);
  // The product's picture covering `box` (rounded by `radius`) over the tile colour: a ring while it loads
  // (filled as far as the picture has arrived when its size is known), a broken picture after a failure,
  // a parcel without a picture; the symbols take `symbolShare` of the box's shorter side.
  void paintPicture(QPainter& p, const QRectF& box, const Product& product, double radius, double symbolShare);
  void onImageSettled(const QString& url);
  // What a tile draws that is the same for every tile of its size: the card or tile face, and for a
  // product without a picture the picture square with its symbol. Made once per size, state, colours and
  // pixel ratio, then copied.
  struct TileFaceKey {
    QSize size;
    qreal pixelRatio = 1;
    bool modern = false;
    bool hovered = false;
    bool placeholder = false;
    QRgb border = 0, fill = 0, tile = 0, symbol = 0;
    bool operator==(const TileFaceKey&) const = default;
    friend size_t qHash(const TileFaceKey& key, size_t start = 0) {
      return qHashMulti(start, key.size.width(), key.size.height(), key.pixelRatio, key.modern, key.hovered,
                        key.placeholder, key.border, key.fill, key.tile, key.symbol);
    }
  };
  const QPixmap& tileFace(const QPainter& p, const QSize& size, bool hovered, bool placeholder);
  // A product's whole tile, drawn once into a picture and then copied while nothing it shows changes (its
  // name, price, picture, size, state, look and direction): a repaint of the grid copies the tiles in view
  // instead of laying out their text and scaling their pictures again. A tile whose picture still arrives
  // is drawn directly, as its ring moves.
  struct TileKey {
    QString name;
    QString price;
    QString url;
    qint64 picture = 0;  // the loaded picture's identity; -1 failed, 0 none
    QSize size;
    qreal pixelRatio = 1;
    bool hovered = false;
    bool addons = false;
    bool modern = false;
    bool rightToLeft = false;
    double tileWidth = 0;
    QString font;
    std::array<QRgb, 8> colours{};
    bool operator==(const TileKey&) const = default;
    friend size_t qHash(const TileKey& key, size_t start = 0) {
      size_t hash = qHashMulti(start, key.name, key.price, key.url, key.picture, key.size.width(), key.size.height(),
                               key.pixelRatio, key.hovered, key.addons, key.modern, key.rightToLeft);
      hash = qHashMulti(hash, key.tileWidth, key.font);
      return qHashRange(key.colours.begin(), key.colours.end(), hash);
    }
  };
  void drawProductTile(QPainter& p, const QRect& cell, const Product& product, bool hovered);

  std::shared_ptr<const std::vector<Product>> products_;
  std::optional<std::vector<std::size_t>> shown_;
  bool backTile_ = false;
  double tileWidth_ = 108;
  int modernColumns_ = 0;
  double modernMinimumCard_ = 0;
  bool phone_ = false;
  double padding_ = 4;
  double spacing_ = 2;
  double cellWidth() const;
  QString language_ = QStringLiteral("en");
  QString emptyText_;
  int hovered_ = -1;
  int pressed_ = -1;
  bool longPressFired_ = false;
  QTimer longPress_;
  int lastPainted_ = 0;
  QHash<TileFaceKey, QPixmap> tileFaces_;
  static constexpr qsizetype kTileCacheKiB = 24 * 1024;  // the tiles of a few screens; the least recently drawn go
  QCache<TileKey, QPixmap> tiles_{kTileCacheKiB};
};

}  // namespace orvo
