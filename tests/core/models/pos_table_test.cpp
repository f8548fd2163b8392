#include <gtest/gtest.h>

#include "core/models/pos_table.h"
#include "core/utils/table_invoice_body.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

PosTable tableOf(const char* json) { return PosTable::fromApi(Json::parse(json)); }

TEST(PosTableRecord, JsonApiTagWithoutInvoiceIsFree) {
  const PosTable t = tableOf(R"({"id": 5, "type": "tags", "attributes": {"name": "T1", "status": "available"}})");
  EXPECT_EQ(t.id, "5");
  EXPECT_EQ(t.name, "T1");
  EXPECT_EQ(t.rawStatus, "available");
  EXPECT_EQ(t.status, PosTableStatus::free);
  EXPECT_EQ(t.draftInvoiceId, std::nullopt);
  EXPECT_EQ(t.currentInvoice, std::nullopt);
  EXPECT_TRUE(t.invoices.empty());
  EXPECT_TRUE(isPosTableAvailable(t));
  EXPECT_FALSE(isPosTableOccupied(t));
}

TEST(PosTableRecord, CurrentInvoiceGivesDraftStartTimeAndOccupancy) {
  const PosTable t = tableOf(R"({"id": "7", "name_en": "Patio", "current_invoice":
      {"id": 44, "irn": 0, "items": [], "created_at": "2024-03-01T09:15:30Z"}})");
  EXPECT_EQ(t.name, "Patio");
  EXPECT_EQ(t.draftInvoiceId, "44");
  ASSERT_TRUE(t.since.has_value());
  EXPECT_EQ(*t.since, QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30), Qt::UTC));
  EXPECT_EQ(t.status, PosTableStatus::occupied);
  ASSERT_TRUE(t.currentInvoice.has_value());
  EXPECT_EQ((*t.currentInvoice)["id"], 44);
}

TEST(PosTableRecord, StartTimeWithoutZoneIsLocalAndUnreadableIsAbsent) {
  const PosTable local = tableOf(R"({"id": 1, "invoice": {"id": 3, "items": [], "created": "2024-03-01 12:00:00"}})");
  ASSERT_TRUE(local.since.has_value());
  EXPECT_EQ(*local.since, QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::LocalTime));
  // Only the first present key counts, even when it does not parse.
  const PosTable bad = tableOf(
      R"({"id": 1, "invoice": {"id": 3, "items": [], "created": "yesterday", "created_at": "2024-03-01T12:00:00Z"}})");
  EXPECT_EQ(bad.since, std::nullopt);
}

TEST(PosTableRecord, DraftInvoiceIdResolution) {
  const struct {
    const char* json;
    std::optional<QString> draft;
  } cases[] = {
      // An invoice body whose id is 0 is passed over for "draft_invoice_id".
      {R"({"id": 1, "invoice": {"id": 0, "items": []}, "draft_invoice_id": 12})", "12"},
      // "invoice_id" of the body is read only when it has no "id".
      {R"({"id": 1, "invoice": {"invoice_id": 31, "lines": []}})", "31"},
      {R"({"id": 1, "invoice": {"id": null, "invoice_id": 31, "lines": []}})", "31"},
      {R"({"id": 1, "invoice": {"id": "", "invoice_id": 31, "lines": []}, "invoice_id": 8})", "8"},
      // A draft invoice wrapped in "data".
      {R"({"id": 1, "draft_invoice": {"data": {"id": 9, "irn": 0}}})", "9"},
      // A JSON:API resource is an invoice only by its own top-level keys.
      {R"({"id": 1, "draft_invoice": {"data": {"id": 9, "type": "invoices", "attributes": {"irn": 0}}}})",
       std::nullopt},
      // The list: the first invoice without an IRN wins; a non-numeric IRN counts as none.
      {R"({"id": 1, "invoices": [{"id": 10, "irn": 5}, {"id": 11, "items": []}]})", "11"},
      {R"({"id": 1, "invoices": [{"id": 10, "irn": 5}, {"id": 11, "irn": 7}]})", "10"},
      {R"({"id": 1, "invoices": [{"id": 10, "irn": 5}, {"id": 11, "irn": "INV-5"}]})", "11"},
      {R"({"id": 1, "invoices": [{"data": {"id": 12, "irn": 3}}, {"id": 13, "type": "invoices"}]})", "12"},
      {R"({"id": 1, "invoices": "none", "invoice_id": 0})", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tableOf(c.json).draftInvoiceId, c.draft) << c.json;
  }
}

