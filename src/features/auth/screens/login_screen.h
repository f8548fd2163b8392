#pragma once

// LoginScreen: the e-mail and password form of a terminal nobody is signed in on, with the choice of
// back-end environment and interface language at the top end corner. From 900 logical pixels of width
// a brand panel fills the start half; below that a header sits above the form.
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

#include "platform/ui/line_icons.h"

class QAction;
class QGraphicsDropShadowEffect;
class QMenu;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace orvo {

class BusySpinner;
class Consumer;
class ProviderContainer;

// A rounded chip with an icon, a short label and a down arrow. Its menu of choices (the current one
// checked) opens below it, its end edge on the chip's, always inside the window.
class LoginTopBarChip : public QToolButton {
  Q_OBJECT

public:
  explicit LoginTopBarChip(QWidget* parent = nullptr);
  void setChip(LineIcon icon, const QString& label);
  void setChoices(QMenu* menu);
  QMenu* choices() const { return menu_; }
  // Where the menu's top-left corner goes for a menu of that size (global coordinates).
  QPoint menuPosition(QSize menuSize) const;
  void openMenu();
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  LineIcon icon_ = LineIcon::globe;
  QMenu* menu_ = nullptr;
};

// The dark blue panel (and, compact, the header) with the mark, the name and the tagline.
class LoginBrandPanel : public QWidget {
  Q_OBJECT

public:
  LoginBrandPanel(bool compact, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool compact_;
};

class LoginScreen : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWideFrom = 900;

  explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

  // Validates and signs in (the sign-in button and the password field's done key).
  void login();
  bool isSigningIn() const { return signingIn_; }
  bool isWide() const { return wide_; }
  std::optional<QString> errorText() const { return error_; }

  // The sign-in has ended; `error` is the message to show, if any.
  void finishSignIn(const std::optional<QString>& error);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QWidget* buildFormCard();
  void followLook();
  void refreshFieldIcons();
  void restoreDraft();
  void keepDraft();
  void buildChips();
  void refreshChips();
  void arrange();
  void placeCompact();
  void placeChips();
  bool validate();
  void setError(const std::optional<QString>& error);
  void setSigningIn(bool running);
  void togglePassword();
  void chooseEnvironment(const QString& id);
  void chooseLanguage(const QString& code);

  ProviderContainer& container_;
  Consumer* consumer_;
  bool wide_ = true;
  bool arranged_ = false;
  bool signingIn_ = false;
  bool passwordHidden_ = true;
  bool focusPlaced_ = false;
  bool restoring_ = true;  // until the draft is back in the fields
  std::optional<QString> error_;

  QStackedLayout* pages_ = nullptr;
  QWidget* widePage_ = nullptr;
  QWidget* wideFormHolder_ = nullptr;
  QHBoxLayout* wideFormRow_ = nullptr;
  QScrollArea* compactScroll_ = nullptr;
  QWidget* compactPage_ = nullptr;
  LoginBrandPanel* compactHeader_ = nullptr;

  QWidget* card_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* errorBox_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLabel* emailError_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* passwordError_ = nullptr;
  QAction* eye_ = nullptr;
  QAction* emailIcon_ = nullptr;
  QAction* passwordIcon_ = nullptr;
  QGraphicsDropShadowEffect* shadow_ = nullptr;
  QPushButton* signIn_ = nullptr;
  BusySpinner* spinner_ = nullptr;

  QWidget* chips_ = nullptr;
  LoginTopBarChip* envChip_ = nullptr;
  LoginTopBarChip* localeChip_ = nullptr;
};

}  // namespace orvo
