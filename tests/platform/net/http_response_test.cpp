/*
 * Checks how raw body bytes and a Content-Type value become a Json value. One table compares the
 * dumped text of the result, the other its kind, so three outcomes show up: parsed JSON, a string
 * holding the text, or null for an empty body. No server is needed because decodeBody is called
 * directly.
 */
#include <gtest/gtest.h>

#include "platform/net/http_response.h"

namespace orvo::net {
namespace {

TEST(HttpResponseDecodeTest, DecodesByContentType) {
  struct Case {
    const char* label;
    QByteArray body;
    QString contentType;
    std::string expectedDump;  // key order and number kinds matter
  };
  // The byte e9 is é in ISO-8859-1, so a decoder that honours the charset turns it into the UTF-8
  // pair c3 a9 in the dump.
  const Case cases[] = {
      {"json object keeps key order and number kinds", R"({"z":1,"a":2.0,"m":"x"})", "application/json",
       R"({"z":1,"a":2.0,"m":"x"})"},
      {"json with charset and upper case", "[1,2]", "Application/JSON; charset=UTF-8", "[1,2]"},
      {"json:api media type", R"({"data":[]})", "application/vnd.api+json", R"({"data":[]})"},
      {"json that does not parse becomes text", "<html>oops</html>", "application/json", R"("<html>oops</html>")"},
      {"json content type is needed", R"({"a":1})", "text/plain", R"("{\"a\":1}")"},
      {"no content type is text", "hello", "", R"("hello")"},
      {"empty body is null", "", "application/json", "null"},
      {"empty text body is null", "", "text/plain", "null"},
      {"charset of a text body is honoured", QByteArray("caf\xe9"), "text/plain; charset=ISO-8859-1",
       "\"caf\xc3\xa9\""},
      {"quoted charset", QByteArray("caf\xe9"), "text/plain; charset=\"iso-8859-1\"", "\"caf\xc3\xa9\""},
      {"utf-8 text stays intact", QByteArray("\xd9\x82\xd9\x87\xd9\x88\xd8\xa9"), "text/plain",
       "\"\xd9\x82\xd9\x87\xd9\x88\xd8\xa9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(HttpResponse::decodeBody(c.body, c.contentType).dump(), c.expectedDump);
  }
}

TEST(HttpResponseDecodeTest, AnAnswerNestedTooDeepIsNotParsed) {
  struct Case {
    const char* label;
    int depth;
    bool parsed;
  };
  const Case cases[] = {{"2,000 lists deep", 2000, false}, {"at the nesting cap", 63, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The lists sit inside an outer object, so depth 63 makes 64 nested levels. The brackets
    // balance at both depths, which leaves the nesting as the sole reason for a refusal.
    const QByteArray body = R"({"x":)" + QByteArray(c.depth, '[') + QByteArray(c.depth, ']') + R"(,"data":[]})";
    const Json data = HttpResponse::decodeBody(body, QStringLiteral("application/json"));
    EXPECT_EQ(data.is_object(), c.parsed);
    if (!c.parsed) {
      EXPECT_TRUE(data.is_string());  // treated as any answer that is not JSON: its text
    }
  }
}

}  // namespace
}  // namespace orvo::net
