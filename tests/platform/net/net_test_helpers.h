#pragma once

#include <chrono>

#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include "support/qcoro_test.h"

namespace orvo::net::test {

using namespace std::chrono_literals;

// The shared ways of awaiting in tests (a request's failure: failureOf<HttpError>).
using orvo::test::failureOf;
using orvo::test::outcomeOf;
using orvo::test::runTask;
using orvo::test::TaskOutcome;

// Client options against a test server: a base URL under its origin and limits that keep a
// broken test from hanging.
inline HttpClientOptions optionsFor(const QString& baseUrl) {
  HttpClientOptions options;
  options.baseUrl = [baseUrl] { return baseUrl; };
  options.timeouts.connect = 3s;
  options.timeouts.receive = 3s;
  return options;
}

}  // namespace orvo::net::test
