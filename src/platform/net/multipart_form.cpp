#include "platform/net/multipart_form.h"

#include <stdexcept>

namespace orvo::net {

namespace {

// Names and file names go into a quoted header parameter; quotes and line breaks are escaped the
// way browsers do it so that no value can end the parameter or the part header.
QByteArray quoted(const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
  return '"' + bytes + '"';
}

}  // namespace

MultipartForm& MultipartForm::addField(const QString& name, const QString& value) {
  fields_.append({name, value});
  return *this;
}

MultipartForm& MultipartForm::setFile(MultipartFile file) {
  file_ = std::move(file);
  return *this;
}

QByteArray MultipartForm::encode(const QByteArray& boundary) const {
  const QByteArray delimiter = "--" + boundary + "\r\n";
  QByteArray out;
  for (const Field& field : fields_) {
    out += delimiter;
    out += "Content-Disposition: form-data; name=" + quoted(field.first) + "\r\n\r\n";
    out += field.second.toUtf8();
    out += "\r\n";
  }
  if (file_) {
    QByteArray contentType = file_->contentType.trimmed().toUtf8();
    if (contentType.isEmpty()) contentType = "application/octet-stream";
    if (contentType.contains('\r') || contentType.contains('\n')) {
      throw std::invalid_argument("the file part's content type holds a line break");
    }
    out += delimiter;
    out += "Content-Disposition: form-data; name=" + quoted(file_->fieldName) +
           "; filename=" + quoted(file_->fileName) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n\r\n";
    out += file_->bytes;
    out += "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace orvo::net
