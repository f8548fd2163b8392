/*
 * Turns an answer's raw bytes into a Json value, guided by its Content-Type. The header is split
 * into media type and charset, which decide whether the bytes are parsed as JSON and how they are
 * read as text. A body that fails to parse as JSON still comes back as a text value.
 */
#include "platform/net/http_response.h"

#include <QStringDecoder>

#include "platform/json/json_text.h"

namespace orvo::net {

namespace {

struct MediaType {
  QString mime;     // lower case, without parameters
  QString charset;  // lower case, empty when absent
};

// For `Text/JSON; Charset="UTF-8"` this gives mime text/json and charset utf-8. When charset
// repeats, the last one wins.
MediaType parseMediaType(const QString& contentType) {
  const QStringList parts = contentType.split(u';');
  MediaType media;
  media.mime = parts.value(0).trimmed().toLower();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString param = parts[i].trimmed();
    const qsizetype eq = param.indexOf(u'=');
    if (eq < 0) continue;
    if (param.left(eq).trimmed().compare(u"charset", Qt::CaseInsensitive) != 0) continue;
    QString value = param.mid(eq + 1).trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
    media.charset = value.toLower();
  }
  return media;
}

bool isJsonMime(const QString& mime) {
  return mime == u"application/json" || mime == u"text/json" || mime.endsWith(u"+json");
}

// A missing charset counts as UTF-8.
bool isUtf8(const QString& charset) { return charset.isEmpty() || charset == u"utf-8" || charset == u"utf8"; }

QString decodeText(const QByteArray& body, const QString& charset) {
  if (!isUtf8(charset)) {
    QStringDecoder decoder(charset.toLatin1().constData());
    // A charset the decoder doesn't know falls through to UTF-8.
    if (decoder.isValid()) return decoder.decode(body);
  }
  return QString::fromUtf8(body);
}

}  // namespace

Json HttpResponse::decodeBody(const QByteArray& body, const QString& contentType) {
  if (body.isEmpty()) return nullptr;
  const MediaType media = parseMediaType(contentType);
  if (isJsonMime(media.mime)) {
    // UTF-8 bytes are parsed in place; other charsets are converted to UTF-8 first.
    Json parsed = isUtf8(media.charset)
                      ? readJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))
                      : readJson(decodeText(body, media.charset).toStdString());
    if (!parsed.is_discarded()) return parsed;
  }
  return decodeText(body, media.charset).toStdString();
}

}  // namespace orvo::net
