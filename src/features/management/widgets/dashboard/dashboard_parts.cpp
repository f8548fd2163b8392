/*
 * Supplies the dashboard's small widgets and its quantity formatter. Colours come from the shared
 * DashboardStyle, except in DashboardBadge, which is handed its own. The thumbnail keeps no
 * picture: it asks the image cache again whenever it paints and repaints when the cache reports
 * its address as settled. A click on the period toggle moves no highlight by itself; it emits
 * chosen, and the owner answers with setCurrent.
 */
#include "features/management/widgets/dashboard/dashboard_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "features/pos/widgets/product_image_cache.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

QString dashboardQuantityText(double value) {
  // Below 9e15 a double still holds whole numbers exactly and the cast to qint64 cannot overflow.
  // NaN, infinities and larger values take the two-decimal form, so 12.0 gives "12" but 1e16 gives
  // "10000000000000000.00".
  if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 9e15) {
    return QString::number(static_cast<qint64>(std::llround(value)));
  }
  return QString::number(value, 'f', 2);
}

// ---- MgmtDashboardCard ----

MgmtDashboardCard::MgmtDashboardCard(bool modern, const QString& title, QWidget* parent)
    : QWidget(parent), modern_(modern) {
  const DashboardStyle& style = DashboardStyle::of(modern);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  auto* row = new QWidget;
  titleRow_ = new QHBoxLayout(row);
  titleRow_->setContentsMargins(modern ? 16 : 14, modern ? 12 : 10, modern ? 12 : 10, modern ? 12 : 6);
  titleRow_->setSpacing(8);
  title_ = new QLabel(title);
  title_->setObjectName(QStringLiteral("cardTitle"));
  title_->setTextFormat(Qt::PlainText);
  QFont font = title_->font();
  font.setPixelSize(modern ? 15 : 16);
  font.setWeight(modern ? QFont::DemiBold : QFont::Normal);
  title_->setFont(font);
  title_->setProperty("role", QStringLiteral("strong"));
  // The stretch lets the title take the spare width, which pushes a trailing widget to the end of
  // the row.
  titleRow_->addWidget(title_, 1);
  layout_->addWidget(row);
  // This has to follow addWidget, which gives the row its parent: showing a parentless widget
  // would open it as a window of its own.
  row->setVisible(!title.isEmpty());  // the total cards have no title row
  if (modern && !title.isEmpty()) {
    auto* rule = new QWidget;
    rule->setObjectName(QStringLiteral("cardRule"));
    rule->setFixedHeight(1);
    // A plain QWidget paints its palette's Window colour only with this switched on; without it
    // the rule would not show.
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, style.divider);
    rule->setPalette(rulePalette);
    layout_->addWidget(rule);
  }
  if (modern) addSoftShadow(this, 18, 6, style.cardShadow);
}

// Goes into the title row, so on a card without a title it stays hidden along with that row.
void MgmtDashboardCard::setTrailing(QWidget* trailing) { titleRow_->addWidget(trailing, 0, Qt::AlignVCenter); }

// The holder exists to carry the padding, and its stretch gives the body all the height below the
// title row. Bodies are added, not replaced: a second call would put another one underneath, so
// call it once per card.
void MgmtDashboardCard::setBody(QWidget* body, int padding) {
  auto* holder = new QWidget;
  auto* box = new QVBoxLayout(holder);
  box->setContentsMargins(padding, padding, padding, padding);
  box->addWidget(body);
  layout_->addWidget(holder, 1);
}

QString MgmtDashboardCard::title() const { return title_->text(); }

