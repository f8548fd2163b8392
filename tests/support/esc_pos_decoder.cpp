/*
 * Turns printer job bytes into a picture and a transcript in one pass. decodeEscPos walks the
 * bytes with one index, and each branch must move it past its command and parameters, or the rest
 * is read out of step. Style commands only change the PrinterState; plain bytes gather in a line,
 * which goes to Paper with that state when it ends. Paper queues drawing steps as it moves down,
 * and paints them once the page height is known.
 */
#include "support/esc_pos_decoder.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <vector>

namespace orvo::test {

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;
constexpr int kLineFeed = 30;  // dots a feed of one line moves the paper

struct PrinterState {
  int align = 0;  // 0 left, 1 centre, 2 right
  bool bold = false;
  int width = 1;
  int height = 1;
  bool multiByte = false;
};

// Text and cut steps may hold a pointer to their Paper, so don't copy or move one that has steps.
// Each step captures its y by value, since y_ has moved on by the time render runs it.
class Paper {
public:
  explicit Paper(int dots) : dots_(dots) {}

  void text(const QByteArray& raw, const PrinterState& state) {
    const QString line = state.multiByte ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    const int cellW = kCellWidth * state.width;
    const int cellH = kCellHeight * state.height;
    const int y = y_;
    if (state.multiByte) {
      // A UTF-8 line is shaped as a whole, in the printer's cell height.
      ops_.push_back([line, state, y, cellH, this](QPainter& painter) {
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")});
        font.setPixelSize(cellH * 3 / 4);
        font.setBold(state.bold);
        painter.setFont(font);
        const Qt::Alignment horizontal =
            state.align == 1 ? Qt::AlignHCenter : (state.align == 2 ? Qt::AlignRight : Qt::AlignLeft);
        painter.drawText(QRect(0, y, dots_, cellH), horizontal | Qt::AlignVCenter, line);
      });
    } else {
      const int total = static_cast<int>(line.size()) * cellW;
      // Cells are placed by count, not by glyph width: on 576 dots, 10 characters at double width
      // take 240, so a centred line starts at 168. Nothing wraps; what passes the paper's edge is
      // clipped.
      const int x0 = state.align == 1 ? (dots_ - total) / 2 : (state.align == 2 ? dots_ - total : 0);
      ops_.push_back([line, state, y, cellW, cellH, x0](QPainter& painter) {
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans")});
        font.setPixelSize(cellH * 3 / 4);
        font.setBold(state.bold);
        painter.setFont(font);
        for (int i = 0; i < line.size(); ++i) {
          painter.drawText(QRect(x0 + i * cellW, y, cellW, cellH), Qt::AlignCenter, QString(line.at(i)));
        }
      });
    }
    // Normal height gives 24 + 6 = 30 dots, the same as kLineFeed; double height gives 54.
    y_ += cellH + 6;
  }

  void raster(const QImage& image, int align) {
    const int x = align == 1 ? (dots_ - image.width()) / 2 : (align == 2 ? dots_ - image.width() : 0);
    const int y = y_;
    ops_.push_back([image, x, y](QPainter& painter) { painter.drawImage(QPoint(x, y), image); });
    y_ += image.height();
  }

  void box(const QString& label, int width, int height, int align) {
    const int x = align == 1 ? (dots_ - width) / 2 : (align == 2 ? dots_ - width : 0);
    const int y = y_;
    ops_.push_back([label, x, y, width, height](QPainter& painter) {
      painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
      painter.drawRect(x + 1, y + 1, width - 2, height - 2);
      painter.drawText(QRect(x, y, width, height), Qt::AlignCenter | Qt::TextWordWrap, label);
    });
    y_ += height;
  }

  void feed(int lines) { y_ += lines * kLineFeed; }

  void cut() {
    const int y = y_ + 8;
    ops_.push_back([y, this](QPainter& painter) {
      painter.setPen(QPen(Qt::black, 2, Qt::DashDotLine));
      painter.drawLine(0, y, dots_, y);
    });
    y_ += 24;
  }

