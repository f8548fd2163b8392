/*
 * Turns a list of order types into a dialog that yields the id of one of them. Each entry point
 * first drops the inactive types, then hands the dialog a builder that holds its own copies of the
 * list and the current choice. The builder makes the header and the rows, and a tap ends the shell
 * with an id, which comes back through the awaited task. The shell is the one link between the
 * widgets and the result, so the callbacks watch it through a guarded pointer.
 */
#include "features/pos/tables_ui/pos_order_type_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/tables_ui_parts.h"
#include "features/pos/tables_ui/tables_ui_style.h"
#include "features/pos/widgets/pos_icons.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

// Keeps the given order. When every type is inactive the result is empty, and the dialogs then
// show the same "none configured" text as for a branch without types.
QList<OrderType> activeOnly(const QList<OrderType>& orderTypes) {
  QList<OrderType> kept;
  for (const OrderType& type : orderTypes) {
    if (type.isActive) kept << type;
  }
  return kept;
}

// A classic row: the icon and the name; the chosen one on a pale green with its icon and name in green,
// the name bold, and a green check mark at the end.
class OrderTypeRow : public TappableFrame {
public:
  // The chosen state is fixed here and has no setter: a tap on a row ends the dialog, so a row
  // need not change its look while it is shown. The flag is kept as a member for painting, besides
  // the property of the same name.
  OrderTypeRow(const OrderType& type, bool chosen, QWidget* parent) : TappableFrame(parent), chosen_(chosen) {
    setObjectName(QStringLiteral("orderTypeRow"));
    setProperty("orderTypeId", type.id);
    setProperty("chosen", chosen);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const TablesUiPalette palette = tablesUiPalette(Look::Classic);
    const QColor ink = chosen ? palette.chosenRow : lookTokens(Look::Classic).colors.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new TablesIconLabel(lineIconOf(orderTypeIcon(type)), ink, 20, this);
    icon->setObjectName(QStringLiteral("orderTypeIcon"));
    row->addWidget(icon);
    QLabel* name = plainTextLabel(type.name, 14, chosen ? QFont::Bold : QFont::Medium, chosen ? "success" : nullptr, this);
    name->setObjectName(QStringLiteral("orderTypeName"));
    row->addWidget(name, 1);
    if (chosen) {
      auto* check = new TablesIconLabel(LineIcon::check, palette.chosenRow, 20, this);
      check->setObjectName(QStringLiteral("orderTypeCheck"));
      row->addWidget(check);
    }
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    // The tint goes down before the base class paints, so whatever the base draws lies over it.
    // The painter is local to this block and is finished before the base paints on the same
    // widget.
    if (chosen_) {
      QPainter painter(this);
      painter.fillRect(rect(), withOpacity(tablesUiPalette(Look::Classic).chosenRow, 0.08));
    }
    TappableFrame::paintEvent(event);
  }

private:
  bool chosen_;
};

