// The customers and custom-fields clients against the local back end.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

#include "api_fixture.h"
#include "failure_text.h"
#include "core/mappers/pos_customer_mapper.h"
#include "core/services/custom_fields_api.h"
#include "core/services/customers_api.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using BJson = backend::Json;

// Paths of company 1 and branch 1. The tests use them both to look up recorded requests and to arm
// faults, so they must name the branch that signInAtDemoBranch selects.
const QString kCustomers = QStringLiteral("/api/pos/v1/companies/1/branches/1/customers");
const QString kFields = QStringLiteral("/api/pos/v1/companies/1/branches/1/custom-fields");

// Debug lines of one logging category while alive.
class DebugLines {
public:
  // The category is stored and the old lines are cleared before the handler goes in, so `record`
  // does not compare with the name of an earlier object or add to its lines.
  explicit DebugLines(const char* category) {
    category_() = category;
    lines().clear();
    // Debug output of a category can be off by default, so a rule turns it on. The call replaces
    // the rules an earlier call of it had set.
    QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
    previous_ = qInstallMessageHandler(&DebugLines::record);
  }
  // Puts back the handler that was active before. The recorded lines stay readable until the next
  // object is constructed.
  ~DebugLines() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    // Static because Qt takes a plain function pointer as message handler, with no room for an
    // object; `record` can reach the list and the category only this way. Two objects alive at
    // once would share both.
    static QStringList recorded;
    return recorded;
  }

private:
  static QByteArray& category_() {
    static QByteArray name;
    return name;
  }
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Messages of another type or category are dropped while the object lives; they are not passed
    // on to the previous handler.
    if (type == QtDebugMsg && context.category && category_() == context.category) lines().append(text);
  }
  QtMessageHandler previous_;
};

class CustomerClientsTest : public ApiFixture {
protected:
  // The base set-up and the sign-in come first, since both clients are built on client_ and
  // session_. They share that one session, so clearing its branch in CustomerFailures affects
  // both.
  void SetUp() override {
    ApiFixture::SetUp();
    signInAtDemoBranch();
    customers_ = std::make_unique<CustomersApi>(client_->http(), session_);
    fields_ = std::make_unique<CustomFieldsApi>(client_->http(), session_);
  }

  // A reference into the back end's own data: assigning to it changes what the next request is
  // answered with.
  BJson& storedCustomers() { return backend().data().records("1", "1", "customers"); }

  // Fills the branch with `count` plain customers.
  void fillCustomers(int count) {
    BJson& list = storedCustomers();
    list = BJson::array();
    for (int i = 1; i <= count; ++i) {
      // The status must be Active, because the client asks for active customers and others would
      // be missing from the counts.
      list.push_back({{"id", i}, {"customer_name_en", "Customer " + std::to_string(i)}, {"status", "Active"}});
    }
  }

  std::unique_ptr<CustomersApi> customers_;
  std::unique_ptr<CustomFieldsApi> fields_;
};

TEST_F(CustomerClientsTest, FirstPageOfActiveCustomers) {
  // A search text of blanks counts as none: the query checked below has no search parameter.
  const QList<MgmtCustomer> all = runTask(customers_->fetchCustomers(QStringLiteral("   ")));
  ASSERT_EQ(all.size(), 6);  // the inactive demo customer is left out
  EXPECT_EQ(all[1].name, QStringLiteral("Palm Catering Co."));
  EXPECT_EQ(all[1].customerType, QStringLiteral("b"));
  EXPECT_EQ(all[1].discounts.size(), 2);
  EXPECT_EQ(requestsTo(backend(), kCustomers).at(0).rawQuery, QByteArray("per_page=100&page=1&status=Active"));

  // Free text travels as one query value: it cannot add or change parameters.
  const QList<MgmtCustomer> found = runTask(customers_->fetchCustomers(QStringLiteral(" سارة&status=Inactive ")));
  EXPECT_TRUE(found.isEmpty());
  const backend::HttpRequest sent = requestsTo(backend(), kCustomers).at(1);
  // The blanks around the text are trimmed and its ampersand is encoded. Sent raw, the text would
  // end at the ampersand and bring a second status parameter; here the decoded value still holds
  // it and the status stays Active.
  EXPECT_EQ(sent.queryValue(QStringLiteral("search")), QStringLiteral("سارة&status=Inactive"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("status")), QStringLiteral("Active"));
  // A search in Latin letters finds the customer whose Arabic name is compared here, so the search
  // is not limited to the Arabic name.
  EXPECT_EQ(runTask(customers_->fetchCustomers(QStringLiteral("sara"))).at(0).nameAr, QStringLiteral("سارة القحطاني"));
}

