/*
 * Turns a list of JSON blocks into a tree of layout nodes and paints that tree as a receipt, on
 * screen or into an image. The renderer's layout() drops hidden items, hands each remaining object
 * to buildBlock, stacks the resulting nodes in a padded column and stores the measured height.
 * buildBlock picks a builder by the block's type, and boxes call it again for their children; a
 * null node means the block takes no space. Painting reads the stored tree and height, so layout()
 * has to run first. BlockContext carries the options and the view width to the builders.
 */
#include "core/printing/template_renderer.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/printing/barcode_esc_pos_raster.h"
#include "core/printing/pos_print_block_image_loader.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/qr_esc_pos_raster.h"
#include "core/printing/template_renderer_blocks.h"
#include "core/printing/text_metrics_device.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace render {

namespace {

// The receipt's own palette: the paper, its rules and the screen-only placeholders.
const QColor kRuleGrey(0x9E, 0x9E, 0x9E);
const QColor kHairlineGrey(0xD8, 0xD8, 0xD8);
const QColor kPlaceholderFill(0xF7, 0xF7, 0xF7);

// Returns a reference into the JSON, so the result must not outlive the object it was read from.
// The builders test it with is_null() to see whether a value was given.
const Json& member(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// Only a JSON boolean counts: the number 1 and the string "true" both give false.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Falls back to one shared empty object, so callers can look up keys in the result without first
// checking that the block has a usable meta. Being static, it stays valid after the return.
const Json& metaOf(const Json& block) {
  static const Json kEmpty = Json::object();
  const Json& meta = member(block, "meta");
  return meta.is_object() ? meta : kEmpty;
}

// The first present of meta[key] and block[key].
const Json& metaThenBlock(const Json& block, std::string_view key) {
  // Only null falls through to the block. A false, 0 or empty string in meta still wins over the
  // block's value.
  const Json& fromMeta = member(metaOf(block), key);
  return fromMeta.is_null() ? member(block, key) : fromMeta;
}

// A number written as a string, such as "12", is not converted and gives the fallback.
double numberOr(const Json& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }

QString textOf(const Json& value) { return PosPrintBlockUtils::cellText(value).value_or(QString()); }

// Tests UTF-16 units against the range 0600 to 06FF, so Arabic digits and punctuation in that
// range count too, while presentation forms from FB50 up do not. One hit anywhere in the text is
// enough.
bool hasArabicLetter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// Start and end mean left and right here whatever the reading direction. Absent and unknown words
// centre the picture, unlike previewTextAlign, which falls back to start.
Placement imagePlacement(const Json& value) {
  const QString word = value.is_null() ? QString() : jsonTextForm(value).toLower();
  if (word == QLatin1String("left") || word == QLatin1String("start")) return Placement::left;
  if (word == QLatin1String("right") || word == QLatin1String("end")) return Placement::right;
  return Placement::center;
}

NodePtr padded(NodePtr child, double left, double top, double right, double bottom) {
  return std::make_unique<PaddingNode>(std::move(child), left, top, right, bottom);
}

// Rule builders call this while the tree is built and copy the result into their paint functions,
// so a change of printCapture needs a new layout().
QColor ruleColor(const BlockContext& context, const QColor& screen) {
  // A grey rule would fall below the printer's black threshold and vanish from the paper.
  return context.options.printCapture ? QColor(Qt::black) : screen;
}

// Also serves block types that buildBlock does not recognise. The title stands in for an empty
// text, and with neither the block is dropped.
NodePtr textBlock(const Json& block, const BlockContext& context) {
  QString text = textOf(member(block, "text"));
  if (text.isEmpty()) text = textOf(member(block, "title"));
  if (text.isEmpty()) return nullptr;
  const Json& meta = metaOf(block);
  const LayoutAlign align = previewTextAlign(metaThenBlock(block, "align"));
  const Json& dir = member(meta, "dir");
  const Json& lang = member(block, "lang");
  const QString direction = !dir.is_null() ? jsonTextForm(dir) : (lang.is_null() ? QString() : jsonTextForm(lang));
  // Three ways lead to right to left: the direction word is "rtl", it is "auto" and the text holds
  // a character from the Arabic range, or lang is "ar". The last is tested on its own, so it
  // applies whatever dir says. The word comes from meta's dir, and from lang only when dir is
  // absent.
  const bool rtl = direction == QLatin1String("rtl") || (direction == QLatin1String("auto") && hasArabicLetter(text)) ||
                   (lang.is_string() && lang.get<std::string>() == "ar");
  const double size = PosPrintBlockUtils::previewFontSizePx(metaThenBlock(block, "size"));
  const int weight = (isTrue(member(meta, "bold")) || isTrue(member(block, "bold"))) ? 700 : 400;
  const double lineHeight = numberOr(member(meta, "line_height"), 1.25);
  NodePtr node = context.text(text, size, weight, align, rtl, lineHeight, isTrue(member(meta, "underline")));
  const PrintTableCellBorders borders = PosPrintBlockUtils::parseCellBorders(block);
  if (borders.any()) node = std::make_unique<BorderNode>(std::move(node), borders, 6, 4);
  // The margins go around the border rather than inside it, so they separate the frame from
  // neighbouring blocks. Without values the block has 0 above and 4 below.
  return padded(std::move(node), 0, numberOr(member(meta, "margin_top"), 0), 0, numberOr(member(meta, "margin_bottom"), 4));
}

// Key and value have equal flex, with the key aligned to its end and the value to its start, so
// both texts meet at the separator in the middle. One empty side is allowed; two drop the block.
NodePtr keyValueBlock(const Json& block, const BlockContext& context) {
  const QString key = textOf(member(block, "key"));
  const QString value = textOf(member(block, "value"));
  if (key.isEmpty() && value.isEmpty()) return nullptr;
  QString separator = QStringLiteral(": ");
  const Json& layout = member(metaOf(block), "layout");
  // An explicit null keeps the default ": ", while an empty string is taken as given and joins key
  // and value directly.
  if (layout.is_object() && layout.contains("separator") && !layout["separator"].is_null()) {
    separator = jsonTextForm(layout["separator"]);
  }
  const bool rtl = context.options.rightToLeft;
  auto row = std::make_unique<RowNode>(rtl, RowNode::Cross::top);
  row->add(context.text(key, 10, 400, LayoutAlign::end, rtl, 1.25), 5);
  row->add(context.text(separator, 10, 400, LayoutAlign::start, rtl), 0);
  row->add(context.text(value, 10, 400, LayoutAlign::start, rtl, 1.25), 5);
  return padded(std::move(row), 0, 0, 0, 3);
}

// Unlike the single pair, keys align to the start and values to the end, which pushes them to
// opposite edges with a 6 to 4 flex. Entries that are not objects are skipped.
NodePtr keyValuesBlock(const Json& block, const BlockContext& context) {
  const Json& rows = member(block, "rows");
  if (!rows.is_array() || rows.empty()) return nullptr;
  const bool rtl = context.options.rightToLeft;
  auto column = std::make_unique<ColumnNode>();
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const Json& rowSize = member(row, "size");
    // A size on the row wins over the block's size, so one row can stand out while the others
    // share a setting.
    const double size = PosPrintBlockUtils::previewFontSizePx(rowSize.is_null() ? member(block, "size") : rowSize);
    const int weight = PosPrintBlockUtils::rowBold(row, isTrue(member(block, "bold"))) ? 700 : 400;
    auto line = std::make_unique<RowNode>(rtl, RowNode::Cross::top);
    line->add(context.text(textOf(member(row, "key")), size, weight, LayoutAlign::start, rtl, 1.25), 6);
    line->add(context.text(textOf(member(row, "value")), size, weight, LayoutAlign::end, rtl, 1.25), 4);
    column->add(padded(std::move(line), 0, 0, 0, 3));
  }
  return padded(std::move(column), 0, 2, 0, 2);
}

// The value keeps its own width and the label takes what is left after the gap of 8, aligned to
// its end so that it sits next to the value. An empty rows array still gives a node, with 4 of
// padding above and below; only a value that is not an array drops the block.
NodePtr totalsBlock(const Json& block, const BlockContext& context) {
  const Json& rows = member(block, "rows");
  if (!rows.is_array()) return nullptr;
  const bool rtl = context.options.rightToLeft;
  auto column = std::make_unique<ColumnNode>();
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const int weight = isTrue(member(metaOf(row), "bold")) ? 700 : 400;
    auto line = std::make_unique<RowNode>(rtl, RowNode::Cross::top);
    // Totals rows name their label "label"; rows written for the key and value readers name it "key".
    QString label = textOf(member(row, "label"));
    if (label.isEmpty()) label = textOf(member(row, "key"));
    line->add(context.text(label, 10, weight, LayoutAlign::end, rtl), 1);
    line->addGap(8);
    line->add(context.text(textOf(member(row, "value")), 10, weight, LayoutAlign::start, rtl), 0);
    column->add(padded(std::move(line), 0, 0, 0, 3));
  }
  return padded(std::move(column), 0, 4, 0, 4);
}

