/*
 * Asks which packaging of a product to sell and answers it through a coroutine. With at most one
 * packaging the entry function answers without a dialog; otherwise it works out a preselection and
 * hands a builder to the blurred dialog. The rows and the add button share one PickerState: a tap
 * stores the packaging there and restyles the rows, and the add button finishes the dialog with
 * what is stored. Close and cancel finish it with an empty answer. One strict-stock test decides
 * the detail line, the look of a row and whether a preselection may stand.
 */
#include "features/pos/dialogs/pos_packaging_picker_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "core/models/packaging_stock.h"
#include "core/utils/fixed_decimals.h"
#include "core/utils/money.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/services/pos_line_amounts.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/fine_outline.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

constexpr qreal kChosenOutlineWidth = 1.5;

bool unavailable(const ProductPackaging& packaging, bool strictStock) { return strictStock && !packaging.canFulfill; }

QString quantityLabel(double quantity) {
  // Whole quantities lose their decimals: 12.0 reads "12", 2.5 reads "2.50". The bound of 1e15
  // keeps the cast inside the range of qint64; larger and infinite values go to formatFixed.
  if (quantity == std::floor(quantity) && std::abs(quantity) < 1e15) return QString::number(static_cast<qint64>(quantity));
  return formatFixed(quantity, 2);
}

}  // namespace

QString packagingMetaLine(const ProductPackaging& packaging, bool strictStock) {
  QStringList parts;
  // Tests that a quantity is known, not that it is above zero: a known 0 is still shown, an
  // unknown one leaves the part out.
  if (packaging.availableQuantity) {
    parts << orvo::tr(QStringLiteral("pos.packaging.available"),
                      {{QStringLiteral("qty"), quantityLabel(*packaging.availableQuantity)}});
  }
  // Being unavailable takes the place of the fractional hint, so a row does not offer part
  // quantities of something that cannot be chosen.
  if (unavailable(packaging, strictStock)) {
    parts << orvo::tr(QStringLiteral("pos.packaging.unavailable"));
  } else if (packaging.allowFractional) {
    parts << orvo::tr(QStringLiteral("pos.packaging.fractional"));
  }
  return parts.join(QStringLiteral(" · "));
}

double packagingShownPrice(const Product& product, const ProductPackaging& packaging) {
  // A unit of the line the cart makes of the packaging, as its invoice prices it.
  CartLine line{.product = product};
  line.productPackagingId = packaging.id;
  line.editedUnitPriceExclVat = packaging.salePrice;
  line.editedUnitPriceInclVat = packagingUnitPriceInclVat(packaging, product.vatRate);
  // The unit price is counted in hundredths, so 1863 becomes 18.63.
  return static_cast<double>(posLineUnitCents(line)) / 100;
}

namespace {

// Held by shared_ptr in the click handlers, so it lives as long as one of them does. The row and
// button pointers are not owned here; they belong to the card's widget tree.
struct PickerState {
  std::optional<ProductPackaging> selected;
  std::vector<TappableFrame*> rows;
  QPushButton* add = nullptr;

