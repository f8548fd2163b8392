#include "platform/ui/look_style_sheet.h"

#include "platform/ui/modern_field_style.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

namespace orvo {

namespace {

// Every {{name}} is filled from the tokens; property selectors give later controls their variants.
constexpr const char* kSheet = R"(
QWidget { color: {{onSurface}}; }
QMainWindow, QDialog { background-color: {{background}}; }
QToolTip { color: {{onSurface}}; background-color: {{surface}}; border: 1px solid {{border}}; }
QLabel[role="muted"] { color: {{muted}}; }
QLabel[role="success"] { color: {{success}}; }
QLabel[role="warning"] { color: {{warning}}; }
QLabel[role="error"] { color: {{error}}; }
QPushButton, QToolButton {
  background-color: {{surface}}; color: {{onSurface}};
  border: 1px solid {{border}}; border-radius: {{radius}}px; padding: 6px 14px;
}
QPushButton:hover, QToolButton:hover { background-color: {{surfaceHover}}; }
QPushButton:pressed, QToolButton:pressed { background-color: {{surfacePressed}}; }
QPushButton:disabled, QToolButton:disabled { color: {{muted}}; }
QPushButton[variant="primary"] { background-color: {{primary}}; color: {{onPrimary}}; border-color: {{primary}}; }
QPushButton[variant="primary"]:hover { background-color: {{primaryHover}}; border-color: {{primaryHover}}; }
QPushButton[variant="primary"]:pressed { background-color: {{primaryPressed}}; border-color: {{primaryPressed}}; }
QPushButton[variant="primary"]:disabled { background-color: {{border}}; color: {{muted}}; border-color: {{border}}; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
  background-color: {{surface}}; color: {{onSurface}};
  border: 1px solid {{border}}; border-radius: {{radius}}px; padding: 4px 8px;
  selection-background-color: {{primary}}; selection-color: {{onPrimary}};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {
  border-color: {{primary}};
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled { color: {{muted}}; }
QLineEdit[invalid="true"] { border-color: {{error}}; }
QLineEdit[field="modern"], QPlainTextEdit[field="modern"], QTextEdit[field="modern"], QComboBox[field="modern"],
QSpinBox[field="modern"], QDoubleSpinBox[field="modern"] {
  background-color: {{fieldFill}}; border: 1px solid {{fieldBorder}}; border-radius: {{fieldRadius}}px;
}
QLineEdit[field="modern"]:focus, QPlainTextEdit[field="modern"]:focus, QTextEdit[field="modern"]:focus,
QComboBox[field="modern"]:focus { border-color: {{primary}}; }
QTableView, QListView, QTreeView {
  background-color: {{surface}}; alternate-background-color: {{background}};
  border: 1px solid {{border}}; gridline-color: {{border}};
  selection-background-color: {{primary}}; selection-color: {{onPrimary}};
}
QHeaderView::section {
  background-color: {{background}}; color: {{muted}};
  border: none; border-bottom: 1px solid {{border}}; padding: 6px;
}
QMenu { background-color: {{surface}}; border: 1px solid {{border}}; }
QMenu::item:selected { background-color: {{primary}}; color: {{onPrimary}}; }
QProgressBar { background-color: {{border}}; border: none; border-radius: {{radius}}px; color: {{onSurface}}; text-align: center; }
QProgressBar::chunk { background-color: {{primary}}; border-radius: {{radius}}px; }
)";

QString hex(const QColor& color) { return color.name(QColor::HexRgb).toUpper(); }

QHash<QString, QString> values(const LookTokens& tokens) {
  const ColorTokens& c = tokens.colors;
  const FieldDecoration field = posModernFieldDecoration(c);
  return {
      {QStringLiteral("fieldFill"), hex(field.fill)},
      {QStringLiteral("fieldBorder"), hex(field.border)},
      {QStringLiteral("fieldRadius"), QString::number(field.cornerRadius)},
      {QStringLiteral("primary"), hex(c.primary)},
      {QStringLiteral("primaryHover"), hex(c.primary.darker(110))},
      {QStringLiteral("primaryPressed"), hex(c.primary.darker(125))},
      {QStringLiteral("onPrimary"), hex(c.onPrimary)},
      {QStringLiteral("surface"), hex(c.surface)},
      {QStringLiteral("surfaceHover"), hex(c.surface.darker(104))},
      {QStringLiteral("surfacePressed"), hex(c.surface.darker(110))},
      {QStringLiteral("onSurface"), hex(c.onSurface)},
      {QStringLiteral("background"), hex(c.background)},
      {QStringLiteral("border"), hex(c.border)},
      {QStringLiteral("muted"), hex(c.muted)},
      {QStringLiteral("success"), hex(c.success)},
      {QStringLiteral("error"), hex(c.error)},
      {QStringLiteral("warning"), hex(c.warning)},
      {QStringLiteral("radius"), QString::number(tokens.cornerRadius)},
  };
}

Look& currentLookSlot() {
  static Look look = Look::Classic;
  return look;
}

}  // namespace

QString lookStyleSheet(const LookTokens& tokens) {
  static const QRegularExpression placeholder(QStringLiteral(R"(\{\{(\w+)\}\})"));
  const QString sheet = QString::fromUtf8(kSheet);
  const QHash<QString, QString> filled = values(tokens);
  QString out;
  out.reserve(sheet.size());
  qsizetype pos = 0;
  for (auto it = placeholder.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += QStringView(sheet).mid(pos, match.capturedStart() - pos);
    // An unknown name stays as written, so a typo shows up instead of vanishing.
    out += filled.value(match.captured(1), match.captured(0));
    pos = match.capturedEnd();
  }
  out += QStringView(sheet).mid(pos);
  return out;
}

void applyLook(Look look) {
  currentLookSlot() = look;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    app->setStyleSheet(lookStyleSheet(lookTokens(look)));
  }
}

Look currentLook() { return currentLookSlot(); }

void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace orvo