TEST(PosTableRecord, InvoicesListReadsWrappedInvoicesOnly) {
  const PosTable t = tableOf(R"({"id": 1, "invoices": [
      {"id": 13, "type": "invoices"},
      {"data": {"id": 20, "type": "invoices", "payment_status": "open", "attributes": {"net_amount": 10}}},
      {"invoice": {"id": 21, "irn": 2}},
      "x"]})");
  ASSERT_EQ(t.invoices.size(), 2u);
  EXPECT_EQ(t.invoices[0], Json::parse(R"({"net_amount": 10, "id": 20})"));
  EXPECT_EQ(t.invoices[1]["id"], 21);
  // The first invoice of the list is the current one when no single invoice is named.
  ASSERT_TRUE(t.currentInvoice.has_value());
  EXPECT_EQ((*t.currentInvoice)["id"], 20);
}

TEST(PosTableRecord, NameAndIdFallbacks) {
  const PosTable unnamed = tableOf(R"({"attributes": {"id": "inner", "name": null}})");
  EXPECT_EQ(unnamed.name, "Table");
  EXPECT_EQ(unnamed.id, "inner");
  EXPECT_EQ(tableOf(R"({"name": "  A  "})").name, "  A  ");  // not trimmed
  EXPECT_EQ(tableOf(R"({"name": "A"})").id, "");
  EXPECT_EQ(tableOf(R"({"id": 2, "status": ""})").rawStatus, std::nullopt);
  // Not an object at all: an empty, free table.
  EXPECT_EQ(PosTable::fromApi(Json::array()).name, "Table");
}

TEST(PosTableOccupancy, RawStatusWordsAndInvoices) {
  const struct {
    const char* json;
    PosTableStatus status;
    bool occupied;
    bool available;
  } cases[] = {
      {R"({"id": 1, "status": "Reserved"})", PosTableStatus::occupied, true, false},
      {R"({"id": 1, "status": "unoccupied"})", PosTableStatus::occupied, true, false},  // words match inside text
      {R"({"id": 1, "current_status": " IN USE ", "status": "free"})", PosTableStatus::occupied, true, false},
      {R"({"id": 1, "status": "cleaning"})", PosTableStatus::free, false, false},  // neither test holds
      {R"({"id": 1})", PosTableStatus::free, false, true},
      {R"({"id": 1, "status": "Vacant"})", PosTableStatus::free, false, true},
      // An invoice makes the table occupied, while its raw status still reads as available.
      {R"({"id": 1, "status": "open", "invoice_id": 4})", PosTableStatus::occupied, true, true},
  };
  for (const auto& c : cases) {
    const PosTable t = tableOf(c.json);
    EXPECT_EQ(t.status, c.status) << c.json;
    EXPECT_EQ(isPosTableOccupied(t), c.occupied) << c.json;
    EXPECT_EQ(isPosTableAvailable(t), c.available) << c.json;
  }
}

TEST(TableInvoiceBody, WhatCountsAsAnInvoice) {
  const struct {
    const char* json;
    bool invoice;
  } cases[] = {
      {R"({"irn": null})", true},  // a key counts even when null
      {R"({"invoice_type": "simplified"})", true},
      {R"({"id": 1, "payment_status": "open"})", true},
      {R"({"gross_amount": 10})", false},  // amounts only with an id
      {R"({"id": 1, "type": "invoices"})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeInvoice(Json::parse(c.json)), c.invoice) << c.json;

  // "data" that holds no invoice falls through to "invoice"; an "invoice" that holds none ends the search.
  EXPECT_EQ(pickInvoiceBody(Json::parse(R"({"data": {"x": 1}, "invoice": {"id": 3, "lines": []}})")),
            Json::parse(R"({"id": 3, "lines": []})"));
  EXPECT_EQ(pickInvoiceBody(Json::parse(R"({"invoice": {"x": 1}})")), std::nullopt);
  EXPECT_EQ(pickInvoiceBody(Json(5)), std::nullopt);
  EXPECT_EQ(firstInvoiceFromList(Json::parse(R"([{"x": 1}, {"id": 2, "irn": 1}])")), Json::parse(R"({"id": 2, "irn": 1})"));
}

}  // namespace
}  // namespace orvo
