/*
 * Checks the reading of open invoices listed in the error body of a refused close, and the
 * decisions drawn from each row. parseListFromCloseError finds the list and fromApiRow turns a
 * record into an OpenInvoiceBlocker; free functions then derive the id to act on, whether the row
 * is a draft, whether it can be paid or released, and its display text. The central rule is that a
 * number equal to the IRN is not accepted as the id to act on.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/open_invoice_blocker.h"

namespace orvo {
namespace {

using OptId = std::optional<qint64>;
const OptId kNoId;

OpenInvoiceBlocker row(const char* json) { return OpenInvoiceBlocker::fromApiRow(Json::parse(json)); }

TEST(OpenInvoiceBlockerList, AcceptedBodyShapes) {
  // The list may stand at the top level or under "data", and a null at the top does not hide the
  // nested one. A bare array or a single object is not accepted, and entries that are not objects
  // are skipped.
  const struct {
    const char* body;
    int count;
  } cases[] = {
      {R"("open_invoices")", 0},
      {R"([{"id": 1}])", 0},
      {R"(null)", 0},
      {R"({"open_invoices": null, "data": {"open_invoices": [{"id": 1}]}})", 1},
      {R"({"message": "x", "open_invoices": [{"id": 1}, 5, "a", {"id": 2}]})", 2},
      {R"({"open_invoices": {"id": 1}})", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenInvoiceBlocker::parseListFromCloseError(Json::parse(c.body)).size(), c.count) << c.body;
  }
}

TEST(OpenInvoiceBlockerRow, RecordKeysAndTheirRules) {
  // An "id" equal to the IRN is discarded, while an explicit "invoice_id" such as 1005 is kept but
  // does not resolve. A draft id takes the place of the invoice id: 12 and 40 give 12 in both.
  // Releasing needs a resolved id; paying needs a row that is not a draft and has an id or an IRN,
  // so the first row can be paid but not released.
  const struct {
    const char* json;
    OptId invoiceId, draftId, resolved;
    bool isDraft, canPay, canRelease;
    QString ref;
  } cases[] = {
      {R"({"id": 57, "irn": "57"})", kNoId, kNoId, kNoId, false, true, false, "57"},
      {R"({"id": 57, "irn": "INV-57"})", 57, kNoId, 57, false, true, true, "INV-57"},
      {R"({"id": 57, "irn": "Draft", "ref": "T4"})", 57, 57, 57, true, false, true, "Draft · T4"},
      {R"({"invoice_id": "88", "draft_invoice_id": 0})", 88, 88, 88, false, true, true, "—"},
      {R"({"tag": {"invoice": {"id": "31"}}, "ref": "Table 4"})", 31, 31, 31, false, true, true, "Table 4"},
      {R"({"invoice_id": 1005, "irn": "1005", "ref": "R9"})", 1005, 1005, kNoId, false, true, false, "1005 / R9"},
      {R"({"draft_invoice_id": 12, "invoice_id": 40, "status": "DRAFT"})", 12, 12, 12, true, false, true, "—"},
      {R"({"invoice": {"invoice_id": 7}, "draft": true})", 7, 7, 7, true, false, true, "—"},
      {R"({"status": "unpaid", "amount": "12.50"})", kNoId, kNoId, kNoId, false, false, false, "—"},
      {R"({"id": "x", "irn": "draft"})", kNoId, kNoId, kNoId, true, false, false, "Draft"},
  };
  for (const auto& c : cases) {
    const OpenInvoiceBlocker b = row(c.json);
    EXPECT_EQ(b.invoiceId, c.invoiceId) << c.json;
    EXPECT_EQ(b.draftInvoiceId, c.draftId) << c.json;
    EXPECT_EQ(resolveOpenInvoiceBlockerId(b), c.resolved) << c.json;
    EXPECT_EQ(isDraftOpenInvoiceBlocker(b), c.isDraft) << c.json;
    EXPECT_EQ(canPayOpenInvoiceBlocker(b), c.canPay) << c.json;
    EXPECT_EQ(canReleaseOpenInvoiceBlocker(b), c.canRelease) << c.json;
    EXPECT_EQ(formatOpenInvoiceBlockerRef(b), c.ref) << c.json;
  }
}

TEST(OpenInvoiceBlockerRow, ResolvingPrefersADistinctDraftId) {
  // Setting the members directly gives two different ids, which the row with 12 and 40 above does
  // not, as it ends with 12 in both.
  OpenInvoiceBlocker b;
  b.invoiceId = 40;
  b.draftInvoiceId = 12;
  EXPECT_EQ(resolveOpenInvoiceBlockerId(b), 12);
  b.draftInvoiceId = 40;
  b.irn = QStringLiteral("40");
  EXPECT_EQ(resolveOpenInvoiceBlockerId(b), std::nullopt);  // the same id, and it is the IRN
  b.irn = QStringLiteral("ZATCA-40");
  EXPECT_EQ(resolveOpenInvoiceBlockerId(b), 40);
}

TEST(OpenInvoiceBlockerRow, AmountsAndTexts) {
  EXPECT_EQ(row(R"({"amount": " 12.50 "})").amount, 12.5);
  EXPECT_EQ(row(R"({"amount": 7})").amount, 7.0);
  EXPECT_EQ(row(R"({"amount": "twelve"})").amount, std::nullopt);
  // Text that names an infinite value is refused like any other unreadable amount, which leaves it
  // unset instead of 0.
  EXPECT_EQ(row(R"({"amount": "Infinity"})").amount, std::nullopt);
  EXPECT_EQ(row(R"({})").amount, std::nullopt);

  // A blank IRN becomes unset, but texts with content keep their surrounding spaces, so code that
  // compares or shows them has to trim.
  const OpenInvoiceBlocker b = row(R"({"irn": "  ", "ref": " R1 ", "status": " Open "})");
  EXPECT_EQ(b.irn, std::nullopt);
  EXPECT_EQ(b.ref, " R1 ");
  EXPECT_EQ(b.status, " Open ");
}

}  // namespace
}  // namespace orvo
