#pragma once

#include <QString>
#include <QStringList>

#include "app/orvo_app_export.h"

class QWidget;

namespace orvo::app {

// The application's entry: everything the program sets up once before its first window exists
// (fonts, deployment values, translations, preference store, provider container). The runner
// creates it after QApplication and asks it for the root view.
class ORVO_APP_EXPORT AppEntry {
public:
  // `arguments` are the program's arguments after its name; the application reads none of them.
  AppEntry(const QString& programFolder, const QStringList& arguments);
  ~AppEntry();
  AppEntry(const AppEntry&) = delete;
  AppEntry& operator=(const AppEntry&) = delete;

  // Builds the root view, owned by `parent`.
  QWidget* createRootView(QWidget* parent);

  const QString& programFolder() const { return programFolder_; }

private:
  QString programFolder_;
};

// Loads every font file under `<programFolder>/assets/fonts`; answers how many were loaded.
ORVO_APP_EXPORT int loadShippedFonts(const QString& programFolder);

}  // namespace orvo::app
