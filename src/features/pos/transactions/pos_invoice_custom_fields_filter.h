#pragma once

// A collapsible block that narrows an invoice list by the values of the branch's custom fields: one
// control per active field (a select for a field with options, a text field otherwise), a count of the
// filters in force and a button that clears them. It keeps no filter of its own: its owner gives it the
// values and stores every new map it hands back.
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>

#include "core/models/custom_field.h"
#include "core/models/invoice_custom_field_filter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class Consumer;
class LookIcon;
class PosFlowLayout;
class ProviderContainer;

// The number of values whose trimmed text is not empty.
int activeCustomFieldFilterCount(const CustomFieldValueList& values);
// A copy of the values with the field's text trimmed in place (added at the end when new), or the field
// taken out when the text is blank or none.
CustomFieldValueList withCustomFieldFilterValue(const CustomFieldValueList& values, qint64 fieldId,
                                                const std::optional<QString>& text);

// The select of a select-type field: an any-value entry first (the empty text in the classic look,
// "__any__" in the modern one, shown as "Any"), then the options. It shows the given value when it is one
// of the options, else the any-value entry; the any-value entry hands on none.
class PosCustomFieldSelectFilter : public QWidget {
  Q_OBJECT

public:
  static constexpr const char* kModernAny = "__any__";

  PosCustomFieldSelectFilter(const QStringList& options, bool modern, QWidget* parent = nullptr);
  void setValue(const std::optional<QString>& value);
  QComboBox* comboBox() const { return box_; }

Q_SIGNALS:
  void picked(const std::optional<QString>& option);

private:
  QStringList options_;
  bool modern_;
  QComboBox* box_;
};

class PosInvoiceCustomFieldsFilter : public QFrame {
  Q_OBJECT

public:
  PosInvoiceCustomFieldsFilter(ProviderContainer& container, const CustomFieldValueList& values, bool modern,
                               QWidget* parent = nullptr);

  // The owner's values: the selects, the count and the clear button follow at once; a text field keeps
  // its own text until it is edited or cleared.
  void setValues(const CustomFieldValueList& values);
  const CustomFieldValueList& values() const { return values_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  const QList<CustomField>& fields() const { return fields_; }
  // The text field of a field, once it was shown.
  QLineEdit* textField(qint64 fieldId) const { return textFields_.value(fieldId); }

Q_SIGNALS:
  void valuesChanged(const CustomFieldValueList& values);

private:
  void setFields(const QList<CustomField>& fields);
  void rebuildControls();
  void refreshValues();
  void setValue(qint64 fieldId, const std::optional<QString>& text);
  void clearAll();
  std::optional<QString> valueOf(qint64 fieldId) const;

  bool modern_;
  Consumer* consumer_;
  CustomFieldValueList values_;
  QList<CustomField> fields_;
  bool expanded_;
  LookIcon* chevron_;
  QLabel* badge_;
  QPushButton* clear_;
  QWidget* grid_;
  PosFlowLayout* gridLayout_;
  QHash<qint64, QLineEdit*> textFields_;
  QHash<qint64, PosCustomFieldSelectFilter*> selects_;
};

}  // namespace orvo
