/*
 * Parses a route pattern once into literal and parameter segments, then matches request paths
 * against them piece by piece. The constructor rejects malformed patterns by throwing, so matching
 * can rely on unique, non-empty parameter names. Pattern and path are split on '/' in the same
 * way, which lets segments be compared by position.
 */
#include "backend/routing/path_pattern.h"

#include <QUrl>

#include <stdexcept>

namespace orvo::backend {

PathPattern::PathPattern(const QString& pattern) : text_(pattern) {
  if (!pattern.startsWith(u'/')) throw std::invalid_argument("a path pattern starts with '/': " + pattern.toStdString());
  const QStringList pieces = pattern.mid(1).split(u'/');
  for (const QString& piece : pieces) {
    Segment segment;
    // "{}" fails the size test and is then rejected below for its braces.
    if (piece.startsWith(u'{') && piece.endsWith(u'}') && piece.size() > 2) {
      segment.text = piece.mid(1, piece.size() - 2);
      segment.parameter = true;
      // hasParameter sees only the segments before this one, which is how a repeated name is
      // found.
      if (segment.text.contains(u'{') || segment.text.contains(u'}') || hasParameter(segment.text)) {
        throw std::invalid_argument("bad or repeated parameter in path pattern: " + pattern.toStdString());
      }
    } else {
      if (piece.contains(u'{') || piece.contains(u'}')) {
        throw std::invalid_argument("a parameter takes a whole segment: " + pattern.toStdString());
      }
      segment.text = piece;
      ++literalCount_;
    }
    segments_.append(segment);
  }
}

bool PathPattern::hasParameter(const QString& name) const {
  for (const Segment& segment : segments_) {
    if (segment.parameter && segment.text == name) return true;
  }
  return false;
}

std::optional<QMap<QString, QString>> PathPattern::match(const QString& encodedPath) const {
  if (!encodedPath.startsWith(u'/')) return std::nullopt;
  const QStringList pieces = encodedPath.mid(1).split(u'/');
  // A trailing slash adds an empty piece, so "/waiters/" does not match "/waiters".
  if (pieces.size() != segments_.size()) return std::nullopt;
  QMap<QString, QString> params;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // Decoded only after the split, or an encoded slash would add a segment.
    const QString decoded = QUrl::fromPercentEncoding(pieces[i].toUtf8());
    const Segment& segment = segments_[i];
    if (segment.parameter) {
      if (decoded.isEmpty()) return std::nullopt;
      params.insert(segment.text, decoded);
    } else if (decoded != segment.text) {
      return std::nullopt;
    }
  }
  return params;
}

}  // namespace orvo::backend
