#pragma once

// The sale's invoice custom fields on the selling screens: PosCustomFieldsSummary, a small block at the top
// of the cart's totals that lists the values entered so far, and the panel it opens, where the values are
// edited. The panel works on its own copy: nothing reaches the sale before "Save"; the close icon and
// "Cancel" drop every edit. No field is required and no value is checked.
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/models/custom_field.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "platform/reactive/async_value.h"
#include "platform/ui/tappable_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvo {

class Consumer;
class PosBlurredDialogShell;
class ProviderContainer;

// The choice of a select control that stands for no value; never stored.
inline constexpr const char* kCustomFieldAnyValue = "__any__";

// The value held for a field, if any.
std::optional<QString> customFieldValue(const PosCustomFieldValues& values, qint64 fieldId);
// The values with the field's text set (trimmed; a blank text removes the field's entry). A field keeps
// its place; a new one goes last.
PosCustomFieldValues withCustomFieldValue(PosCustomFieldValues values, qint64 fieldId, const QString& text);

// Opens the panel over `context`'s window in the modern side panel (420 wide, 320 to 520).
QCoro::Task<> showPosCustomFieldsDialog(const QWidget* context, ProviderContainer& container);

class PosCustomFieldsSummary : public TappableFrame {
  Q_OBJECT

public:
  PosCustomFieldsSummary(ProviderContainer& container, bool compact, QWidget* parent = nullptr);

  // The value lines shown ("label: value"), or none while the empty note shows.
  QStringList lines() const;
  bool showsEmptyNote() const;

private:
  void rebuild();

  ProviderContainer& container_;
  bool compact_;
  Consumer* consumer_;
  AsyncValue<QList<CustomField>> fields_;
  PosCustomFieldValues values_;
  QVBoxLayout* lines_;
  QLabel* empty_;
};

class PosCustomFieldsPanel : public QWidget {
  Q_OBJECT

public:
  PosCustomFieldsPanel(ProviderContainer& container, PosBlurredDialogShell& shell, QWidget* parent = nullptr);

  const PosCustomFieldValues& draft() const { return draft_; }
  QLineEdit* textField(qint64 fieldId) const { return texts_.value(fieldId); }
  QComboBox* selectField(qint64 fieldId) const;

  void clearAll();
  void save();
  void cancel();

private:
  void rebuild();

  ProviderContainer& container_;
  QPointer<PosBlurredDialogShell> shell_;
  PosCustomFieldValues draft_;
  AsyncValue<QList<CustomField>> fields_;
  Consumer* consumer_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
  QHash<qint64, QLineEdit*> texts_;
  QHash<qint64, QComboBox*> selects_;
};

}  // namespace orvo
