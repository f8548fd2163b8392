#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

// The back end's per-field validation messages: field name to its messages, in the order the back
// end gave them. Field names are unique.
using ApiFieldErrors = std::vector<std::pair<QString, QStringList>>;

// The one failure of a back-end call: a message and, for validation failures, per-field messages.
// Clients throw it (usually as built by ApiJson::mapHttpError); failures of particular clients derive
// from it and are caught as ApiException where the kind does not matter.
class ApiException : public std::exception {
public:
  explicit ApiException(QString message, std::optional<ApiFieldErrors> fieldErrors = std::nullopt);
  ~ApiException() override = default;

  const QString& message() const { return message_; }
  const std::optional<ApiFieldErrors>& fieldErrors() const { return fieldErrors_; }
  // The messages of one field (empty when it has none).
  QStringList fieldMessages(const QString& field) const;

  // The HTTP status of the answer the failure was made from; none when no answer came.
  const std::optional<int>& httpStatus() const { return httpStatus_; }
  ApiException& withHttpStatus(std::optional<int> status) {
    httpStatus_ = status;
    return *this;
  }
  // The request never reached the server (no connection could be made), so nothing was acted on.
  bool requestNeverLeft() const { return requestNeverLeft_; }
  ApiException& withRequestNeverLeft(bool neverLeft) {
    requestNeverLeft_ = neverLeft;
    return *this;
  }
  // The answer came with a JSON object: the back end's own words, not a bare status nor a page a proxy or
  // gateway put in its place.
  bool answerInOwnWords() const { return answerInOwnWords_; }
  ApiException& withAnswerInOwnWords(bool ownWords) {
    answerInOwnWords_ = ownWords;
    return *this;
  }

  // The answer named the request's idempotency key back (the back end's own answer to a keyed request, as
  // this back end gives on every one; something in front of it does not).
  bool keyNamedBack() const { return keyNamedBack_; }
  ApiException& withKeyNamedBack(bool named) {
    keyNamedBack_ = named;
    return *this;
  }

  // The text shown to users: the distinct non-blank field messages (trimmed, in order) one per line
  // when there are any, otherwise the message.
  virtual QString displayMessage() const;
  // The text form: the display text, with no class-name prefix.
  virtual QString toString() const;

  const char* what() const noexcept override { return what_.c_str(); }

private:
  QString message_;
  std::optional<ApiFieldErrors> fieldErrors_;
  std::optional<int> httpStatus_;
  bool requestNeverLeft_ = false;
  bool answerInOwnWords_ = false;
  bool keyNamedBack_ = false;
  std::string what_;
};

}  // namespace orvo
