/*
 * Shows the custom fields and their values in a tappable summary and edits them in a side panel,
 * both reading the same two providers. The summary rebuilds its lines when the field list or the
 * values change. The panel copies the values into draft_ when it is created and edits that copy;
 * save() writes it back through replaceAll, while cancel() closes without writing. Values go into
 * the draft through withCustomFieldValue, so they are trimmed there and a blank one has no entry.
 */
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/utils/api_json.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"

namespace orvo {

namespace {

QString fieldLabel(const CustomField& field) { return field.labelForLocale(TranslationLoader::instance().language()); }

// The list is also empty while nothing has loaded or the load failed, so rebuild() checks those
// states before it reads an empty list as "no fields".
QList<CustomField> shownFields(const AsyncValue<QList<CustomField>>& fields) {
  QList<CustomField> kept;
  for (const CustomField& field : fields.valueOrNull().value_or(QList<CustomField>{})) {
    if (field.active && field.id > 0) kept << field;
  }
  return kept;
}

}  // namespace

std::optional<QString> customFieldValue(const PosCustomFieldValues& values, qint64 fieldId) {
  for (const auto& [id, text] : values) {
    if (id == fieldId) return text;
  }
  return std::nullopt;
}

// Works on its own copy and returns it, so callers assign the result back. Starting from 3 = "a",
// setting 3 to " b " gives 3 = "b", setting 3 to blanks removes the entry, and setting 4 to "c"
// appends one. A replaced entry keeps its place in the order.
PosCustomFieldValues withCustomFieldValue(PosCustomFieldValues values, qint64 fieldId, const QString& text) {
  const QString trimmed = text.trimmed();
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->first != fieldId) continue;
    if (trimmed.isEmpty()) {
      values.erase(it);
    } else {
      it->second = trimmed;
    }
    // Returning here also ends the loop after an erase, which has made `it` invalid.
    return values;
  }
  if (!trimmed.isEmpty()) values.emplace_back(fieldId, trimmed);
  return values;
}

// ---- the summary -----------------------------------------------------------------------------------------