// Nests from the inside out: content, padding, optional border, outer margin. The border therefore
// encloses the padding, and the margin stays outside the frame.
NodePtr boxBlock(const Json& block, const BlockContext& context) {
  const Json& children = member(block, "children");
  const QString title = textOf(member(block, "title"));
  const QString text = textOf(member(block, "text"));
  // These defaults hold only when meta has no padding object. Once it has one, each side it leaves
  // out becomes 8, so a padding of just left 4 gives top 8 and bottom 8 instead of 6.
  double left = 8, top = 6, right = 8, bottom = 6;
  const Json& padding = member(metaOf(block), "padding");
  if (padding.is_object()) {
    left = numberOr(member(padding, "left"), 8);
    top = numberOr(member(padding, "top"), 8);
    right = numberOr(member(padding, "right"), 8);
    bottom = numberOr(member(padding, "bottom"), 8);
  }
  // Children take precedence over the box's own text: with at least one child the text is not
  // drawn. The title is drawn only in this form.
  const bool containerForm = text.isEmpty() || (children.is_array() && !children.empty());
  NodePtr content;
  if (containerForm) {
    auto column = std::make_unique<ColumnNode>();
    if (!title.isEmpty()) {
      column->add(padded(context.text(title, 11, 700, LayoutAlign::start, context.options.rightToLeft), 0, 0, 0, 6));
    }
    if (children.is_array()) {
      for (const Json& child : children) {
        if (!child.is_object()) continue;
        // Recurses through the same dispatcher, so a box may hold other boxes. Children that yield
        // no node are left out and add no space.
        if (NodePtr node = buildBlock(child, context)) column->add(std::move(node));
      }
    }
    content = std::move(column);
  } else {
    // Text in a box is semi-bold (600) by default and 700 when bold is set, heavier than the 400
    // of a plain text block.
    content = context.text(text, PosPrintBlockUtils::previewFontSizePx(member(block, "size")),
                           isTrue(member(block, "bold")) ? 700 : 600, previewTextAlign(member(block, "align")),
                           context.options.rightToLeft);
  }
  NodePtr box = padded(std::move(content), left, top, right, bottom);
  // A border on one side is enough to frame the whole box: the parsed sides only decide whether
  // there is a frame, not which sides it has.
  if (PosPrintBlockUtils::parseCellBorders(block).any()) {
    box = std::make_unique<BorderNode>(std::move(box), PrintTableCellBorders::all(), 0, 0);
  }
  const double outside = containerForm ? 6 : 4;
  return padded(std::move(box), 0, outside, 0, outside);
}