TEST_F(CustomerClientsTest, AllPagesEachCustomerOnce) {
  // 250 customers at 100 a page make pages of 100, 100 and 50, hence the three requests below; the
  // third one already ends the list, and no fourth is sent to find that out.
  fillCustomers(250);
  const QList<MgmtCustomer> all = runTask(customers_->fetchAllCustomers());
  EXPECT_EQ(all.size(), 250);
  EXPECT_EQ(all.last().name, QStringLiteral("Customer 250"));
  const auto sent = requestsTo(backend(), kCustomers);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].rawQuery, QByteArray("per_page=100&page=3&status=Active"));
}

TEST_F(CustomerClientsTest, PagingStops) {
  // One way for a list to end: `arrange` prepares the back end, and the two numbers are the
  // requests sent and the customers returned until the client stops.
  struct Case {
    const char* name;
    std::function<void(backend::LocalBackend&)> arrange;
    size_t requests;
    qsizetype customers;
  };
  const QString pattern = kCustomers;
  const Case cases[] = {
      {"a back end that ignores the page",
       [pattern](backend::LocalBackend& b) {
         // The same two customers come back for page 1 and page 2 although the last page is said
         // to be 9. The second answer brings nobody new, so paging ends after 2 requests with 2
         // customers. Ten answers are armed, so a client that went on would show in the request
         // count.
         const BJson page = {{"data", {{{"id", 1}, {"customer_name_en", "A"}}, {{"id", 2}, {"customer_name_en", "B"}}}},
                            {"meta", {{"current_page", 1}, {"last_page", 9}}}};
         b.failNext("GET", pattern, HttpResponse::json(200, page), 10);
       },
       2, 2},
      {"no paging members",
       [pattern](backend::LocalBackend& b) {
         // Without `meta` or `links` nothing points to a further page, so one request is enough,
         // even though five such answers are armed.
         b.failNext("GET", pattern, HttpResponse::json(200, BJson{{"data", {{{"id", 1}}}}}), 5);
       },
       1, 1},
      {"an empty page", [](backend::LocalBackend& b) { b.data().records("1", "1", "customers") = BJson::array(); }, 1, 0},
      {"records without id or code, told apart by name",
       [pattern](backend::LocalBackend& b) {
         // Names are compared without outer blanks and without regard to case: " Sara " and "sara"
         // are one customer and "Noura" is the second. The `next` link leads to a second request,
         // whose empty page ends the list.
         const BJson page = {{"data", {{{"customer_name_en", " Sara "}}, {{"customer_name_en", "sara"}},
                                      {{"customer_name_en", "Noura"}}}},
                            {"links", {{"next", "?page=2"}}}};
         // Faults for the same path are used up in the order they were armed: first the page with
         // names, then the empty one.
         b.failNext("GET", pattern, HttpResponse::json(200, page), 1);
         b.failNext("GET", pattern, HttpResponse::json(200, BJson{{"data", BJson::array()}}), 1);
       },
       2, 2},
  };
  for (const Case& c : cases) {
    // The first case arms ten answers and uses two; without clearing, the other eight would answer
    // the cases after it. The requests are cleared so that the count covers this case alone.
    backend().clearFaults();
    backend().clearRequests();
    c.arrange(backend());
    const QList<MgmtCustomer> all = runTask(customers_->fetchAllCustomers());
    EXPECT_EQ(requestsTo(backend(), kCustomers).size(), c.requests) << c.name;
    EXPECT_EQ(all.size(), c.customers) << c.name;
  }
}

TEST_F(CustomerClientsTest, AtMostThirtyPagesAndTheCutIsLogged) {
  // 3150 customers would take 32 pages, 31 full ones and one of 50. The client stops after 30, so
  // the last 150 are left out and one debug line says so.
  fillCustomers(3150);
  QList<MgmtCustomer> all;
  {
    // The block ends this recorder before the second one below starts. They share one static list,
    // which the second constructor empties, so the line recorded here has to be checked inside the
    // block.
    DebugLines debug("orvo.customers");
    all = runTask(customers_->fetchAllCustomers());
    ASSERT_EQ(DebugLines::lines().size(), 1);
    EXPECT_TRUE(DebugLines::lines().at(0).contains(u"cut after 30 pages")) << DebugLines::lines().at(0).toStdString();
  }
  // 30 pages of 100 customers.
  EXPECT_EQ(all.size(), 3000);
  const auto sent = requestsTo(backend(), kCustomers);
  ASSERT_EQ(sent.size(), 30u);
  EXPECT_EQ(sent.back().queryValue(QStringLiteral("page")), QStringLiteral("30"));

  // A list that ends at page 30 was not cut.
  fillCustomers(3000);
  DebugLines debug("orvo.customers");
  EXPECT_EQ(runTask(customers_->fetchAllCustomers()).size(), 3000);
  EXPECT_TRUE(DebugLines::lines().isEmpty());
}

