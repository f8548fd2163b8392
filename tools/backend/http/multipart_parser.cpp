/*
 * Cuts a multipart body into parts at its boundary, and reads parameters out of header values.
 * parseMultipart() gets the boundary through headerParameter(), then hands the bytes between two
 * delimiters to parsePart(), which uses headerParameter() again for the name and file name. One
 * malformed part fails the whole body, so a caller gets all the parts or none.
 */
#include "backend/http/multipart_parser.h"

namespace orvo::backend {

namespace {

constexpr qsizetype kMaxBoundary = 200;  // RFC 2046 allows at most 70; stay lenient but bounded

// Splits "a; b=c; d=\"e;f\"" at the semicolons that are outside quotes.
QList<QByteArray> splitParameters(const QByteArray& value) {
  QList<QByteArray> pieces;
  QByteArray current;
  bool quoted = false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash inside quotes takes the next character with it, so an escaped quote does not end
    // the quoted text. Both are kept here, because unquote() needs the backslash.
    if (quoted && c == '\\' && i + 1 < value.size()) {
      current += c;
      current += value[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      pieces.append(current.trimmed());
      current.clear();
      continue;
    }
    current += c;
  }
  pieces.append(current.trimmed());
  return pieces;
}

QByteArray unquote(const QByteArray& value) {
  if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return value;
  QByteArray out;
  for (qsizetype i = 1; i + 1 < value.size(); ++i) {
    // The bound keeps the closing quote out of the result: a backslash directly before it has
    // nothing left to escape and is kept as a plain character.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

std::optional<MultipartPart> parsePart(const QByteArray& raw) {
  MultipartPart part;
  // A form-data part always has headers (at least its name), then an empty line, then its data.
  const qsizetype headEnd = raw.indexOf("\r\n\r\n");
  if (headEnd <= 0) return std::nullopt;
  const QByteArray head = raw.left(headEnd);
  part.data = raw.mid(headEnd + 4);
  QByteArray disposition;
  // Splitting at the line feed leaves a carriage return on the lines before the last; trimmed()
  // removes it.
  for (const QByteArray& line : head.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    const qsizetype colon = trimmed.indexOf(':');
    if (colon <= 0) return std::nullopt;
    const QByteArray name = trimmed.left(colon).trimmed();
    const QByteArray value = trimmed.mid(colon + 1).trimmed();
    part.headers.append({name, value});
    if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) disposition = value;
    if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) part.contentType = value;
  }
  const auto name = headerParameter(disposition, "name");
  // This also refuses a part without Content-Disposition, since an empty value has no parameters.
  if (!name) return std::nullopt;
  part.name = QString::fromUtf8(*name);
  if (const auto fileName = headerParameter(disposition, "filename")) part.fileName = QString::fromUtf8(*fileName);
  return part;
}

}  // namespace

std::optional<QByteArray> headerParameter(const QByteArray& headerValue, const QByteArray& parameter) {
  const QList<QByteArray> pieces = splitParameters(headerValue);
  // Piece 0 is the value itself, such as form-data, so parameters start at 1.
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    const qsizetype eq = pieces[i].indexOf('=');
    if (eq <= 0) continue;
    if (pieces[i].left(eq).trimmed().compare(parameter, Qt::CaseInsensitive) != 0) continue;
    return unquote(pieces[i].mid(eq + 1).trimmed());
  }
  return std::nullopt;
}

std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
  const auto boundary = headerParameter(contentType, "boundary");
  if (!boundary || boundary->isEmpty() || boundary->size() > kMaxBoundary) return std::nullopt;
  const QByteArray delimiter = "--" + *boundary;
  const QByteArray nextDelimiter = "\r\n" + delimiter;

  // The first delimiter starts the body or follows a preamble line.
  qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf(nextDelimiter);
  if (pos < 0) return std::nullopt;
  if (pos > 0) pos += 2;

  std::vector<MultipartPart> parts;
  while (true) {
    pos += delimiter.size();
    if (body.mid(pos, 2) == "--") return parts;  // closing delimiter; an epilogue is ignored
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.mid(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const qsizetype end = body.indexOf(nextDelimiter, pos);
    if (end < 0) return std::nullopt;  // no closing delimiter
    auto part = parsePart(body.mid(pos, end - pos));
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
    // Skips only the CRLF, so the next round starts on the delimiter's first dash. That line break
    // belongs to the delimiter and is not part of the data.
    pos = end + 2;
  }
}

}  // namespace orvo::backend
