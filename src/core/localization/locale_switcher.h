#pragma once

// LocaleSwitcher: one row of a settings list: a language icon, "Language" with the current language
// under it, and a drop-down of English and Arabic. Choosing a language sets it in the translation loader
// and in the settings record.
#include <QWidget>

class QComboBox;
class QLabel;

namespace orvo {

class ProviderContainer;

class LocaleSwitcher : public QWidget {
  Q_OBJECT

public:
  explicit LocaleSwitcher(ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* choice() const { return choice_; }
  QString subtitle() const;

private:
  void refresh();
  void choose(int index);

  ProviderContainer& container_;
  QLabel* subtitle_;
  QComboBox* choice_;
};

}  // namespace orvo
