#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/orvo_app_export.h"

class QLockFile;
class QWidget;

namespace orvo {
class PreferenceStore;
class ProviderContainer;
class SecretStore;
class TouchKeyboardChannel;
}  // namespace orvo

namespace orvo::app {

// Another copy of the program runs on this user's data folder: this one does not start, so that two copies
// never keep or send one till's sales at once. Its text says so to the cashier.
class ORVO_APP_EXPORT AlreadyRunning : public std::runtime_error {
public:
  explicit AlreadyRunning(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The application's entry: everything the program sets up once before its first window exists, in
// this order: fonts and deployment values, the translations and the starting language, a check that
// SQLite loads, the preference and secret stores, the external keyboard and the touch keyboard channel,
// and the one provider container of the run. The runner creates it after QApplication and asks it for
// the root view.
// The data folder cannot be written (read-only, another user's, a full disk): the program does not start,
// and its text says where and what to do.
class ORVO_APP_EXPORT DataFolderNotWritable : public std::runtime_error {
public:
  explicit DataFolderNotWritable(const QString& text) : std::runtime_error(text.toStdString()) {}
};

class ORVO_APP_EXPORT AppEntry {
public:
  // `arguments` are the program's arguments after its name; the application reads none of them.
  // `touchKeyboard` is the runner's channel to the system's touch keyboard; without one, the recording
  // stand-in serves. Throws when SQLite cannot be loaded, and AlreadyRunning when another copy holds the
  // data folder: the program does not reach its first screen.
  AppEntry(const QString& programFolder, const QStringList& arguments,
           std::shared_ptr<TouchKeyboardChannel> touchKeyboard = nullptr);
  ~AppEntry();
  AppEntry(const AppEntry&) = delete;
  AppEntry& operator=(const AppEntry&) = delete;

  // Builds the root view, owned by `parent`.
  QWidget* createRootView(QWidget* parent);

  const QString& programFolder() const { return programFolder_; }
  ProviderContainer& container() { return *container_; }
  // The question closing the program asks first: sales whose record lives in memory only are lost with the
  // run, so the cashier is told what to note; settled sales whose record the disk keeps unmarked would come
  // back at the next start, so the cashier is told they are settled; the kitchen's memory the disk refused would
  // be lost, so the cashier is told tickets may repeat lines. None when nothing would be lost.
  std::optional<QString> closeWarning();
  // The program stops without asking (the end of the system's session, a terminate signal, a timed quit):
  // the records the disk refused this run are tried once more, and each it still refuses is written to the
  // log with what is needed to find its sale (user, time, lines, total, key), and so is each settled record the
  // disk keeps unmarked and the kitchen's memory it refuses. Answers how many were logged.
  int keepSalesAtStop();

  // The language the program starts in: the one saved under "locale", else the system's when it is
  // English or Arabic, else English.
  static QString startingLanguage(const std::optional<QString>& saved, const QString& systemLocale);

private:
  QString programFolder_;
  // Held for the run: one copy of the program a data folder.
  std::unique_ptr<QLockFile> instanceLock_;
  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<SecretStore> secrets_;
  std::unique_ptr<ProviderContainer> container_;
};

// The unwritable data folder's text, in the words of this system's users.
ORVO_APP_EXPORT QString dataFolderNotWritableText(const QString& dataFolder);

// True when a file can be made in `folder` (made and removed at once).
ORVO_APP_EXPORT bool folderTakesFiles(const QString& folder);

// Loads every font file under `<programFolder>/assets/fonts`; answers how many were loaded.
ORVO_APP_EXPORT int loadShippedFonts(const QString& programFolder);

// Opens and closes an in-memory SQLite database; throws when the library cannot.
ORVO_APP_EXPORT void checkSqliteLoads();

}  // namespace orvo::app
