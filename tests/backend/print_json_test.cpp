// The print data of an invoice, over HTTP.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "http_test_client.h"
#include "support/local_backend_fixture.h"
#include "support/scoped_time_zone.h"

namespace orvo::test {
namespace {

using backend::Json;

class PrintJsonTest : public LocalBackendFixture {
 protected:
  // The "Date" value of the invoice's print data through the first template.
  Json printedDate(const QString& invoiceId) {
    const QString token = backend().issueToken(QStringLiteral("1"));
    const QUrl url(backend().origin() + QStringLiteral("/api/pos/v1/companies/1/branches/1/invoices/") + invoiceId +
                   QStringLiteral("/print-json?pos_template_id=1"));
    const HttpResult result = call(manager_, "GET", url, {}, {{"Authorization", "Bearer " + token.toLatin1()}});
    EXPECT_EQ(result.status, 200) << invoiceId.toStdString();
    for (const Json& block : result.json().value("blocks", Json::array())) {
      if (block.value("key", Json()) == Json("Date")) return block.value("value", Json());
    }
    ADD_FAILURE() << "no date block for invoice " << invoiceId.toStdString();
    return Json();
  }

  QNetworkAccessManager manager_;
};

// The branch's clock is Saudi time whatever the machine's zone, as on the kitchen ticket.
TEST_F(PrintJsonTest, DatesAreOnTheBranchClock) {
  const ScopedTimeZone zone("America/New_York");
  struct Case {
    const char* id;
    Json issuedAt;
    Json createdAt;
    Json printed;
  };
  const Case cases[] = {
      {"701", "2025-01-10T12:15:04Z", "2025-01-10T12:15:00Z", "10/01/2025 15:15:04"},
      {"702", "2025-03-05T22:30:00Z", nullptr, "06/03/2025 01:30:00"},            // the next day in the branch
      {"703", "2025-03-05T10:15:30.987+01:00", nullptr, "05/03/2025 12:15:30"},  // an offset of its own
      {"704", "2025-03-05T14:07:09", nullptr, "05/03/2025 14:07:09"},            // no zone: the branch's clock
      {"705", nullptr, "2025-03-01T19:05:00Z", "01/03/2025 22:05:00"},           // a draft: its creation
      {"706", "soon", nullptr, "soon"},                                          // not a time: as stored
  };
  Json& invoices = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  for (const Case& c : cases) {
    Json invoice{{"id", std::stoi(c.id)}, {"invoice_no", std::string("INV-") + c.id}, {"items", Json::array()}};
    if (!c.issuedAt.is_null()) invoice["issued_at"] = c.issuedAt;
    if (!c.createdAt.is_null()) invoice["created_at"] = c.createdAt;
    invoices.push_back(invoice);
  }
  for (const Case& c : cases) EXPECT_EQ(printedDate(QString::fromLatin1(c.id)), c.printed) << c.id;
}

}  // namespace
}  // namespace orvo::test
