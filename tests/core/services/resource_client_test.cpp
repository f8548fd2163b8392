/*
 * Exercises the helpers that build paths for the selected company and branch, and the wrapper that
 * turns HTTP failures into ApiException. The path tests keep the tenant ids in a session over
 * in-memory stores. The error tests pass small coroutines that either answer or fail to
 * withMappedErrors, and runTask drives them to their result. Answers and a failure that is not an
 * HttpError go through as they are.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "platform/net/http_error.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

// An id passed as nullopt is not saved at all, which differs from saving an empty one; both cases
// are used below.
std::shared_ptr<SessionStorage> sessionWith(std::optional<QString> companyId, std::optional<QString> branchId) {
  auto session = std::make_shared<SessionStorage>(std::shared_ptr<PreferenceStore>(PreferenceStore::inMemory()),
                                                  std::make_shared<InMemorySecretStore>());
  if (companyId) session->saveCompanyId(*companyId);
  if (branchId) session->saveBranchId(*branchId);
  return session;
}

TEST(ResourceClientTest, ScopedPathUsesTheTenantOfTheMoment) {
  auto session = sessionWith(QStringLiteral("3"), QStringLiteral("12"));
  EXPECT_EQ(resource::scopedPath(*session, QStringLiteral("/pos-templates")),
            QStringLiteral("/companies/3/branches/12/pos-templates"));
  // The session is read at the moment of the call, so a branch saved later must show in the next
  // path; a cached prefix would break this.
  session->saveBranchId(QStringLiteral("13"));
  EXPECT_EQ(resource::scopedPath(*session, QStringLiteral("/invoices/") + resource::idSegment(QStringLiteral("a/b?c"))),
            QStringLiteral("/companies/3/branches/13/invoices/a%2Fb%3Fc"));
}

TEST(ResourceClientTest, TenantIdsAreEncodedAsSegments) {
  // The slash in ../x must become %2F, or the id would add a path segment of its own.
  auto session = sessionWith(QStringLiteral("../x"), QStringLiteral("1 2"));
  EXPECT_EQ(resource::tenantPath(*session), QStringLiteral("/companies/..%2Fx/branches/1%202"));
}

TEST(ResourceClientTest, ScopedPathWithoutATenantFails) {
  struct Case {
    const char* name;
    std::optional<QString> companyId, branchId;
  };
  const Case cases[] = {
      {"no company", std::nullopt, QStringLiteral("12")},
      {"no branch", QStringLiteral("3"), std::nullopt},
      {"empty branch", QStringLiteral("3"), QString()},
      {"nothing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto session = sessionWith(c.companyId, c.branchId);
    // tenantPath reports a missing tenant by an empty result, whereas scopedPath throws; an empty
    // branch id counts as missing for both.
    EXPECT_FALSE(resource::tenantPath(*session)) << c.name;
    try {
      resource::scopedPath(*session, QStringLiteral("/invoices"));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected.")) << c.name;
    }
  }
}

TEST(ResourceClientTest, EmptyIdIsRefused) {
  EXPECT_THROW(resource::idSegment(QString()), ApiException);
  // Two dots alone mean a step up the path, even when written %2E%2E. With the percent signs
  // encoded again, one round of decoding still leaves %2E%2E.
  EXPECT_EQ(resource::idSegment(QStringLiteral("..")), QStringLiteral("%252E%252E"));
}

QCoro::Task<net::HttpResponse> failingWith(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  // Never reached, but co_return is what makes this function a coroutine. Without it the exception
  // would leave at the call, before withMappedErrors could await the task and map it.
  co_return net::HttpResponse{};
}

QCoro::Task<net::HttpResponse> answering(net::HttpResponse response) { co_return response; }

net::HttpResponse answer(int status, const QByteArray& body = {}) {
  net::HttpResponse response;
  response.statusCode = status;
  response.body = body;
  response.data = net::HttpResponse::decodeBody(body, QStringLiteral("application/json"));
  return response;
}

// Connection failures and cancellations have no response, hence the default. The pointer keeps the
// HttpError type, which the mapping depends on.
std::exception_ptr httpFailure(net::HttpErrorKind kind, std::optional<net::HttpResponse> response = std::nullopt) {
  return std::make_exception_ptr(
      net::HttpError(kind, QStringLiteral("failed"), QUrl(QStringLiteral("http://127.0.0.1/x")), std::move(response)));
}

TEST(ResourceClientTest, HttpFailuresAreMappedWithTheCallsFallback) {
  const QString fallback = QStringLiteral("Failed to load print templates.");
  struct Case {
    const char* name;
    std::exception_ptr failure;
    QString shown;
  };
  // The 500 gets a fixed text, and a field error is shown in preference to the message "Invalid.".
  // The call's fallback appears for a 400 without a message and for a cancelled call.
  const Case cases[] = {
      {"500 without body", httpFailure(net::HttpErrorKind::BadResponse, answer(500)),
       QStringLiteral("Server error. Please try again later.")},
      {"422 with field errors",
       httpFailure(net::HttpErrorKind::BadResponse,
                   answer(422, R"({"message": "Invalid.", "errors": {"name": ["Name is required."]}})")),
       QStringLiteral("Name is required.")},
      {"400 without message", httpFailure(net::HttpErrorKind::BadResponse, answer(400)), fallback},
      {"connection refused", httpFailure(net::HttpErrorKind::ConnectionError),
       QStringLiteral("Cannot connect to server. Check your internet connection.")},
      {"cancelled", httpFailure(net::HttpErrorKind::Cancel), fallback},
  };
  for (const Case& c : cases) {
    try {
      test::runTask(resource::withMappedErrors(failingWith(c.failure), fallback));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.displayMessage(), c.shown) << c.name;
    }
  }
}

TEST(ResourceClientTest, AnswersAndOtherFailuresPassUnchanged) {
  const net::HttpResponse ok = test::runTask(resource::withMappedErrors(answering(answer(200, "[1]")), QString()));
  EXPECT_EQ(ok.data, Json::parse("[1]"));

  EXPECT_THROW(test::runTask(resource::withMappedErrors(
                   failingWith(std::make_exception_ptr(std::runtime_error("disk full"))), QStringLiteral("x"))),
               std::runtime_error);
}

// Not derived from ApiException, so the catch below tells the wrapped failure from the mapped one.
struct WrappedFailure : std::runtime_error {
  explicit WrappedFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

TEST(ResourceClientTest, ClientsMayWrapTheMappedFailure) {
  // The hook receives the failure after mapping, so it sees the 404 text and not the fallback "x";
  // what it throws replaces the ApiException.
  const auto wrap = [](const ApiException& mapped) { throw WrappedFailure(mapped.message()); };
  try {
    test::runTask(resource::withMappedErrors(failingWith(httpFailure(net::HttpErrorKind::BadResponse, answer(404))),
                                             QStringLiteral("x"), wrap));
    ADD_FAILURE() << "no failure";
  } catch (const WrappedFailure& e) {
    EXPECT_STREQ(e.what(), "The requested resource was not found.");
  }
}

TEST(ResourceClientTest, MissingBodyReadsAsEmptyObject) {
  // A 204 has no body; reading it as {} lets a client look up members without a separate case.
  EXPECT_EQ(resource::bodyOf(answer(204)), Json::object());
  EXPECT_EQ(resource::bodyOf(answer(200, R"({"a": 1})")), Json::parse(R"({"a": 1})"));
}

}  // namespace
}  // namespace orvo
