/*
 * Escapes one path segment by copying or percent-encoding each byte of its UTF-8 form. The
 * segments "." and ".." are answered before the loop, which would pass them unchanged because a
 * dot is unreserved.
 */
#include "core/utils/path_segment.h"

namespace orvo {
namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

QString encodePathSegment(const QString& segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (segment == u"." || segment == u"..") return QStringLiteral("%252E").repeated(segment.size());
  const QByteArray utf8 = segment.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    if (isUnreserved(c)) {
      out += QLatin1Char(c);
    } else {
      // Where char is signed, a byte above 0x7F is negative, and shifting it would give a negative
      // index into kHex.
      const auto byte = static_cast<unsigned char>(c);
      out += u'%';
      out += QLatin1Char(kHex[byte >> 4]);
      out += QLatin1Char(kHex[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace orvo