// Takes the window's area because a centred card has to limit itself, while the modern panel gets
// its size from the frame around it.
QWidget* buildClassic(PosBlurredDialogShell& dialog, QSize area, const QList<OrderType>& types,
                      const std::optional<QString>& selectedId) {
  // The callbacks below may outlive the shell; the guarded pointer turns null when the shell is
  // destroyed, and a late tap then does nothing.
  QPointer<PosBlurredDialogShell> shell(&dialog);
  // Tests whether there is an id, not whether its text is empty: a tapped row ends the shell with
  // its id, and the header's close button ends it with an empty answer.
  const auto answer = [shell](std::optional<QString> id) {
    if (!shell) return;
    if (id) {
      shell->finish(*id);
    } else {
      shell->finish({});
    }
  };
  QFrame* card = dialogCard(QStringLiteral("orderTypePicker"), Look::Classic, false);
  card->setAutoFillBackground(false);
  // The card keeps 24 free on either side until the floor of 200 is reached, and the minimum
  // cannot pass the maximum. An area 1024 wide gives 360 to 420; one 380 wide gives 332 for both;
  // one 200 wide gives 200 for both. The height works alike with 32 above and below: 768 gives at
  // most 520, and 400 gives 336.
  card->setMaximumWidth(std::max(200, std::min(420, area.width() - 48)));
  card->setMinimumWidth(std::min(360, std::max(200, area.width() - 48)));
  card->setMaximumHeight(std::max(160, std::min(520, area.height() - 64)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame(card);
  header->setProperty("dialogBody", QStringLiteral("true"));
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(0);
  headerColumn->addWidget(panelHeader(Look::Classic, LineIcon::receipt, lookTokens(Look::Classic).colors.primary,
                                      orvo::tr(QStringLiteral("pos.order_type.picker_title")), [answer] { answer({}); },
                                      nullptr, header));
  column->addWidget(header);

  auto* scroll = new PosDialogScroll(card);
  QFrame* body = scroll->body();
  // The light grey of the page under the white header, its top edge the header's rule.
  body->setProperty("dialogBody", QStringLiteral("false"));
  body->setProperty("dialogBand", QStringLiteral("footer"));
  auto* bodyColumn = new QVBoxLayout(body);
  if (types.isEmpty()) {
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    QLabel* none = plainTextLabel(orvo::tr(QStringLiteral("pos.order_type.none_configured")), 14, QFont::Normal,
                                  "muted", body);
    none->setObjectName(QStringLiteral("orderTypeNone"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    bodyColumn->addWidget(none);
  } else {
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    auto* box = new QFrame(body);
    box->setProperty("tile", QStringLiteral("row"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // A rule goes in front of each row but the first, so three types get two rules and none hangs
    // at either end.
    for (int i = 0; i < types.size(); ++i) {
      if (i > 0) rows->addWidget(dialogRule(Qt::Horizontal, box));
      // Without a current choice no row is marked, and the same holds when the chosen type has
      // been filtered out as inactive.
      auto* row = new OrderTypeRow(types[i], selectedId && *selectedId == types[i].id, box);
      // The handler gets its own copy of the id, so it does not depend on the list once this
      // function has returned.
      const QString id = types[i].id;
      QObject::connect(row, &TappableFrame::tapped, card, [answer, id] { answer(id); });
      rows->addWidget(row);
    }
    bodyColumn->addWidget(box);
  }
  // The stretch gives the scroll area the height the header leaves, so a long list scrolls under a
  // fixed header once the card reaches its maximum height.
  column->addWidget(scroll, 1);
  return card;
}

// Same rows and answers as buildClassic, but the empty case returns early, and width and height
// are left to the sliding panel.
QWidget* buildModern(PosBlurredDialogShell& dialog, const QList<OrderType>& types,
                     const std::optional<QString>& selectedId) {
  QPointer<PosBlurredDialogShell> shell(&dialog);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("modernOrderTypePanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(panelHeader(Look::Modern, LineIcon::receipt, lookTokens(Look::Modern).colors.primary,
                                orvo::tr(QStringLiteral("pos.order_type.picker_title")),
                                [shell] {
                                  if (shell) shell->finish({});
                                },
                                nullptr, panel));
  column->addWidget(dialogRule(Qt::Horizontal, panel));
  if (types.isEmpty()) {
    QLabel* none = plainTextLabel(orvo::tr(QStringLiteral("pos.order_type.none_configured")), 12.5, QFont::Normal,
                                  "muted", panel);
    none->setObjectName(QStringLiteral("orderTypeNone"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    none->setContentsMargins(24, 24, 24, 24);
    column->addWidget(none);
    // Takes up the rest of the tall panel, so the text stays right under the header.
    column->addStretch(1);
    return panel;
  }
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(16, 16, 16, 24);
  rows->setSpacing(8);
  for (const OrderType& type : types) {
    auto* row = new ModernChoiceButton(lineIconOf(orderTypeIcon(type)), type.name, QString(),
                                       selectedId && *selectedId == type.id, list);
    row->setObjectName(QStringLiteral("orderTypeRow"));
    row->setProperty("orderTypeId", type.id);
    const QString id = type.id;
    // The panel is the context object, so the connection ends with it; the shell is still checked
    // because it is a separate object.
    QObject::connect(row, &QPushButton::clicked, panel, [shell, id] {
      if (shell) shell->finish(id);
    });
    rows->addWidget(row);
  }
  // Keeps a short list together at the top instead of spreading its rows over the full height.
  rows->addStretch(1);
  column->addWidget(plainScrollArea(list, panel), 1);
  return panel;
}

}  // namespace

QCoro::Task<std::optional<QString>> showPosOrderTypePickerDialog(const QWidget* context, QList<OrderType> orderTypes,
                                                                 std::optional<QString> selectedOrderTypeId) {
  const QList<OrderType> kept = activeOnly(orderTypes);
  // Measured once as the dialog opens; the limits of the card are not worked out again if the
  // window changes size later.
  const QSize area = dialogArea(context);
  PosDialogBuilder builder = [kept, selectedOrderTypeId, area](PosBlurredDialogShell& dialog) -> QWidget* {
    return buildClassic(dialog, area, kept, selectedOrderTypeId);
  };
  auto shown = showPosBlurredDialog<QString>(context, std::move(builder));
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> showPosModernOrderTypeDialog(const QWidget* context, QList<OrderType> orderTypes,
                                                                 std::optional<QString> selectedOrderTypeId) {
  const QList<OrderType> kept = activeOnly(orderTypes);
  PosDialogBuilder builder = [kept, selectedOrderTypeId](PosBlurredDialogShell& dialog) -> QWidget* {
    return buildModern(dialog, kept, selectedOrderTypeId);
  };
  // The numbers are the starting width, the maximum and the minimum, in that order. In a window
  // 500 wide the maximum falls to 484, as the panel leaves 16 free.
  auto shown = showPosModernSidePanel<QString>(context, std::move(builder), 400, 520, 300);
  co_return co_await std::move(shown);
}

}  // namespace orvo