TEST_F(CustomerClientsTest, AFailedPageFailsTheWholeList) {
  fillCustomers(150);
  // The first page holds one customer and links to a second page, which answers 500. The customer
  // already read is not returned as a partial list: the whole call throws. Both answers are armed
  // here, so the 150 stored customers serve only as a background.
  backend().failNext("GET", kCustomers, HttpResponse::json(200, BJson{{"data", {{{"id", 1}}}},
                                                                     {"links", {{"next", "?page=2"}}}}));
  backend().failNext("GET", kCustomers, 500);
  try {
    runTask(customers_->fetchAllCustomers());
    // Reached only when nothing was thrown; without it a client that swallowed the failed page
    // would pass the test.
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.displayMessage(), QStringLiteral("Server error. Please try again later."));
  }
}

TEST_F(CustomerClientsTest, CreateAndUpdateACustomer) {
  CustomerFormValues form;
  form.customerType = QStringLiteral("b");
  form.nameAr = QStringLiteral("مطعم الواحة");
  form.nameEn = QStringLiteral("Oasis Restaurant");
  form.customerNo = QStringLiteral("CUST-2001");
  form.phone = QStringLiteral("0557654321");
  form.vatNumber = QStringLiteral("310987654300003");
  form.city = QStringLiteral("Dammam");
  // Amount and code are all that is set; the body below shows the discount going out with
  // `is_fixed` false.
  CustomerDiscount discount;
  discount.amount = 7.5;
  discount.code = QStringLiteral("OASIS");
  const MgmtCustomer created =
      runTask(customers_->createCustomer(PosCustomerMapper::toCreatePayload(form, {discount})));
  // The demo branch starts with seven customers, six active and one inactive, and the new record
  // gets the id 8.
  EXPECT_EQ(created.id, QStringLiteral("8"));
  EXPECT_EQ(created.nameAr, QStringLiteral("مطعم الواحة"));
  EXPECT_EQ(created.taxNumber, QStringLiteral("310987654300003"));
  EXPECT_EQ(created.city, QStringLiteral("Dammam"));
  ASSERT_EQ(created.discounts.size(), 1);
  EXPECT_EQ(created.discounts[0].code, QStringLiteral("OASIS"));
  const backend::HttpRequest post = requestsTo(backend(), kCustomers).at(0);
  EXPECT_EQ(post.method, QByteArray("POST"));
  // The comparison is of text, so it fixes the order of the members as well as their values.
  // `country` is in the body although the form above does not set it.
  EXPECT_EQ(post.json->dump(),
            R"({"customer_type":"b","customer_name":"مطعم الواحة","customer_name_en":"Oasis Restaurant",)"
            R"("customer_no":"CUST-2001","phone":"0557654321","country":"SA","customer_vat_no":"310987654300003",)"
            R"("city":"Dammam","discounts":[{"amount":7.5,"is_fixed":false,"code":"OASIS"}]})");

  // Removing every discount sends the empty list.
  form.city = QStringLiteral("Khobar");
  // The id is trimmed before it goes into the path: " 8 " is sent to the customer 8, as the lookup
  // of the PUT below shows.
  const MgmtCustomer updated =
      runTask(customers_->updateCustomer(QStringLiteral(" 8 "), PosCustomerMapper::toCreatePayload(form, {}, true)));
  EXPECT_EQ(updated.city, QStringLiteral("Khobar"));
  EXPECT_TRUE(updated.discounts.isEmpty());
  const auto put = requestsTo(backend(), kCustomers + QStringLiteral("/8"));
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].method, QByteArray("PUT"));
  // The fallback is null, which differs from an empty array, so the check fails when the body has
  // no `discounts` at all.
  EXPECT_EQ(put[0].json->value("discounts", BJson()), BJson::array());
}

