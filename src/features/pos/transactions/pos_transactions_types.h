#pragma once

// The shared vocabulary of the invoice browser: the two layouts of the panel, its two tabs, the state of
// a receipt preview, and how a listed invoice's time and quantities are written.
#include <QDateTime>
#include <QString>

#include <optional>

#include "core/models/pos_template_preview.h"

namespace orvo {

// dialog: the desktop split layout (table rows, preview beside the list); mobile: the phone layout (cards,
// the preview in a sheet).
enum class PosTransactionsLayout { dialog, mobile };

enum class PosTransactionsListTab { issued, drafts };

// The receipt preview of a transactions view: which invoice is previewed (none: no preview is open), what
// was loaded for it, whether a load runs, the failure text and the title above the preview.
struct InvoicePreviewState {
  std::optional<QString> invoiceId;
  std::optional<PosTemplatePreview> preview;
  bool loading = false;
  std::optional<QString> error;
  std::optional<QString> title;

  bool isOpen() const { return invoiceId.has_value(); }

  bool operator==(const InvoicePreviewState&) const = default;
};

// The text with Arabic-Indic digits written as 0-9, as the amounts and numbers beside it are.
QString withLatinDigits(const QString& text);

// "d MMM y, HH:mm" in the interface language (digits 0-9); "—" without a time.
QString formatInvoiceListDateTime(const std::optional<QDateTime>& at);

// A quantity as the invoice lines write it: a whole number without decimals (3), any other with two
// decimals less their trailing zeros and point (1.5, 0.25; 0.001 gives 0).
QString formatInvoiceLineQty(double quantity);

}  // namespace orvo
