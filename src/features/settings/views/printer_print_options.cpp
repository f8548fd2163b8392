/*
 * Builds the two editors from values handed in once and sends each accepted edit straight to a
 * callback, keeping no draft of its own. The font editor makes one row per entry of a table, and
 * its callbacks start from the sizes given to the constructor, so the owner must build a new
 * editor with the changed sizes before the next edit. The margin fields do remember their last
 * number, so the owner can update them in place through field() and setValue().
 */
#include "features/settings/views/printer_print_options.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

namespace {

// Ties a label key to the member it edits, so one loop can read and write every line kind without
// a branch for each.
struct KotLine {
  const char* key;
  KotLineStyle KotFontSizes::*field;
};

// The order here is the order of the rows. The text after a key's last underscore ends up in the
// row's object name, so "kot_line_order_type" gives "kotRow_type"; a new key needs an ending that
// no other entry has.
const KotLine kKotLines[] = {
    {"settings.print.kot_line_title", &KotFontSizes::title},
    {"settings.print.kot_line_ref", &KotFontSizes::ref},
    {"settings.print.kot_line_order_type", &KotFontSizes::orderType},
    {"settings.print.kot_line_time", &KotFontSizes::time},
    {"settings.print.kot_line_customer", &KotFontSizes::customer},
    {"settings.print.kot_line_item", &KotFontSizes::item},
    {"settings.print.kot_line_addon", &KotFontSizes::addon},
    {"settings.print.kot_line_total", &KotFontSizes::total},
};

}  // namespace

KotFontSizesEditor::KotFontSizesEditor(const KotFontSizes& sizes, std::function<void(KotFontSizes)> onChange,
                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("kotFontSizesEditor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.kot_font_sizes")), 14, QFont::DemiBold, "title", this));
  column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.kot_font_sizes_hint")), 12, QFont::Normal, "muted", this));
  for (const KotLine& line : kKotLines) {
    const KotLineStyle style = sizes.*(line.field);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("kotRow_") + QString::fromLatin1(line.key).section(QLatin1Char('_'), -1));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = dialogLabel(orvo::tr(QString::fromLatin1(line.key)), 13, QFont::Normal, "fieldLabel", row);
    label->setMinimumWidth(60);
    layout->addWidget(label, 1);
    // Copies the full set and replaces one member, so the owner receives all line kinds and not
    // just the edited one. The captures are by value because the callback runs long after the
    // constructor's arguments are gone.
    const auto report = [sizes, onChange, field = line.field](KotLineStyle next) {
      KotFontSizes changed = sizes;
      changed.*field = next;
      if (onChange) onChange(changed);
    };
    // The stepper shows the clamped size, while the weight chips below copy the style as it was
    // given, so choosing a weight does not write the clamped size back.
    layout->addWidget(new SettingsNumberStepper(
        style.clampedSize(), [style, report](int size) { report(style.copyWith({.size = size})); }, 1, 8, 36, row));
    // Each chip stands for a fixed weight and ignores the state it is passed, so pressing the one
    // already chosen cannot switch the line to the other weight.
    auto* regular = new SettingsChoiceChip(orvo::tr(QStringLiteral("settings.print.kot_font_regular")), !style.bold,
                                           [style, report](bool) { report(style.copyWith({.bold = false})); }, row);
    regular->setObjectName(QStringLiteral("kotRegular"));
    auto* bold = new SettingsChoiceChip(orvo::tr(QStringLiteral("settings.print.kot_font_bold")), style.bold,
                                        [style, report](bool) { report(style.copyWith({.bold = true})); }, row);
    bold->setObjectName(QStringLiteral("kotBold"));
    layout->addWidget(regular);
    layout->addWidget(bold);
    column->addWidget(row);
  }
}

