// How the invoices client reads the back end's answers.
#include <gtest/gtest.h>

#include "core/models/api_exception.h"
#include "core/services/invoices_api.h"

namespace orvo {
namespace {

InvoiceRecord record(const char* body) { return InvoicesApi::recordFromAnswer(Json::parse(body)); }

TEST(InvoicesApiAnswers, OneInvoiceInEveryShape) {
  struct Case {
    const char* name;
    const char* body;
    QString id;
    const char* raw;
  };
  // An irn or qr beside the nested invoice is carried into it, here replacing a null irn, while
  // other is dropped. Without an id of its own the invoice takes invoice_id 7, not the wrapper's
  // id 99. For a JSON:API resource the outer id 31 overrides the id 1 among the attributes.
  const Case cases[] = {
      {"nested invoice beside its artefacts",
       R"({"data": {"invoice": {"id": 5, "total": 115, "irn": null}, "irn": "1045", "qr": "AQ==", "other": 1}})", "5",
       R"({"id":5,"total":115,"irn":"1045","qr":"AQ=="})"},
      {"nested invoice without its own id", R"({"data": {"invoice": {"total": 10}, "invoice_id": 7, "id": 99}})", "7",
       R"({"total":10,"id":7})"},
      {"only an invoice id", R"({"data": {"invoice_id": 9}})", "9", R"({"invoice_id":9,"id":9})"},
      {"plain record", R"({"id": "12", "status": "issued"})", "12", R"({"id":"12","status":"issued"})"},
      {"JSON:API resource",
       R"({"data": {"type": "invoices", "id": "31", "attributes": {"id": 1, "ref": "R31"}, "links": {}}})", "31",
       R"({"id":"31","ref":"R31"})"},
      {"JSON:API resource at the top", R"({"attributes": {"ref": "R8"}, "id": 8})", "8", R"({"ref":"R8","id":8})"},
  };
  for (const Case& c : cases) {
    const InvoiceRecord r = record(c.body);
    EXPECT_EQ(r.id, c.id) << c.name;
    // Comparing the dumped text also pins the member order and whether an id stays a number or
    // text.
    EXPECT_EQ(r.raw.dump(), c.raw) << c.name;
  }
}

TEST(InvoicesApiAnswers, AnswerWithoutAnInvoiceIdFails) {
  // A null id and an empty invoice_id count as missing, and so do answers that are not objects.
  for (const char* body : {R"({})", R"({"data": {"total": 5}})", R"({"data": {"id": null, "invoice_id": ""}})", R"([1])",
                           R"("created")"}) {
    try {
      record(body);
      ADD_FAILURE() << body;
    } catch (const ApiException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Unexpected invoice response from server.")) << body;
    }
  }
}

TEST(InvoicesApiAnswers, ListRows) {
  const QList<InvoiceRecord> rows = InvoicesApi::recordsFromList(Json::parse(R"({"data": [
      {"type": "invoices", "id": "3", "attributes": {"total": 20, "id": 1}},
      {"id": 4, "invoice": {"id": 9}},
      {"total": 5},
      "text",
      {"id": 5.0}]})"));
  // The row without an id and the bare text are skipped; stopping here also guards the indexing
  // below.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (InvoiceRecord{"3", Json::parse(R"({"total": 20, "id": "3"})")}));
  // Unlike in a single answer, a nested invoice is not unwrapped: the row's own id 4 wins over 9.
  EXPECT_EQ(rows[1], (InvoiceRecord{"4", Json::parse(R"({"id": 4, "invoice": {"id": 9}})")}));
  EXPECT_EQ(rows[2].id, QStringLiteral("5.0"));
}

TEST(InvoicesApiAnswers, LineItems) {
  struct Case {
    const char* raw;
    const char* lines;
  };
  // A list wins even when empty, so items [] hides lines; items "none" is not a list, so
  // invoice_items is read. There the 2 is skipped and the resource is flattened to its attributes
  // plus its id.
  const Case cases[] = {
      {R"({"items": [], "lines": [{"id": 1}]})", R"([])"},
      {R"({"items": "none", "invoice_items": [{"id": 1}, 2, {"type": "lines", "id": 3, "attributes": {"qty": 2}}]})",
       R"([{"id":1},{"qty":2,"id":3}])"},
      {R"({"attributes": {"lines": [{"id": 4}]}, "id": 1})", R"([{"id":4}])"},
      {R"({"total": 5})", R"([])"},
  };
  for (const Case& c : cases) {
    Json lines = Json::array();
    for (const Json& line : InvoicesApi::extractLineItems(Json::parse(c.raw))) lines.push_back(line);
    EXPECT_EQ(lines.dump(), c.lines) << c.raw;
  }
}

}  // namespace
}  // namespace orvo
