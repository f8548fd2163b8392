/*
 * Builds the failure of a back-end call and the text it is shown with, which comes from the field
 * messages when there are usable ones.
 */
#include "core/models/api_exception.h"

namespace orvo {
namespace {

QString collectDisplayText(const QString& message, const std::optional<ApiFieldErrors>& fieldErrors) {
  QStringList collected;
  if (fieldErrors) {
    for (const auto& [field, messages] : *fieldErrors) {
      for (const QString& raw : messages) {
        const QString text = raw.trimmed();
        // Duplicates are judged after trimming, so "Required" and " Required " give one line.
        if (!text.isEmpty() && !collected.contains(text)) collected << text;
      }
    }
  }
  return collected.isEmpty() ? message : collected.join(u'\n');
}

}  // namespace

// what_ is built from the members and not from the moved parameters, which works because the class
// declares it after them.
ApiException::ApiException(QString message, std::optional<ApiFieldErrors> fieldErrors)
    : message_(std::move(message)),
      fieldErrors_(std::move(fieldErrors)),
      what_(collectDisplayText(message_, fieldErrors_).toStdString()) {}

QStringList ApiException::fieldMessages(const QString& field) const {
  if (!fieldErrors_) return {};
  for (const auto& [name, messages] : *fieldErrors_) {
    if (name == field) return messages;
  }
  return {};
}

QString ApiException::displayMessage() const { return collectDisplayText(message_, fieldErrors_); }

QString ApiException::toString() const { return displayMessage(); }

}  // namespace orvo