TEST_F(CustomerClientsTest, CustomerFailures) {
  CustomerFormValues form;
  // Three faults in one form: a name of blanks, a phone number that is too short and a customer
  // number already in use. The messages come back together, one to a line.
  form.nameEn = QStringLiteral("  ");
  form.phone = QStringLiteral("12");
  form.customerNo = QStringLiteral("CUST-1001");
  EXPECT_EQ(failureText(customers_->createCustomer(PosCustomerMapper::toCreatePayload(form, {}))),
            QStringLiteral("The customer name field is required.\nThe phone format is invalid.\n"
                           "The customer no has already been taken."));
  EXPECT_EQ(failureText(customers_->updateCustomer(QStringLiteral("99"), BJson::object())),
            QStringLiteral("Customer not found."));
  // Here the `{id}` in the path stands for any customer. The armed 400 ends in the client's own
  // text for the operation, and the two faults after it show that creating and loading have their
  // own texts too.
  backend().failNext("PUT", kCustomers + QStringLiteral("/{id}"), 400);
  EXPECT_EQ(failureText(customers_->updateCustomer(QStringLiteral("1"), BJson::object())),
            QStringLiteral("Failed to update customer."));
  backend().failNext("POST", kCustomers, 400);
  EXPECT_EQ(failureText(customers_->createCustomer(BJson::object())), QStringLiteral("Failed to create customer."));
  backend().failNext("GET", kCustomers, 400);
  EXPECT_EQ(failureText(customers_->fetchCustomers()), QStringLiteral("Failed to load customers."));

  // An id is one path segment.
  EXPECT_EQ(failureText(customers_->updateCustomer(QStringLiteral("1/../2"), BJson::object())),
            QStringLiteral("Customer not found."));
  // The slashes of the id are encoded as %2F, so "1/../2" stays one segment and names a customer
  // that does not exist. Unencoded, the path could be resolved to the customer 2.
  EXPECT_EQ(requestsTo(backend(), kCustomers + QStringLiteral("/1%2F..%2F2")).size(), 1u);

  // From here on nothing may be sent; the check at the end of the test counts from this point.
  backend().clearRequests();
  EXPECT_EQ(failureText(customers_->updateCustomer(QStringLiteral("   "), BJson::object())),
            QStringLiteral("Customer id is required."));
  // Without a branch no path can be built. Both clients read the same session, so this one change
  // makes the calls below fail before a request goes out.
  session_->saveBranchId(QString());
  EXPECT_EQ(failureText(customers_->fetchCustomers()), QStringLiteral("Company and branch must be selected."));
  EXPECT_EQ(failureText(customers_->fetchAllCustomers()), QStringLiteral("Company and branch must be selected."));
  EXPECT_EQ(failureText(customers_->createCustomer(BJson::object())), QStringLiteral("Company and branch must be selected."));
  EXPECT_EQ(failureText(customers_->updateCustomer(QStringLiteral("1"), BJson::object())),
            QStringLiteral("Company and branch must be selected."));
  EXPECT_EQ(failureText(fields_->fetchFields(true)), QStringLiteral("Company and branch must be selected."));
  EXPECT_EQ(failureText(fields_->disable(1)), QStringLiteral("Company and branch must be selected."));
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CustomerClientsTest, CustomFieldsLifeCycle) {
  // Disabled fields are left out unless the argument is true. The demo branch has four fields, one
  // of them disabled, so three come back here and four below.
  QList<CustomField> active = runTask(fields_->fetchFields(false));
  QStringList names;
  for (const CustomField& f : active) names << f.name;
  EXPECT_EQ(names, (QStringList{"Car plate", "Delivery zone", "Table note"}));
  EXPECT_EQ(active[1].options, (QStringList{"North", "South", "East", "West"}));
  EXPECT_EQ(requestsTo(backend(), kFields).at(0).rawQuery, QByteArray("per_page=300"));

  const QList<CustomField> all = runTask(fields_->fetchFields(true));
  EXPECT_EQ(all.size(), 4);
  // The disabled field stands between "Delivery zone" and "Table note", not at the end of the
  // list.
  EXPECT_EQ(all[2].name, QStringLiteral("Event"));
  EXPECT_FALSE(all[2].active);
  EXPECT_EQ(requestsTo(backend(), kFields).at(1).rawQuery, QByteArray("with_disabled=1&per_page=300"));

  // Name and options are trimmed and blank options dropped: {" Ground ", "", "First"} is sent as
  // Ground and First.
  const CustomField created = runTask(fields_->create(
      {QStringLiteral(" Floor "), QStringLiteral("الطابق"), CustomFieldType::select, {" Ground ", "", "First"}}));
  EXPECT_EQ(created.id, 5);
  EXPECT_EQ(created.options, (QStringList{"Ground", "First"}));
  // The third request to this path, after the two fetches above. Requests to a single field have a
  // path of their own and do not shift this index.
  EXPECT_EQ(requestsTo(backend(), kFields).at(2).json->dump(),
            R"({"name":"Floor","name_ar":"الطابق","type":"select","options":["Ground","First"]})");

  // A text field has no options, so "x" is not sent, and neither is the empty Arabic name; the
  // body below has just the name and the type.
  const CustomField updated = runTask(fields_->update(5, {QStringLiteral("Level"), QString(), CustomFieldType::text, {"x"}}));
  EXPECT_EQ(updated.name, QStringLiteral("Level"));
  EXPECT_EQ(updated.type, CustomFieldType::text);
  const auto patch = requestsTo(backend(), kFields + QStringLiteral("/5"));
  ASSERT_EQ(patch.size(), 1u);
  // The update travels as a POST whose `_method` member says PATCH, so a lookup or a fault for it
  // has to name POST.
  EXPECT_EQ(patch[0].method, QByteArray("POST"));
  EXPECT_EQ(patch[0].json->dump(), R"({"_method":"PATCH","name":"Level","type":"text"})");

  // Three demo fields and the new one are active, so disabling it leaves 3 and enabling it gives 4
  // again. The record itself is kept.
  runTask(fields_->disable(5));
  EXPECT_EQ(runTask(fields_->fetchFields(false)).size(), 3);
  runTask(fields_->enable(5));
  EXPECT_EQ(runTask(fields_->fetchFields(false)).size(), 4);
  EXPECT_EQ(requestsTo(backend(), kFields + QStringLiteral("/5/enable")).at(0).body, QByteArray());
}

