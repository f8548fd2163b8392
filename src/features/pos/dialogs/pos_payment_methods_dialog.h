#pragma once

// The modern payment-method dialog: the sale total, a grid of the branch's payment methods two to a row,
// and the two fixed choices "keep open" and "split" (split only when a cash-and-card pair exists). It
// changes nothing: it answers the choice, or nothing when it is closed.
#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "core/models/pos_payment_method.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "platform/ui/line_icons.h"

namespace orvo {

// One tile of the grid: an icon and a label, centred, on a rounded tile in the method's own colours when
// it has both, else in the look's. Only an enabled tile with an action reacts to taps.
class PosPaymentTile : public QWidget {
  Q_OBJECT

public:
  PosPaymentTile(LineIcon icon, QString label, std::optional<QColor> textColor, std::optional<QColor> background,
                 bool enabled, QWidget* parent = nullptr);

  bool isActive() const { return enabled_; }
  QString label() const { return label_; }
  // The colours it is drawn in now.
  QColor foreground() const;
  QColor fill() const;
  QColor outline() const;
  QSize sizeHint() const override { return {160, 56}; }

Q_SIGNALS:
  void tapped();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  LineIcon icon_;
  QString label_;
  std::optional<QColor> text_;
  std::optional<QColor> background_;
  bool enabled_;
};

QCoro::Task<std::optional<PosPaymentModalAction>> showPosModernPaymentMethodsDialog(const QWidget* context,
                                                                                   bool canSplit,
                                                                                   std::vector<PosPaymentMethod> methods,
                                                                                   double total);

}  // namespace orvo
