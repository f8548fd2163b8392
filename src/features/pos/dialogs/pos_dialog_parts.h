#pragma once

// Small pieces the cart-line and payment dialogs share: labels with a size, a one-pixel rule, buttons
// with a line icon in a colour role, amount fields that admit only a pattern, and the look a dialog wears.
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QValidator>

#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

class QFrame;
class QLineEdit;

namespace orvo {

// The look of a dialog opened in the classic or the modern look, whatever the application's.
inline Look dialogLook(bool modern) { return modern ? Look::Modern : Look::Classic; }

// A dialog's card, named `name`, that wears `look` and is drawn as that look's dialog card; with `shadow` it
// casts the soft shadow of a card lying over the window.
QFrame* dialogCard(const QString& name, Look look, bool shadow);

// A label of `px` logical pixels (scaled by the UI zoom) in a weight, with a `role` of the sheet when given.
QLabel* dialogLabel(const QString& text, qreal px, QFont::Weight weight = QFont::Normal, const char* role = nullptr,
                    QWidget* parent = nullptr);
// A one-pixel line across (horizontal) or down.
QFrame* dialogRule(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
// Sets selected="true" or "false" for the sheet and restyles the widget when it changed.
void setSelectedStyle(QWidget* widget, bool selected);
// Gives a choice button the size of the larger of its two looks (chosen and not chosen), so choosing it
// never moves what follows it. Call again after its text changes.
void holdSizeAcrossSelection(QWidget* widget);

// A push button with a line icon drawn in a colour role of the look it lies in; the icon is drawn again
// when the button moves into another look, when the look changes and when the role changes.
class IconPushButton : public QPushButton {
  Q_OBJECT

public:
  using Role = QColor ColorTokens::*;

  IconPushButton(LineIcon icon, Role role, int iconSize, const QString& text = {}, QWidget* parent = nullptr);

  void setLineIcon(LineIcon icon);
  void setIconRole(Role role);
  // Shown pale while disabled.
  void setDisabledRole(Role role);
  Role iconRole() const { return role_; }
  // Hides the icon (a spinner may stand in its place) or shows it again.
  void setIconShown(bool shown);

protected:
  bool event(QEvent* event) override;

private:
  void render();

  LineIcon icon_;
  Role role_;
  Role disabledRole_ = &ColorTokens::borderStrong;
  int size_;
  bool shown_ = true;
};

// The ghost cross that closes a dialog or a panel: the muted icon of `iconSize` in a square of `side`,
// with the "close" tooltip.
IconPushButton* dialogCloseButton(const QString& name, int iconSize, int side, QWidget* parent);

// The scrolling body of a dialog: a white body frame in a frameless scroll area that asks for the whole
// height of its content, so that the dialog grows with it up to its maximum and scrolls beyond.
class PosDialogScroll : public QScrollArea {
  Q_OBJECT

public:
  explicit PosDialogScroll(QWidget* parent = nullptr);

  QFrame* body() const { return body_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QFrame* body_;
};

// Admits a text only when the whole of it matches `pattern` (anchored at both ends): an edit that would
// break the pattern is refused and the field keeps what it had, so typing "12.345" leaves "12.34" and a
// second decimal point never goes in.
class PatternValidator : public QValidator {
  Q_OBJECT

public:
  explicit PatternValidator(const QString& pattern, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

private:
  QRegularExpression pattern_;
};

// Patterns of the amount fields.
inline constexpr const char* kTwoDecimalsPattern = "\\d*\\.?\\d{0,2}";
inline constexpr const char* kSixDecimalsPattern = "\\d*\\.?\\d{0,6}";
inline constexpr const char* kDigitsAndPointsPattern = "[0-9.]*";

// The area dialogs open over: the overlay host of `context`'s window, else the window (an empty size
// without a context).
QSize dialogArea(const QWidget* context);

// Gives `field` the validator of `pattern` and the numeric keyboard with a decimal point.
void admitOnly(QLineEdit* field, const char* pattern);

}  // namespace orvo
