/*
 * Draws the custom-field filters and turns each edit into a new value list. An edit replaces
 * values_, refreshValues() brings the widgets in line, and valuesChanged then carries the list to
 * the owner. When the owner hands the same list back, setValues() stops at its equality check, so
 * the two do not call each other in a loop. The field definitions come separately, from
 * posCustomFieldsProvider through setFields(), which rebuilds the controls but carries the
 * existing text fields over.
 */
#include "features/pos/transactions/pos_invoice_custom_fields_filter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/modern_field_style.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

int activeCustomFieldFilterCount(const CustomFieldValueList& values) {
  int count = 0;
  for (const auto& [id, value] : values) {
    if (!value.trimmed().isEmpty()) ++count;
  }
  return count;
}

// With 7 set to "red", the text " blue " gives 7 the value "blue" in the same position, and a text
// of blanks removes 7 from the list.
CustomFieldValueList withCustomFieldFilterValue(const CustomFieldValueList& values, qint64 fieldId,
                                                const std::optional<QString>& text) {
  CustomFieldValueList next = values;
  const QString trimmed = text.value_or(QString()).trimmed();
  auto it = std::find_if(next.begin(), next.end(), [fieldId](const auto& entry) { return entry.first == fieldId; });
  if (trimmed.isEmpty()) {
    next.erase(std::remove_if(next.begin(), next.end(), [fieldId](const auto& entry) { return entry.first == fieldId; }),
               next.end());
    return next;
  }
  if (it != next.end()) {
    it->second = trimmed;
  } else {
    next.emplace_back(fieldId, trimmed);
  }
  return next;
}

PosCustomFieldSelectFilter::PosCustomFieldSelectFilter(const QStringList& options, bool modern, QWidget* parent)
    : QWidget(parent), options_(options), modern_(modern), box_(new QComboBox(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box_);
  box_->setObjectName(QStringLiteral("customFieldSelect"));
  box_->setFixedHeight(modern ? 42 : 36);
  if (modern) applyModernFieldStyle(box_);
  // The any-value entry must be added first: setValue() counts on it at index 0 and on the options
  // right after it.
  box_->addItem(orvo::tr(QStringLiteral("pos.transactions.filter_custom_field_any")),
                modern ? QString::fromLatin1(kModernAny) : QString());
  for (const QString& option : options) box_->addItem(option, option);
  // activated reports a choice made by the user and not setCurrentIndex(), so setValue() can move
  // the selection without picked going out.
  connect(box_, &QComboBox::activated, this, [this](int index) {
    const QString value = box_->itemData(index).toString();
    if (value.isEmpty() || (modern_ && value == QLatin1String(kModernAny))) {
      Q_EMIT picked(std::nullopt);
    } else {
      Q_EMIT picked(value);
    }
  });
}

void PosCustomFieldSelectFilter::setValue(const std::optional<QString>& value) {
  // Options sit one place after the any-value entry: among S, M and L, the value M is at position
  // 1 and so at index 2. A value that is not among the options shows as any here, but the owner's
  // list still holds it.
  const int index = value && options_.contains(*value) ? static_cast<int>(options_.indexOf(*value)) + 1 : 0;
  if (box_->currentIndex() != index) box_->setCurrentIndex(index);
}

