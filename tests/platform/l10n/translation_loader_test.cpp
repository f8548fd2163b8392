/*
 * Checks the loader that turns dotted keys into texts for the current language, using small
 * translation files written to a temporary folder. The order is to write the files, load the
 * folder, set the language and then translate. A key without a usable text in the current language
 * comes back as the key itself, with no detour through English. Setting the language also changes
 * the application's layout direction, which is state shared by the whole process, so tests that
 * switch to Arabic put it back to left to right.
 */
#include "platform/l10n/translation_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace orvo {
namespace {

// Writes <dir>/translations/<code>.json with the given raw text.
void writeTranslation(const QTemporaryDir& dir, const QString& code, const QByteArray& text) {
  QDir(dir.path()).mkpath(QStringLiteral("translations"));
  QFile file(dir.filePath(QStringLiteral("translations/") + code + QStringLiteral(".json")));
  // In a helper a failed ASSERT only returns from the helper; the calling test is marked as failed
  // but goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

class TranslationLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The title is present both as a flat dotted key and as a nested path, with different texts,
    // so a lookup shows which one wins. The plain number and the English-only key feed the rows
    // that expect the key back.
    writeTranslation(dir_, QStringLiteral("en"), R"({
      "pos.cart.title": "Flat cart",
      "pos": {
        "cart": { "title": "Nested cart", "total": "Total {amount} for {name}" },
        "only_english": "English only",
        "braces": "{a} and {b} and {unknown}"
      },
      "number": 5
    })");
    writeTranslation(dir_, QStringLiteral("ar"), R"({
      "pos": { "cart": { "title": "السلة", "total": "المجموع {amount} لـ {name}" } }
    })");
    loader_.load(dir_.path());
  }

  // The direction belongs to the application, not to the loader, so it would otherwise stay right
  // to left for later tests.
  void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

  QTemporaryDir dir_;
  TranslationLoader loader_;
};

TEST_F(TranslationLoaderTest, LooksKeysUpInTheCurrentLanguage) {
  struct Case {
    const char* name;
    QString language;
    QString key;
    QVariantMap args;
    QString expected;
  };
  // In the row on repeated substitution, "a" is given the text "{b}". One pass over the template
  // gives "{b} and B"; replacing one argument after the other could give "B and B". A placeholder
  // without an argument stays as written.
  const Case cases[] = {
      {"flat key wins over nested", "en", "pos.cart.title", {}, "Flat cart"},
      {"nested dotted lookup", "ar", "pos.cart.title", {}, u"السلة"_qs},
      {"named arguments", "en", "pos.cart.total", {{"amount", "SAR 5.00"}, {"name", "Ali"}},
       "Total SAR 5.00 for Ali"},
      {"arguments in arabic", "ar", "pos.cart.total", {{"amount", 7}, {"name", "Ali"}}, u"المجموع 7 لـ Ali"_qs},
      {"argument text is not substituted again", "en", "pos.braces", {{"a", "{b}"}, {"b", "B"}},
       "{b} and B and {unknown}"},
      {"a key missing in arabic shows itself, not the english text", "ar", "pos.only_english", {},
       "pos.only_english"},
      {"missing key shows itself", "ar", "pos.nowhere.at_all", {}, "pos.nowhere.at_all"},
      {"a prefix of a nested key is no text", "en", "pos.cart", {}, "pos.cart"},
      {"a path through a text is no text", "en", "pos.only_english.deeper", {}, "pos.only_english.deeper"},
      {"a value that is no text shows the key", "en", "number", {}, "number"},
      {"empty key", "en", "", {}, ""},
  };
  for (const Case& c : cases) {
    // The rows share one loader and switch between languages, so each has to set its own.
    loader_.setLanguage(c.language);
    EXPECT_EQ(loader_.translate(c.key, c.args), c.expected) << c.name;
  }
}

