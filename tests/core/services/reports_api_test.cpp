/*
 * Feeds the report readers with JSON in several shapes and compares the models they produce.
 * pickPayload takes the answer out of its data or result wrapper; the map functions then look for
 * totals, chart points or top lists under alternative member names. Amounts may be numbers or
 * text, and what cannot be read becomes 0, an absent image or a skipped row instead of an error.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/services/reports_api.h"

namespace orvo {
namespace {

Json json(const char* text) { return Json::parse(text); }

QList<DashboardChartPoint> points(std::initializer_list<std::pair<const char*, double>> list) {
  QList<DashboardChartPoint> out;
  for (const auto& [label, value] : list) out.append({QString::fromUtf8(label), value});
  return out;
}

TEST(ReportsApiReadersTest, Totals) {
  struct Case {
    const char* name;
    Json statistics;
    Json summary;
    DashboardStats stats;
  };
  // Statistics are searched before the summary. In the second case 10 therefore beats 99, a null
  // total_purchase lets the summary's 7 through, and the unreadable "x" counts as 0. A report that
  // is a list is no wrapper, so sales 3 is read from the object around it.
  const Case cases[] = {
      {"statistics inside data, amounts as text", ReportsApi::pickPayload(json(R"({"data": {"statistics": {"total_sales": "1,250.50"}}})")),
       Json(), {1250.5, 0, 0, 0}},
      {"the summary fills what the statistics lack", json(R"({"stats": {"total_sale_amount": 10, "total_purchase": null}})"),
       json(R"({"summary": {"total_sales": 99, "purchase": "7", "total_sales_return": "x", "total_purchase_return": 2}})"),
       {10, 0, 7, 2}},
      {"a source that is not an object", json(R"([1, 2])"), json(R"({"report": [1], "sales": 3})"), {3, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportsApi::mapStats(c.statistics, c.summary), c.stats) << c.name;
}

TEST(ReportsApiReadersTest, SalesCharts) {
  struct Case {
    const char* name;
    Json body;
    QList<DashboardChartPoint> points;
  };
  // A point without a label is named by its position, counted from 1 over skipped elements too:
  // the third row is "3" although the bare 5 before it yields no point. Of two series the one
  // named Sales is used, and a value beyond the labels also takes its position as name.
  const Case cases[] = {
      {"rows", json(R"({"data": [{"hour": 9, "sales": 120}, {"hour": 10, "total": "80"}]})"), points({{"9", 120}, {"10", 80}})},
      {"rows without labels count every element", json(R"({"data": [{"amount": 1}, 5, {"y": 2}]})"), points({{"1", 1}, {"3", 2}})},
      {"the sales series", json(R"({"data": {"labels": ["Mon", "Tue"], "series": [{"name": "Orders", "data": [1, 2, 3]},
                                                                                  {"name": "Sales", "data": [100, 200, 300]}]}})"),
       points({{"Mon", 100}, {"Tue", 200}, {"3", 300}})},
      {"datasets and axis categories", json(R"({"xaxis": {"categories": ["Jan"]}, "datasets": [{"label": "x", "data": [{"value": 4}]}]})"),
       points({{"Jan", 4}})},
      {"bare values", json(R"({"data": [5, "7"]})"), points({{"1", 5}, {"2", 7}})},
      {"a list inside data", json(R"({"data": {"data": [1]}})"), points({{"1", 1}})},
      {"nothing readable", json(R"({"data": {"labels": ["a"]}})"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportsApi::mapChart(ReportsApi::pickPayload(c.body)), c.points) << c.name;
}

TEST(ReportsApiReadersTest, TopLists) {
  const QList<DashboardTopProduct> products = ReportsApi::mapTopProducts(json(R"({"items": [
      {"product_name": "Tea", "total_qty": "3", "image": "products/tea.png"},
      {"name": "Cake", "qty": 2, "thumb_nail": "https://cdn.test/cake.png"},
      {"title": "Juice", "image": 12}, "skip"]})"));
  ASSERT_EQ(products.size(), 3);
  // A relative image path goes through the storage address, while a full address is kept as it
  // stands.
  EXPECT_EQ(products[0], (DashboardTopProduct{QStringLiteral("Tea"), 3, ApiConfig::storageUrl(QStringLiteral("products/tea.png"))}));
  EXPECT_EQ(products[1].imageUrl, QStringLiteral("https://cdn.test/cake.png"));
  EXPECT_EQ(products[2], (DashboardTopProduct{QStringLiteral("Juice"), 0, std::nullopt}));

  // The order count is rounded, 2.5 to 3, and an unreadable or missing number gives 0.
  EXPECT_EQ(ReportsApi::mapTopCustomers(json(R"([{"customer_name": "Sara", "total_orders": 2.5, "total_revenue": "1,000"},
                                                 {"name": "Omar", "orders": "many"}])")),
            (QList<DashboardTopCustomer>{{QStringLiteral("Sara"), 3, 1000}, {QStringLiteral("Omar"), 0, 0}}));

  EXPECT_EQ(ReportsApi::mapTopCategories(json(R"({"rows": [{"category_name": "Drinks", "total_sold": 4}]})")),
            (QList<DashboardTopCategory>{{QStringLiteral("Drinks"), 4}}));
  // Labels may sit inside the data set; one without a matching value gets 0.
  EXPECT_EQ(ReportsApi::mapTopCategories(json(R"({"datasets": [{"labels": ["A", "B"], "data": [5]}]})")),
            (QList<DashboardTopCategory>{{QStringLiteral("A"), 5}, {QStringLiteral("B"), 0}}));
  EXPECT_TRUE(ReportsApi::mapTopCategories(json(R"({"datasets": [1]})")).isEmpty());
}

TEST(ReportsApiReadersTest, Payloads) {
  struct Case {
    Json body;
    Json payload;
  };
  // A null data lets result be used, but an empty list is a real payload and is kept. Without a
  // wrapper the body itself is the payload.
  const Case cases[] = {
      {json(R"({"data": null, "result": {"a": 1}})"), json(R"({"a": 1})")},
      {json(R"({"data": [], "result": 1})"), json(R"([])")},
      {json(R"({"a": 1})"), json(R"({"a": 1})")},
      {json(R"("text")"), json(R"("text")")},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportsApi::pickPayload(c.body), c.payload) << c.body.dump();
  EXPECT_EQ(ReportsApi::toNum(json(R"(" 1,234.5 ")")), 1234.5);
  // A boolean is not read as a number, so true does not become 1.
  EXPECT_EQ(ReportsApi::toNum(json("true")), 0);
}

}  // namespace
}  // namespace orvo
