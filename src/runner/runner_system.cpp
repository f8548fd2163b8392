#include "runner/runner_system.h"

#include <QString>

#ifdef _WIN32
#include "runner/windows_runner_system.h"
#endif

namespace orvo::runner {

namespace {

// Where there is no Windows: no console to attach, no title bar to colour; the arguments are the ones
// the program was started with.
class PortableRunnerSystem final : public RunnerSystem {
 public:
  PortableRunnerSystem(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) arguments_.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
  }

  bool attachParentConsole() override { return true; }  // standard output and error are already there
  bool debuggerPresent() override { return false; }
  void openDebugConsole() override {}
  void initializeCom() override {}
  void uninitializeCom() override {}
  std::optional<std::vector<std::u16string>> commandLine() override { return arguments_; }
  std::optional<std::uint32_t> appsUseLightTheme() override { return std::nullopt; }
  void setDarkTitleBar(std::uintptr_t, bool) override {}
  std::uint32_t messageId(const void*) override { return 0; }

 private:
  std::vector<std::u16string> arguments_;
};

}  // namespace

std::unique_ptr<RunnerSystem> createRunnerSystem(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return createWindowsRunnerSystem();
#else
  return std::make_unique<PortableRunnerSystem>(argc, argv);
#endif
}

}  // namespace orvo::runner
