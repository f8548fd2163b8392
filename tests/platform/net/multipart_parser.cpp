/*
 * Reads a multipart/form-data body strictly, so that tests can check what a client really put on
 * the wire. The boundary comes from the content type; the loop then alternates between a part's
 * headers and its data, moving one position forward from delimiter to delimiter. A missing
 * delimiter, header end or closing mark gives nothing at all, even if earlier parts were read.
 */
#include "multipart_parser.h"

namespace orvo::net::test {

namespace {

// An absent parameter gives nullopt and an empty quoted one gives an empty value, so a part
// without a file name differs from one whose name is empty.
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& name) {
  const QByteArray key = name + "=\"";
  qsizetype at = 0;
  while ((at = header.indexOf(key, at)) >= 0) {
    // Only a whole parameter name counts ("name" must not match inside "filename").
    if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
      const qsizetype start = at + key.size();
      const qsizetype end = header.indexOf('"', start);
      if (end < 0) return std::nullopt;
      return header.mid(start, end - start);
    }
    at += key.size();
  }
  return std::nullopt;
}

}  // namespace

std::optional<QList<ParsedPart>> parseMultipart(const QByteArray& body, const QByteArray& contentType) {
  const qsizetype at = contentType.indexOf("boundary=");
  if (!contentType.startsWith("multipart/form-data") || at < 0) return std::nullopt;
  const QByteArray delimiter = "--" + contentType.mid(at + 9).trimmed();

  QList<ParsedPart> parts;
  if (!body.startsWith(QByteArray(delimiter + "\r\n"))) return std::nullopt;
  qsizetype position = delimiter.size() + 2;
  for (;;) {
    const qsizetype headerEnd = body.indexOf("\r\n\r\n", position);
    if (headerEnd < 0) return std::nullopt;
    ParsedPart part;
    for (const QByteArray& line : body.mid(position, headerEnd - position).split('\n')) {
      const QByteArray trimmed = line.trimmed();
      if (trimmed.toLower().startsWith("content-disposition: form-data")) {
        part.name = parameter(trimmed, "name").value_or(QByteArray());
        part.fileName = parameter(trimmed, "filename");
      } else if (trimmed.toLower().startsWith("content-type:")) {
        part.contentType = trimmed.mid(13).trimmed();
      }
    }
    // The line break before a delimiter belongs to the delimiter, so it is searched for together
    // with it and stays out of the data.
    const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headerEnd + 4);
    if (next < 0) return std::nullopt;
    part.data = body.mid(headerEnd + 4, next - (headerEnd + 4));
    parts.append(part);
    position = next + 2 + delimiter.size();
    // The closing mark must also be the end of the body; bytes after it make the whole result
    // empty.
    if (body.mid(position, 4) == "--\r\n") return position + 4 == body.size() ? std::optional(parts) : std::nullopt;
    if (body.mid(position, 2) != "\r\n") return std::nullopt;
    position += 2;
  }
}

}  // namespace orvo::net::test
