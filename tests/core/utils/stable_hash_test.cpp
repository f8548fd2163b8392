#include <gtest/gtest.h>

#include "core/utils/stable_hash.h"

namespace orvo {
namespace {

TEST(StableHash, KnownFnv1a64Vectors) {
  const struct {
    const char* bytes;
    quint64 hash;
  } cases[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stableHashBytes(QByteArrayView(c.bytes)), c.hash) << c.bytes;
    EXPECT_EQ(stableHash(QString::fromLatin1(c.bytes)), c.hash) << c.bytes;
  }
}

TEST(StableHash, TextIsHashedAsUtf8) {
  const QString arabic = QStringLiteral("شاي");
  EXPECT_EQ(stableHash(arabic), stableHashBytes(arabic.toUtf8()));
  // Bytes above 0x7F are taken unsigned: "é" in Latin-1 (0xE9) and in UTF-8 (0xC3 0xA9) differ.
  EXPECT_NE(stableHashBytes(QByteArrayView("\xE9")), stableHash(QStringLiteral("é")));
  EXPECT_EQ(stableHashBytes(QByteArrayView("\xC3\xA9")), stableHash(QStringLiteral("é")));
  EXPECT_NE(stableHash(QStringLiteral("ab")), stableHash(QStringLiteral("ba")));
}

}  // namespace
}  // namespace orvo
