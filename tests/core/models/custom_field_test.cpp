/*
 * Checks how custom field definitions are read from back-end JSON, how new ones are written back,
 * and how invoice filters on them become query parameters. Reading goes through the field()
 * helper, which parses a JSON text and hands it to CustomField::fromApi, so each table row is one
 * raw record beside the values expected from it. Writing is compared as dumped text, which makes
 * key order part of the check. The filter test follows one list of id and value pairs through both
 * the list form and the query form.
 */
#include <gtest/gtest.h>

#include "core/models/custom_field.h"
#include "core/models/custom_field_payload.h"
#include "core/models/invoice_custom_field_filter.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

CustomField field(const char* json) { return CustomField::fromApi(Json::parse(json)); }

TEST(CustomField, ReadsTheBackEndsSpellings) {
  // With no "options" key the reader takes "choices". Each entry becomes trimmed text: a string or
  // number directly, an object through its label, name or value. The object with just "other" and
  // the blank string give nothing, so seven entries leave five options.
  const CustomField f = field(R"({"id": "12", "name_en": "  Zone ", "name_ar": " منطقة ",
                                  "field_type": " DropDown ", "choices": [" North ", {"label": "South"},
                                  {"name": "East"}, {"value": 4}, {"other": "x"}, "  ", 7]})");
  EXPECT_EQ(f.id, 12);
  EXPECT_EQ(f.name, QStringLiteral("Zone"));
  EXPECT_EQ(f.nameAr, QStringLiteral("منطقة"));
  EXPECT_EQ(f.type, CustomFieldType::select);
  EXPECT_EQ(f.options, (QStringList{"North", "South", "East", "4", "7"}));
  EXPECT_TRUE(f.active);
}

TEST(CustomField, TypeIdAndOptions) {
  struct Case {
    const char* json;
    qint64 id;
    CustomFieldType type;
    QStringList options;
  };
  // An id must be an integer or integer text: 3.0 and "x" both give 0. An unknown type such as
  // "checkbox" becomes text, while a null "type" lets "field_type" decide. An "options" value that
  // is not a list still hides "choices", so "A,B" beside ["C"] gives an empty list.
  const Case cases[] = {
      {R"({"id": 3, "type": "select", "options": ["A"]})", 3, CustomFieldType::select, {"A"}},
      {R"({"id": 3.0, "type": "checkbox"})", 0, CustomFieldType::text, {}},
      {R"({"id": "x", "type": null, "field_type": "SELECT"})", 0, CustomFieldType::select, {}},
      {R"({"type": "text", "options": ["kept", ""]})", 0, CustomFieldType::text, {"kept"}},
      {R"({"options": "A,B", "choices": ["C"]})", 0, CustomFieldType::text, {}},
      {R"({"options": ["  ", {"id": 1}]})", 0, CustomFieldType::text, {}},
  };
  for (const Case& c : cases) {
    const CustomField f = field(c.json);
    EXPECT_EQ(f.id, c.id) << c.json;
    EXPECT_EQ(f.type, c.type) << c.json;
    EXPECT_EQ(f.options, c.options) << c.json;
  }
}

TEST(CustomField, ActiveFlag) {
  // A "disabled_at" key that is present and not null disables the field, even as empty text. The
  // flags understand booleans, 0 and 1, and the same digits as text; another word, such as "no",
  // leaves the field active.
  const std::pair<const char*, bool> cases[] = {
      {R"({})", true},
      {R"({"disabled_at": ""})", false},
      {R"({"disabled_at": "2025-01-01"})", false},
      {R"({"disabled_at": null})", true},
      {R"({"is_disabled": 1})", false},
      {R"({"is_disabled": "1"})", false},
      {R"({"is_disabled": true})", false},
      {R"({"is_disabled": false, "active": 1})", true},
      {R"({"is_active": 0})", false},
      {R"({"is_active": "0"})", false},
      {R"({"is_active": false})", false},
      {R"({"is_active": "no"})", true},
      {R"({"active": false})", false},
      {R"({"active": "0"})", false},
  };
  for (const auto& [json, active] : cases) EXPECT_EQ(field(json).active, active) << json;
}

TEST(CustomField, LabelForLocale) {
  struct Case {
    QString name, nameAr, locale, label;
  };
  // The locale is matched by its language part without regard to case, so "AR_sa" picks the Arabic
  // name. When the wanted name is blank, the other one is used.
  const Case cases[] = {
      {"Zone", "منطقة", "ar", "منطقة"},
      {"Zone", "منطقة", "AR_sa", "منطقة"},
      {"Zone", "منطقة", "en", "Zone"},
      {"Zone", " ", "ar", "Zone"},
      {" ", "منطقة", "en", "منطقة"},
      {"", "", "en", ""},
  };
  for (const Case& c : cases) {
    CustomField f;
    f.name = c.name;
    f.nameAr = c.nameAr;
    EXPECT_EQ(f.labelForLocale(c.locale), c.label) << c.locale.toStdString();
  }
}

TEST(CustomFieldPayload, KeysInOrderAndOptionsOnlyForSelect) {
  CustomFieldPayload payload{QStringLiteral(" Zone "), QStringLiteral(" "), CustomFieldType::select,
                             {QStringLiteral("North"), QStringLiteral(" "), QStringLiteral("  South  ")}};
  EXPECT_EQ(payload.toJson().dump(), R"({"name":"Zone","type":"select","options":["North","South"]})");

  // The options are still held in the payload here, but a text field leaves them out of the JSON.
  // The Arabic name now has content, so its key appears between name and type.
  payload.nameAr = QStringLiteral(" منطقة ");
  payload.type = CustomFieldType::text;
  EXPECT_EQ(payload.toJson().dump(), R"({"name":"Zone","name_ar":"منطقة","type":"text"})");
}

TEST(InvoiceCustomFieldFilter, OnlySendableFiltersTakeAnIndex) {
  // Ids 0 and -1 and the blank value are dropped. The repeated id 5 stays as two filters, in input
  // order, and the value keeps its spaces at this stage.
  const QList<InvoiceCustomFieldFilter> filters =
      invoiceCustomFieldFiltersFromMap({{0, "x"}, {5, "  North "}, {7, "  "}, {5, "South"}, {-1, "y"}});
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], (InvoiceCustomFieldFilter{5, QStringLiteral("  North ")}));
  EXPECT_TRUE(invoiceCustomFieldFiltersFromMap({}).isEmpty());

  net::QueryItems query{{QStringLiteral("page"), QStringLiteral("1")}};
  // The index counts the filters that are sent, not the input positions: "South" is fourth in the
  // input but gets index 1. Values are trimmed here, and the page item already in the query stays
  // in front.
  putInvoiceCustomFieldQueryParams(query, {{0, "a"}, {5, " North "}, {7, " "}, {5, "South"}});
  const net::QueryItems expected{{"page", "1"},
                                 {"custom_fields[0][id]", "5"},
                                 {"custom_fields[0][value]", "North"},
                                 {"custom_fields[1][id]", "5"},
                                 {"custom_fields[1][value]", "South"}};
  EXPECT_EQ(query, expected);
}

}  // namespace
}  // namespace orvo
