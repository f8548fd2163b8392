#pragma once

// The product add-on sheet: where the cashier customises one cart line before it goes into the cart or
// after it is there: the options of each add-on group, a note for the kitchen, the unit price with its
// VAT treatment and tax rate, a line discount and the quantity. A bottom sheet on phone-sized windows,
// else a classic or modern dialog; it answers the selection on a valid confirm, else nothing.
//
//   ┌──────────────────────────────────────────┐
//   │ [img] Product name                   [×] │  header
//   │       SAR 115.00                         │
//   ├──────────────────────────────────────────┤
//   │ Unit price  [SAR 115.00 ][Excl.][Add VAT]│  body (scrolls)
//   │ VAT rate    (15%) (0%)                   │
//   │ ┌ Price breakdown ──────────────────────┐│
//   │ Size  [Pick one] [Required]              │
//   │  (Small · Free) (Large · +SAR 2.30)      │
//   │ Special instructions [               ]   │
//   │ Discount    [% 10   ] [%] [SAR]          │
//   │ Quantity                  [-] [ 1 ] [+]  │
//   ├──────────────────────────────────────────┤
//   │ Total SAR 105.57        [Cancel] [Add]   │  footer
//   └──────────────────────────────────────────┘
#include <QFrame>
#include <QPointer>
#include <QSize>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/models/product.h"
#include "core/models/product_addon_selection.h"
#include "core/models/product_packaging.h"
#include "features/pos/dialogs/pos_product_addon_state.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class Consumer;
class IconPushButton;
class PosFlowLayout;
class ProviderContainer;

// The sheet's sizes for a window: each base size times s, s the smaller of (width / 1280 held to 0.68..1)
// and (height / 800 held to 0.72..1), held to its range.
struct AddonDialogMetrics {
  qreal scale = 1;
  bool phone = false;
  qreal titleSize = 15;
  qreal subtitleSize = 11;
  qreal sectionSize = 12;
  qreal bodySize = 11;
  qreal badgeSize = 9;
  qreal optionSize = 11;
  qreal totalSize = 16;
  qreal totalLabelSize = 10;
  qreal qtySize = 14;
  qreal thumbSize = 52;
  qreal headerPad = 12;
  qreal contentPad = 14;
  qreal footerPad = 12;
  qreal qtyBtnSize = 28;

  static AddonDialogMetrics forWindow(QSize window, bool phone);
};

class PosProductAddonSheet : public QFrame {
  Q_OBJECT

public:
  struct Options {
    std::optional<ProductAddonSelection> initial;
    bool isEdit = false;
    bool useModern = false;
    bool phone = false;
    QSize window{1280, 800};
  };

  // `container` gives the branch's tax rates (none: no rates); `close` ends the sheet with the
  // selection, or with nothing.
  PosProductAddonSheet(ProviderContainer* container, Product product, std::optional<ProductPackaging> packaging,
                       double startingUnitPrice, Options options,
                       std::function<void(std::optional<ProductAddonSelection>)> close, QWidget* parent = nullptr);
  ~PosProductAddonSheet() override;

  const PosProductAddonState& state() const { return state_; }
  const AddonDialogMetrics& metrics() const { return metrics_; }
  // The confirm button: checks the sheet and closes with the selection when it is valid.
  void submit();
  // Loads the tax rates when the provider holds none yet (once, after the first frame).
  void ensureTaxRatesReady();
  // As tall as its whole content (the body unscrolled), within the maximum height.
  QSize sizeHint() const override;
  int heightForWidth(int width) const override { return sizeHint().height(); }

protected:
  // A tap on a text field lets the touch keyboard show for it.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  QWidget* buildGroup(const AddonGroup& group, QWidget* parent);
  void rebuildTaxChips();
  void refresh();
  void takeTaxRates();
  QLabel* label(const QString& text, qreal px, QFont::Weight weight = QFont::Normal, const char* role = nullptr,
                QWidget* parent = nullptr);
  QPushButton* modeButton(const QString& text, bool withIcon, QWidget* parent);

  ProviderContainer* container_;
  PosProductAddonState state_;
  QWidget* header_ = nullptr;
  QScrollArea* body_ = nullptr;
  QWidget* footer_ = nullptr;
  Options options_;
  AddonDialogMetrics metrics_;
  std::function<void(std::optional<ProductAddonSelection>)> close_;
  Consumer* consumer_ = nullptr;
  bool taxReadyStarted_ = false;
  QList<MgmtTaxRate> chipRates_;

  QLineEdit* priceField_ = nullptr;
  QPushButton* excludeVat_ = nullptr;
  QPushButton* includeVat_ = nullptr;
  QWidget* taxChips_ = nullptr;
  PosFlowLayout* taxChipsLayout_ = nullptr;
  QFrame* breakdown_ = nullptr;
  QLabel* breakdownNet_ = nullptr;
  QLabel* breakdownVatLabel_ = nullptr;
  QLabel* breakdownVat_ = nullptr;
  QLabel* breakdownGross_ = nullptr;
  struct OptionChip {
    qint64 groupId;
    int index;
    AddonOption option;
    QPushButton* chip;
  };
  std::vector<OptionChip> optionChips_;
  QPlainTextEdit* note_ = nullptr;
  QLabel* discountPrefix_ = nullptr;
  QLineEdit* discountField_ = nullptr;
  QPushButton* percentMode_ = nullptr;
  QPushButton* amountMode_ = nullptr;
  IconPushButton* minus_ = nullptr;
  QLineEdit* qtyField_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* totalBreakdown_ = nullptr;
};

// Opens the sheet over the window of `context` and answers the selection, or nothing when the sheet was
// left. The touch keyboard is hidden once it has closed.
QCoro::Task<std::optional<ProductAddonSelection>> showPosProductAddonDialog(
    const QWidget* context, ProviderContainer* container, Product product, std::optional<ProductPackaging> packaging,
    double startingUnitPrice, std::optional<ProductAddonSelection> initial = std::nullopt, bool isEdit = false,
    bool useModern = false);

}  // namespace orvo
