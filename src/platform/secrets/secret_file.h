#pragma once

#include <QString>

#include <optional>

#include "platform/json/json.h"

namespace orvo {

// The file behind the file-based secret stores: one JSON object of text values, rewritten atomically.
// With `ownerOnly` the file is kept readable and writable by its owner alone (0600): a file found with
// wider permissions is narrowed, and a new content gets those permissions before its bytes are written.
//
// A file that is not a JSON object (or nests deeper than readJson allows) reads as empty and is kept aside
// ("<file>.corrupt-<time>") by the next write; a file that cannot be read at all makes writes fail rather
// than replace it. Removing a key (signing out) deletes a corrupt file and every copy kept aside, since
// they may still hold the value.
class SecretFile {
 public:
  SecretFile(QString path, bool ownerOnly);

  const QString& path() const { return path_; }

  std::optional<QString> read(const QString& key);
  bool write(const QString& key, const QString& value);
  bool remove(const QString& key);

 private:
  enum class Load { Ok, Missing, Unreadable, Corrupt };

  Load load(Json& values);
  bool save(const Json& values);
  void narrowPermissions();
  void removeKeptAside();

  QString path_;
  bool ownerOnly_;
};

}  // namespace orvo
