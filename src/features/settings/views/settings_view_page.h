#pragma once

// The scrolling page a settings section is drawn on, and the small pieces the sections share.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orvo {

class SettingsToggle;

// A page that scrolls vertically inside `view`, padded as the settings content is; the body shown on it
// is replaced whole by setBody (the scroll position stays).
class SettingsViewPage {
public:
  explicit SettingsViewPage(QWidget* view);
  // A fresh body to fill; the previous one goes.
  QWidget* newBody();
  QScrollArea* scroll() const { return scroll_; }

private:
  QScrollArea* scroll_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
};

// A switch named `name` showing `value`.
SettingsToggle* settingsSwitch(const QString& name, bool value, std::function<void(bool)> onChange, QWidget* parent);

// The settings' translation of a key.
QString settingsText(const char* key);

}  // namespace orvo
