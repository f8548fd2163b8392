/*
 * Checks that text put into a URL path stays a single segment. The first test compares the
 * encoder's output with exact strings; the second builds a whole URL around hostile text,
 * normalises it and reads the segment back.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "core/utils/path_segment.h"

namespace orvo {
namespace {

TEST(EncodePathSegment, EncodesEverythingButUnreservedCharacters) {
  // "%25" is the escaped percent sign, so "%252E" decodes once to "%2E" and not to a dot. Only the
  // exact segments "." and ".." are escaped twice here; "..." and "a..b" pass unchanged.
  const struct {
    QString segment;
    const char* encoded;
  } cases[] = {
      {QStringLiteral("INV-2024_01.a~b"), "INV-2024_01.a~b"},
      {QStringLiteral("42"), "42"},
      {QStringLiteral("a/b"), "a%2Fb"},
      {QStringLiteral("x y"), "x%20y"},
      {QStringLiteral("a?b#c%d"), "a%3Fb%23c%25d"},
      {QStringLiteral("a+b&c=d;e"), "a%2Bb%26c%3Dd%3Be"},
      {QStringLiteral("..\\x"), "..%5Cx"},
      {QStringLiteral("شاي"), "%D8%B4%D8%A7%D9%8A"},
      {QStringLiteral("."), "%252E"},
      {QStringLiteral(".."), "%252E%252E"},
      {QStringLiteral("..."), "..."},
      {QStringLiteral("a..b"), "a..b"},
      {QString(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(encodePathSegment(c.segment), c.encoded) << c.encoded;
}

// The encoded segment goes through QUrl (which decodes escaped unreserved characters) and path
// normalisation, as a request does, and still stays one segment in its place.
TEST(EncodePathSegment, StaysOneSegmentThroughQUrlAndNormalisation) {
  for (const QString& hostile :
       {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../admin"), QStringLiteral("a/../../b"),
        QStringLiteral("x?y=1#frag"), QStringLiteral("%2e%2e"), QStringLiteral("%2F"), QStringLiteral("شاي 1")}) {
    const QUrl url = QUrl(QStringLiteral("https://api.example.test/v1/invoices/") + encodePathSegment(hostile) +
                          QStringLiteral("/print"))
                         .adjusted(QUrl::NormalizePathSegments);
    const std::string shown = url.toString(QUrl::FullyEncoded).toStdString();
    ASSERT_TRUE(url.isValid()) << shown;
    EXPECT_FALSE(url.hasQuery()) << shown;
    EXPECT_FALSE(url.hasFragment()) << shown;
    // The path starts with a slash, so the split gives "", "v1", "invoices", the segment and
    // "print": 5 entries. A bare slash inside the segment would add one, and a resolved ".." would
    // remove two.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    ASSERT_EQ(segments.size(), 5) << shown;
    EXPECT_EQ(segments[1], "v1") << shown;
    EXPECT_EQ(segments[2], "invoices") << shown;
    EXPECT_EQ(segments[4], "print") << shown;
    // What the back end reads after decoding the segment once: never a dot segment.
    const QString decoded = QUrl::fromPercentEncoding(segments[3].toLatin1());
    EXPECT_NE(decoded, ".") << shown;
    EXPECT_NE(decoded, "..") << shown;
    // The two dot segments come back as "%2E" and "%2E%2E" after one decoding, so only the other
    // inputs can be compared with what went in.
    if (hostile != u"." && hostile != u"..") {
      EXPECT_EQ(decoded, hostile) << shown;
    }
  }
}

}  // namespace
}  // namespace orvo