  QImage render() const {
    QImage page(dots_, std::max(1, y_ + 8), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    for (const auto& op : ops_) op(painter);
    return page;
  }

private:
  int dots_;
  int y_ = 8;
  std::vector<std::function<void(QPainter&)>> ops_;
};

QString alignName(int align) {
  return align == 1 ? QStringLiteral("center") : (align == 2 ? QStringLiteral("right") : QStringLiteral("left"));
}

}  // namespace

EscPosDecoded decodeEscPos(const QByteArray& bytes, int paperDots) {
  EscPosDecoded out;
  Paper paper(paperDots);
  PrinterState state;
  QByteArray line;
  // The uchar cast keeps bytes from 0x80 up positive, so -1 can only mean past the end of the job.
  const auto at = [&bytes](qsizetype i) -> int { return i < bytes.size() ? static_cast<uchar>(bytes.at(i)) : -1; };
  // The state in force when the line ends styles and decodes the whole line, whatever it was when
  // the bytes came in. An empty line still adds an entry and moves the paper.
  const auto flushLine = [&] {
    const QString text = state.multiByte ? QString::fromUtf8(line) : QString::fromLatin1(line);
    out.textLines << text;
    out.transcript << QStringLiteral("TEXT %1%2 %3x%4%5 %6")
                          .arg(alignName(state.align), state.bold ? QStringLiteral(" bold") : QString())
                          .arg(state.width)
                          .arg(state.height)
                          .arg(state.multiByte ? QStringLiteral(" utf8") : QString(), text);
    paper.text(line, state);
    line.clear();
  };
  qsizetype i = 0;
  while (i < bytes.size()) {
    const int b = at(i);
    if (b == 0x0A) {
      flushLine();
      ++i;
    } else if (b == 0x1B) {
      const int c = at(i + 1);
      if (c == '@') {
        state = {};
        out.transcript << QStringLiteral("RESET");
        i += 2;
      } else if (c == 'a') {
        const int n = at(i + 2);
        // The parameter may be a number or its ASCII digit: 1 and '1' (49) both centre.
        state.align = (n >= 48 ? n - 48 : n);
        i += 3;
      } else if (c == 'E') {
        state.bold = at(i + 2) == 1;
        i += 3;
      } else if (c == 'd') {
        const int n = at(i + 2);
        out.transcript << QStringLiteral("FEED %1").arg(n);
        paper.feed(n);
        i += 3;
      } else if (c == '$') {
        i += 4;
      } else {
        // The length of an unknown command can't be told, so only two bytes are skipped and any
        // parameters are read as text or commands. A new command needs a branch that skips its
        // full length.
        out.unknown << QStringLiteral("ESC %1").arg(c);
        i += 2;
      }
    } else if (b == 0x1D) {
      const int c = at(i + 1);
      if (c == '!') {
        const int n = at(i + 2);
        // The high half of n holds the width and the low half the height, each less one: 0x11
        // gives 2x2, 0x10 gives 2x1.
        state.width = ((n >> 4) & 7) + 1;
        state.height = (n & 7) + 1;
        i += 3;
      } else if (c == 'L') {
        i += 4;
      } else if (c == 'v' && at(i + 2) == '0') {
        // Both sizes come low byte first, the width in bytes: 48 then 0 makes 384 dots a row.
        const int rowBytes = at(i + 4) | (at(i + 5) << 8);
        const int height = at(i + 6) | (at(i + 7) << 8);
        i += 8;
        QImage image(std::max(1, rowBytes * 8), std::max(1, height), QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < rowBytes * 8; ++x) {
            // The highest bit is the leftmost dot: x = 9 reads byte 1 of the row with mask 0x40.
            // Data that ends early leaves the remaining dots white.
            const int byte = at(i + static_cast<qsizetype>(y) * rowBytes + x / 8);
            if (byte >= 0 && (byte & (0x80 >> (x % 8)))) image.setPixel(x, y, qRgb(0, 0, 0));
          }
        }
        i += static_cast<qsizetype>(rowBytes) * height;
        out.transcript << QStringLiteral("RASTER %1 %2x%3").arg(alignName(state.align)).arg(rowBytes * 8).arg(height);
        ++out.rasters;
        paper.raster(image, state.align);
      } else if (c == 'V') {
        const int m = at(i + 2);
        // These two forms carry one more parameter byte, which is skipped and not drawn as a feed.
        i += (m == 65 || m == 66) ? 4 : 3;
        out.transcript << QStringLiteral("CUT");
        ++out.cuts;
        paper.cut();
      } else if (c == 'H' || c == 'w' || c == 'h') {
        i += 3;
      } else if (c == 'k') {
        const int m = at(i + 2);
        QByteArray data;
        // Forms up to 6 end their data with a zero byte; the others give its length first, so 13
        // characters take 4 + 13 = 17 bytes in all.
        if (m <= 6) {
          qsizetype j = i + 3;
          while (j < bytes.size() && bytes.at(j) != '\0') data.append(bytes.at(j++));
          i = j + 1;
        } else {
          const int n = at(i + 3);
          data = bytes.mid(i + 4, n);
          i += 4 + n;
        }
        out.transcript << QStringLiteral("BARCODE %1 %2").arg(m).arg(QString::fromLatin1(data));
        paper.box(QStringLiteral("barcode ") + QString::fromLatin1(data), paperDots - 32, 60, state.align);
      } else if (c == '(' && at(i + 2) == 'k') {
        const int length = at(i + 3) | (at(i + 4) << 8);
        const int fn = at(i + 6);
        if (fn == 80) {
          // length counts from i + 5, so three of its bytes come before the data: a length of 8
          // holds 5 characters, and the whole command takes 13 bytes.
          const QByteArray data = bytes.mid(i + 8, length - 3);
          out.transcript << QStringLiteral("QR %1").arg(QString::fromLatin1(data));
          paper.box(QStringLiteral("QR ") + QString::fromLatin1(data), 160, 160, state.align);
        }
        i += 5 + length;
      } else {
        out.unknown << QStringLiteral("GS %1").arg(c);
        i += 2;
      }
    } else if (b == 0x1C) {
      const int c = at(i + 1);
      if (c == '.') state.multiByte = false;
      if (c == '&') state.multiByte = true;
      if (c != '.' && c != '&') out.unknown << QStringLiteral("FS %1").arg(c);
      i += 2;
    } else {
      line.append(static_cast<char>(b));
      ++i;
    }
  }
  // A job that ends without a line feed still shows its last line.
  if (!line.isEmpty()) flushLine();
  out.page = paper.render();
  return out;
}

QString savePreviewImage(const QImage& image, const QString& name) {
  // The temporary folder serves when ORVO_BUILD_DIR is not set. A name used twice replaces the
  // earlier picture.
  const QString folder = QDir(qEnvironmentVariable("ORVO_BUILD_DIR", QDir::tempPath())).filePath(QStringLiteral("printing-previews"));
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  image.save(path);
  return path;
}

QString saveEscPosPreview(const QByteArray& bytes, int paperDots, const QString& name) {
  return savePreviewImage(decodeEscPos(bytes, paperDots).page, name);
}

}  // namespace orvo::test
