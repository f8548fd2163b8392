/*
 * Runs PosTemplatesApi against the fixture's backend with a logged-in session, and checks the
 * requests it sends as well as the results it returns. SetUp logs in, stores company and branch,
 * and empties the request log. Tests then drive the coroutines with runTask, queue special answers
 * with failNext, and expect failures to surface as ApiException. List parsing is also tested
 * alone, on a JSON literal.
 */
#include <gtest/gtest.h>

#include "backend/http/http_response.h"
#include "core/config/api_config.h"
#include "core/models/api_exception.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/invoices_api.h"
#include "core/services/pos_templates_api.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "printing_backend_fixture.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::json;

class PosTemplatesApiTest : public test::PrintingBackendFixture {
protected:
  // The order matters. The login goes through the client built just before it, the company and
  // branch are saved before any template call needs them, and the log is cleared last so that
  // tests do not see the login request. Client, login and api share one session_, so a change made
  // to it in a test reaches the api.
  void SetUp() override {
    PrintingBackendFixture::SetUp();
    session_ = std::make_shared<SessionStorage>(PreferenceStore::inMemory(), std::make_shared<InMemorySecretStore>());
    client_ = std::make_shared<ApiClient>(session_, ApiConfig::baseUrl());
    auth_ = std::make_unique<AuthApi>(client_->http(), session_, AuthApi::Options{std::chrono::seconds(8)});
    test::runTask(auth_->login(QStringLiteral("cashier@orvo.test"), QStringLiteral("demo1234")));
    session_->saveCompanyId(QStringLiteral("1"));
    session_->saveBranchId(QStringLiteral("1"));
    api_ = std::make_unique<PosTemplatesApi>(client_->http(), session_,
                                             std::make_shared<InvoicesApi>(client_->http(), session_));
    backend().clearRequests();
  }

  // Runs the task and returns the message of its ApiException, or an empty string if it succeeds.
  // Other exception types are not caught and fail the test.
  QString failure(QCoro::Task<PosTemplatePreview> task) {
    try {
      test::runTask(std::move(task));
    } catch (const ApiException& error) {
      return error.message();
    }
    return {};
  }

  std::shared_ptr<SessionStorage> session_;
  std::shared_ptr<ApiClient> client_;
  std::unique_ptr<AuthApi> auth_;
  std::unique_ptr<PosTemplatesApi> api_;
};

// The two 1s are the company and branch saved in SetUp; change them together.
const QString kTemplates = QStringLiteral("/api/pos/v1/companies/1/branches/1/pos-templates");

TEST_F(PosTemplatesApiTest, ListsEveryTemplateSorted) {
  // A search of blanks counts as no search, so the query below has no "search" part. A real term
  // is trimmed before it is sent.
  const QList<PosTemplate> templates = test::runTask(api_->fetchTemplates(QStringLiteral("   ")));
  QStringList names;
  for (const PosTemplate& entry : templates) names << entry.name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("Standard receipt"), QStringLiteral("Bordered receipt"),
                                QStringLiteral("Arabic receipt"), QStringLiteral("Counter receipt"),
                                QStringLiteral("HTML receipt"), QStringLiteral("Old receipt")}));
  // The inactive template is in the list because the request asks for disabled ones too.
  EXPECT_FALSE(templates.back().isActive);
  ASSERT_FALSE(backend().requests().empty());
  EXPECT_EQ(backend().requests().back().rawQuery, QByteArray("with_disabled=1&per_page=200"));
  test::runTask(api_->fetchTemplates(QStringLiteral(" bord ")));
  EXPECT_EQ(backend().requests().back().rawQuery, QByteArray("search=bord&with_disabled=1&per_page=200"));
}

// Ids 1 and 2 share sort order 1, so the names decide and "a" (2) comes before "b" (1). Id 3 leads
// with order 0. Id 4 is dropped for its empty name and the last entry for its missing id.
TEST(PosTemplatesListTest, DropsNamelessTemplatesAndSortsByOrderThenName) {
  const QList<PosTemplate> templates = PosTemplatesApi::parseList(json(R"({"data": [
      {"id": 1, "name": "b", "sort_order": 1}, {"id": 2, "name": "a", "sort_order": 1},
      {"id": 3, "name": "Z", "sort_order": 0}, {"id": 4, "name": "", "sort_order": 0}, {"name": "no id"}]})"));
  QStringList ids;
  for (const PosTemplate& entry : templates) ids << entry.id;
  EXPECT_EQ(ids, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(PosTemplatesApiTest, PreviewsTheNewestInvoice) {
  const PosTemplatePreview preview = test::runTask(api_->fetchTemplatePreview(QStringLiteral("2")));
  ASSERT_FALSE(preview.blocks.empty());
  EXPECT_EQ(preview.paperWidth, 80);
  EXPECT_TRUE(PosPrintBlockUtils::previewNeedsExactPngLayout(preview.blocks));  // the bordered template
  // An empty id has a fixed message. For an unknown id only the presence of a message is checked,
  // so its wording may change.
  EXPECT_EQ(failure(api_->fetchTemplatePreview(QString())), QStringLiteral("Template id is required."));
  EXPECT_FALSE(failure(api_->fetchTemplatePreview(QStringLiteral("99"))).isEmpty());  // an unknown template
}

TEST_F(PosTemplatesApiTest, NoInvoicesNoPreview) {
  // The queued answer is a valid but empty invoice list, not an error. A preview is built from an
  // invoice, so an empty list has to end in this message.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{companyId}/branches/{branchId}/invoices"),
                     backend::HttpResponse::json(Json{{"data", Json::array()}}));
  EXPECT_EQ(failure(api_->fetchTemplatePreview(QStringLiteral("1"))),
            QStringLiteral("No invoices available to preview this template. Complete a sale first."));
}

TEST_F(PosTemplatesApiTest, FailuresAreMappedAndTheTenantIsRequired) {
  backend().failNext("GET", kTemplates, 500);
  try {
    test::runTask(api_->fetchTemplates());
    // FAIL() is needed because a call that returns normally would otherwise skip the catch block
    // and let the test pass.
    FAIL();
  } catch (const ApiException& error) {
    EXPECT_FALSE(error.message().isEmpty());
  }
  // An empty branch id counts as none selected. This comes after the 500 case, which needs the
  // branch to reach the backend.
  session_->saveBranchId(QString());
  try {
    test::runTask(api_->fetchTemplates());
    FAIL();
  } catch (const ApiException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Company and branch must be selected."));
  }
}

}  // namespace
}  // namespace orvo
