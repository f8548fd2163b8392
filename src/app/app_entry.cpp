#include "app/app_entry.h"

#include <QDir>
#include <QFontDatabase>

#include "app/root_view.h"
#include "core/config/deployment_config.h"
#include "platform/l10n/translation_loader.h"

namespace orvo::app {

int loadShippedFonts(const QString& programFolder) {
  const QDir fonts(QDir(programFolder).filePath(QStringLiteral("assets/fonts")));
  int loaded = 0;
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

AppEntry::AppEntry(const QString& programFolder, const QStringList& /*arguments*/) : programFolder_(programFolder) {
  loadShippedFonts(programFolder_);
  DeploymentConfig::install(DeploymentConfig::load(programFolder_));
  TranslationLoader::instance().load(QDir(programFolder_).filePath(QStringLiteral("assets")));
}

AppEntry::~AppEntry() = default;

QWidget* AppEntry::createRootView(QWidget* parent) { return new RootView(parent); }

}  // namespace orvo::app
