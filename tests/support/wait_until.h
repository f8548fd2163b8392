#pragma once

// Waits in the event loop until a condition holds, then asserts it (Qt's QTRY_ macros report to QtTest
// and would not fail a GoogleTest test). Only in test bodies: the assertions return from the test.
// The default limit is long: a wait ends as soon as its condition holds, and a loaded machine or a
// sanitizer build may take many times the usual time to get there.
#include <QTest>

#include <gtest/gtest.h>

#include "support/event_loop.h"

#define ORVO_WAIT_TRUE_FOR(expr, ms)                                                  \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(expr); }, (ms)))        \
      << "still false after " << (ms) << " ms: " #expr

#define ORVO_WAIT_TRUE(expr) ORVO_WAIT_TRUE_FOR(expr, 60000)

#define ORVO_WAIT_EQ_FOR(actual, expected, ms)                           \
  do {                                                                   \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }, (ms)); \
    ASSERT_EQ(actual, expected);                                         \
  } while (false)

#define ORVO_WAIT_EQ(actual, expected) ORVO_WAIT_EQ_FOR(actual, expected, 60000)
