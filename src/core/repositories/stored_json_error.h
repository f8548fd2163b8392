#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

// The text stored under a preference key is not valid JSON, or not the JSON shape its reader needs.
class StoredJsonError : public std::runtime_error {
public:
  StoredJsonError(const QString& key, const std::string& detail)
      : std::runtime_error("the preference \"" + key.toStdString() + "\" cannot be read: " + detail),
        key_(key) {}

  const QString& key() const { return key_; }

private:
  QString key_;
};

}  // namespace orvo
