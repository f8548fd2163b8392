#pragma once

// The facts of a cashier session as a grid of small cells: register, cashier and status, and for an
// open session its shift, opening time and running time. Three cells a row from 520 pixels of width,
// else two. The classic session summary shows it at the top; the modern summary shows the same cells
// in its own style (and in its own colours).
#include <QFrame>
#include <QList>

#include <optional>

#include "core/models/pos_session_info.h"

class QGridLayout;
class QLabel;

namespace orvo {

// The opening time as the cards show it: the date ("yMMMd") + " · " + the time of day ("jm"), in the
// program's default locale, read left to right in either screen (a left-to-right mark leads); "—" without
// a time.
QString posSessionOpenedAtLabel(const std::optional<QDateTime>& openedAt);

class PosSessionInfoDetailsCard : public QFrame {
  Q_OBJECT

public:
  // `modern`: the modern summary's tiles (no status colours but the emphasised duration and status).
  PosSessionInfoDetailsCard(const PosSessionInfo& info, bool checking, bool modern = false, QWidget* parent = nullptr);

  // How many cells a row at the current width.
  int columns() const { return columns_; }
  // The cells' labels, in order (as given, before upper-casing).
  QStringList cellKeys() const;
  QString valueOf(const QString& labelKey) const;
  // Works the duration out again.
  void redraw();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Cell {
    QString key;
    QFrame* box;
    QLabel* value;
  };
  void addCell(const QString& key, const QString& value, const QString& role, QFont::Weight weight);
  void arrange(int width);

  PosSessionInfo info_;
  bool modern_;
  QList<Cell> cells_;
  QGridLayout* grid_;
  int columns_ = 0;
};

}  // namespace orvo
