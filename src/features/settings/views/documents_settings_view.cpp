/*
 * Draws the document-number section from the draft and sends each edit back as a changed copy of
 * the whole record. The page returns the new draft, and draftChanged() then decides between
 * refreshing the sample alone and drawing everything again. That choice rests on shown_, the draft
 * the present widgets stand for, so it has to be updated whenever they are.
 */
#include "features/settings/views/documents_settings_view.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

// Plain text replacement, one placeholder after the other: "%YEAR%-%TYPE%-%COUNTER%" gives
// "26-200-000001". Other text stays as typed, "%year%" included, and an empty format gives an
// empty sample.
QString DocumentsSettingsView::buildSample(const QString& format) {
  if (format.isEmpty()) return {};
  QString sample = format;
  sample.replace(QStringLiteral("%YEAR%"), QStringLiteral("26"));
  sample.replace(QStringLiteral("%TYPE%"), QStringLiteral("200"));
  sample.replace(QStringLiteral("%COUNTER%"), QStringLiteral("000001"));
  return sample;
}

DocumentsSettingsView::DocumentsSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                                             QWidget* parent)
    : SettingsSectionView(container, std::move(draft), std::move(onChange), parent), page_(this) {
  setObjectName(QStringLiteral("documentsSettingsView"));
  // The first drawing is done here; draftChanged() serves the drafts that come later.
  render();
}

QString DocumentsSettingsView::sampleText() const {
  return orvo::tr(QStringLiteral("settings.documents.sample"),
                  {{QStringLiteral("value"), buildSample(draft().defaultDocumentNumberFormat)}});
}

void DocumentsSettingsView::draftChanged() {
  // Typing in the format field changes only the format: the field keeps its text and cursor, and only the
  // sample follows. Any other change (a reset, an override, a reloaded draft) draws the section again.
  AppSettings typed = shown_;
  // With the new format put into the old record, the two are equal exactly when nothing but the
  // format changed.
  typed.defaultDocumentNumberFormat = draft().defaultDocumentNumberFormat;
  // The field's own text tells typing from a reset: after typing it already equals the draft's
  // format, while after a reset it still shows the old one, so the section is drawn again.
  if (typed == draft() && field_ && field_->text() == draft().defaultDocumentNumberFormat) {
    // Moves along with the typing, or the next comparison would start from an outdated record.
    shown_ = draft();
    if (sample_) sample_->setText(sampleText());
    return;
  }
  render();
}

// Touches no widget itself; the field gets the built-in format when the changed draft comes back
// and render() runs.
void DocumentsSettingsView::resetFormat() {
  const QString builtIn = QString::fromLatin1(kBuiltInFormat);
  change(draft().copyWith({.defaultDocumentNumberFormat = builtIn}));
}

// The new entry starts as an "Invoice" override with the present default format. The list is
// copied and extended, so that the draft changes only through change(), and the time in
// milliseconds makes the entry's id.
void DocumentsSettingsView::addOverride() {
  QList<DocumentFormatOverride> overrides = draft().documentFormatOverrides;
  overrides.append(DocumentFormatOverride{QStringLiteral("override-") + QString::number(QDateTime::currentMSecsSinceEpoch()),
                                          QStringLiteral("Invoice"), draft().defaultDocumentNumberFormat});
  change(draft().copyWith({.documentFormatOverrides = overrides}));
}

void DocumentsSettingsView::render() {
  // Recorded first, so that shown_ matches the widgets made below.
  shown_ = draft();
  QWidget* body = page_.newBody();
  // The cast relies on newBody() returning a widget with a vertical box layout.
  auto* column = static_cast<QVBoxLayout*>(body->layout());
  const AppSettings& s = draft();

  auto* format = new SettingsSection(orvo::tr(QStringLiteral("settings.documents.number_format")), {}, body);
  format->setLink(orvo::tr(QStringLiteral("settings.general.learn_more")), {});
  format->addWidget(settingsLabel(orvo::tr(QStringLiteral("settings.documents.default_format")), 13, QFont::Normal,
                                  "fieldLabel", format));
  auto* row = new QWidget(format);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  // The callback reads draft() at the moment of typing instead of holding on to s, so edits made
  // since this drawing are not overwritten by an older record.
  field_ = new SettingsBorderedTextField(
      s.defaultDocumentNumberFormat,
      [this](const QString& text) { change(draft().copyWith({.defaultDocumentNumberFormat = text})); }, 320, row);
  field_->setObjectName(QStringLiteral("documentFormatField"));
  field_->addAction(lineIconSet(LineIcon::checkCircle, tokensOf(this).colors.success, 18), QLineEdit::TrailingPosition);
  line->addWidget(field_);
  auto* reset = new SettingsGhostIconButton(LineIcon::refresh, orvo::tr(QStringLiteral("settings.documents.reset")),
                                            [this] { resetFormat(); }, row);
  reset->setObjectName(QStringLiteral("documentFormatReset"));
  line->addWidget(reset);
  sample_ = settingsLabel(sampleText(), 13, QFont::Normal, "muted", row);
  sample_->setObjectName(QStringLiteral("documentFormatSample"));
  QFont italic = sample_->font();
  italic.setItalic(true);
  sample_->setFont(italic);
  // A label guesses the text format by default; without this, a typed format such as
  // "<b>%YEAR%</b>" would be rendered as markup instead of shown as it is.
  sample_->setTextFormat(Qt::PlainText);
  line->addWidget(sample_, 1);
  format->addWidget(row);
  column->addWidget(format);

  auto* overrides = new SettingsSection(orvo::tr(QStringLiteral("settings.documents.overrides")), {}, body);
  overrides->setObjectName(QStringLiteral("documentOverrides"));
  for (const DocumentFormatOverride& entry : s.documentFormatOverrides) {
    // Gives a line such as "Invoice: %YEAR%-%TYPE%-%COUNTER%": the raw format with its
    // placeholders, not a sample.
    QLabel* text = settingsLabel(entry.documentType + QStringLiteral(": ") + entry.format, 13, QFont::Normal, nullptr,
                                 overrides);
    text->setObjectName(QStringLiteral("documentOverrideLine"));
    // Lined up with the start edge of the page whatever the direction of its own text.
    text->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (overrides->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    // Plain for the same reason as the sample: the format is text the user typed.
    text->setTextFormat(Qt::PlainText);
    overrides->addWidget(text);
  }
  auto* add = new SettingsButton(SettingsButton::Kind::primary, orvo::tr(QStringLiteral("settings.documents.add_override")),
                                 LineIcon::plus, [this] { addOverride(); }, overrides);
  add->setObjectName(QStringLiteral("documentAddOverride"));
  add->setProperty("variant", QStringLiteral("success"));
  auto* addRow = new QHBoxLayout();
  addRow->addWidget(add);
  // The stretch takes up the rest of the row, so the button keeps its natural width at the start
  // edge.
  addRow->addStretch(1);
  auto* addHolder = new QWidget(overrides);
  addRow->setContentsMargins(0, 0, 0, 0);
  // The row was made without a parent; the holder takes ownership of it here and becomes the
  // parent of the widgets in it.
  addHolder->setLayout(addRow);
  overrides->addWidget(addHolder);
  column->addWidget(overrides);
}

}  // namespace orvo
