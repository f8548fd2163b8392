#pragma once

// The pos program's Windows calls as the test sets them up: records what was asked, answers what the
// test gave.
#include <QStringList>

#include "runner/runner_system.h"

namespace orvo::test {

class RecordingRunnerSystem : public runner::RunnerSystem {
 public:
  bool parentConsole = false;
  bool debugger = false;
  std::optional<std::vector<std::u16string>> line = std::vector<std::u16string>{u"pos.exe"};
  std::optional<std::uint32_t> lightTheme;
  int themeReads = 0;
  QStringList calls;

  bool attachParentConsole() override {
    calls << QStringLiteral("attach parent console");
    return parentConsole;
  }
  bool debuggerPresent() override { return debugger; }
  void openDebugConsole() override { calls << QStringLiteral("open console"); }
  void initializeCom() override { calls << QStringLiteral("initialize COM"); }
  void uninitializeCom() override { calls << QStringLiteral("uninitialize COM"); }
  std::optional<std::vector<std::u16string>> commandLine() override { return line; }
  std::optional<std::uint32_t> appsUseLightTheme() override {
    ++themeReads;
    return lightTheme;
  }
  void setDarkTitleBar(std::uintptr_t window, bool dark) override {
    calls << QStringLiteral("%1 title bar %2").arg(dark ? "dark" : "light").arg(window);
  }
  // The test's messages are a bare id.
  std::uint32_t messageId(const void* message) override { return *static_cast<const std::uint32_t*>(message); }
};

}  // namespace orvo::test
