#pragma once

// The scrolling page a settings section is drawn on, and the small pieces the sections share.
#include <QObject>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvo {

class SettingsToggle;

// Takes a scroll area back to a place once its page has grown tall enough again.
class ScrollPlaceKeeper : public QObject {
  Q_OBJECT

public:
  explicit ScrollPlaceKeeper(QScrollArea* scroll) : QObject(scroll), scroll_(scroll) {}
  void keep(int value);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QScrollArea* scroll_;
  int wanted_ = -1;
  bool taken_ = false;
  int generation_ = 0;
};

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
  ScrollPlaceKeeper* keeper_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
};

// A switch named `name` showing `value`.
SettingsToggle* settingsSwitch(const QString& name, bool value, std::function<void(bool)> onChange, QWidget* parent);

// The settings' translation of a key.
QString settingsText(const char* key);

}  // namespace orvo
