/*
 * Pins down how AsyncValue combines and reports its states. A table merges a new state with the
 * one before it through copyWithPrevious and compares the flags, value and error of the result; a
 * second test covers asking for a value or message when there is no data.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/reactive/async_value.h"

namespace orvo {
namespace {

TEST(AsyncValueTest, CopyWithPreviousKeepsWhatAReloadMayShow) {
  const auto boom = std::make_exception_ptr(std::runtime_error("boom"));
  // Both exceptions are made once and shared by the table, because exception pointers compare by
  // identity and not by message.
  const auto old = std::make_exception_ptr(std::runtime_error("old"));
  struct Case {
    const char* name;
    AsyncValue<int> next;
    AsyncValue<int> previous;
    bool loading;
    std::optional<int> value;
    std::exception_ptr error;
  };
  const std::vector<Case> cases = {
      {"loading over data", AsyncValue<int>::loading(), AsyncValue<int>::data(1), true, 1, nullptr},
      {"loading over error", AsyncValue<int>::loading(), AsyncValue<int>::error(old), true, std::nullopt, old},
      {"error over data", AsyncValue<int>::error(boom), AsyncValue<int>::data(1), false, 1, boom},
      {"data over error", AsyncValue<int>::data(2), AsyncValue<int>::error(old), false, 2, nullptr},
      {"loading over loading", AsyncValue<int>::loading(), AsyncValue<int>::loading(), true, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AsyncValue<int> merged = c.next.copyWithPrevious(c.previous);
    EXPECT_EQ(merged.isLoading(), c.loading);
    EXPECT_EQ(merged.valueOrNull(), c.value);
    EXPECT_EQ(merged.error(), c.error);
    // Refreshing means loading with something left to show: loading over data(1) qualifies,
    // loading over loading does not.
    EXPECT_EQ(merged.isRefreshing(), c.loading && (c.value || c.error));
  }
}

TEST(AsyncValueTest, ValueWithoutDataRethrowsOrReportsLoading) {
  EXPECT_THROW(AsyncValue<int>::loading().value(), ProviderError);
  EXPECT_THROW(AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom"))).value(),
               std::runtime_error);
  EXPECT_EQ(AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom"))).errorMessage(),
            QStringLiteral("boom"));
  // An int is not a std::exception and has no what(), so a fixed text is used.
  EXPECT_EQ(AsyncValue<int>::error(std::make_exception_ptr(42)).errorMessage(), QStringLiteral("Unknown error"));
}

}  // namespace
}  // namespace orvo