void MgmtDashboardCard::paintEvent(QPaintEvent*) {
  const DashboardStyle& style = DashboardStyle::of(modern_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (modern_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.cardBackground);
    painter.drawRoundedRect(QRectF(rect()), style.cardRadius, style.cardRadius);
    return;
  }
  painter.setPen(QPen(style.cardBorder, 1));
  painter.setBrush(style.cardBackground);
  // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the line sharp and inside
  // the widget. On a card 100 wide, the left edge covers 0 to 1 and the right edge 99 to 100.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- MgmtNoData ----

MgmtNoData::MgmtNoData(bool modern, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dashboardNoData"));
  const DashboardStyle& style = DashboardStyle::of(modern);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Together with the equal stretch at the end, this keeps the icon and text in the vertical
  // middle whatever height the card gives.
  layout->addStretch(1);
  if (modern) {
    auto* icon = new QLabel;
    icon->setPixmap(lineIconPixmap(LineIcon::infoCircle, style.noData, 22, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
  }
  auto* text = new QLabel(orvo::tr(QStringLiteral("management.dashboard.no_data")));
  text->setObjectName(QStringLiteral("noDataText"));
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignCenter);
  QFont font = text->font();
  font.setPixelSize(13);
  text->setFont(font);
  text->setProperty("role", QStringLiteral("muted"));
  layout->addWidget(text);
  layout->addStretch(1);
}

// ---- DashboardThumb ----

DashboardThumb::DashboardThumb(bool modern, std::optional<QString> url, QWidget* parent)
    : QWidget(parent), modern_(modern), url_(url.value_or(QString()).trimmed()) {
  setObjectName(QStringLiteral("productThumb"));
  const int side = modern ? 36 : 34;
  setFixedSize(side, side);
  if (!url_.isEmpty()) {
    // Connected before the request, so that even a signal sent during it would be caught. The
    // signal carries the address of whichever picture settled, hence the comparison; with this as
    // the context, the connection ends with the widget.
    connect(&ProductImageCache::instance(), &ProductImageCache::settled, this, [this](const QString& settled) {
      if (settled == url_) update();
    });
    ProductImageCache::instance().request(url_);
  }
}

// Asks the cache for its present state instead of remembering one, so the answer agrees with what
// the next paint would find.
bool DashboardThumb::showsImage() const {
  return !url_.isEmpty() && ProductImageCache::instance().request(url_) == ProductImageCache::Status::loaded;
}

void DashboardThumb::paintEvent(QPaintEvent*) {
  const DashboardStyle& style = DashboardStyle::of(modern_);
  const qreal radius = modern_ ? 10 : 6;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), radius, radius);
  // Set before anything is drawn, so the background, the picture and its overflow are all cut to
  // the rounded corners.
  painter.setClipPath(clip);
  painter.fillRect(rect(), style.thumbBackground);
  QImage image;
  // A picture reported as loaded but null falls through to the placeholder icon, just like one
  // that is missing or not there yet.
  if (!url_.isEmpty() && ProductImageCache::instance().request(url_, &image) == ProductImageCache::Status::loaded &&
      !image.isNull()) {
    // Covering the square: scaled up to fill it, the overflow cut evenly.
    const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 200 × 100 picture in a square of 36 scales to 72 × 36 and starts at x = -18, so 18 pixels
    // are cut from both sides.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    painter.drawImage(target, image);
    return;
  }
  // Sized from the square: at 36 the icon is 19.8 wide and starts at 8.1.
  const qreal icon = width() * 0.55;
  paintLineIcon(painter, modern_ ? LineIcon::brokenImage : LineIcon::restaurant,
                QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), style.thumbIcon);
}

// ---- DashboardBadge ----

DashboardBadge::DashboardBadge(int side, qreal radius, const QColor& fill, std::optional<LineIcon> icon,
                               const QColor& iconColour, int iconSize, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), icon_(icon), iconColour_(iconColour), iconSize_(iconSize) {
  setFixedSize(side, side);
}

void DashboardBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill_);
  // A radius of half the side makes a circle; anything smaller leaves a rounded square.
  painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
  if (icon_) {
    // Dividing by 2.0 keeps half pixels, so an icon stays centred when the difference in size is
    // odd.
    const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    paintLineIcon(painter, *icon_, box, iconColour_);
  }
}

// ---- DashboardPeriodButton and toggle ----

namespace {

// Day is the fallback after the switch, so a value outside the enum also reads "1D". There is no
// default label, which lets compilers that check switches point out a newly added period.
QString periodLabel(DashboardChartPeriod period) {
  switch (period) {
    case DashboardChartPeriod::week: return QStringLiteral("1W");
    case DashboardChartPeriod::month: return QStringLiteral("1M");
    case DashboardChartPeriod::day: break;
  }
  return QStringLiteral("1D");
}

QString periodName(DashboardChartPeriod period) {
  switch (period) {
    case DashboardChartPeriod::week: return QStringLiteral("week");
    case DashboardChartPeriod::month: return QStringLiteral("month");
    case DashboardChartPeriod::day: break;
  }
  return QStringLiteral("day");
}

}  // namespace

