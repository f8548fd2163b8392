/*
 * Builds a PNG in memory by hand. The SHA-256 of the path picks the three colour channels, a pixel
 * loop paints the tile, and the compressed rows are wrapped with a header into chunks. Each chunk
 * passes through one helper that adds the big-endian length and the checksum PNG requires.
 */
#include "backend/data/demo_images.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <array>

namespace orvo::backend {
namespace {

constexpr int kSize = 96;

// The table is built once, on the first call; after that each byte costs one lookup.
quint32 crc32(const QByteArray& bytes) {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  quint32 c = 0xFFFFFFFFu;
  for (const char byte : bytes) c = table[(c ^ static_cast<quint8>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 value) {
  QByteArray out(4, '\0');
  qToBigEndian(value, out.data());
  return out;
}

// The length counts the data alone, while the checksum also covers the type. IEND therefore has
// length 0 but still a checksum of its four letters.
QByteArray chunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type) + data;
  return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(crc32(typed));
}

}  // namespace

QByteArray demoImagePng(const QString& path) {
  const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
  // A mid-tone background and a lighter square in the middle.
  const auto tone = [&digest](int i) { return static_cast<quint8>(64 + (static_cast<quint8>(digest[i]) & 0x7F)); };
  // A tone lies between 64 and 191, so lighter() always has room to brighten: 64 becomes 159 and
  // 191 becomes 223.
  const quint8 r = tone(0), g = tone(1), b = tone(2);
  const auto lighter = [](quint8 c) { return static_cast<char>(c + (255 - c) / 2); };

  QByteArray pixels;
  pixels.reserve(kSize * (kSize * 3 + 1));
  for (int y = 0; y < kSize; ++y) {
    pixels.append('\0');  // filter: none
    for (int x = 0; x < kSize; ++x) {
      // With a side of 96 the square covers 24 to 71 on both axes.
      const bool inner = x >= kSize / 4 && x < kSize * 3 / 4 && y >= kSize / 4 && y < kSize * 3 / 4;
      pixels.append(inner ? lighter(r) : static_cast<char>(r));
      pixels.append(inner ? lighter(g) : static_cast<char>(g));
      pixels.append(inner ? lighter(b) : static_cast<char>(b));
    }
  }

  QByteArray header = bigEndian(kSize) + bigEndian(kSize);
  header.append(char(8));  // bit depth
  header.append(char(2));  // colour type: RGB
  header.append(char(0));  // compression
  header.append(char(0));  // filter method
  header.append(char(0));  // no interlace

  // qCompress writes a four-byte length before the zlib stream that PNG wants.
  const QByteArray zlib = qCompress(pixels, 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

}  // namespace orvo::backend
