/*
 * Pins how a failure turns into the text a user sees. Two small builders make HTTP failures with
 * or without an answer, ApiJson::mapHttpError turns them into an ApiException, and its message and
 * display message are compared with fixed texts. Later tests hand plain exceptions, exception
 * pointers and a derived type to ApiJson::messageFor, which goes straight to the text to show. The
 * tests share only the constant texts and the builders, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include <stdexcept>

#include "core/models/api_exception.h"
#include "core/utils/api_json.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

using net::HttpErrorKind;

// The expected texts are spelled out here, so a changed wording in the mapping fails these tests.
// The first four belong to answers with 401, 403, 404 and 500 or 503. kOffline belongs to a
// refused connection and to connect and receive time-outs. kFallback is the caller's own text and
// is passed in with the failure.
const char* const kUnauthorized = "This action is unauthorized. Please sign in again.";
const char* const kForbidden = "You do not have permission to perform this action.";
const char* const kNotFound = "The requested resource was not found.";
const char* const kServer = "Server error. Please try again later.";
const char* const kOffline = "Cannot connect to server. Check your internet connection.";
const char* const kFallback = "Could not load products.";

// A failure as the HTTP layer raises it; `status` 0 means no answer arrived.
net::HttpError httpFailure(HttpErrorKind kind, int status = 0, const char* contentType = "application/json",
                           const char* body = "") {
  // Stays empty for status 0, which leaves the mapping only the failure kind to decide by.
  std::optional<net::HttpResponse> response;
  if (status != 0) {
    net::HttpResponse r;
    r.statusCode = status;
    r.body = QByteArray(body);
    // Decoding goes by the content type, so a row can choose between a JSON body with a "message"
    // member and plain text such as "Already closed".
    r.data = net::HttpResponse::decodeBody(r.body, QString::fromLatin1(contentType));
    response = r;
  }
  return net::HttpError(kind, QStringLiteral("The server answered with an error"), QUrl("https://api.test/x"),
                        response);
}

// The body comes before the content type here, the reverse of httpFailure. Both are const char*,
// so swapped arguments would still compile.
net::HttpError answer(int status, const char* body, const char* contentType = "application/json") {
  return httpFailure(HttpErrorKind::BadResponse, status, contentType, body);
}

// Each row gives both texts because field errors replace only the displayed one. They differ in a
// single row, the first 422: message() stays "The given data was invalid.", while displayMessage()
// is "The name is required.", a newline and "The price must be a number.", with the repeated name
// error shown once.
TEST(ApiJsonMapHttpError, StatusDefaultsBodiesAndFailureKinds) {
  // Where the body yields no usable message, 401, 403, 404, 500 and 503 give their status text,
  // and 400 and 422 the caller's fallback. A JSON message keeps its outer blanks, as in " Invalid
  // total ", whereas a text/plain body is trimmed. Without an answer the kind decides: a send
  // time-out, a cancelled request and an unknown failure give the fallback, not the offline text.
  const struct {
    const char* name;
    net::HttpError error;
    const char* message;
    const char* display;
  } cases[] = {
      {"401 empty body", answer(401, ""), kUnauthorized, kUnauthorized},
      {"401 with a message", answer(401, R"({"message": "Token expired"})"), "Token expired", "Token expired"},
      {"401 empty message is replaced", answer(401, R"({"message": ""})"), kUnauthorized, kUnauthorized},
      {"401 blank message is replaced", answer(401, R"({"message": "   "})"), kUnauthorized, kUnauthorized},
      {"403 null message", answer(403, R"({"message": null})"), kForbidden, kForbidden},
      {"403 with a message", answer(403, R"({"message": "No access to branch"})"), "No access to branch",
       "No access to branch"},
      {"404 no message", answer(404, R"({"error": "x"})"), kNotFound, kNotFound},
      {"404 numeric message in its text form", answer(404, R"({"message": 404})"), "404", "404"},
      {"500 without body", answer(500, ""), kServer, kServer},
      {"502 with a message", answer(502, R"({"message": "Bad gateway"})"), "Bad gateway", "Bad gateway"},
      {"503 plain text trimmed", answer(503, "  Maintenance until 5 pm \n", "text/plain"),
       "Maintenance until 5 pm", "Maintenance until 5 pm"},
      {"503 no body", answer(503, "", "text/plain"), kServer, kServer},
      {"503 blank text body", answer(503, "   ", "text/plain"), kServer, kServer},
      {"400 message kept untrimmed", answer(400, R"({"message": " Invalid total "})"), " Invalid total ",
       " Invalid total "},
      {"409 plain text", answer(409, "Already closed", "text/plain"), "Already closed", "Already closed"},
      {"400 without a message gives the fallback", answer(400, R"({"errors": "x"})"), kFallback, kFallback},
      {"400 empty message gives the fallback", answer(400, R"({"message": ""})"), kFallback, kFallback},
      {"400 list body gives the fallback", answer(400, R"([1, 2])"), kFallback, kFallback},
      {"422 field errors take the place of the message",
       answer(422, R"({"message": "The given data was invalid.",
                       "errors": {"name": ["The name is required.", "The name is required."],
                                  "price": "The price must be a number."}})"),
       "The given data was invalid.", "The name is required.\nThe price must be a number."},
      {"422 field errors without a message: the fallback alone", answer(422, R"({"errors": {"code": ["Taken."]}})"),
       kFallback, kFallback},
      {"connection refused", httpFailure(HttpErrorKind::ConnectionError), kOffline, kOffline},
      {"connect time-out", httpFailure(HttpErrorKind::ConnectTimeout), kOffline, kOffline},
      {"receive time-out", httpFailure(HttpErrorKind::ReceiveTimeout), kOffline, kOffline},
      {"send time-out", httpFailure(HttpErrorKind::SendTimeout), kFallback, kFallback},
      {"cancelled", httpFailure(HttpErrorKind::Cancel), kFallback, kFallback},
      {"TLS or other failure", httpFailure(HttpErrorKind::Unknown), kFallback, kFallback},
  };
  // The fallback differs from the status and offline texts, so a row expecting it also shows that
  // none of those rules applied.
  for (const auto& c : cases) {
    const ApiException mapped = ApiJson::mapHttpError(c.error, QString::fromUtf8(kFallback));
    EXPECT_EQ(mapped.message(), QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(mapped.displayMessage(), QString::fromUtf8(c.display)) << c.name;
    // toString() and what() carry the display text, so code that catches only std::exception still
    // gets the field errors of the 422 row, not its general message.
    EXPECT_EQ(mapped.toString(), mapped.displayMessage()) << c.name;
    EXPECT_EQ(QString::fromUtf8(mapped.what()), mapped.displayMessage()) << c.name;
  }
}

// The body names "zeta" before "alpha" on purpose: a container that sorted its keys would put
// "2.0" first in the display text and fail the test.
TEST(ApiJsonMapHttpError, FieldErrorsKeepTheBackEndsOrderAndTextForms) {
  const ApiException mapped = ApiJson::mapHttpError(
      answer(422, R"({"message": "Invalid", "errors": {"zeta": [1, "  ", null, "Zeta bad"], "alpha": 2.0,
                                                      "gone": null}})"),
      kFallback);
  // Entries are stored in text form: 1 becomes "1", and the single value 2.0 becomes a list of
  // one, "2.0". A null inside a list is dropped but a blank text is kept. A field whose whole
  // value is null keeps its key with an empty list.
  const ApiFieldErrors expected{
      {"zeta", {"1", "  ", "Zeta bad"}},
      {"alpha", {"2.0"}},
      {"gone", {}},
  };
  // Ends the test here if there are no field errors, because the next line dereferences the
  // optional.
  ASSERT_TRUE(mapped.fieldErrors().has_value());
  EXPECT_EQ(*mapped.fieldErrors(), expected);
  EXPECT_EQ(mapped.fieldMessages("alpha"), QStringList{"2.0"});
  // Asking for a field the body never named gives an empty list, so callers need not check for the
  // key first.
  EXPECT_TRUE(mapped.fieldMessages("missing").isEmpty());
  // The blank entry is still in the map but is left out of the display, and "gone" adds no empty
  // line.
  EXPECT_EQ(mapped.displayMessage(), "1\nZeta bad\n2.0");

  // A status default keeps the body's field errors.
  const ApiException forbidden = ApiJson::mapHttpError(answer(403, R"({"errors": {"role": ["Cashiers only."]}})"),
                                                       kFallback);
  // With no message in the body the 403 text is used, yet the field error still wins the display.
  // The 422 row without a message goes the other way and displays the fallback alone.
  EXPECT_EQ(forbidden.message(), kForbidden);
  EXPECT_EQ(forbidden.displayMessage(), "Cashiers only.");
  // Failures mapped without a body carry no field errors.
  EXPECT_FALSE(ApiJson::mapHttpError(httpFailure(HttpErrorKind::ConnectionError), kFallback).fieldErrors());
}

// mapHttpError takes either an exception pointer or a reference to std::exception, so a catch
// block of either style can pass on what it holds.
TEST(ApiJsonMapHttpError, AcceptsWhateverTheCallerCaught) {
  const QString fallback = QString::fromUtf8(kFallback);
  EXPECT_EQ(ApiJson::mapHttpError(std::make_exception_ptr(answer(404, "")), fallback).message(), kNotFound);
  // Binding the temporary to a reference keeps it alive to the end of the test. The object is
  // still a net::HttpError, so the 401 text can come out only if the mapping looks at the runtime
  // type and not at the declared one.
  const std::exception& asBase = answer(401, "");
  EXPECT_EQ(ApiJson::mapHttpError(asBase, fallback).message(), kUnauthorized);
  // Already mapped: comes back as it is.
  const ApiException own("Company and branch must be selected.");
  EXPECT_EQ(ApiJson::mapHttpError(std::make_exception_ptr(own), fallback).message(), own.message());
  // Not an HTTP failure, or nothing at all: the fallback.
  EXPECT_EQ(ApiJson::mapHttpError(std::make_exception_ptr(std::runtime_error("parse")), fallback).message(),
            fallback);
  // An int does not derive from std::exception, so a handler for that class alone would let it
  // escape from the mapping.
  EXPECT_EQ(ApiJson::mapHttpError(std::make_exception_ptr(42), fallback).message(), fallback);
  // A null pointer needs its own check before any rethrow, since std::rethrow_exception requires a
  // non-null one.
  EXPECT_EQ(ApiJson::mapHttpError(std::exception_ptr(), fallback).message(), fallback);
}

// Field messages are trimmed first and compared afterwards: " Too long " from field a and "Too
// long" from field b count as one, which leaves "Too long", "Required" and "Bad" in order of first
// appearance. If nothing remains after trimming, the message is shown, and that one is not
// trimmed.
TEST(ApiExceptionDisplayMessage, DistinctTrimmedFieldMessagesElseTheMessage) {
  const struct {
    const char* name;
    ApiException error;
    const char* display;
  } cases[] = {
      {"message only", ApiException("Saved nothing."), "Saved nothing."},
      {"no field errors at all keeps an untrimmed message", ApiException(" Spaced "), " Spaced "},
      {"empty field map", ApiException("General", ApiFieldErrors{}), "General"},
      {"only blank field messages", ApiException("General", ApiFieldErrors{{"a", {" ", ""}}}), "General"},
      {"trimmed and distinct across fields",
       ApiException("General", ApiFieldErrors{{"a", {" Too long ", "Required"}}, {"b", {"Too long", "Bad"}}}),
       "Too long\nRequired\nBad"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.displayMessage(), QString::fromUtf8(c.display)) << c.name;
  }
}

TEST(ApiJsonMessageFor, RulesForEveryKindOfFailure) {
  // Differs from the built-in default text, so the rows show that the argument is the one used.
  const QString fallback = QStringLiteral("Try later.");
  // Outer blanks go before the prefix is matched, so " AuthApiException: Wrong password" gives
  // "Wrong password". One prefix is removed at most: "Exception: ApiException: nested" keeps
  // "ApiException: nested". If nothing but blanks would remain, the prefix stays, and
  // "AuthApiException:    " gives "AuthApiException:". An ApiException or plain exception with
  // blank text gives the fallback, but an HTTP failure with a blank message gives its text form,
  // "Cancel:".
  const struct {
    const char* name;
    std::exception_ptr error;
    const char* expected;
  } cases[] = {
      {"nothing", std::exception_ptr(), "Try later."},
      {"api exception", std::make_exception_ptr(ApiException("Shift is closed.")), "Shift is closed."},
      {"api exception with field errors",
       std::make_exception_ptr(ApiException("Invalid", ApiFieldErrors{{"a", {"A bad"}}})), "A bad"},
      {"api exception with an empty text is not shown empty", std::make_exception_ptr(ApiException("")),
       "Try later."},
      {"api exception with a blank text", std::make_exception_ptr(ApiException("  ")), "Try later."},
      {"http failure: its own message, trimmed", std::make_exception_ptr(net::HttpError(
           HttpErrorKind::Unknown, QStringLiteral(" TLS handshake failed. "), QUrl("https://a.test"))),
       "TLS handshake failed."},
      {"http failure with a blank message: its text form",
       std::make_exception_ptr(net::HttpError(HttpErrorKind::Cancel, QStringLiteral(" "), QUrl("https://a.test"))),
       "Cancel:"},
      {"prefix ApiException", std::make_exception_ptr(std::runtime_error("ApiException: Out of stock")),
       "Out of stock"},
      {"prefix ProductsApiException", std::make_exception_ptr(std::runtime_error("ProductsApiException:  Bad SKU ")),
       "Bad SKU"},
      {"prefix AuthApiException", std::make_exception_ptr(std::runtime_error(" AuthApiException: Wrong password")),
       "Wrong password"},
      {"prefix Exception", std::make_exception_ptr(std::runtime_error("Exception: boom")), "boom"},
      {"only the first matching prefix is removed",
       std::make_exception_ptr(std::runtime_error("Exception: ApiException: nested")), "ApiException: nested"},
      {"a prefix with nothing after it stays as it is", std::make_exception_ptr(std::runtime_error("Exception:")),
       "Exception:"},
      {"a prefix followed by blanks only", std::make_exception_ptr(std::runtime_error("AuthApiException:    ")),
       "AuthApiException:"},
      {"no prefix: the text trimmed", std::make_exception_ptr(std::runtime_error("  Printer offline  ")),
       "Printer offline"},
      {"prefix elsewhere is kept", std::make_exception_ptr(std::runtime_error("Error Exception: x")),
       "Error Exception: x"},
      {"blank text", std::make_exception_ptr(std::runtime_error("   ")), "Try later."},
      {"not an exception class", std::make_exception_ptr(7), "Try later."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiJson::messageFor(c.error, fallback), QString::fromUtf8(c.expected)) << c.name;
  }
}

TEST(ApiJsonMessageFor, DefaultFallbackAndExceptionReferences) {
  EXPECT_EQ(ApiJson::messageFor(std::exception_ptr()), "Something went wrong. Please try again.");
  // The reference extends the temporary's life, and the declared type is the base, so the call has
  // to find the ApiException behind it.
  const std::exception& mapped = ApiException("Shown");
  EXPECT_EQ(ApiJson::messageFor(mapped), "Shown");
  EXPECT_EQ(ApiJson::messageFor(std::runtime_error("")), "Something went wrong. Please try again.");
}

// A failure type of a particular client derives from ApiException and is shown the same way.
class DerivedApiException : public ApiException {
public:
  using ApiException::ApiException;
};

TEST(ApiJsonMessageFor, DerivedFailuresAreApiExceptions) {
  // std::make_exception_ptr stores the object under its static type, so the pointer holds a
  // DerivedApiException and not a sliced base.
  const auto error = std::make_exception_ptr(DerivedApiException("Login failed", ApiFieldErrors{{"email", {"Unknown"}}}));
  EXPECT_EQ(ApiJson::messageFor(error), "Unknown");
  try {
    // This call always throws. If the handler for the base class did not match, the exception
    // would leave the test body and be reported as a failure.
    std::rethrow_exception(error);
  } catch (const ApiException& caught) {
    EXPECT_EQ(caught.message(), "Login failed");
  }
}

}  // namespace
}  // namespace orvo
