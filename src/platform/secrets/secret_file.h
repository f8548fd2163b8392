#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace orvo {

// The file behind the file-based secret stores: one JSON object of text values, rewritten atomically.
// With `ownerOnly` the file is kept readable and writable by its owner alone (0600): a file found with
// wider permissions is narrowed, and a new content gets those permissions before its bytes are written.
//
// A file that is not a JSON object reads as empty and is kept aside ("<file>.corrupt-<time>") by the next
// write; a file that cannot be read at all makes writes fail rather than replace it.
class SecretFile {
 public:
  SecretFile(QString path, bool ownerOnly);

  const QString& path() const { return path_; }

  std::optional<QString> read(const QString& key);
  bool write(const QString& key, const QString& value);
  bool remove(const QString& key);

 private:
  using Json = nlohmann::ordered_json;
  enum class Load { Ok, Missing, Unreadable, Corrupt };

  Load load(Json& values);
  bool save(const Json& values);
  void narrowPermissions();

  QString path_;
  bool ownerOnly_;
};

}  // namespace orvo
