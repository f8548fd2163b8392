/*
 * Checks how PathPattern matches paths and decodes their parameters. A match without parameters
 * gives an empty map, while a mismatch gives nullopt, so the two must stay distinct.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "backend/routing/path_pattern.h"

namespace orvo::backend {
namespace {

TEST(PathPatternTest, MatchesAndDecodesParameters) {
  struct Case {
    const char* pattern;
    const char* path;
    std::optional<QMap<QString, QString>> params;
  };
  using Params = QMap<QString, QString>;
  // Segments are split before decoding: "x%2Fy" stays one segment and becomes "x/y", while "5/6"
  // is one segment too many.
  const std::vector<Case> cases{
      {"/a/{id}", "/a/5", Params{{"id", "5"}}},
      {"/a/{id}", "/a/x%2Fy", Params{{"id", "x/y"}}},
      {"/a/{id}", "/a/%D9%85%20b", Params{{"id", "م b"}}},
      {"/a/{id}", "/a/a+b", Params{{"id", "a+b"}}},  // '+' is only a space in queries
      {"/a/{id}", "/a/", std::nullopt},              // empty parameter
      {"/a/{id}", "/a/5/6", std::nullopt},
      {"/a/{id}", "/a", std::nullopt},
      {"/a/{id}", "/b/5", std::nullopt},
      {"/a/{id}", "/a/5/", std::nullopt},
      {"/c/{c}/b/{b}", "/c/1/b/2", Params{{"c", "1"}, {"b", "2"}}},
      {"/with space", "/with%20space", Params{}},
      {"/", "/", Params{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathPattern(QString::fromUtf8(c.pattern)).match(QString::fromUtf8(c.path)), c.params)
        << c.pattern << " ~ " << c.path;
  }
}

TEST(PathPatternTest, MalformedPatternsAreRefused) {
  // In order: no leading slash, a repeated name, text before the brace, a brace inside a name, and
  // an unclosed brace. The constructor itself throws, before any path is matched.
  for (const char* pattern : {"a/{id}", "/a/{id}/{id}", "/a/x{id}", "/a/{i{d}", "/a/{id"}) {
    EXPECT_THROW(PathPattern(QString::fromLatin1(pattern)), std::invalid_argument) << pattern;
  }
}

}  // namespace
}  // namespace orvo::backend