PosCustomFieldsSummary::PosCustomFieldsSummary(ProviderContainer& container, bool compact, QWidget* parent)
    : TappableFrame(parent), container_(container), compact_(compact) {
  setObjectName(QStringLiteral("posCustomFieldsSummary"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, compact ? 6 : 8);
  column->setSpacing(2);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  QLabel* title = plainTextLabel(orvo::tr(QStringLiteral("pos.cart.custom_fields")), compact ? 11 : 12, QFont::DemiBold,
                                 "muted", this);
  title->setObjectName(QStringLiteral("customFieldsSummaryTitle"));
  header->addWidget(title, 1);
  header->addWidget(new TablesIconLabel(LineIcon::pencil, tokensOf(this).colors.primary, compact ? 14 : 16, this));
  column->addLayout(header);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(1);
  column->addLayout(lines_);
  empty_ = plainTextLabel(orvo::tr(QStringLiteral("pos.cart.custom_fields_empty")), compact ? 12 : 13, QFont::Normal,
                          "muted", this);
  empty_->setObjectName(QStringLiteral("customFieldsSummaryEmpty"));
  QFont italic = empty_->font();
  italic.setItalic(true);
  empty_->setFont(italic);
  column->addWidget(empty_);

  ProviderContainer* c = &container_;
  connect(this, &TappableFrame::tapped, this, [this, c] { spawn(this, [&] { return showPosCustomFieldsDialog(this, *c); },
                                                                "custom fields"); });
  // Set up after lines_ and empty_ exist, because both handlers end in rebuild(), which uses them.
  consumer_ = new Consumer(this, container);
  consumer_->watch(posCustomFieldsProvider, [this](const AsyncValue<QList<CustomField>>& fields) {
    fields_ = fields;
    rebuild();
  });
  consumer_->watch(posCustomFieldValuesProvider, [this](const PosCustomFieldValues& values) {
    values_ = values;
    rebuild();
  });
}

QStringList PosCustomFieldsSummary::lines() const {
  QStringList texts;
  for (int i = 0; i < lines_->count(); ++i) {
    // The texts are read back from the laid-out labels, so the result is what the summary
    // currently shows.
    if (auto* label = qobject_cast<ElidedLabel*>(lines_->itemAt(i)->widget())) texts << label->text();
  }
  return texts;
}

// Asked relative to the summary, so the answer does not depend on whether the summary or its
// window is on screen.
bool PosCustomFieldsSummary::showsEmptyNote() const { return empty_->isVisibleTo(this); }

void PosCustomFieldsSummary::rebuild() {
  while (QLayoutItem* item = lines_->takeAt(0)) {
    // takeAt gives back the layout item alone; the label is still a child of the summary and has
    // to be deleted separately.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const std::optional<QList<CustomField>> loaded = fields_.valueOrNull();
  // An error hides the summary even if an earlier list is still held, whereas the panel goes on
  // showing such a list. A list holding nothing but inactive fields passes this test and ends with
  // the empty note.
  if (!loaded || fields_.hasError() || loaded->isEmpty()) {
    setVisible(false);
    return;
  }
  int shown = 0;
  for (const CustomField& field : *loaded) {
    if (!field.active) continue;
    const QString value = customFieldValue(values_, field.id).value_or(QString()).trimmed();
    if (value.isEmpty()) continue;
    auto* line = new ElidedLabel(fieldLabel(field) + QStringLiteral(": ") + value, this);
    line->setObjectName(QStringLiteral("customFieldsSummaryLine"));
    // The label and the value are data, so they are shown as they are and not read as markup.
    line->setTextFormat(Qt::PlainText);
    AppUiZoom::setFontPx(line, compact_ ? 12 : 13, QFont::Normal);
    lines_->addWidget(line);
    ++shown;
  }
  empty_->setVisible(shown == 0);
  setVisible(true);
}

// ---- the panel -------------------------------------------------------------------------------------------

PosCustomFieldsPanel::PosCustomFieldsPanel(ProviderContainer& container, PosBlurredDialogShell& shell, QWidget* parent)
    : QWidget(parent), container_(container), shell_(&shell) {
  setObjectName(QStringLiteral("customFieldsPanel"));
  // Read once and not watched: the draft is a snapshot, and values changed elsewhere while the
  // panel is open do not overwrite the edits.
  draft_ = container.read(posCustomFieldValuesProvider);
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(panelHeader(Look::Modern, LineIcon::formList, colors.primary,
                                orvo::tr(QStringLiteral("pos.cart.custom_fields_edit")), [this] { cancel(); }, nullptr,
                                this));
  column->addWidget(dialogRule(Qt::Horizontal, this));

  body_ = new QWidget;
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(16, 14, 16, 14);
  bodyLayout_->setSpacing(6);
  QScrollArea* scroll = plainScrollArea(body_, this);
  scroll->setObjectName(QStringLiteral("customFieldsScroll"));
  // The stretch gives the fields the height left between header and footer, so the buttons stay in
  // view while the fields scroll.
  column->addWidget(scroll, 1);

  column->addWidget(dialogRule(Qt::Horizontal, this));
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 12, 16, 14);
  footer->setSpacing(8);
  auto* clear = new QPushButton(orvo::tr(QStringLiteral("pos.cart.custom_fields_clear")), this);
  clear->setObjectName(QStringLiteral("customFieldsClear"));
  connect(clear, &QPushButton::clicked, this, &PosCustomFieldsPanel::clearAll);
  footer->addWidget(clear);
  footer->addStretch(1);
  auto* cancelButton = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
  cancelButton->setObjectName(QStringLiteral("customFieldsCancel"));
  connect(cancelButton, &QPushButton::clicked, this, &PosCustomFieldsPanel::cancel);
  footer->addWidget(cancelButton);
  auto* saveButton = new QPushButton(orvo::tr(QStringLiteral("pos.cart.custom_fields_save")), this);
  saveButton->setObjectName(QStringLiteral("customFieldsSave"));
  saveButton->setProperty("variant", QStringLiteral("primary"));
  connect(saveButton, &QPushButton::clicked, this, &PosCustomFieldsPanel::save);
  footer->addWidget(saveButton);
  column->addLayout(footer);

  // Watched last, since the handler calls rebuild(), which needs the draft and the body layout. A
  // new field list lays the body out again around the current draft.
  consumer_ = new Consumer(this, container);
  consumer_->watch(posCustomFieldsProvider, [this](const AsyncValue<QList<CustomField>>& fields) {
    fields_ = fields;
    rebuild();
  });
}

// Null for a field that is not listed or is edited as text.
QComboBox* PosCustomFieldsPanel::selectField(qint64 fieldId) const { return selects_.value(fieldId); }

void PosCustomFieldsPanel::rebuild() {
  // The text holders stay (they keep what was typed); everything else is laid out afresh.
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      if (qobject_cast<QLineEdit*>(widget)) {
        // Out of the layout the line edit is still a child of body_, so without hiding it would
        // stay drawn at its old place. It remains in texts_ for the next pass.
        widget->hide();
      } else {
        widget->deleteLater();
      }
    }
    delete item;
  }
  // The combo boxes were just queued for deletion, so their pointers must go before clearAll() or
  // selectField() could reach them.
  selects_.clear();
  const QList<CustomField> fields = shownFields(fields_);
  // The ring and the error appear only when no list is held. During a reload, or after one that
  // failed, the earlier fields stay on screen and can still be edited.
  if (fields_.isLoading() && !fields_.hasValue()) {
    auto* ring = new BusySpinner(26, lookTokens(Look::Modern).colors.primary, 3.0, body_);
    ring->setObjectName(QStringLiteral("customFieldsLoading"));
    bodyLayout_->addWidget(ring, 0, Qt::AlignHCenter);
  } else if (fields_.hasError() && !fields_.hasValue()) {
    QLabel* failure = plainTextLabel(ApiJson::messageFor(fields_.error()), 13, QFont::Normal, "error", body_);
    failure->setObjectName(QStringLiteral("customFieldsError"));
    failure->setWordWrap(true);
    bodyLayout_->addWidget(failure);
  } else if (fields.isEmpty()) {
    QLabel* none = plainTextLabel(orvo::tr(QStringLiteral("pos.cart.custom_fields_none")), 13, QFont::Normal, "muted",
                                  body_);
    none->setObjectName(QStringLiteral("customFieldsNone"));
    none->setWordWrap(true);
    bodyLayout_->addWidget(none);
  } else {
    for (const CustomField& field : fields) {
      const QString label = fieldLabel(field);
      QLabel* caption = plainTextLabel(label, 12.5, QFont::Medium, "fieldLabel", body_);
      caption->setObjectName(QStringLiteral("customFieldLabel"));
      bodyLayout_->addWidget(caption);
      const qint64 id = field.id;
      if (field.type == CustomFieldType::select) {
        auto* select = new QComboBox(body_);
        select->setObjectName(QStringLiteral("customFieldSelect"));
        select->setProperty("fieldId", id);
        select->setProperty("field", QStringLiteral("modern"));
        select->setMinimumHeight(38);
        // The hint sits at index 0 with a marker as its data, which stands for "no value" in the
        // handler below.
        select->addItem(orvo::tr(QStringLiteral("pos.cart.custom_fields_select_hint")),
                        QString::fromLatin1(kCustomFieldAnyValue));
        for (const QString& option : field.options) select->addItem(option, option);
        const std::optional<QString> current = customFieldValue(draft_, id);
        const int index = current ? select->findData(*current) : -1;
        // With options A and B the items are 0 for the hint, 1 for A and 2 for B. A draft of "B"
        // selects 2; no value, or one that is not among the options, gives -1 and falls back to
        // the hint.
        select->setCurrentIndex(index > 0 ? index : 0);
        // activated fires for the user's choice and not for setCurrentIndex, so the preselection
        // above and the reset in clearAll() do not come back through here.
        connect(select, &QComboBox::activated, this, [this, select, id](int index) {
          const QString value = select->itemData(index).toString();
          // The marker turns into an empty text, which removes the field's entry from the draft.
          draft_ = withCustomFieldValue(draft_, id, value == QLatin1String(kCustomFieldAnyValue) ? QString() : value);
        });
        selects_.insert(id, select);
        bodyLayout_->addWidget(select);
      } else {
        // A line edit from an earlier pass is used again, with its caret and any spaces the
        // trimmed draft does not hold. A new one starts from the draft.
        QLineEdit* text = texts_.value(id);
        if (!text) {
          text = new QLineEdit(customFieldValue(draft_, id).value_or(QString()), body_);
          text->setObjectName(QStringLiteral("customFieldText"));
          text->setProperty("fieldId", id);
          text->setProperty("field", QStringLiteral("modern"));
          text->setMinimumHeight(38);
          connect(text, &QLineEdit::textEdited, this,
                  [this, id](const QString& typed) { draft_ = withCustomFieldValue(draft_, id, typed); });
          texts_.insert(id, text);
        }
        // Set on reused line edits too, since the reloaded field may have a different label.
        text->setPlaceholderText(label);
        bodyLayout_->addWidget(text);
        // A widget hidden explicitly stays hidden when it returns to a layout, so a reused line
        // edit has to be shown again.
        text->show();
      }
      bodyLayout_->addSpacing(6);
    }
  }
  // Takes the spare height, so a few fields stay at the top instead of spreading out.
  bodyLayout_->addStretch(1);
}