MarginField::MarginField(int value, std::function<void(int)> onChange, QWidget* parent)
    : QLineEdit(QString::number(value), parent), value_(value) {
  setObjectName(QStringLiteral("marginField"));
  // Zero digits must be allowed, or the user could not clear the field before typing another
  // number.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), this));
  setMaxLength(2);
  setAlignment(Qt::AlignCenter);
  setInputMethodHints(Qt::ImhDigitsOnly);
  settingsInputDecoration(this);
  setFixedSize(52, 28);
  // textEdited fires for the user's typing but not for setText, so a value written by setValue is
  // not reported back to the owner.
  connect(this, &QLineEdit::textEdited, this, [this, onChange = std::move(onChange)](const QString& text) {
    bool ok = false;
    const int read = text.toInt(&ok);
    // Every keystroke that leaves a number is reported: clearing "5" and typing "12" reports
    // nothing, then 1, then 12. Empty text fails toInt, so value_ stays 5 in the meantime.
    if (!ok || read < 0 || read > 99) return;
    value_ = read;
    if (onChange) onChange(read);
  });
}

void MarginField::setValue(int value) {
  // An owner that hands back the number just reported, or repeats the old one while the field is
  // cleared, must not disturb what the user is typing.
  if (value == value_) return;
  value_ = value;
  bool ok = false;
  // Empty text reads as 0 with ok false, so without the ok test a cleared field given 0 would stay
  // blank. The comparison has to come first, as it is the call that sets ok.
  if (text().toInt(&ok) == value && ok) return;
  setText(QString::number(value));
}

PrinterMarginsCross::PrinterMarginsCross(PrinterMargins margins, std::function<void(Side, int)> onChange,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("printerMarginsCross"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.margins_mm")), 14, QFont::DemiBold, "title", this));
  column->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.print.margins_override_hint")), 12, QFont::Normal, "muted", this));
  auto* area = new QWidget(this);
  area->setFixedHeight(132);
  // The fields stand for the paper's own edges, which Arabic does not mirror.
  area->setLayoutDirection(Qt::LeftToRight);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // Capturing by reference is fine for this helper, which runs only inside the constructor. The
  // field's own callback outlives it and therefore copies onChange and side.
  const auto cell = [&](Side side, const char* key, int value, const char* name) {
    auto* box = new QWidget(area);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(1);
    QLabel* label = dialogLabel(orvo::tr(QString::fromLatin1(key)), 11, QFont::Normal, "muted", box);
    label->setAlignment(Qt::AlignCenter);
    auto* field = new MarginField(value, [onChange, side](int next) {
      if (onChange) onChange(side, next);
    }, box);
    field->setObjectName(QString::fromLatin1(name));
    // The enum's order is the index: top 0, bottom 1, left 2, right 3. A further side would need a
    // larger array.
    fields_[static_cast<int>(side)] = field;
    boxColumn->addWidget(label);
    boxColumn->addWidget(field, 0, Qt::AlignHCenter);
    return box;
  };
  // The sides take the middle cells of a three by three grid, here row 0, column 1; the corners
  // stay empty and the icon fills the centre.
  grid->addWidget(cell(Side::top, "settings.print.margin_top", margins.top, "marginTop"), 0, 1, Qt::AlignCenter);
  grid->addWidget(cell(Side::left, "settings.print.margin_left", margins.left, "marginLeft"), 1, 0, Qt::AlignCenter);
  auto* frame = new QLabel(area);
  frame->setPixmap(lineIconPixmap(LineIcon::longReceipt, tokensOf(parent).colors.muted, 28));
  frame->setAlignment(Qt::AlignCenter);
  grid->addWidget(frame, 1, 1, Qt::AlignCenter);
  grid->addWidget(cell(Side::right, "settings.print.margin_right", margins.right, "marginRight"), 1, 2, Qt::AlignCenter);
  grid->addWidget(cell(Side::bottom, "settings.print.margin_bottom", margins.bottom, "marginBottom"), 2, 1, Qt::AlignCenter);
  column->addWidget(area);
}

// Not null once the constructor has run, since it makes a field for all four sides. The widget
// tree owns the field, so callers must not delete it.
MarginField* PrinterMarginsCross::field(Side side) const { return fields_[static_cast<int>(side)]; }

}  // namespace orvo
