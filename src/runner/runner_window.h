#pragma once

// The program's one window: titled with the product name, 1280 by 720 at 10,10 when restored, shown
// once and maximised. Its title bar is dark exactly when the user's app theme is, read again only when
// Windows reports that the colorisation changed. It keeps the touch keyboard channel bound to its
// handle and releases it before it goes.
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvo {
class InputMethodChannel;
}

namespace orvo::runner {

class RunnerSystem;

// Gives the title bar of `window` the app theme's colours: dark when "AppsUseLightTheme" is 0, light
// for any other value, unchanged when it cannot be read.
void applyTitleBarTheme(RunnerSystem& system, std::uintptr_t window);

class RunnerWindow : public QMainWindow {
  Q_OBJECT
public:
  static constexpr QPoint kOrigin{10, 10};
  static constexpr QSize kSize{1280, 720};

  explicit RunnerWindow(RunnerSystem& system, QWidget* parent = nullptr);
  ~RunnerWindow() override;

  // Creates the native window, still hidden, and colours its title bar; answers its handle.
  std::uintptr_t createNativeWindow();

  // Keeps the channel bound to this window; it is released when the window closes or goes.
  void setInputChannel(std::shared_ptr<InputMethodChannel> channel);

  // Shows the window maximised, the first time only; true when this call showed it.
  bool showMaximizedOnce();

  // What closing would lose: with a warning, a close first asks (without blocking the event loop) and
  // closes only once the cashier confirms.
  void setCloseWarning(std::function<std::optional<QString>()> warning) { closeWarning_ = std::move(warning); }

  // A message of the native window: the colorisation change re-reads the theme, nothing else does.
  void handleNativeMessage(std::uint32_t message);

protected:
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void releaseInputChannel();

  RunnerSystem& system_;
  std::shared_ptr<InputMethodChannel> inputChannel_;
  bool shown_ = false;
  std::function<std::optional<QString>()> closeWarning_;
  bool closeConfirmed_ = false;
};

}  // namespace orvo::runner