void PosCustomFieldsPanel::clearAll() {
  // The draft is emptied directly because clear() and setCurrentIndex() below do not trigger the
  // edit handlers. The stored values stay as they were until save().
  draft_.clear();
  for (QLineEdit* text : texts_) text->clear();
  for (QComboBox* select : selects_) select->setCurrentIndex(0);
}

void PosCustomFieldsPanel::save() {
  // textEdited reports typing alone, so the current text of the line edits is read once more to
  // include text set by code.
  for (auto it = texts_.constBegin(); it != texts_.constEnd(); ++it) {
    draft_ = withCustomFieldValue(draft_, it.key(), it.value()->text());
  }
  // Written before the shell finishes, so the new values are in place when the code waiting for
  // the dialog goes on.
  container_.notifier(posCustomFieldValuesProvider).replaceAll(draft_);
  if (shell_) shell_->finish(true);
}

void PosCustomFieldsPanel::cancel() {
  // Ends with no result instead of true, and the draft is dropped with the panel.
  if (shell_) shell_->finish({});
}

QCoro::Task<> showPosCustomFieldsDialog(const QWidget* context, ProviderContainer& container) {
  ProviderContainer* c = &container;
  PosDialogBuilder builder = [c](PosBlurredDialogShell& shell) -> QWidget* { return new PosCustomFieldsPanel(*c, shell); };
  auto shown = showPosModernSidePanel<bool>(context, std::move(builder), 420, 520, 320);
  // The result is ignored: the panel has stored the values itself, so waiting here only marks the
  // moment the dialog has closed.
  co_await std::move(shown);
}

}  // namespace orvo
