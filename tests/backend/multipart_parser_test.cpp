/*
 * Runs hand-written bodies and header values through parseMultipart and headerParameter. A
 * well-formed body yields its parts in body order, and a malformed one yields no value at all,
 * which differs from the empty list of a form without parts. The tests share no state.
 */
#include <gtest/gtest.h>

#include "backend/http/multipart_parser.h"

namespace orvo::backend {
namespace {

TEST(MultipartParserTest, ReadsFieldsAndFilesInOrder) {
  // The second part's data starts with a CRLF and "--Xy", which is only a prefix of the delimiter
  // "--XyZ", so a parser that cut at a partial match would end that part early. Both "a" fields
  // must survive, as repeated names are not merged.
  const QByteArray body =
      "preamble\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"a\"\r\n\r\n"
      "1\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"a\"\r\n\r\n"
      "\r\n--Xy not the boundary\r\n"
      "--XyZ\r\n"
      "content-disposition: form-data; name=\"f\"; filename=\"semi;colon \\\"q\\\".txt\"\r\n"
      "Content-Type: text/plain\r\n\r\n"
      "line1\r\nline2\r\n"
      "--XyZ--\r\n"
      "epilogue";
  const auto parts = parseMultipart("multipart/form-data; boundary=\"XyZ\"", body);
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0].name, QStringLiteral("a"));
  EXPECT_EQ((*parts)[0].data, "1");
  EXPECT_EQ((*parts)[1].name, QStringLiteral("a"));
  EXPECT_EQ((*parts)[1].data, "\r\n--Xy not the boundary");
  EXPECT_EQ((*parts)[2].fileName, QStringLiteral("semi;colon \"q\".txt"));
  EXPECT_EQ((*parts)[2].contentType, "text/plain");
  // The CRLF before a delimiter belongs to the delimiter: the data "line1\r\nline2\r\n" loses its
  // last line break and keeps the inner one.
  EXPECT_EQ((*parts)[2].data, "line1\r\nline2");
}

TEST(MultipartParserTest, EmptyFormHasNoParts) {
  const auto parts = parseMultipart("multipart/form-data; boundary=b", "--b--\r\n");
  ASSERT_TRUE(parts.has_value());
  EXPECT_TRUE(parts->empty());
}

TEST(MultipartParserTest, MalformedBodiesAreRefused) {
  struct Case {
    const char* name;
    QByteArray contentType;
    QByteArray body;
  };
  const QByteArray part = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
  // part.mid(5) drops the five bytes "--b\r\n", so the last body opens with "--bxx\r\n" and
  // differs from a good one only there.
  const Case cases[] = {
      {"no boundary", "multipart/form-data", part + "--b--"},
      {"empty boundary", "multipart/form-data; boundary=", part + "--b--"},
      {"no closing delimiter", "multipart/form-data; boundary=b", part},
      {"boundary never appears", "multipart/form-data; boundary=zz", part + "--b--"},
      {"part without name", "multipart/form-data; boundary=b",
       "--b\r\nContent-Disposition: form-data\r\n\r\n1\r\n--b--"},
      {"part without headers", "multipart/form-data; boundary=b", "--b\r\n\r\n1\r\n--b--"},
      {"garbage after delimiter", "multipart/form-data; boundary=b", "--bxx\r\n" + part.mid(5) + "--b--"},
  };
  for (const Case& c : cases) EXPECT_FALSE(parseMultipart(c.contentType, c.body).has_value()) << c.name;
}

TEST(MultipartParserTest, HeaderParameterHandlesQuotingAndCase) {
  // A semicolon inside quotes does not end the value, and the parameter name matches in any case.
  EXPECT_EQ(headerParameter("form-data; NAME=\"a;b\"; filename=x", "name"), QByteArray("a;b"));
  EXPECT_EQ(headerParameter("form-data; name=\"a;b\"; filename=x", "filename"), QByteArray("x"));
  EXPECT_EQ(headerParameter("form-data; filename=x", "name"), std::nullopt);
  // "name" must not be found inside "filename".
  EXPECT_EQ(headerParameter("form-data; filename=\"f\"", "name"), std::nullopt);
}

}  // namespace
}  // namespace orvo::backend
