/*
 * Builds the whole message once in the constructor: a centred column of symbol, title, subtitle
 * and link, with the colours and texts taken at that moment. The link starts hidden until
 * setCanOpenManagement() shows it. A tap on it is passed on as openManagementProducts(), so
 * opening the page is left to whoever connects to that signal.
 */
#include "features/pos/widgets/pos_catalog_empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

PosCatalogEmptyState::PosCatalogEmptyState(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("posCatalogEmptyState"));
  auto* outer = new QHBoxLayout(this);
  outer->addStretch(1);
  auto* column = new QWidget(this);
  // The column and the stretches on both sides have equal factors; this limit stops the column
  // from growing on a wide screen and keeps the wrapped texts in short lines.
  column->setMaximumWidth(360);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(10);
  // Together with the stretch after the link, this centres the content vertically.
  layout->addStretch(1);
  auto* icon = new QLabel(column);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(lineIconPixmap(LineIcon::parcelBox, tokensOf(this).colors.muted, 64));
  layout->addWidget(icon);
  auto* title = new QLabel(orvo::tr(QStringLiteral("pos.catalog.empty_title")), column);
  title->setObjectName(QStringLiteral("posCatalogEmptyTitle"));
  title->setProperty("role", QStringLiteral("title"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  QFont f = title->font();
  f.setPixelSize(17);
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title);
  auto* subtitle = new QLabel(orvo::tr(QStringLiteral("pos.catalog.empty_subtitle")), column);
  subtitle->setObjectName(QStringLiteral("posCatalogEmptySubtitle"));
  subtitle->setProperty("role", QStringLiteral("muted"));
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  layout->addWidget(subtitle);
  link_ = new PosTileButton(column);
  link_->setObjectName(QStringLiteral("posCatalogAddProduct"));
  link_->setArrangement(PosTileButton::Arrangement::row);
  link_->setLabel(orvo::tr(QStringLiteral("pos.catalog.add_product")));
  link_->setLabelPx(14);
  link_->setIcon(LineIcon::arrowForward);
  link_->setIconPx(18);
  link_->setTone(PosTone::highlighted);
  link_->setPadding(16, 8, 6);
  link_->setFixedHeight(40);
  link_->hide();
  connect(link_, &PosTileButton::tapped, this, &PosCatalogEmptyState::openManagementProducts);
  layout->addWidget(link_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  outer->addWidget(column, 1);
  outer->addStretch(1);
}

// A hidden widget takes no room in the layout, so without the link the symbol and texts are
// centred by themselves.
void PosCatalogEmptyState::setCanOpenManagement(bool allowed) { link_->setVisible(allowed); }

}  // namespace orvo