DashboardPeriodButton::DashboardPeriodButton(bool modern, DashboardChartPeriod period, QWidget* parent)
    : QAbstractButton(parent), modern_(modern), period_(period) {
  // Gives names such as "period_week", which stay the same whatever the visible label says.
  setObjectName(QStringLiteral("period_") + periodName(period));
  setText(periodLabel(period));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont font = this->font();
  font.setPixelSize(modern ? 11 : 12);
  font.setWeight(modern ? QFont::Normal : QFont::DemiBold);
  setFont(font);
}

// Emits nothing, so the owner can call it in answer to a click without starting a loop. Only the
// modern look changes weight; the classic look shows the choice by its fill alone.
void DashboardPeriodButton::setCurrent(bool current) {
  current_ = current;
  QFont font = this->font();
  if (modern_) font.setWeight(current ? QFont::DemiBold : QFont::Normal);
  setFont(font);
  update();
}

// Independent of the font, so turning the chosen label bolder does not shift its neighbours.
QSize DashboardPeriodButton::sizeHint() const { return modern_ ? QSize(34, 26) : QSize(36, 26); }

void DashboardPeriodButton::paintEvent(QPaintEvent*) {
  const DashboardStyle& style = DashboardStyle::of(modern_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor textColour = style.muted;
  if (current_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.primary);
    if (modern_) {
      painter.drawRoundedRect(QRectF(rect()), 6, 6);
    } else {
      painter.drawRect(rect());
    }
    textColour = Qt::white;
  } else if (modern_ && underMouse()) {
    // The hover tint is reached only when the button is not the chosen one, whose fill would
    // otherwise be replaced by it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(style.muted, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  if (hasFocus()) {
    painter.setPen(QPen(style.primary, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
  }
  painter.setPen(textColour);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

DashboardPeriodToggle::DashboardPeriodToggle(bool modern, QWidget* parent) : QWidget(parent), modern_(modern) {
  setObjectName(QStringLiteral("periodToggle"));
  setLayoutDirection(Qt::LeftToRight);  // 1D, 1W, 1M read the same way in both languages
  auto* row = new QHBoxLayout(this);
  // Child widgets paint over their parent, so the classic look keeps a 1-pixel margin free for the
  // outline drawn in paintEvent.
  row->setContentsMargins(modern ? 0 : 1, modern ? 0 : 1, modern ? 0 : 1, modern ? 0 : 1);
  row->setSpacing(modern ? 4 : 0);
  for (DashboardChartPeriod period :
       {DashboardChartPeriod::day, DashboardChartPeriod::week, DashboardChartPeriod::month}) {
    auto* button = new DashboardPeriodButton(modern, period);
    // The period is captured by value because the loop variable is gone by the time a click
    // arrives.
    connect(button, &QAbstractButton::clicked, this, [this, period] { Q_EMIT chosen(period); });
    row->addWidget(button);
    buttons_ << button;
  }
}

void DashboardPeriodToggle::setCurrent(DashboardChartPeriod period) {
  for (DashboardPeriodButton* button : buttons_) button->setCurrent(button->period() == period);
}

// Gives null when no button carries the period, so callers have to check.
DashboardPeriodButton* DashboardPeriodToggle::button(DashboardChartPeriod period) const {
  for (DashboardPeriodButton* button : buttons_) {
    if (button->period() == period) return button;
  }
  return nullptr;
}

void DashboardPeriodToggle::paintEvent(QPaintEvent*) {
  if (modern_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(DashboardStyle::classicStyle().divider, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// ---- DashboardRoundButton ----

DashboardRoundButton::DashboardRoundButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(34, 34);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void DashboardRoundButton::paintEvent(QPaintEvent*) {
  const DashboardStyle& style = DashboardStyle::classicStyle();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Keyboard focus is shown through the outline's colour, with no separate ring.
  painter.setPen(QPen(hasFocus() ? style.primary : style.divider, 1));
  painter.setBrush(isDown() ? withAlpha(style.divider, 0.4) : QColor(Qt::white));
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  // 8 + 18 + 8 makes 34, so these fixed numbers centre the icon only at the size set in the
  // constructor.
  paintLineIcon(painter, LineIcon::refresh, QRectF(8, 8, 18, 18), style.muted);
}

}  // namespace orvo