TEST_F(TranslationLoaderTest, UnknownOrRegionalCodesNormalise) {
  struct Case {
    QString code;
    QString expected;
  };
  // Case, outer spaces and a region after a dash or underscore are ignored, but "arabic" falls
  // back to English, so matching on the first two letters would be wrong. "fr" follows an Arabic
  // row, so its fallback is a real switch and not a leftover.
  const Case cases[] = {{"ar", "ar"},    {" AR ", "ar"}, {"ar-SA", "ar"}, {"ar_EG", "ar"},
                        {"fr", "en"},    {"", "en"},     {"arabic", "en"}, {"en-GB", "en"}};
  for (const Case& c : cases) {
    loader_.setLanguage(c.code);
    EXPECT_EQ(loader_.language(), c.expected) << c.code.toStdString();
  }
}

TEST_F(TranslationLoaderTest, SwitchingLanguageFlipsLayoutDirectionAndSignalsOnce) {
  QSignalSpy changed(&loader_, &TranslationLoader::languageChanged);

  loader_.setLanguage(QStringLiteral("ar"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(loader_.isRightToLeft());
  loader_.setLanguage(QStringLiteral("ar"));  // no change: no second signal

  loader_.setLanguage(QStringLiteral("en"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

  // Three calls but two real changes: to Arabic and back to English. Each signal carries the new
  // language code.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("ar"));
  EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("en"));
}

TEST(TranslationLoaderFiles, BrokenOrMissingFilesShowKeys) {
  struct Case {
    const char* name;
    QByteArray english;  // empty: file missing
    QByteArray arabic;
    QString expectedInArabic;
  };
  // The first three rows have a good English text for the key, yet Arabic still shows the key, so
  // a damaged file is never covered up by the other language.
  const Case cases[] = {
      {"broken arabic shows the key", R"({"a": {"b": "English"}})", "{ not json", "a.b"},
      {"arabic that is no object shows the key", R"({"a": {"b": "English"}})", R"(["a.b"])", "a.b"},
      {"missing arabic shows the key", R"({"a": {"b": "English"}})", "", "a.b"},
      {"both broken show the key", "{", "{", "a.b"},
      {"both missing show the key", "", "", "a.b"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    // The folder is made even when no file goes into it, so the last row tests missing files in an
    // existing folder.
    QDir(dir.path()).mkpath(QStringLiteral("translations"));
    if (!c.english.isEmpty()) writeTranslation(dir, QStringLiteral("en"), c.english);
    if (!c.arabic.isEmpty()) writeTranslation(dir, QStringLiteral("ar"), c.arabic);
    TranslationLoader loader;
    loader.load(dir.path());
    loader.setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(loader.translate(QStringLiteral("a.b")), c.expectedInArabic) << c.name;
  }
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(TranslationLoaderFiles, ReloadReplacesEarlierTexts) {
  QTemporaryDir dir;
  writeTranslation(dir, QStringLiteral("en"), R"({"k": "first"})");
  TranslationLoader loader;
  loader.load(dir.path());
  // No language has been set on this loader, so the lookup also relies on English being the
  // default.
  EXPECT_EQ(loader.translate(QStringLiteral("k")), QStringLiteral("first"));

  QFile::remove(dir.filePath(QStringLiteral("translations/en.json")));
  // With the file gone, loading again must drop the text read earlier; keeping it would still
  // answer "first" below.
  loader.load(dir.path());
  EXPECT_EQ(loader.translate(QStringLiteral("k")), QStringLiteral("k"));
}

TEST(TranslationLoaderInstance, FreeFunctionReadsTheProcessWideLoader) {
  QTemporaryDir dir;
  writeTranslation(dir, QStringLiteral("en"), R"({"greeting": "Hello {name}"})");
  TranslationLoader& loader = TranslationLoader::instance();
  // tr takes no loader argument, so it can find the texts loaded here only if instance hands out
  // the same object each time.
  EXPECT_EQ(&loader, &TranslationLoader::instance());
  loader.load(dir.path());
  loader.setLanguage(QStringLiteral("en"));
  EXPECT_EQ(orvo::tr(QStringLiteral("greeting"), {{QStringLiteral("name"), QStringLiteral("Sara")}}),
            QStringLiteral("Hello Sara"));
  EXPECT_EQ(orvo::tr(QStringLiteral("absent.key")), QStringLiteral("absent.key"));
}

}  // namespace
}  // namespace orvo