// The block starts open when at least one filter is in force. This is decided once: values that
// arrive later neither open nor close it.
PosInvoiceCustomFieldsFilter::PosInvoiceCustomFieldsFilter(ProviderContainer& container,
                                                           const CustomFieldValueList& values, bool modern,
                                                           QWidget* parent)
    : QFrame(parent), modern_(modern), consumer_(new Consumer(this, container)), values_(values),
      expanded_(activeCustomFieldFilterCount(values) > 0) {
  setObjectName(QStringLiteral("customFieldsFilter"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(modern ? 10 : 8);

  auto* header = new TappableFrame(this);
  header->setObjectName(QStringLiteral("customFieldsHeader"));
  header->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  chevron_ = new LookIcon(LineIcon::chevronDown, &ColorTokens::muted, 14, header);
  // The closed block shows the right-pointing chevron, which has to point left in a right-to-left
  // layout.
  chevron_->setMirroredInRightToLeft(true);
  row->addWidget(chevron_);
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.filter_custom_fields")), 12, QFont::DemiBold, "muted", header);
  row->addWidget(title);
  badge_ = dialogLabel(QString(), 11, QFont::DemiBold, "countBadge", header);
  badge_->setObjectName(QStringLiteral("customFieldsCount"));
  row->addWidget(badge_);
  row->addStretch(1);
  clear_ = new QPushButton(orvo::tr(QStringLiteral("pos.transactions.filter_clear")), header);
  clear_->setObjectName(QStringLiteral("customFieldsClear"));
  clear_->setProperty("variant", modern ? QStringLiteral("ghost") : QStringLiteral("link"));
  AppUiZoom::setFontPx(clear_, 12, QFont::DemiBold);
  connect(clear_, &QPushButton::clicked, this, &PosInvoiceCustomFieldsFilter::clearAll);
  row->addWidget(clear_);
  connect(header, &TappableFrame::tapped, this, [this] { setExpanded(!expanded_); });
  column->addWidget(header);

  grid_ = new QWidget(this);
  grid_->setObjectName(QStringLiteral("customFieldsGrid"));
  // 8 between boxes; 8 between rows in the classic look, 10 in the modern one.
  gridLayout_ = new PosFlowLayout(grid_, 8, modern ? 10 : 8);
  column->addWidget(grid_);

  // The watch is set up after the grid and its layout exist, because setFields() uses both.
  consumer_->watch(posCustomFieldsProvider, [this](const AsyncValue<QList<CustomField>>& fields) {
    // While loading or after a failure the block has no fields.
    setFields(fields.hasValue() && !fields.hasError() ? fields.value() : QList<CustomField>{});
  });
  // Sets the count, the clear button and the chevron for the first time, which setFields() does
  // not touch.
  refreshValues();
}

void PosInvoiceCustomFieldsFilter::setFields(const QList<CustomField>& fields) {
  // The same list again is skipped and the controls stay as they are. An empty list goes through
  // even when nothing changed: fields_ starts out empty, and the block still has to be hidden that
  // first time.
  if (fields == fields_ && !fields.isEmpty()) return;
  fields_ = fields;
  // Text fields whose custom field left the list go.
  QSet<qint64> ids;
  for (const CustomField& field : fields_) ids.insert(field.id);
  for (auto it = textFields_.begin(); it != textFields_.end();) {
    if (!ids.contains(it.key())) {
      // The entry leaves the map at once while the widget itself is deleted later, from the event
      // loop, so textField() no longer returns it in between.
      it.value()->deleteLater();
      it = textFields_.erase(it);
    } else {
      ++it;
    }
  }
  rebuildControls();
  setVisible(!fields_.isEmpty());
}

void PosInvoiceCustomFieldsFilter::rebuildControls() {
  // Keep the text fields (they hold what was typed) while the boxes are made anew.
  for (QLineEdit* field : textFields_) field->setParent(this);
  gridLayout_->clear();
  // Emptied together with the boxes, since refreshValues() walks this map and must not meet a
  // select of an earlier build.
  selects_.clear();
  const QString language = TranslationLoader::instance().language();
  for (const CustomField& field : fields_) {
    auto* box = new QWidget(grid_);
    box->setObjectName(QStringLiteral("customFieldBox"));
    box->setProperty("fieldId", field.id);
    box->setFixedWidth(modern_ ? 180 : 160);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString label = field.labelForLocale(language);
    column->addWidget(dialogLabel(label, 11, QFont::Normal, "muted", box));
    if (field.type == CustomFieldType::select) {
      auto* select = new PosCustomFieldSelectFilter(field.options, modern_, box);
      select->setValue(valueOf(field.id));
      // The handler gets its own copy of the id, because field refers to an element of fields_,
      // and a later setFields() replaces that list.
      const qint64 id = field.id;
      connect(select, &PosCustomFieldSelectFilter::picked, this,
              [this, id](const std::optional<QString>& option) { setValue(id, option); });
      selects_.insert(field.id, select);
      column->addWidget(select);
    } else {
      QLineEdit* text = textFields_.value(field.id);
      if (!text) {
        // Created the first time the field is shown, with the owner's value of that moment.
        text = new QLineEdit(valueOf(field.id).value_or(QString()));
        text->setObjectName(QStringLiteral("customFieldText"));
        text->setFixedHeight(modern_ ? 42 : 36);
        if (modern_) applyModernFieldStyle(text);
        const qint64 id = field.id;
        // textEdited reports the user's typing but not clear() or setText(), so clearAll() sends
        // out one change instead of one more for each text field.
        connect(text, &QLineEdit::textEdited, this, [this, id](const QString& value) { setValue(id, value); });
        textFields_.insert(field.id, text);
      }
      text->setPlaceholderText(label);
      text->setParent(box);
      column->addWidget(text);
      // setParent() hides a widget, so a text field carried over from the last build has to be
      // shown again.
      text->show();
    }
    gridLayout_->addWidget(box);
  }
  grid_->setVisible(expanded_ && !fields_.isEmpty());
}

void PosInvoiceCustomFieldsFilter::setValues(const CustomFieldValueList& values) {
  if (values == values_) return;
  values_ = values;
  refreshValues();
}

// Brings the selects, count, clear button, chevron and grid in line with values_ and expanded_.
// The text fields are left out on purpose of the trimming: values_ holds "ab" while "ab " is being
// typed, and writing it back would take the space away before the next word.
void PosInvoiceCustomFieldsFilter::refreshValues() {
  const int count = activeCustomFieldFilterCount(values_);
  badge_->setText(QString::number(count));
  badge_->setVisible(count > 0);
  clear_->setVisible(count > 0);
  for (auto it = selects_.begin(); it != selects_.end(); ++it) it.value()->setValue(valueOf(it.key()));
  chevron_->setIcon(expanded_ ? LineIcon::chevronDown : LineIcon::chevronRight);
  grid_->setVisible(expanded_ && !fields_.isEmpty());
}

void PosInvoiceCustomFieldsFilter::setExpanded(bool expanded) {
  expanded_ = expanded;
  refreshValues();
}

std::optional<QString> PosInvoiceCustomFieldsFilter::valueOf(qint64 fieldId) const {
  for (const auto& [id, value] : values_) {
    if (id == fieldId) return value;
  }
  return std::nullopt;
}

// values_ is replaced before the signal goes out, so a slot that reads values() sees the list it
// was handed. Each keystroke emits, even when trimming leaves the list as it was.
void PosInvoiceCustomFieldsFilter::setValue(qint64 fieldId, const std::optional<QString>& text) {
  values_ = withCustomFieldFilterValue(values_, fieldId, text);
  refreshValues();
  Q_EMIT valuesChanged(values_);
}

// The text fields are emptied by hand, because refreshValues() leaves them alone. The whole list
// goes, including values whose field is not among fields_.
void PosInvoiceCustomFieldsFilter::clearAll() {
  for (QLineEdit* field : textFields_) field->clear();
  values_.clear();
  refreshValues();
  Q_EMIT valuesChanged(values_);
}

}  // namespace orvo
