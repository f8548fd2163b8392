#pragma once

// SalesHistorySection: a titled table of the history screens. A title line (the title, an optional grey
// note such as the selected document's number, and a rule filling the rest), then the table in a white
// frame: square on light grey in the classic look, rounded on white in the modern look.
#include <QFrame>
#include <QString>

#include <optional>

#include "features/history/widgets/sales_history_data_table.h"

class QLabel;

namespace orvo {

class SalesHistorySection : public QFrame {
  Q_OBJECT

public:
  SalesHistorySection(const QString& title, QWidget* parent = nullptr);

  void setInputs(SalesHistoryTableInputs inputs, const std::optional<QString>& trailingNote);
  SalesHistoryDataTable* table() const { return table_; }
  QString title() const;
  // The note after the title; empty when none is shown.
  QString trailingNote() const;

private:
  QLabel* title_;
  QLabel* note_;
  SalesHistoryDataTable* table_;
};

}  // namespace orvo