  // Matches rows to packagings by index, so both lists must keep the same order and length. `add`
  // is dereferenced untested: the footer must be built before the first call.
  void refresh(const std::vector<ProductPackaging>& packagings) {
    for (size_t i = 0; i < rows.size(); ++i) {
      setSelectedStyle(rows[i], selected && selected->id == packagings[i].id);
    }
    add->setEnabled(selected.has_value());
  }
};

QWidget* packagingRow(const Product& product, const ProductPackaging& packaging, bool strictStock, QWidget* parent) {
  auto* row = new TappableFrame(parent);
  row->setObjectName(QStringLiteral("packagingRow"));
  row->setProperty("pickRow", QStringLiteral("true"));
  row->setProperty("packagingId", packaging.id);
  // Selected: the primary colour at 40 % as an outline 1.5 pixels wide.
  new FineOutline(row, &ColorTokens::primary, 0.4, kChosenOutlineWidth, &RadiusTokens::tile);
  row->setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* nameLine = new QHBoxLayout;
  nameLine->setSpacing(6);
  QLabel* name = dialogLabel(packaging.unitName, 13, QFont::DemiBold, "strong", row);
  name->setObjectName(QStringLiteral("packagingName"));
  nameLine->addWidget(name);
  if (packaging.isBase) {
    QLabel* base = dialogLabel(orvo::tr(QStringLiteral("pos.packaging.base")), 11, QFont::Normal, "muted", row);
    base->setObjectName(QStringLiteral("packagingBaseTag"));
    nameLine->addWidget(base);
  }
  nameLine->addStretch(1);
  texts->addLayout(nameLine);
  const QString meta = packagingMetaLine(packaging, strictStock);
  QLabel* detail = dialogLabel(meta, 11, QFont::Normal, "muted", row);
  detail->setObjectName(QStringLiteral("packagingMeta"));
  detail->setVisible(!meta.isEmpty());
  texts->addWidget(detail);
  layout->addLayout(texts, 1);
  QLabel* price = dialogLabel(formatSar(packagingShownPrice(product, packaging)), 13, QFont::DemiBold, "strong", row);
  price->setObjectName(QStringLiteral("packagingPrice"));
  layout->addWidget(price);
  if (unavailable(packaging, strictStock)) {
    // A packaging that cannot be chosen gets an untappable row outside the tab order, dimmed to 45
    // %. The widget takes ownership of the effect.
    row->setTappable(false);
    row->setFocusPolicy(Qt::NoFocus);
    auto* dim = new QGraphicsOpacityEffect(row);
    dim->setOpacity(0.45);
    row->setGraphicsEffect(dim);
  } else {
    row->setCursor(Qt::PointingHandCursor);
  }
  return row;
}

QWidget* buildPicker(PosBlurredDialogShell& dialog, QSize area, const std::vector<ProductPackaging>& packagings,
                     const Product& product, bool strictStock, std::optional<ProductPackaging> preselected) {
  QPointer<PosBlurredDialogShell> shell(&dialog);
  auto state = std::make_shared<PickerState>();
  state->selected = std::move(preselected);
  // A preselection that strict stock rules out gives way to the first packaging that can be
  // fulfilled: with the box short and the piece in stock, the piece is selected. When none can be,
  // the selection stays empty and the add button disabled.
  if (state->selected && unavailable(*state->selected, strictStock)) {
    state->selected.reset();
    for (const ProductPackaging& packaging : packagings) {
      if (!unavailable(packaging, strictStock)) {
        state->selected = packaging;
        break;
      }
    }
  }

  QFrame* card = dialogCard(QStringLiteral("packagingPicker"), Look::Modern, true);
  // Between 280 and 420 wide, with 16 free on each side where there is room: an area 360 wide
  // gives 328, one of 300 gives 280.
  card->setFixedWidth(std::min(420, std::max(280, area.width() - 32)));
  card->setMaximumHeight(520);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(card);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 16, 12, 14);
  headerRow->setSpacing(12);
  headerRow->addWidget(new LookIcon(LineIcon::packageBox, &ColorTokens::primary, 22, header), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  QLabel* title = dialogLabel(orvo::tr(QStringLiteral("pos.packaging.title")), 18, QFont::DemiBold, "title", header);
  title->setObjectName(QStringLiteral("dialogTitle"));
  titles->addWidget(title);
  QLabel* productName = dialogLabel(product.name, 12, QFont::Normal, "muted", header);
  productName->setObjectName(QStringLiteral("packagingProductName"));
  titles->addWidget(productName);
  headerRow->addLayout(titles, 1);
  IconPushButton* close = dialogCloseButton(QStringLiteral("dialogClose"), 18, 32, header);
  QObject::connect(close, &QPushButton::clicked, card, [shell] {
    if (shell) shell->finish({});
  });
  headerRow->addWidget(close, 0, Qt::AlignTop);
  column->addWidget(header);
  column->addWidget(dialogRule(Qt::Horizontal, card));

  auto* scroll = new PosDialogScroll(card);
  QFrame* list = scroll->body();
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(16, 12, 16, 12);
  rows->setSpacing(8);
  for (const ProductPackaging& packaging : packagings) {
    // The cast holds only while packagingRow creates a TappableFrame, as its return type does not
    // say so.
    auto* row = static_cast<TappableFrame*>(packagingRow(product, packaging, strictStock, list));
    state->rows.push_back(row);
    rows->addWidget(row);
    // Captures copies of the packaging and the list, because the handler runs long after the loop
    // and the builder's arguments are gone. With `card` as context the connection ends together
    // with the card.
    QObject::connect(row, &TappableFrame::tapped, card, [state, packaging, packagings] {
      state->selected = packaging;
      state->refresh(packagings);
    });
  }
  rows->addStretch(1);
  column->addWidget(scroll, 1);
  column->addWidget(dialogRule(Qt::Horizontal, card));

  auto* footer = new QWidget(card);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(16, 12, 16, 14);
  footerRow->setSpacing(8);
  footerRow->addStretch(1);
  auto* cancel = new QPushButton(orvo::tr(QStringLiteral("pos.customer.cancel")), footer);
  cancel->setObjectName(QStringLiteral("dialogCancel"));
  QObject::connect(cancel, &QPushButton::clicked, card, [shell] {
    if (shell) shell->finish({});
  });
  footerRow->addWidget(cancel);
  state->add = new QPushButton(orvo::tr(QStringLiteral("pos.packaging.add")), footer);
  state->add->setObjectName(QStringLiteral("dialogPrimary"));
  state->add->setProperty("variant", QStringLiteral("primary"));
  // The button is enabled only with a selection, yet the handler tests it again before
  // dereferencing. The QPointer turns null once the shell is deleted, which makes a late click do
  // nothing.
  QObject::connect(state->add, &QPushButton::clicked, card, [shell, state] {
    if (shell && state->selected) shell->finish(*state->selected);
  });
  footerRow->addWidget(state->add);
  column->addWidget(footer);
  // The first refresh comes after the rows and the add button exist; it shows the preselection and
  // sets the button's state.
  state->refresh(packagings);
  return card;
}

}  // namespace

QCoro::Task<std::optional<ProductPackaging>> showPosPackagingPickerDialog(const QWidget* context,
                                                                         std::vector<ProductPackaging> packagings,
                                                                         Product product, bool strictStock) {
  // An empty list takes this way out too, so packagingWithoutPicker must cope with none as well as
  // with one.
  if (packagings.size() <= 1) co_return packagingWithoutPicker(packagings, strictStock);
  std::optional<ProductPackaging> preselected =
      resolvePreferredPackaging(product.matchedPackaging, packagings, strictStock);
  const QSize area = dialogArea(context);
  // Captures by copy: the builder is moved into the dialog and must not depend on this function's
  // locals.
  PosDialogBuilder builder = [packagings, product, strictStock, preselected, area](PosBlurredDialogShell& dialog) {
    return buildPicker(dialog, area, packagings, product, strictStock, preselected);
  };
  auto shown = showPosBlurredDialog<ProductPackaging>(context, std::move(builder));
  co_return co_await std::move(shown);
}

}  // namespace orvo
