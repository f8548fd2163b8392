#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

// The preference store refused to write a value (its file could not be written).
class PreferenceWriteError : public std::runtime_error {
public:
  explicit PreferenceWriteError(const QString& key)
      : std::runtime_error("the preference \"" + key.toStdString() + "\" could not be written"), key_(key) {}

  const QString& key() const { return key_; }

private:
  QString key_;
};

}  // namespace orvo
