/*
 * Frames a page as two rounded cards on the look's background: a header with icon, title, an
 * optional action and a close button, and below it a content card that takes the remaining height.
 * The constructor puts the caller's widgets into the cards, and resizing sets the margin around
 * them. Closing is only reported through closeRequested(); the shell does not close itself.
 */
#include "features/pos/modern/pos_modern_page_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "features/pos/widgets/pos_tile_button.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// A white card with rounded corners that clips its children's painting to them.
class ModernCard : public QWidget {
public:
  ModernCard(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    setAttribute(Qt::WA_StyledBackground, false);
    // The shadow is black at an alpha of 13 out of 255, about 5 per cent.
    addOutlineShadow(this, 22, 8, QColor(0, 0, 0, 13));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tokensOf(this).colors.surface);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }
  // The mask does the clipping: the rounded painting covers just the card's own background, and
  // square corners of a child would show over it. The mask is made from the current size, so each
  // resize has to renew it.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }

private:
  int radius_;
};

}  // namespace

// A window 767 wide gets a margin of 8, one of 768 gets 14.
int PosModernPageShell::outerMargin(int windowWidth) { return windowWidth < 768 ? 8 : 14; }

// Both `body` and `trailingAction` may be null and are then left out. Otherwise they are given a
// card as their parent, so they are deleted together with the shell and the caller must not delete
// them afterwards.
PosModernPageShell::PosModernPageShell(const QString& title, LineIcon icon, QWidget* body, QWidget* trailingAction,
                                       QWidget* parent)
    : QWidget(parent), body_(body), trailing_(trailingAction) {
  setObjectName(QStringLiteral("posModernPageShell"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);

  auto* headerCard = new ModernCard(16, this);
  auto* headerOuter = new QVBoxLayout(headerCard);
  headerOuter->setContentsMargins(10, 8, 10, 8);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  headerOuter->addLayout(row);
  auto* iconLabel = new QLabel(headerCard);
  iconLabel->setPixmap(lineIconPixmap(icon, lookTokens(Look::Modern).colors.primary, 18));
  iconLabel->setFixedSize(18, 18);
  row->addWidget(iconLabel);
  row->addSpacing(10);
  title_ = new QLabel(title, headerCard);
  title_->setObjectName(QStringLiteral("posModernPageTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setProperty("role", QStringLiteral("title"));
  QFont f = title_->font();
  f.setPixelSize(16);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  // The stretch gives the title all spare width, which pushes the action and the close button to
  // the end of the row.
  row->addWidget(title_, 1);
  if (trailing_) {
    trailing_->setParent(headerCard);
    row->addWidget(trailing_);
    row->addSpacing(4);
  }
  close_ = new PosTileButton(headerCard);
  close_->setObjectName(QStringLiteral("posModernPageClose"));
  close_->setIcon(LineIcon::close);
  close_->setIconPx(18);
  close_->setTone(PosTone::flat);
  close_->setFixedSize(36, 36);
  close_->setTooltipText(orvo::tr(QStringLiteral("common.close")));
  connect(close_, &PosTileButton::tapped, this, &PosModernPageShell::closeRequested);
  row->addWidget(close_);
  header_ = headerCard;
  header_->setObjectName(QStringLiteral("posModernPageHeader"));
  column->addWidget(header_);

  content_ = new ModernCard(22, this);
  content_->setObjectName(QStringLiteral("posModernPageContent"));
  auto* contentLayout = new QVBoxLayout(content_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  if (body_) {
    body_->setParent(content_);
    contentLayout->addWidget(body_);
  }
  column->addWidget(content_, 1);
}

QString PosModernPageShell::title() const { return title_->text(); }

void PosModernPageShell::setTitle(const QString& title) { title_->setText(title); }

void PosModernPageShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The margin follows the window's width, not the shell's own, so a shell that fills only part of
  // a wide window still gets the wide margin.
  const int margin = outerMargin(window() ? window()->width() : width());
  layout()->setContentsMargins(margin, margin, margin, margin);
}

void PosModernPageShell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the whole area, which shows in the margins, between the cards and outside their rounded
  // corners.
  p.fillRect(rect(), tokensOf(this).colors.background);
}

}  // namespace orvo
