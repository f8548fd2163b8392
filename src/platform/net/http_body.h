#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

#include "platform/net/json.h"
#include "platform/net/multipart_form.h"

namespace orvo::net {

// The body of a request: none, a JSON value, raw bytes with their content type, or a multipart form.
class HttpBody {
public:
  enum class Kind { None, Json, Raw, Multipart };

  struct Raw {
    QByteArray bytes;
    QString contentType;
    bool operator==(const Raw&) const = default;
  };

  // What goes on the wire.
  struct Encoded {
    QByteArray bytes;
    QString contentType;  // empty for no body
  };

  HttpBody() = default;
  static HttpBody json(Json value);
  static HttpBody raw(QByteArray bytes, QString contentType);
  static HttpBody multipart(MultipartForm form);

  Kind kind() const;
  bool isNone() const { return kind() == Kind::None; }
  // The parts of each kind; nullptr when the body is of another kind.
  const Json* jsonValue() const { return std::get_if<Json>(&value_); }
  const Raw* rawValue() const { return std::get_if<Raw>(&value_); }
  const MultipartForm* multipartValue() const { return std::get_if<MultipartForm>(&value_); }

  // Encodes the body; a multipart body gets a fresh boundary. Throws std::invalid_argument when
  // the body cannot be encoded (JSON text that is not valid UTF-8, a broken file content type).
  Encoded encode() const;

  bool operator==(const HttpBody&) const = default;

private:
  std::variant<std::monostate, Json, Raw, MultipartForm> value_;
};

}  // namespace orvo::net
