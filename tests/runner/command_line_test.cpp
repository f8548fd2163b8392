// The program's arguments as the application receives them, and the console it attaches.
#include <gtest/gtest.h>

#include "recording_runner_system.h"
#include "runner/command_line.h"
#include "runner/runner_start.h"

namespace orvo::runner {
namespace {

using Arguments = std::vector<std::string>;

// Each row hands the reader arguments that are already split, so only dropping the first one and
// converting the rest to UTF-8 is under test.
TEST(ReadCommandLineArguments, GivesTheArgumentsAfterTheProgramNameAsUtf8) {
  struct Case {
    const char* name;
    // `std::nullopt` means the split itself failed; the result is then the same empty list as for
    // a lone program name.
    std::optional<std::vector<std::u16string>> line;
    Arguments expected;
  };
  const Case cases[] = {
      {"two, the second with a blank", std::vector<std::u16string>{u"C:\\pos\\pos.exe", u"--demo", u"two words"},
       {"--demo", "two words"}},
      {"the program name alone", std::vector<std::u16string>{u"pos.exe"}, {}},
      {"a line that cannot be split", std::nullopt, {}},
      {"Arabic and a character beyond the basic plane",
       std::vector<std::u16string>{u"pos.exe", u"\u0645\u0631\u062d\u0628\u0627", u"\U0001F600"},
       {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xf0\x9f\x98\x80"}},
      {"an argument that is not valid UTF-16 is empty, the others stay",
       std::vector<std::u16string>{u"pos.exe", std::u16string{u'a', char16_t(0xD800), u'b'}, u"next"},
       {"", "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingRunnerSystem system;
    system.line = c.line;
    EXPECT_EQ(readCommandLineArguments(system), c.expected);
  }
}

TEST(WideToUtf8, IsStrictAboutSurrogates) {
  const char16_t lowAlone[] = {u'x', char16_t(0xDC00), 0};
  const char16_t highAtEnd[] = {u'x', char16_t(0xD83D), 0};
  // The last two units form a valid pair, U+1F600, yet the unpaired one before them empties the
  // whole result.
  const char16_t highThenHigh[] = {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00), 0};
  EXPECT_EQ(wideToUtf8(nullptr), "");
  EXPECT_EQ(wideToUtf8(u""), "");
  EXPECT_EQ(wideToUtf8(lowAlone), "");
  EXPECT_EQ(wideToUtf8(highAtEnd), "");
  EXPECT_EQ(wideToUtf8(highThenHigh), "");
  EXPECT_EQ(wideToUtf8(u"\u00e9\u20ac"), "\xc3\xa9\xe2\x82\xac");
}

TEST(AttachConsole, TakesTheParentsConsoleOrOpensOneOnlyUnderADebugger) {
  struct Case {
    const char* name;
    bool parentConsole;
    bool debugger;
    // Holds the attach and open calls in order; `debuggerPresent()` is not recorded, so these
    // lists cannot show whether it was asked.
    QStringList calls;
  };
  const Case cases[] = {
      {"started from a console", true, true, {"attach parent console"}},
      {"under a debugger without a console", false, true, {"attach parent console", "open console"}},
      {"started normally", false, false, {"attach parent console"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingRunnerSystem system;
    system.parentConsole = c.parentConsole;
    system.debugger = c.debugger;
    attachConsole(system);
    // Whole lists are compared, so an extra, missing or swapped call fails: the first row has a
    // debugger too, yet must not open a console.
    EXPECT_EQ(system.calls, c.calls);
  }
}

}  // namespace
}  // namespace orvo::runner
