// The translation files that ship beside the program: both parse, carry the same keys, keep every
// level sorted by key, and give real texts through the loader.
#include "platform/l10n/translation_loader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "support/test_paths.h"

namespace orvo {
namespace {

using ordered = nlohmann::ordered_json;

ordered readShipped(const QString& code) {
  QFile file(test::sourcePath(QStringLiteral("assets/translations/") + code + QStringLiteral(".json")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
  const QByteArray bytes = file.readAll();
  return ordered::parse(bytes.constBegin(), bytes.constEnd());
}

// Dotted paths of every text; fails the test on an unsorted level, an empty text or a non-text leaf.
void collectKeys(const ordered& node, const std::string& prefix, std::set<std::string>& keys) {
  std::string previous;
  for (const auto& [name, value] : node.items()) {
    EXPECT_LT(previous, name) << "unsorted or duplicate key under '" << prefix << "'";
    previous = name;
    const std::string path = prefix.empty() ? name : prefix + "." + name;
    if (value.is_object()) {
      collectKeys(value, path, keys);
    } else {
      EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << path;
      keys.insert(path);
    }
  }
}

TEST(ShippedTranslations, SameSortedKeysInBothLanguages) {
  std::set<std::string> english;
  std::set<std::string> arabic;
  collectKeys(readShipped(QStringLiteral("en")), "", english);
  collectKeys(readShipped(QStringLiteral("ar")), "", arabic);
  EXPECT_FALSE(english.empty());
  EXPECT_EQ(english, arabic);
}

TEST(ShippedTranslations, LoaderReadsBothLanguages) {
  TranslationLoader loader;
  loader.load(test::sourcePath(QStringLiteral("assets")));
  loader.setLanguage(QStringLiteral("en"));
  const QString english = loader.translate(QStringLiteral("pos.menu.arabic"));
  loader.setLanguage(QStringLiteral("ar"));
  const QString arabic = loader.translate(QStringLiteral("pos.menu.arabic"));
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);

  EXPECT_EQ(english, QStringLiteral("Arabic"));
  EXPECT_EQ(arabic, u"العربية"_qs);
}

}  // namespace
}  // namespace orvo
