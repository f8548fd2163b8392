/*
 * resolveApiLang gives "ar" for a code starting with those letters, ignoring case and leading
 * blanks, as in "  ar_SA", and "en" otherwise, so "zh-ar" and an empty code give "en".
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/utils/api_lang.h"

namespace orvo {
namespace {

TEST(ResolveApiLang, ArabicCodesInAnyCaseElseEnglish) {
  const struct {
    const char* code;
    const char* lang;
  } cases[] = {
      {"ar", "ar"}, {"AR", "ar"}, {"  ar_SA", "ar"}, {"Ar-EG", "ar"}, {"arabic", "ar"},
      {"", "en"},   {"  ", "en"}, {"en", "en"},      {"fr", "en"},    {"a r", "en"}, {"zh-ar", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveApiLang(QString::fromUtf8(c.code)), QString::fromUtf8(c.lang)) << c.code;
  }
}

}  // namespace
}  // namespace orvo
