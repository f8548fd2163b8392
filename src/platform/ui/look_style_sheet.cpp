/*
 * Turns a look's tokens into one Qt style sheet and puts it on the whole application or on a
 * single screen. The sheet is a template: values() turns the tokens into text by name, and
 * lookStyleSheet() writes that text into the placeholders. applyLook() records the current look in
 * a slot private to this code, sets the application's sheet and then signals the change, while
 * wearLook() marks and styles one screen and leaves that slot alone. Since the sheet selects by
 * dynamic properties, a property changed after a widget was polished goes through
 * setStyleProperty(), which has the rules matched again.
 */
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/drop_down_guard.h"

#include "platform/ui/modern_field_style.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace orvo {

namespace {

// Every {{name}} is filled from the tokens; property selectors give later controls their variants.
constexpr const char* kSheet = R"(
QWidget { color: {{onSurface}}; }
QMainWindow, QDialog { background-color: {{background}}; }
QToolTip { color: {{onSurface}}; background-color: {{surface}}; border: 1px solid {{border}}; }
QLabel { background: transparent; }
QLabel[role="muted"], QLabel[role="subtitle"] { color: {{muted}}; }
QLabel[role="title"], QLabel[role="strong"] { color: {{textStrong}}; }
QLabel[role="fieldLabel"] { color: {{onSurface}}; }
QLabel[role="fieldError"] { color: {{error}}; }
QLabel[role="onBrand"] { color: {{onBrand}}; }
QLabel[role="onBrandMuted"] { color: {{onBrandMuted}}; }
QLabel[role="onStatus"] { color: {{onStatus}}; }
QToolButton[variant="onStatus"] { color: {{onStatus}}; background: transparent; border: none; padding: 0px; border-radius: 11px; }
QToolButton[variant="onStatus"]:hover { background-color: {{onStatusHover}}; }
QLabel[role="success"] { color: {{success}}; }
QLabel[role="warning"] { color: {{warning}}; }
QLabel[role="error"] { color: {{error}}; }
QWidget[surface="page"] { background-color: {{startupBackground}}; }
QWidget[surface="card"] {
  background-color: {{surface}}; border: 1px solid {{border}}; border-radius: {{cardRadius}}px;
}
QWidget[surface="card"] QLabel { border: none; }
QWidget[surface="plain"] { background-color: {{surface}}; }
QWidget[surface="searchBar"] { background-color: {{surface}}; border-bottom: 1px solid {{border}}; }
QLineEdit[variant="bare"], QLineEdit[variant="bare"]:focus {
  background: transparent; border: none; padding: 0px 6px;
}
QFrame[alert="error"] {
  background-color: {{errorSubtle}}; border: 1px solid {{errorSubtleBorder}}; border-radius: {{tileRadius}}px;
}
QFrame[alert="error"] QLabel { color: {{onErrorSubtle}}; border: none; }
QFrame[alert="info"] {
  background-color: {{primarySubtle}}; border: 1px solid {{primarySubtleBorder}}; border-radius: {{tileRadius}}px;
}
QFrame[alert="info"] QLabel { color: {{onPrimarySubtle}}; border: none; }
QLabel[role="emptyHint"] {
  color: {{muted}}; background-color: {{background}}; border: 1px dashed {{borderStrong}}; border-radius: {{tileRadius}}px;
}
QLabel[iconTile] { border: none; border-radius: {{tileRadius}}px; }
QLabel[iconTile="primary"] { background-color: {{primarySubtle}}; }
QLabel[iconTile="neutral"] { background-color: {{neutralTile}}; }
QLabel[iconTile="choice"] { background-color: {{choiceAccentSubtle}}; }
QLabel[iconTile="surface"] { background-color: {{surface}}; }
QLabel[iconTile="brand"] { background-color: {{brandMark}}; }
QLabel[iconTile="solid"] { background-color: {{primary}}; }
QFrame[role="stepLine"] { background-color: {{border}}; border: none; }
QFrame[role="stepLine"][active="true"] { background-color: {{primary}}; }
QLabel[role="stepBadge"] { background-color: {{border}}; color: {{muted}}; border-radius: 13px; }
QLabel[role="stepBadge"][active="true"] { background-color: {{primary}}; color: {{onPrimary}}; }
QLabel[role="stepTitle"] { color: {{muted}}; }
QLabel[role="stepTitle"][active="true"] { color: {{textStrong}}; }
QFrame[tile="row"], QFrame[tile="card"] {
  background-color: {{surface}}; border: 1px solid {{border}}; padding: 1px;
}
QFrame[tile="row"] { border-radius: {{tileRadius}}px; }
QFrame[tile="card"] { border-radius: {{cardRadius}}px; }
QFrame[tile="row"][selected="true"] { border: 2px solid {{primary}}; padding: 0px; }
QFrame[tile="card"][selected="true"] { border: 2px solid {{choiceAccent}}; padding: 0px; }
QFrame[tile="row"]:focus { border: 2px solid {{primary}}; padding: 0px; }
QFrame[tile="card"]:focus { border: 2px solid {{choiceAccent}}; padding: 0px; }
QFrame[tile] QLabel { border: none; }
QPushButton, QToolButton {
  background-color: {{surface}}; color: {{onSurface}};
  border: 1px solid {{borderStrong}}; border-radius: {{radius}}px; padding: 6px 14px;
}
QPushButton:hover, QToolButton:hover { background-color: {{surfaceHover}}; }
QPushButton:pressed, QToolButton:pressed { background-color: {{surfacePressed}}; }
QPushButton:focus, QToolButton:focus { border: 2px solid {{primary}}; padding: 5px 13px; }
QPushButton:disabled, QToolButton:disabled { color: {{muted}}; border-color: {{border}}; }
QPushButton[variant="primary"] { background-color: {{primary}}; color: {{onPrimary}}; border: 1px solid {{primary}}; }
QPushButton[variant="primary"]:hover { background-color: {{primaryHover}}; border-color: {{primaryHover}}; }
QPushButton[variant="primary"]:pressed { background-color: {{primaryPressed}}; border-color: {{primaryPressed}}; }
QPushButton[variant="primary"]:focus { border: 2px solid {{focusRing}}; }
QPushButton[variant="primary"]:disabled { background-color: {{border}}; color: {{muted}}; border-color: {{border}}; }
QPushButton[variant="primary"][busy="true"], QPushButton[variant="primary"][busy="true"]:disabled {
  background-color: {{primary}}; border-color: {{primary}};
}
QPushButton[variant="link"], QToolButton[variant="link"] {
  background-color: transparent; color: {{primary}}; border: 1px solid transparent;
}
QPushButton[variant="link"]:hover, QToolButton[variant="link"]:hover { background-color: {{primarySubtle}}; }
QPushButton[variant="link"]:focus, QToolButton[variant="link"]:focus { border: 2px solid {{primary}}; }
QToolButton[variant="icon"] { background-color: transparent; border: 1px solid transparent; padding: 4px; }
QToolButton[variant="stepper"], QToolButton[variant="stepper"]:focus { padding: 0px; }
QToolButton[variant="icon"]:hover { background-color: {{neutralTile}}; }
QToolButton[variant="icon"]:focus { border: 2px solid {{primary}}; padding: 3px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
  background-color: {{surface}}; color: {{onSurface}};
  border: 1px solid {{borderStrong}}; border-radius: {{radius}}px; padding: 4px 8px;
  selection-background-color: {{primary}}; selection-color: {{onPrimary}};
}
QComboBox { combobox-popup: 0; }
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; background: transparent;
}
QComboBox::down-arrow { image: url({{dropDownArrow}}); width: 12px; height: 12px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {
  border: 2px solid {{primary}}; padding: 3px 7px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled { color: {{muted}}; }
QLineEdit[invalid="true"] { border: 2px solid {{error}}; padding: 3px 7px; }
QLineEdit[field="modern"], QPlainTextEdit[field="modern"], QTextEdit[field="modern"], QComboBox[field="modern"],
QSpinBox[field="modern"], QDoubleSpinBox[field="modern"] {
  background-color: {{fieldFill}}; border: 1px solid {{fieldBorder}}; border-radius: {{fieldRadius}}px;
}
QLineEdit[field="modern"]:focus, QPlainTextEdit[field="modern"]:focus, QTextEdit[field="modern"]:focus,
QComboBox[field="modern"]:focus { border: 2px solid {{primary}}; padding: 3px 7px; }
QTableView, QListView, QTreeView {
  background-color: {{surface}}; alternate-background-color: {{background}};
  border: 1px solid {{border}}; gridline-color: {{border}};
  selection-background-color: {{primary}}; selection-color: {{onPrimary}};
}
QHeaderView::section {
  background-color: {{background}}; color: {{muted}};
  border: none; border-bottom: 1px solid {{border}}; padding: 6px;
}
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget[surface="page"] { background-color: {{startupBackground}}; }
QMenu { background-color: {{surface}}; border: 1px solid {{border}}; padding: 4px; }
QMenu::item { padding: 6px 24px 6px 12px; border-radius: {{radius}}px; }
QMenu::item:selected { background-color: {{primary}}; color: {{onPrimary}}; }
QMenu::indicator { width: 14px; height: 14px; }
QProgressBar { background-color: {{border}}; border: none; border-radius: {{radius}}px; color: {{onSurface}}; text-align: center; }
QProgressBar::chunk { background-color: {{primary}}; border-radius: {{radius}}px; }
QFrame[dialogCard] { background-color: {{surface}}; border: 1px solid {{border}}; }
QFrame[dialogCard="classic"] { border-radius: 4px; }
QFrame[dialogCard="modern"] { border-radius: 22px; }
QFrame[dialogCard="keypad"] { border: none; border-radius: 2px; }
QFrame[dialogCard="keypadModern"] { border: none; border-radius: 16px; }
QFrame[dialogCard="sheet"] { border: none; border-top-left-radius: 4px; border-top-right-radius: 4px; }
QFrame[dialogCard] QLabel { border: none; }
QFrame[dialogBody="true"] { background-color: {{surface}}; border: none; }
QFrame[dialogBand="header"] { background-color: {{background}}; border: none; border-bottom: 1px solid {{border}}; }
QFrame[dialogBand="footer"] { background-color: {{background}}; border: none; border-top: 1px solid {{border}}; }
QFrame[dialogBand="plain"] { background-color: transparent; border: none; }
QFrame[dialogBand="box"] { background-color: {{background}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px; }
QFrame[role="rule"] { background-color: {{border}}; border: none; }
QLabel[role="accent"] { color: {{primary}}; }
QPushButton[variant="success"] { background-color: {{success}}; color: {{onStatus}}; border: 1px solid {{success}}; }
QPushButton[variant="success"]:hover { background-color: {{successHover}}; border-color: {{successHover}}; }
QPushButton[variant="danger"] { background-color: {{error}}; color: {{onStatus}}; border: 1px solid {{error}}; }
QPushButton[variant="danger"]:hover { background-color: {{errorHover}}; border-color: {{errorHover}}; }
QPushButton[variant="success"]:focus, QPushButton[variant="danger"]:focus { border: 2px solid {{focusRing}}; }
QPushButton[variant="success"]:disabled, QPushButton[variant="danger"]:disabled {
  background-color: {{border}}; color: {{muted}}; border-color: {{border}};
}
QPushButton[variant="success"][busy="true"], QPushButton[variant="success"][busy="true"]:disabled {
  background-color: {{success}}; color: {{onStatus}}; border-color: {{success}};
}
QPushButton[variant="danger"][busy="true"], QPushButton[variant="danger"][busy="true"]:disabled {
  background-color: {{error}}; color: {{onStatus}}; border-color: {{error}};
}
QPushButton[variant="ghost"] { background-color: transparent; border: 1px solid transparent; padding: 4px; }
QPushButton[variant="ghost"]:hover { background-color: {{neutralTile}}; }
QPushButton[toggle] { background-color: {{surface}}; color: {{onSurface}}; border: 1px solid {{borderStrong}}; padding: 4px 10px; }
QPushButton[toggle][selected="true"] { background-color: {{toggleAccent}}; color: {{onPrimary}}; border-color: {{toggleAccent}}; }
QPushButton[toggle]:disabled { color: {{borderStrong}}; border-color: {{border}}; background-color: {{surface}}; }
QPushButton[chip="option"] { background-color: {{surface}}; color: {{onSurface}}; border: 1px solid {{borderStrong}}; padding: 6px 10px; font-weight: 500; }
QPushButton[chip="option"][selected="true"] {
  background-color: {{optionAccentSubtle}}; color: {{optionAccent}}; border: 2px solid transparent; padding: 5px 9px; font-weight: 600;
}
QPushButton[chip="tax"] { background-color: {{surface}}; color: {{onSurface}}; border: 1px solid {{borderStrong}}; padding: 4px 10px; }
QPushButton[chip="tax"][selected="true"] { background-color: {{toggleAccent}}; color: {{onPrimary}}; border-color: {{toggleAccent}}; }
QLabel[badge] { font-weight: 600; padding: 2px 6px; border-radius: {{badgeRadius}}px; }
QLabel[badge="info"] { color: {{primary}}; background-color: {{primaryTint}}; border: 1px solid {{primaryEdge}}; }
QLabel[badge="required"] { color: {{error}}; background-color: {{errorTint}}; border: 1px solid {{errorEdge}}; }
QPushButton[tab] { background-color: transparent; color: {{muted}}; border: none; border-bottom: 2px solid transparent; border-radius: 0px; padding: 8px; }
QPushButton[tab][selected="true"] { color: {{textStrong}}; border-bottom: 2px solid {{primary}}; font-weight: 600; }
QPushButton[modeToggle] { background-color: {{neutralTile}}; color: {{muted}}; border: none; padding: 0px; }
QPushButton[modeToggle][selected="true"] { background-color: {{primary}}; color: {{onPrimary}}; }
QPushButton[keypadKey] { background-color: {{neutralTile}}; color: {{textStrong}}; border: 1px solid {{border}}; padding: 0px; }
QPushButton[keypadKey]:pressed { background-color: {{border}}; }
QPushButton[keypadKey="enter"] { background-color: {{primary}}; color: {{onPrimary}}; border-color: {{primary}}; }
QFrame[pickRow] { background-color: {{background}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px; padding: 1px; }
QFrame[pickRow][selected="true"] { background-color: {{primaryTint}}; border: 2px solid transparent; padding: 0px; }
QFrame[pickRow] QLabel { border: none; }
QLineEdit[field="amount"] { font-weight: 600; }
QPushButton[variant="outlineDanger"] { color: {{error}}; border: 1px solid {{error}}; }
QPushButton[variant="outlinePrimary"] { color: {{primary}}; border: 1px solid {{primary}}; }
QPushButton[variant="outlineDanger"]:disabled, QPushButton[variant="outlinePrimary"]:disabled { color: {{muted}}; border-color: {{border}}; }
QPushButton[variant="outlineSuccess"] { color: {{success}}; border: 1px solid {{success}}; padding: 4px 10px; text-align: center; }
QPushButton[variant="onDark"] { color: {{onBrand}}; background: transparent; border: 1px solid transparent; padding: 4px 10px; text-align: center; }
QFrame[tile="session"] { background: transparent; border: 1px solid transparent; border-radius: {{radius}}px; }
QFrame[tile="session"]:hover { background-color: {{neutralTileTint}}; }
QFrame[alert="warning"] {
  background-color: {{warningSubtle}}; border: 1px solid {{warning}}; border-radius: {{tileRadius}}px;
}
QFrame[alert="warning"] QLabel { color: {{onSurface}}; border: none; }
QFrame[tile="figure"], QFrame[tile="cell"] {
  background-color: {{surface}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px;
}
QFrame[tile="figure"][emphasis="success"] { background-color: {{successSubtle}}; border-color: {{successTint}}; }
QFrame[tile="figure"] QLabel, QFrame[tile="cell"] QLabel { border: none; }
QFrame[tile="orderTab"] { background-color: {{surface}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px; }
QFrame[tile="orderTab"][live="true"] { background-color: {{primarySubtle}}; }
QFrame[tile="orderTab"][hasOrder="true"] { border: 1px solid {{primary}}; }
QFrame[tile="orderTab"] QLabel { border: none; }
QToolButton[shiftChip] { border-radius: 16px; padding: 4px 14px; }
QToolButton[shiftChip][selected="true"] { background-color: {{primary}}; color: {{onPrimary}}; border: 1px solid {{primary}}; }
QToolButton[padKey] { background-color: {{surface}}; color: {{textStrong}}; border: 1px solid {{border}}; padding: 0px; }
QToolButton[padKey]:pressed { background-color: {{neutralTile}}; }
QToolButton[padKey="modern"] { background-color: {{background}}; border-radius: {{tileRadius}}px; }
QToolButton[padKey="empty"], QToolButton[padKey="empty"]:hover, QToolButton[padKey="empty"]:pressed { background: transparent; border: none; }
QFrame[dialogCard][corners="large"] { border-radius: 16px; }
QFrame[surface="strip"] { background-color: {{neutralTile}}; border: none; border-radius: {{tileRadius}}px; }
QFrame[surface="invoices"] { background-color: {{background}}; border: none; }
QFrame[surface="invoicesBar"] { background-color: {{surface}}; border: none; border-bottom: 1px solid {{border}}; }
QFrame[surface="invoicesTableHead"] { background-color: {{background}}; border: none; border-bottom: 1px solid {{border}}; }
QFrame[surface="invoicesList"] { background-color: {{surface}}; border: none; }
QFrame[surface="invoicesList"][rounded="true"] { border: 1px solid {{border}}; border-radius: {{cardRadius}}px; }
QFrame[surface="invoicesBar"] QLabel, QFrame[surface="invoicesTableHead"] QLabel { border: none; }
QFrame[invoiceRow] { background-color: {{surface}}; border: none; border-bottom: 1px solid {{border}}; }
QFrame[invoiceRow][previewed="true"] { background-color: {{primaryTint}}; }
QFrame[invoiceCard] { background-color: {{surface}}; border: 1px solid {{border}}; border-radius: {{cardRadius}}px; }
QFrame[invoiceCard][previewed="true"] { background-color: {{primaryTint}}; border-color: {{primaryEdge}}; }
QFrame[lineCard] { background-color: {{background}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px; }
QFrame[lineCard="partial"] { background-color: {{warningTint}}; border-color: {{warningEdge}}; }
QFrame[lineCard="full"] { background-color: {{errorTint}}; border-color: {{errorEdge}}; }
QFrame[invoiceRow] QLabel, QFrame[invoiceCard] QLabel, QFrame[lineCard] QLabel { border: none; }
QLabel[role="warningStrong"] { color: {{onWarningSubtle}}; }
QLabel[role="errorStrong"] { color: {{onErrorSubtle}}; }
QLabel[role="columnHead"] { color: {{muted}}; font-weight: 600; }
QPushButton[filterChip] { background-color: {{surface}}; color: {{muted}}; border: 1px solid {{border}}; border-radius: 4px; padding: 3px 10px; }
QPushButton[filterChip="pill"] { border-radius: 14px; padding: 3px 12px; }
QPushButton[filterChip][selected="true"] { background-color: {{primaryTint}}; color: {{primary}}; border: 1px solid {{primary}}; font-weight: 600; }
QPushButton[tabChip] { background-color: {{surface}}; color: {{muted}}; border: 1px solid {{border}}; border-radius: 16px; padding: 5px 14px; }
QPushButton[tabChip][selected="true"] { background-color: {{primaryTint}}; color: {{primary}}; border: 1px solid {{primary}}; font-weight: 600; }
QPushButton[rowAction] { background-color: {{surface}}; border: 1px solid {{border}}; padding: 0px; }
QPushButton[rowAction="filled"] { background-color: {{success}}; border-color: {{success}}; }
QPushButton[rowAction="filledDanger"] { background-color: {{error}}; border-color: {{error}}; }
QPushButton[rowAction="highlighted"] { background-color: {{primaryTint}}; border-color: {{primary}}; }
QPushButton[rowAction="ghost"] { background-color: transparent; border: 1px solid transparent; }
QPushButton[rowAction="ghost"]:hover { background-color: {{neutralTile}}; }
QPushButton[cardAction] { background-color: {{surface}}; color: {{muted}}; border: 1px solid {{border}}; padding: 0px 4px; font-weight: 600; }
QPushButton[cardAction="filled"] { background-color: {{success}}; color: {{onStatus}}; border-color: {{success}}; }
QPushButton[cardAction="filledDanger"] { background-color: {{error}}; color: {{onStatus}}; border-color: {{error}}; }
QPushButton[cardAction="danger"] { color: {{error}}; }
QPushButton[cardAction="whatsapp"] { color: {{onSurface}}; }
QPushButton[variant="textDanger"] { background-color: transparent; color: {{error}}; border: 1px solid transparent; padding: 2px 6px; font-weight: 600; }
QPushButton[variant="textDanger"]:disabled { color: {{muted}}; }
QLabel[role="countBadge"] { color: {{primary}}; background-color: {{primaryTint}}; border-radius: 8px; padding: 0px 6px; font-weight: 600; }
QFrame[surface="previewPane"] { background-color: {{background}}; border: none; }
QLabel[iconTile="danger"] { background-color: {{errorSubtle}}; }
QWidget[settingsPage="classic"] { background-color: {{surface}}; }
QWidget[settingsPage] QScrollArea, QWidget[settingsPage] QScrollArea > QWidget > QWidget,
QWidget[settingsPanel] QScrollArea, QWidget[settingsPanel] QScrollArea > QWidget > QWidget { background-color: {{surface}}; }
QWidget[settingsPage] QWidget[settingsNav="list"], QWidget[settingsPage] QWidget[settingsNav="strip"] { background-color: {{background}}; }
QPushButton[settingsNavItem="tile"] { background-color: transparent; color: {{onSurface}}; border: none; padding: 9px 12px; }
QPushButton[settingsNavItem="tile"][selected="true"], QPushButton[settingsNavItem="chip"][selected="true"] {
  background-color: {{primary}}; color: {{onPrimary}}; border-color: {{primary}};
}
QPushButton[settingsButton] { text-align: center; }
QPushButton[settingsNavItem="chip"] { background-color: {{surface}}; color: {{onSurface}}; border: 1px solid {{border}}; padding: 5px 12px; }
QPushButton[settingsNavItem="modern"] { background-color: transparent; color: {{muted}}; border: 1px solid transparent; border-radius: {{tileRadius}}px; padding: 6px 10px; }
QPushButton[settingsNavItem="modern"][selected="true"] { background-color: {{primaryTint}}; color: {{textStrong}}; border-color: {{primaryEdge}}; }
QPushButton[settingsNavItem="tile"] QLabel, QPushButton[settingsNavItem="chip"] QLabel { color: {{onSurface}}; }
QPushButton[settingsNavItem="tile"][selected="true"] QLabel, QPushButton[settingsNavItem="chip"][selected="true"] QLabel { color: {{onPrimary}}; }
QPushButton[settingsNavItem="modern"] QLabel { color: {{muted}}; }
QPushButton[settingsNavItem="modern"][selected="true"] QLabel { color: {{textStrong}}; }
QPushButton[tabChip="classic"] { border-radius: 0px; color: {{onSurface}}; }
QPushButton[tabChip="classic"][selected="true"] { background-color: {{primary}}; color: {{onPrimary}}; border-color: {{primary}}; }
QFrame[statusCard="registered"] { background-color: {{successSubtle}}; border: 1px solid {{success}}; border-radius: {{tileRadius}}px; }
QFrame[statusCard="missing"] { background-color: {{warningSubtle}}; border: 1px solid {{warning}}; border-radius: {{tileRadius}}px; }
QFrame[statusCard] QLabel, QFrame[printerTile] QLabel, QFrame[jobCard] QLabel { border: none; background: transparent; }
QFrame[printerTile] { background-color: {{background}}; border: 1px solid {{border}}; border-radius: {{tileRadius}}px; }
QFrame[jobCard] { background-color: {{surface}}; border: 1px solid {{border}}; border-radius: {{cardRadius}}px; }
QPushButton[squareChip] { background-color: {{surface}}; color: {{onSurface}}; border: 1px solid {{border}}; border-radius: {{radius}}px; padding: 6px 12px; }
QPushButton[squareChip][selected="true"] { background-color: {{primaryTint}}; color: {{primary}}; border: 2px solid {{primary}}; padding: 5px 11px; font-weight: 600; }
)";

// Opaque colours as #RRGGBB; translucent ones as rgba(), which the sheet needs for their alpha.
QString hex(const QColor& color) {
  // QColor::name(HexRgb) drops the alpha, so this short form is kept for colours with alpha 255. A
  // default-constructed QColor also reports alpha 255 and comes out as #000000, so a token left
  // unset shows as solid black and not as transparent.
  if (color.alpha() == 255) return color.name(QColor::HexRgb).toUpper();
  // The alpha is written on the 0 to 255 scale that QColor uses, which Qt style sheets accept in
  // rgba(); CSS on the web expects 0 to 1 there. A colour of 10, 20, 30 with alpha 102 becomes
  // "rgba(10, 20, 30, 102)", which is 40 percent opaque.
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Replaces the alpha and does not scale it: a token that is already translucent loses its own
// alpha and gets exactly the one given, from 0 (invisible) to 255 (opaque).
QColor withAlpha(const QColor& color, int alpha) { return QColor(color.red(), color.green(), color.blue(), alpha); }

// Builds the table that lookStyleSheet() looks placeholders up in. A key is the bare name between
// the double braces, matched with its case, and may hold only letters, digits and underscores
// because the placeholder pattern accepts nothing else. Values are put into the sheet as they are,
// so radii are plain numbers and the sheet adds the "px" itself. A new placeholder in the sheet
// needs an entry here, and a renamed key has to be renamed in both places.
QHash<QString, QString> values(const LookTokens& tokens) {
  const ColorTokens& c = tokens.colors;
  // The field="modern" rules take their fill, border and radius from this decoration and not
  // directly from the tokens, so the sheet follows whatever posModernFieldDecoration() derives
  // from the same colours.
  const FieldDecoration field = posModernFieldDecoration(c);
  // Hover and pressed shades are derived, not stored as tokens: darker(110) divides the HSV
  // brightness by 1.1, so 220 becomes 200, and darker(125) takes it to 176. Tints and edges keep
  // the base colour and set an alpha: 20 of 255 is about 8 percent, 102 is 40 percent, and what
  // lies behind the widget shows through. "radius" is read from cornerRadius, while tile and card
  // radii come from radii. Badges have just two shapes: a cornerRadius of 10 or more gives them 6
  // pixels, and the default of 4 gives them square corners.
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
      {QStringLiteral("dropDownArrow"), dropDownArrowImage(c.muted)},
      {QStringLiteral("success"), hex(c.success)},
      {QStringLiteral("error"), hex(c.error)},
      {QStringLiteral("warning"), hex(c.warning)},
      {QStringLiteral("successSubtle"), hex(c.successSubtle)},
      {QStringLiteral("warningSubtle"), hex(c.warningSubtle)},
      {QStringLiteral("successTint"), hex(QColor(c.success.red(), c.success.green(), c.success.blue(), 31))},
      {QStringLiteral("onNeutralTile"), hex(c.onNeutralTile)},
      {QStringLiteral("neutralTileTint"), hex(QColor(c.onNeutralTile.red(), c.onNeutralTile.green(), c.onNeutralTile.blue(), 20))},
      {QStringLiteral("radius"), QString::number(tokens.cornerRadius)},
      {QStringLiteral("tileRadius"), QString::number(tokens.radii.tile)},
      {QStringLiteral("cardRadius"), QString::number(tokens.radii.card)},
      {QStringLiteral("primarySubtle"), hex(c.primarySubtle)},
      {QStringLiteral("onPrimarySubtle"), hex(c.onPrimarySubtle)},
      {QStringLiteral("primarySubtleBorder"), hex(c.primarySubtleBorder)},
      {QStringLiteral("focusRing"), hex(c.focusRing)},
      {QStringLiteral("textStrong"), hex(c.textStrong)},
      {QStringLiteral("startupBackground"), hex(c.startupBackground)},
      {QStringLiteral("borderStrong"), hex(c.borderStrong)},
      {QStringLiteral("neutralTile"), hex(c.neutralTile)},
      {QStringLiteral("errorSubtle"), hex(c.errorSubtle)},
      {QStringLiteral("onErrorSubtle"), hex(c.onErrorSubtle)},
      {QStringLiteral("errorSubtleBorder"), hex(c.errorSubtleBorder)},
      {QStringLiteral("choiceAccent"), hex(c.choiceAccent)},
      {QStringLiteral("choiceAccentSubtle"), hex(c.choiceAccentSubtle)},
      {QStringLiteral("onBrand"), hex(c.onBrand)},
      {QStringLiteral("onBrandMuted"), hex(c.onBrandMuted)},
      {QStringLiteral("brandMark"), hex(c.brandMark)},
      {QStringLiteral("onStatus"), hex(c.onStatus)},
      {QStringLiteral("onStatusHover"), hex(QColor(c.onStatus.red(), c.onStatus.green(), c.onStatus.blue(), 46))},
      {QStringLiteral("successHover"), hex(c.success.darker(110))},
      {QStringLiteral("errorHover"), hex(c.error.darker(110))},
      {QStringLiteral("toggleAccent"), hex(c.toggleAccent)},
      {QStringLiteral("optionAccent"), hex(c.optionAccent)},
      {QStringLiteral("optionAccentSubtle"), hex(withAlpha(c.optionAccent, 20))},
      {QStringLiteral("primaryTint"), hex(withAlpha(c.primary, 20))},
      {QStringLiteral("primaryEdge"), hex(withAlpha(c.primary, 102))},
      {QStringLiteral("errorTint"), hex(withAlpha(c.error, 26))},
      {QStringLiteral("errorEdge"), hex(withAlpha(c.error, 89))},
      {QStringLiteral("warningTint"), hex(withAlpha(c.warning, 31))},
      {QStringLiteral("warningEdge"), hex(withAlpha(c.warning, 110))},
      {QStringLiteral("onWarningSubtle"), hex(c.onWarningSubtle)},
      {QStringLiteral("scrim"), hex(c.scrim)},
      {QStringLiteral("badgeRadius"), QString::number(tokens.cornerRadius >= 10 ? 6 : 0)},
  };
}

// Holds the application's look in a function-local static, which is created on first use and is
// therefore ready even when another static object asks for it during start-up. It is returned by
// reference so that applyLook() can write through it. Until the first applyLook() the look is
// Classic. Reads and writes take no lock, so they belong on the GUI thread, like the widgets they
// serve.
Look& currentLookSlot() {
  static Look look = Look::Classic;
  return look;
}

}  // namespace

// Fills the template in one pass from left to right: the text between placeholders is copied
// unchanged and each placeholder is replaced by its value. Inserted values are not searched again,
// so a value cannot bring in another placeholder. The result depends on the tokens alone and
// nothing is cached, so every call builds the full sheet anew. With radii.card at 8,
// "border-radius: {{cardRadius}}px" becomes "border-radius: 8px".
QString lookStyleSheet(const LookTokens& tokens) {
  // Compiled once and kept for later calls. The pattern asks for two braces on either side of a
  // single word, so the single braces that open and close the sheet's own rule blocks are left
  // alone. A name with a space or a hyphen in it would not match and would stay in the sheet.
  static const QRegularExpression placeholder(QStringLiteral(R"(\{\{(\w+)\}\})"));
  // The rules keep the order they have in the template, and that order carries meaning: between
  // selectors of equal weight Qt lets the later one win. QPushButton[tabChip] and
  // QPushButton[tabChip="classic"] weigh the same, so the classic rule gets its square corners
  // only because it stands further down. Moving blocks around in the template can therefore change
  // how a control looks without changing any rule.
  const QString sheet = QString::fromUtf8(kSheet);
  const QHash<QString, QString> filled = values(tokens);
  QString out;
  // A starting size only. Values can be longer or shorter than their placeholders, and the string
  // grows by itself if the result needs more room.
  out.reserve(sheet.size());
  // Index in the template of the first character not yet copied; it moves forward only, from the
  // end of one placeholder to the end of the next.
  qsizetype pos = 0;
  for (auto it = placeholder.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // Copies the text between the previous placeholder and this one through a view, without a
    // temporary string. In "a: {{radius}}px" the match starts at 3, so "a: " is copied; the
    // placeholder is 10 characters long, so pos moves to 13 and "px" is left for the next round or
    // for the tail. Two placeholders side by side give a length of 0 and add nothing.
    out += QStringView(sheet).mid(pos, match.capturedStart() - pos);
    // An unknown name stays as written, so a typo shows up instead of vanishing.
    out += filled.value(match.captured(1), match.captured(0));
    // Continues behind the closing braces. The end is measured in the template and not in the
    // output, so the length of the inserted value plays no part.
    pos = match.capturedEnd();
  }
  // Adds what follows the last placeholder, which includes the closing brace of the last rule. Had
  // the template no placeholder at all, pos would still be 0 and this would copy the whole of it.
  out += QStringView(sheet).mid(pos);
  return out;
}

// Gives the Qt resource path of the drop-down arrow in one colour, for the image rule of
// QComboBox::down-arrow. The colour is part of the file name: #6B7280 leads to
// ":/orvo/ui/chevron_down_6b7280.png". The image is looked up and not drawn, so a changed muted
// token also needs a resource with the matching name. mid(1) takes off the leading "#", the digits
// are put in lower case because resource names are case-sensitive, and any alpha is ignored.
QString dropDownArrowImage(const QColor& colour) {
  return QStringLiteral(":/orvo/ui/chevron_down_%1.png").arg(colour.name(QColor::HexRgb).mid(1).toLower());
}

// Switches the whole application to a look, in a fixed order: record it, restyle, then signal.
// There is no early return when the look is the one already in use, so a repeated call sets the
// sheet and emits the signal again. Screens given a look by wearLook() keep it, because Qt prefers
// a widget's own sheet to the application's where the two disagree.
void applyLook(Look look) {
  // Comes first because setting the sheet and emitting the signal both run widget code before this
  // function returns. Code that asks currentLook() at that point has to get the new look; stored
  // later, it would still paint with the old tokens.
  currentLookSlot() = look;
  // Style sheets need a QApplication. With a plain QCoreApplication, or with no application object
  // yet, the cast gives null and the styling is skipped, but the look is still recorded and still
  // signalled.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Replaces any sheet set on the application before, and Qt then restyles the existing widgets.
    // That is costly with many widgets open, so this suits a change of look and not frequent state
    // changes, for which setStyleProperty() is meant.
    app->setStyleSheet(lookStyleSheet(lookTokens(look)));
    // Reached at every change of look, not only the first, and each time with the same application
    // object.
    DropDownGuard::install(app);
  }
  // Emitted last, for widgets that paint from the tokens and that a new sheet alone does not
  // update: LookIcon, for one, holds a finished pixmap and renders it again on this signal. With
  // direct connections the receivers run inside this call, so they find both the look and the
  // sheet in place. The signal carries no value; receivers ask for the look themselves.
  Q_EMIT LookChanges::instance().changed();
}

// Gives one screen and its descendants a look of their own, whatever the application uses. No
// change signal is emitted, and LookIcon does not redraw for a sheet set on an ancestor, so the
// look should be worn before such icons are created inside the screen; their constructor then
// already finds it. A second call replaces both the mark and the sheet. The screen must not be
// null, and a sheet it had before is lost.
void wearLook(QWidget* screen, Look look) {
  // Set before the sheet, because setStyleSheet() restyles the screen at once and widgets that
  // read their tokens during that step should already find the worn look. The enum is stored as an
  // int, so whoever reads the property has to convert it back.
  screen->setProperty(kWornLookProperty, static_cast<int>(look));
  // The full sheet is set and not just the differences, so the screen's own rules cover the same
  // selectors as the application's sheet and win over them.
  screen->setStyleSheet(lookStyleSheet(lookTokens(look)));
}

// Changes a property the sheet selects on and makes the change visible. Qt does not match the
// rules again when a dynamic property changes, so setProperty() alone would leave the old
// appearance. A bool works for selectors such as [selected="true"], since it is compared as text.
// Selecting a tile="row" frame takes it from a 1 pixel border with 1 pixel padding to a 2 pixel
// border with none; both add up to 2, so the content does not move.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
  // Spares the repolish when nothing changes, so callers can set the state on every refresh. A
  // property that was never set reads as an invalid QVariant, so giving it a real value for the
  // first time does go through.
  if (widget->property(name) == value) return;
  widget->setProperty(name, value);
  // Has to follow setProperty(), because polishing reads the property's value at that moment.
  repolish(widget);
}

// The look last given to applyLook(), or Classic before that. It knows nothing of looks worn by
// single screens; for a particular widget lookOf() is the one to ask.
Look currentLook() { return currentLookSlot(); }

// Makes the style work out a widget's rules again from its present properties. Only the widget
// passed in is handled, and its children are not visited. The widget must not be null.
// setStyleProperty() calls this by itself, so a direct call is of use after setProperty() was
// called by hand, for instance once after several properties have changed together.
void repolish(QWidget* widget) {
  // Comes before polish() so that what the style set up under the old property values is taken
  // back first and the widget is then styled afresh.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace orvo