// The style match is case sensitive, and a word that is neither solid nor one of the dot names
// gives dashes, as does no style at all. The margin_top value is used both above and below the
// rule.
NodePtr ruleBlock(const Json& block, const BlockContext& context) {
  const Json& styleValue = metaThenBlock(block, "style");
  const QString style = styleValue.is_null() ? QStringLiteral("dashed") : jsonTextForm(styleValue);
  const double margin = numberOr(member(metaOf(block), "margin_top"), 4);
  NodePtr rule;
  if (style == QLatin1String("solid")) {
    const QColor color = ruleColor(context, kHairlineGrey);
    // The colour is captured by value because the function runs at paint time, after this builder
    // has returned. The width of -1 asks for the whole width.
    rule = std::make_unique<PaintNode>(-1, 1, Placement::left, [color](QPainter& painter, const QRectF& rect) {
      // A pen of width 0 is cosmetic in Qt: it stays one device pixel wide however the painter is
      // scaled.
      painter.setPen(QPen(color, 0));
      painter.drawLine(QPointF(rect.left(), rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
    });
  } else if (style == QLatin1String("dots") || style == QLatin1String("dotted")) {
    const QColor color = ruleColor(context, kRuleGrey);
    rule = std::make_unique<PaintNode>(-1, 10, Placement::left, [color](QPainter& painter, const QRectF& rect) {
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      // Dots of radius 0.75 sit 4 apart, starting at 1 so the first is not cut at the edge. A
      // width of 10 gives centres at 1, 5 and 9.
      for (double x = 1; x < rect.width(); x += 4) {
        painter.drawEllipse(QPointF(rect.left() + x, rect.top() + 5), 0.75, 0.75);
      }
    });
  } else {
    const QColor color = ruleColor(context, kRuleGrey);
    rule = std::make_unique<PaintNode>(-1, 10, Placement::left, [color](QPainter& painter, const QRectF& rect) {
      // The flat cap keeps each dash at its exact length. Qt's default square cap would add half
      // the pen width at both ends and narrow the gaps.
      painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
      // Each step of 7 is a dash of 4 and a gap of 3, with the last dash cut at the edge: a width
      // of 10 draws 0 to 4 and 7 to 10.
      for (double x = 0; x < rect.width(); x += 7) {
        const double end = std::min(x + 4, rect.width());
        painter.drawLine(QPointF(rect.left() + x, rect.top() + 5), QPointF(rect.left() + end, rect.top() + 5));
      }
    });
  }
  return padded(std::move(rule), 0, margin, 0, margin);
}

NodePtr spacerBlock(const Json& block) {
  const Json& height = member(block, "height");
  const double value = height.is_number() ? std::clamp(height.get<double>(), 4.0, 48.0) : 8.0;
  // NaN compares false with both bounds, so the clamp would let it through and spoil every height
  // summed from it.
  return std::make_unique<SpaceNode>(std::isnan(value) ? 8.0 : value);
}

void paintLoadingRing(QPainter& painter, const QRectF& rect) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(kRuleGrey, 2));
  const QRectF ring(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
  // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting at
  // 90 and sweeping 270 leaves the upper right quarter open. The inset of 1 is half the pen width,
  // which keeps the stroke within the 20 by 20 square.
  painter.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
}

void paintBrokenImage(QPainter& painter, const QRectF& rect) {
  painter.setPen(QPen(kHairlineGrey, 1));
  painter.setBrush(kPlaceholderFill);
  // The half-unit inset keeps the one-unit stroke inside the rectangle instead of straddling its
  // edge.
  painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
  const QRectF icon(rect.center().x() - 9, rect.center().y() - 9, 18, 18);
  painter.setPen(QPen(kRuleGrey, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(icon);
  painter.drawLine(icon.topLeft(), icon.bottomRight());
}

// Preloaded bytes come first. Without them the screen shows a picture, a failure box or a loading
// ring, while a print capture leaves the image out so no placeholder reaches the paper.
NodePtr imageBlock(const Json& block, const BlockContext& context) {
  const Json& urlValue = member(block, "url");
  const QString url = urlValue.is_null() ? QString() : jsonTextForm(urlValue).trimmed();
  if (url.isEmpty()) return nullptr;
  const int paper = context.options.paperWidthMm;
  const double target = PosPrintBlockUtils::imageTargetWidth(block, paper);
  // Scales printer dots to view units, then keeps the width between 48 and the view less 20, the
  // page's side padding. On a view 300 wide, half the paper's dots give 150 and all of them give
  // 300, cut to 280. The inner max keeps the upper bound from dropping below 48, which std::clamp
  // does not allow.
  const double width = std::clamp(target / paper_geometry::paperDots(paper) * context.viewWidth, 48.0,
                                  std::max(48.0, context.viewWidth - 20.0));
  const Placement placement = imagePlacement(member(block, "align"));
  NodePtr node;
  const auto preloaded = context.options.preloadedImages.constFind(url);
  if (preloaded != context.options.preloadedImages.constEnd() && !preloaded->isEmpty()) {
    // Bytes that do not decode leave the node null and the block is dropped; the screen states
    // below are consulted only when there are no preloaded bytes.
    if (std::optional<QImage> image = PosPrintBlockImageLoader::decodeCapped(*preloaded)) {
      node = std::make_unique<ImageNode>(*image, width, placement);
    }
  } else if (!context.options.printCapture) {
    const TemplateScreenImage state =
        context.options.screenImage ? context.options.screenImage(url) : TemplateScreenImage{};
    if (state.status == TemplateScreenImage::Status::ready && !state.image.isNull()) {
      node = std::make_unique<ImageNode>(state.image, width, placement);
    } else if (state.status == TemplateScreenImage::Status::failed) {
      node = std::make_unique<PaintNode>(width, 48, placement, paintBrokenImage);
    } else {
      // Everything that is neither a usable picture nor a failure lands here, including a ready
      // state whose image is null.
      node = std::make_unique<PaintNode>(width, 48, placement, paintLoadingRing);
    }
  }
  if (!node) return nullptr;
  return padded(std::move(node), 0, 6, 0, 6);
}

NodePtr qrBlock(const Json& block, const BlockContext& context) {
  const std::optional<QString> payload = PosPrintBlockUtils::qrPayload(block);
  const Json& sizeValue = metaThenBlock(block, "size");
  double side = 96;
  if (sizeValue.is_number() && sizeValue.get<double>() > 0) {
    // Each size step is worth 14 units within 72 to 160: size 6 gives 84, size 3 gives 42 and is
    // raised to 72, size 12 gives 168 and is cut to 160. Zero, negative and non-numeric sizes keep
    // 96.
    side = std::clamp(std::round(sizeValue.get<double>() * 14), 72.0, 160.0);
  }
  const Json& levelValue = member(metaOf(block), "error_correction");
  // An absent or unknown word leaves level M.
  QrErrorLevel level = QrErrorLevel::M;
  if (!levelValue.is_null()) {
    const QString word = jsonTextForm(levelValue).toUpper();
    if (word == QLatin1String("L")) level = QrErrorLevel::L;
    if (word == QLatin1String("Q")) level = QrErrorLevel::Q;
    if (word == QLatin1String("H")) level = QrErrorLevel::H;
  }
  NodePtr node;
  std::optional<QrMatrix> matrix = payload ? QrEscPosRaster::encode(*payload, level) : std::nullopt;
  if (matrix) {
    // The matrix is copied into the function, since the local one is gone by the time the node
    // paints.
    node = std::make_unique<PaintNode>(side, side, Placement::center, [m = *matrix](QPainter& painter, const QRectF& r) {
      painter.fillRect(r, Qt::white);
      // Leaves 4 units of white on each side. With a side of 96 and 21 modules, each module is 88
      // / 21, about 4.19 units, so edges rarely fall on whole units.
      const double module = (r.width() - 8) / m.size;
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      for (int row = 0; row < m.size; ++row) {
        for (int column = 0; column < m.size; ++column) {
          if (!m.dark(row, column)) continue;
          // Whole device pixels per module edge keep neighbouring modules from leaving seams.
          painter.drawRect(QRectF(r.left() + 4 + column * module, r.top() + 4 + row * module, module + 0.02, module + 0.02));
        }
      }
    });
  } else {
    node = std::make_unique<PaintNode>(side, side, Placement::center, [](QPainter& painter, const QRectF& r) {
      painter.setPen(QPen(kHairlineGrey, 1));
      painter.setBrush(kPlaceholderFill);
      painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
      const QRectF icon(r.center().x() - 28, r.center().y() - 28, 56, 56);
      painter.setPen(Qt::NoPen);
      painter.setBrush(kRuleGrey);
      // The placeholder icon is a 7 by 7 grid of cells 8 units wide, with a 3-cell finder square
      // in three corners and a plain 2-cell square in the fourth.
      const double cell = 56.0 / 7;
      for (const QPointF corner : {icon.topLeft(), QPointF(icon.right() - 3 * cell, icon.top()),
                                   QPointF(icon.left(), icon.bottom() - 3 * cell)}) {
        // A path fills by the odd-even rule by default, so the second rectangle cuts a hole in the
        // first. That leaves a ring 4 units thick, 24 outside and 16 inside, around the 8-unit
        // centre drawn next.
        QPainterPath frame;
        frame.addRect(QRectF(corner, QSizeF(3 * cell, 3 * cell)));
        frame.addRect(QRectF(corner + QPointF(cell / 2, cell / 2), QSizeF(2 * cell, 2 * cell)));
        painter.drawPath(frame);
        painter.drawRect(QRectF(corner + QPointF(cell, cell), QSizeF(cell, cell)));
      }
      painter.drawRect(QRectF(icon.right() - 2 * cell, icon.bottom() - 2 * cell, 2 * cell, 2 * cell));
    });
  }
  return padded(std::move(node), 0, 8, 0, 8);
}

// No payload drops the block, but a payload that cannot be encoded keeps its place as a white box
// of the same height.
NodePtr barcodeBlock(const Json& block, const BlockContext& context) {
  const std::optional<QString> data = PosPrintBlockUtils::barcodePayload(block);
  if (!data) return nullptr;
  const std::optional<std::vector<bool>> modules =
      BarcodeEscPosRaster::encodeModules(PosPrintBlockUtils::barcodeForBlock(block), *data);
  const double height = PosPrintBlockUtils::barcodePreviewHeight(block);
  auto node = std::make_unique<PaintNode>(
      context.viewWidth - 20.0, height, imagePlacement(member(block, "align")),
      [modules](QPainter& painter, const QRectF& rect) {
        painter.fillRect(rect, Qt::white);
        if (!modules || modules->empty()) return;
        const QRectF bars = rect.adjusted(4, 0, -4, 0);
        // The bars share the width evenly after 4 units of white on each side: a rectangle 280
        // wide with 95 modules gives 272 / 95, about 2.86 units each.
        const double module = bars.width() / static_cast<double>(modules->size());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (size_t m = 0; m < modules->size(); ++m) {
          if ((*modules)[m]) painter.drawRect(QRectF(bars.left() + m * module, bars.top(), module, bars.height()));
        }
      });
  return padded(std::move(node), 0, 6, 0, 6);
}

}  // namespace

// The words start and end become the fixed sides left and right. LayoutAlign::start comes back
// only for an absent or unknown word.
LayoutAlign previewTextAlign(const Json& value) {
  const QString word = value.is_null() ? QString() : jsonTextForm(value).toLower();
  if (word == QLatin1String("center")) return LayoutAlign::center;
  if (word == QLatin1String("right") || word == QLatin1String("end")) return LayoutAlign::right;
  if (word == QLatin1String("left") || word == QLatin1String("start")) return LayoutAlign::left;
  return LayoutAlign::start;
}

// Wraps the text in a single run, so font, weight and line height hold for the whole paragraph.
// The caller's font families replace the receipt's own list entirely when given.
std::unique_ptr<TextNode> BlockContext::text(const QString& text, double fontPx, int weight, LayoutAlign align,
                                             bool rightToLeft, double lineHeight, bool underline) const {
  const QStringList families =
      options.fontFamilies.isEmpty() ? ThermalReceiptFonts::pageFamilies() : options.fontFamilies;
  StyledTextOptions textOptions;
  textOptions.align = align;
  textOptions.rightToLeft = rightToLeft;
  textOptions.underline = underline;
  QList<StyledRun> runs{{text, ThermalReceiptFonts::font(families, fontPx, weight), lineHeight}};
  return std::make_unique<TextNode>(std::move(runs), textOptions);
}

// Matches the type without regard to case. Callers must check for null, which a builder returns
// when the block has nothing to show.
NodePtr buildBlock(const Json& block, const BlockContext& context) {
  const Json& type = member(block, "type");
  const QString kind = type.is_null() ? QString() : jsonTextForm(type).toLower();
  // The back end also names a label and value pair "key-value" or "kv" (the draft reference is one).
  if (kind == QLatin1String("key_value") || kind == QLatin1String("key-value") || kind == QLatin1String("kv")) {
    return keyValueBlock(block, context);
  }
  if (kind == QLatin1String("key_values")) return keyValuesBlock(block, context);
  if (kind == QLatin1String("line") || kind == QLatin1String("separator")) return ruleBlock(block, context);
  if (kind == QLatin1String("table")) return buildTableBlock(block, context);
  if (kind == QLatin1String("totals")) return totalsBlock(block, context);
  if (kind == QLatin1String("box")) return boxBlock(block, context);
  if (kind == QLatin1String("image") || kind == QLatin1String("logo")) return imageBlock(block, context);
  if (kind == QLatin1String("spacer")) return spacerBlock(block);
  if (kind == QLatin1String("qr")) return qrBlock(block, context);
  if (kind == QLatin1String("barcode")) return barcodeBlock(block, context);
  // A missing or unknown type is treated as text, so a block with a text or title still appears.
  return textBlock(block, context);
}

}  // namespace render

namespace {

// Walks top-level items at depth 0 and adds one per enclosing box, so an image inside 32 boxes is
// still found and one inside 33 is not. Boxes are the only type whose children are searched, as in
// buildBlock.
void collectImageAddresses(const Json& item, QStringList& out, int depth) {
  if (!item.is_object() || depth > 32) return;
  const Json& type = firstPresentValue(item, "type");
  const QString kind = type.is_null() ? QString() : jsonTextForm(type).toLower();
  if (kind == QLatin1String("image") || kind == QLatin1String("logo")) {
    const Json& url = firstPresentValue(item, "url");
    // Has to convert and trim exactly as imageBlock does, because that builder looks up preloaded
    // and screen images by the same string.
    const QString address = url.is_null() ? QString() : jsonTextForm(url).trimmed();
    // Keeps the order of first appearance and lists a repeated address once.
    if (!address.isEmpty() && !out.contains(address)) out << address;
  } else if (kind == QLatin1String("box")) {
    const Json& children = firstPresentValue(item, "children");
    if (children.is_array()) {
      for (const Json& child : children) collectImageAddresses(child, out, depth + 1);
    }
  }
}

}  // namespace

// Only stores its input; the tree is built by layout().
TemplateRenderer::TemplateRenderer(std::vector<Json> items, TemplateRenderOptions options)
    : items_(std::move(items)), options_(std::move(options)) {}

TemplateRenderer::~TemplateRenderer() = default;

int TemplateRenderer::viewWidth(int paperWidthMm) { return paper_geometry::previewWidth(paperWidthMm); }

// Does not look at visibility, so hidden items contribute their addresses unless the caller
// filters the list first.
QStringList TemplateRenderer::imageAddresses(const std::vector<Json>& items) {
  QStringList out;
  for (const Json& item : items) collectImageAddresses(item, out, 0);
  return out;
}

std::vector<Json> TemplateRenderer::visibleItems(const std::vector<Json>& items) {
  std::vector<Json> out;
  for (const Json& item : items) {
    const Json& meta = firstPresentValue(item, "meta");
    // Only a boolean false in meta hides an item. An absent value, a 0 or the string "false"
    // leaves it in.
    if (meta.is_object() && firstPresentValue(meta, "visible").is_boolean() &&
        !firstPresentValue(meta, "visible").get<bool>()) {
      continue;
    }
    out.push_back(item);
  }
  return out;
}

double TemplateRenderer::width() const { return viewWidth(options_.paperWidthMm); }

// Builds a new tree on each call and replaces the previous one, so it can be run again when the
// answers of screenImage have changed.
double TemplateRenderer::layout() {
  const render::BlockContext context{options_, viewWidth(options_.paperWidthMm)};
  auto column = std::make_unique<render::ColumnNode>();
  for (const Json& item : visibleItems(items_)) {
    if (!item.is_object()) continue;
    if (render::NodePtr node = render::buildBlock(item, context)) column->add(std::move(node));
  }
  // The 10 on each side is the 20 that image and barcode widths subtract from the view width, so
  // these values have to change together.
  root_ = std::make_unique<render::PaddingNode>(std::move(column), 10, 12, 10, 12);
  return height_ = root_->layout(width());
}

void TemplateRenderer::paint(QPainter& painter, QPointF origin) const {
  if (!root_) return;
  // Nodes change the pen, brush and render hints without putting them back, so the caller's
  // painter state is saved around the whole tree.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  root_->paint(painter, QRectF(origin, QSizeF(width(), height_)));
  painter.restore();
}

QImage TemplateRenderer::renderImage(double pixelRatio) const {
  const int w = std::max(1, static_cast<int>(std::lround(width() * pixelRatio)));
  // Rounds up so a fractional last row is not cut off: a height of 100.3 at ratio 2 gives 201
  // pixels. The minimum of 1 keeps the image valid when the height is still 0, as it is before
  // layout().
  const int h = std::max(1, static_cast<int>(std::ceil(height_ * pixelRatio)));
  QImage image = TextMetricsDevice::image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Scaling the painter lets the nodes keep working in view units, so one layout serves any pixel
  // ratio.
  painter.scale(pixelRatio, pixelRatio);
  paint(painter, QPointF(0, 0));
  return image;
}

}  // namespace orvo
