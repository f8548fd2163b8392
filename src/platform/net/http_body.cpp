/*
 * Holds a request body as one of four variant alternatives and turns it into bytes plus a content
 * type when a request is sent. The factories fill the variant, and encode() asks for each
 * alternative in turn. A multipart body is encoded under a new random boundary on every call, so
 * two calls give different bytes.
 */
#include "platform/net/http_body.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace orvo::net {

namespace {

QByteArray freshBoundary() {
  quint32 words[4];
  // 16 random bytes become 32 hex digits; with the 16-letter prefix the boundary has 48
  // characters, within the 70 that MIME allows.
  QRandomGenerator::global()->fillRange(words);
  return "OrvoFormBoundary" + QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

QByteArray encodeMultipart(const MultipartForm& form, QByteArray& boundary) {
  // A boundary must not occur inside any part; draw again in the (unlikely) case that it does.
  for (;;) {
    boundary = freshBoundary();
    const QByteArray encoded = form.encode(boundary);
    const QByteArray marker = "--" + boundary;
    // Each delimiter line is made by encode(); count them and compare with what it wrote.
    const qsizetype expected = form.fields().size() + (form.file() ? 1 : 0) + 1;
    // Two fields and a file give 2 + 1 + 1 = 4 markers, the last one closing the form. A fifth
    // would mean that a part contains the boundary.
    if (encoded.count(marker) == expected) return encoded;
  }
}

}  // namespace

HttpBody HttpBody::json(Json value) {
  HttpBody body;
  body.value_ = std::move(value);
  return body;
}

HttpBody HttpBody::raw(QByteArray bytes, QString contentType) {
  HttpBody body;
  body.value_ = Raw{std::move(bytes), std::move(contentType)};
  return body;
}

HttpBody HttpBody::multipart(MultipartForm form) {
  HttpBody body;
  body.value_ = std::move(form);
  return body;
}

HttpBody::Kind HttpBody::kind() const {
  // The cases follow the order of the alternatives in value_ and must change with it. A JSON null
  // still has index 1, so it is a body, unlike None.
  switch (value_.index()) {
    case 1: return Kind::Json;
    case 2: return Kind::Raw;
    case 3: return Kind::Multipart;
    default: return Kind::None;
  }
}

HttpBody::Encoded HttpBody::encode() const {
  if (const Json* json = jsonValue()) {
    try {
      return {QByteArray::fromStdString(json->dump()), QStringLiteral("application/json")};
    } catch (const nlohmann::json::exception& e) {
      // Callers of encode() handle std::invalid_argument, so the JSON library's own exception type
      // stops here.
      throw std::invalid_argument(std::string("the JSON body cannot be encoded: ") + e.what());
    }
  }
  if (const Raw* raw = rawValue()) return {raw->bytes, raw->contentType};
  if (const MultipartForm* form = multipartValue()) {
    QByteArray boundary;
    QByteArray bytes = encodeMultipart(*form, boundary);
    return {std::move(bytes), QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary)};
  }
  return {};
}

}  // namespace orvo::net
