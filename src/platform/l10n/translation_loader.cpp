/*
 * Loads one JSON table per language, finds a text by key in the current language's table and fills
 * in its named arguments. One lock covers the tables and the language: load() and setLanguage()
 * write under it, translate() and language() read under it. Until load() has run both tables are
 * empty objects, so translate() returns the key it was given.
 */
#include "platform/l10n/translation_loader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <optional>
#include <utility>
#include <string>

namespace orvo {

namespace {

using nlohmann::json;

// Both failures give an empty object, never a discarded value, so lookUp() can search the result
// like any other table.
json readTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << "[translations] cannot open" << path << "-" << file.errorString();
    return json::object();
  }
  const QByteArray bytes = file.readAll();
  json table = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
  if (table.is_discarded() || !table.is_object()) {
    qWarning().noquote() << "[translations] not a JSON object:" << path;
    return json::object();
  }
  return table;
}

// The whole key at the top level first, then the dotted parts through nested objects.
std::optional<QString> lookUp(const json& table, const QString& key) {
  const std::string whole = key.toStdString();
  if (const auto it = table.find(whole); it != table.end() && it->is_string()) {
    return QString::fromStdString(it->get_ref<const std::string&>());
  }
  const json* node = &table;
  // With {"menu":{"open":"Open"}}, "menu.open" steps through "menu" to the string, while "menu"
  // alone ends on an object and counts as not found.
  for (const QString& part : key.split(QLatin1Char('.'))) {
    if (!node->is_object()) return std::nullopt;
    const auto it = node->find(part.toStdString());
    if (it == node->end()) return std::nullopt;
    node = &*it;
  }
  if (!node->is_string()) return std::nullopt;
  return QString::fromStdString(node->get_ref<const std::string&>());
}

// One pass from left to right, so text that an argument brings in is never substituted again.
QString fillArguments(const QString& text, const QVariantMap& args) {
  if (args.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0) break;
    const QString name = text.mid(open + 1, close - open - 1);
    const auto it = args.constFind(name);
    if (it == args.constEnd()) {
      // Not an argument: keep the brace and look for the next one right after it.
      out += text.mid(pos, open + 1 - pos);
      // Moving past the brace alone lets "{{name}" still match: the first try reads "{name", the
      // second "name".
      pos = open + 1;
      continue;
    }
    out += text.mid(pos, open - pos);
    out += it->toString();
    // The search goes on in text, not in out: "{a} {b}" with a = "{b}" and b = "1" gives "{b} 1".
    pos = close + 1;
  }
  // Copies what follows the last replacement, including a brace that is never closed.
  out += text.mid(pos);
  return out;
}

}  // namespace

TranslationLoader::TranslationLoader(QObject* parent) : QObject(parent) {}

TranslationLoader& TranslationLoader::instance() {
  static TranslationLoader loader;
  return loader;
}

QStringList TranslationLoader::supportedLanguages() { return {kEnglish, kArabic}; }

QString TranslationLoader::normalizeLanguage(const QString& code) {
  QString primary = code.trimmed().toLower();
  const qsizetype cut = primary.indexOf(QRegularExpression(QStringLiteral("[-_]")));
  if (cut >= 0) primary.truncate(cut);
  return supportedLanguages().contains(primary) ? primary : kEnglish;
}

void TranslationLoader::load(const QString& assetsDir) {
  const QDir folder(QDir(assetsDir).filePath(QStringLiteral("translations")));
  // Both files are read and parsed before the lock is taken, so readers wait only for the two
  // moves.
  json english = readTable(folder.filePath(kEnglish + QStringLiteral(".json")));
  json arabic = readTable(folder.filePath(kArabic + QStringLiteral(".json")));
  const QWriteLocker locked(&lock_);
  english_ = std::move(english);
  arabic_ = std::move(arabic);
}

void TranslationLoader::setLanguage(const QString& code) {
  const QString next = normalizeLanguage(code);
  // Set before the comparison below: language_ starts as English, so a first call with "en"
  // returns early yet must still set the direction.
  QGuiApplication::setLayoutDirection(next == kArabic ? Qt::RightToLeft : Qt::LeftToRight);
  {
    const QWriteLocker locked(&lock_);
    if (next == language_) return;
    language_ = next;
  }
  // Emitted after the lock is released, because a directly connected slot that calls translate()
  // or language() would otherwise block on it.
  Q_EMIT languageChanged(next);
}

QString TranslationLoader::language() const {
  const QReadLocker locked(&lock_);
  return language_;
}

const nlohmann::json& TranslationLoader::tableFor(const QString& code) const {
  // The reference points into a guarded table, so the caller must hold lock_ for as long as it
  // uses it.
  return code == kArabic ? arabic_ : english_;
}

QString TranslationLoader::translate(const QString& key, const QVariantMap& args) const {
  // Only the current language's file: a key it lacks shows as the key itself, so a missing text is seen.
  std::optional<QString> text;
  {
    const QReadLocker locked(&lock_);
    // lookUp() returns its own copy of the text, so the arguments can be filled in after the lock
    // is gone.
    text = lookUp(tableFor(language_), key);
  }
  if (!text) return key;
  return fillArguments(*text, args);
}

QString tr(const QString& key, const QVariantMap& args) {
  return TranslationLoader::instance().translate(key, args);
}

}  // namespace orvo
