#pragma once

// Looks visible texts up by translation key in one JSON file per language and keeps the application's
// layout direction in step with the language (right to left for Arabic).
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace orvo {

class TranslationLoader : public QObject {
  Q_OBJECT

 public:
  static inline const QString kEnglish = QStringLiteral("en");
  static inline const QString kArabic = QStringLiteral("ar");

  explicit TranslationLoader(QObject* parent = nullptr);

  // The one loader of the program, which `orvo::tr` reads.
  static TranslationLoader& instance();

  // The languages the program ships, in display order.
  static QStringList supportedLanguages();
  // "ar", "AR" or "ar-SA" give "ar"; anything that is not a shipped language gives "en".
  static QString normalizeLanguage(const QString& code);

  // Reads <assetsDir>/translations/<code>.json for every shipped language, replacing what was loaded
  // before. A missing or unreadable file is logged in one line and leaves that language empty.
  void load(const QString& assetsDir);

  // Switches to the language (unknown codes give English), sets the application's layout direction
  // and emits languageChanged when the language actually changed.
  void setLanguage(const QString& code);
  QString language() const;
  bool isRightToLeft() const { return language() == kArabic; }

  // The text under `key` in the current language's file, else the key itself (there is no fallback to
  // English); every "{name}" whose name is in `args` is replaced by that argument's text. Safe from any
  // thread (a receipt laid out on a worker reports its failures in the current language).
  QString translate(const QString& key, const QVariantMap& args = {}) const;

 Q_SIGNALS:
  void languageChanged(const QString& code);

 private:
  const nlohmann::json& tableFor(const QString& code) const;

  mutable QReadWriteLock lock_;  // guards the tables and the language
  nlohmann::json english_ = nlohmann::json::object();
  nlohmann::json arabic_ = nlohmann::json::object();
  QString language_ = kEnglish;
};

// Shorthand for widgets: the process-wide loader's translation of `key`.
QString tr(const QString& key, const QVariantMap& args = {});

}  // namespace orvo