TEST_F(CustomerClientsTest, CustomFieldFailures) {
  // The blank name and the missing options are reported in one failure, not one after the other.
  EXPECT_EQ(failureText(fields_->create({QStringLiteral(" "), QString(), CustomFieldType::select, {}})),
            QStringLiteral("The name field is required.\nA select field needs at least one option."));
  EXPECT_EQ(failureText(fields_->update(99, {QStringLiteral("X"), QString(), CustomFieldType::text, {}})),
            QStringLiteral("Custom field not found."));
  // One row for each operation of the client: the request to fail, the call that sends it and the
  // text expected. The call takes the client as an argument, so the rows need no fixture.
  const struct {
    QByteArray method;
    QString path;
    std::function<QCoro::Task<>(CustomFieldsApi&)> call;
    QString text;
  } failures[] = {
      {"GET", kFields, [](CustomFieldsApi& a) -> QCoro::Task<> { co_await a.fetchFields(false); },
       "Failed to load custom fields."},
      {"POST", kFields, [](CustomFieldsApi& a) -> QCoro::Task<> {
         auto created = a.create({});  // braced arguments stay out of co_await (GCC 12 destroys them twice)
         co_await std::move(created);
       }, "Failed to create custom field."},
      {"POST", kFields + "/{id}", [](CustomFieldsApi& a) -> QCoro::Task<> {
         auto updated = a.update(1, {});
         co_await std::move(updated);
       },
       "Failed to update custom field."},
      {"POST", kFields + "/{id}/enable", [](CustomFieldsApi& a) { return a.enable(1); }, "Failed to enable custom field."},
      {"DELETE", kFields + "/{id}", [](CustomFieldsApi& a) { return a.disable(1); }, "Failed to disable custom field."},
  };
  for (const auto& f : failures) {
    // The fault is armed for one request and the row's single call uses it up, so nothing is left
    // over for the next row.
    backend().failNext(f.method, f.path, 400);
    EXPECT_EQ(failureText(f.call(*fields_)), f.text);
  }
  // A create answer without a record gives a field with the id 0.
  backend().failNext("POST", kFields, HttpResponse::empty(201));
  // An empty body with status 201 still counts as success: no exception is thrown, and the caller
  // can tell by the id 0 that no record came back.
  EXPECT_EQ(runTask(fields_->create({QStringLiteral("X"), QString(), CustomFieldType::text, {}})).id, 0);
}

}  // namespace
}  // namespace orvo::test
