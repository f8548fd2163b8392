// How long a table has been taken, as a tile shows it: the same steps as the short duration, in the units
// of the screen's language, so an Arabic tile never reads "959d 20h".
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "features/pos/orders/pos_table_actions.h"
#include "platform/l10n/translation_loader.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;

TEST(OccupiedDurationText, ReadsInTheUnitsOfTheScreensLanguage) {
  const struct {
    std::chrono::milliseconds duration;
    const char* english;
    const char* arabic;
  } cases[] = {
      {30s, "< 1 min", "أقل من دقيقة"},
      {59min, "59 min", "59 د"},
      {60min, "1h", "1 س"},
      {61min, "1h 1m", "1 س 1 د"},
      {959 * 1440min + 20h + 5min, "959d 20h", "959 ي 20 س"},
  };
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  test::useShippedTranslations();
  for (const auto& c : cases) {
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(formatOccupiedShortText(c.duration), QString::fromUtf8(c.english));
    EXPECT_EQ(formatOccupiedShortText(c.duration), formatOccupiedShort(c.duration));
    TranslationLoader::instance().setLanguage(QStringLiteral("ar"));
    const QString arabic = formatOccupiedShortText(c.duration);
    EXPECT_EQ(arabic, QString::fromUtf8(c.arabic));
    EXPECT_FALSE(arabic.contains(latin)) << arabic.toStdString();
  }
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo
