#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "core/utils/json.h"

namespace orvo {

enum class PosTableStatus { free, occupied };

// One table of a restaurant branch (the back end's tag) with the invoice running on it.
struct PosTable {
  QString id;                              // the tag's id in text form; "" when absent
  QString name;                            // "Table" when the tag has none
  PosTableStatus status = PosTableStatus::free;
  std::optional<QString> rawStatus;        // the back end's own status text; never empty
  std::optional<QString> draftInvoiceId;   // the invoice to continue on this table
  std::optional<QDateTime> since;          // when the current invoice was created
  std::optional<Json> currentInvoice;      // flattened
  std::vector<Json> invoices;              // flattened

  // Reads a tag record, plain or JSON:API, with its invoices in any shape the back end gives them.
  static PosTable fromApi(const Json& record);

  bool operator==(const PosTable&) const = default;
};

// Occupied: the raw status names a busy state ("booked", "occupied", "busy", "reserved", "seated",
// "in_use", "in use", "closed", matched anywhere in the lower-cased text, so "unoccupied" counts), or
// the table has a draft invoice id, a current invoice or the status occupied.
bool isPosTableOccupied(const PosTable& table);

// Available: with a raw status, exactly when it names a free state ("available", "free", "empty",
// "open", "vacant", anywhere in the text); without one, exactly when the status is free.
// Not the complement of isPosTableOccupied: a table whose raw status names neither is neither.
bool isPosTableAvailable(const PosTable& table);

}  // namespace orvo
