#pragma once

// Preference stores for tests whose writes can be made to fail: the store's file is replaced by a
// folder, so every rewrite fails until the folder is taken away again.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "platform/prefs/preference_store.h"

namespace orvo::test {

class SwitchablePreferences {
public:
  SwitchablePreferences() : store_(PreferenceStore::open(path())) {}

  const std::shared_ptr<PreferenceStore>& store() const { return store_; }
  QString path() const { return dir_.filePath(QStringLiteral("prefs.json")); }
  // A second store over the same file, as the next run of the program would open it.
  std::shared_ptr<PreferenceStore> reopen() const { return PreferenceStore::open(path()); }

  void failWrites(bool fail) {
    if (fail) {
      QFile::remove(path());
      QDir(dir_.path()).mkpath(QStringLiteral("prefs.json/blocked"));
    } else {
      QDir(path()).removeRecursively();
    }
  }

private:
  QTemporaryDir dir_;
  std::shared_ptr<PreferenceStore> store_;
};

}  // namespace orvo::test
