/*
 * Builds a grid of captioned session facts once, in the constructor, and afterwards only moves the
 * cells or rewrites the running time. addCell() appends tiles to cells_, and that order decides
 * both the place on screen and what cellKeys() returns. arrange() puts the tiles into the grid at
 * the end of construction and again when a resize crosses the column threshold. The opening time
 * comes from the copy of the session taken at construction, so a changed session needs a new card.
 */
#include "features/pos/session_ui/pos_session_info_details_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/elided_label.h"

namespace orvo {
namespace {

// Also compared with the shift text in the constructor: a shift that arrives as this dash gets no
// cell.
const QString kNoValue = QStringLiteral("—");
constexpr int kGap = 8;
constexpr int kThreeColumnsFrom = 520;

// The two formats every card shares, made once: an abbreviated-month date and a time of day in the
// locale's own hour style, both of the program's default locale.
const QString& dateFormat() {
  // Built on the first call and kept, so a default locale set later does not change the pattern.
  static const QString format = [] {
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // The locale's short date with its month spelt short and a four-digit year ("yMMMd").
    pattern.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MMM"));
    pattern.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    pattern.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("d"));
    // With the steps above, "M/d/yy" ends as "MMM d yyyy" and "dd.MM.yy" as "d MMM yyyy"; hyphens
    // stay as they are.
    pattern.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(' '));
    return pattern.simplified();
  }();
  return format;
}

const QString& timeFormat() {
  static const QString format = [] {
    QString pattern = QLocale().timeFormat(QLocale::ShortFormat);
    pattern.replace(QRegularExpression(QStringLiteral(":ss")), QString());
    return pattern.simplified();
  }();
  return format;
}

}  // namespace

QString posSessionOpenedAtLabel(const std::optional<QDateTime>& openedAt) {
  if (!openedAt || !openedAt->isValid()) return kNoValue;
  // Converted before it is split, so date and time belong to the same local day: 22:30 UTC reads
  // as 01:30 of the next day at UTC+3.
  const QDateTime local = openedAt->toLocalTime();
  const QLocale locale;
  // A left-to-right mark first: in a right-to-left screen the day's number would otherwise go to the far end.
  return QChar(0x200E) + locale.toString(local.date(), dateFormat()) + QStringLiteral(" · ") +
         locale.toString(local.time(), timeFormat());
}

PosSessionInfoDetailsCard::PosSessionInfoDetailsCard(const PosSessionInfo& info, bool checking, bool modern,
                                                     QWidget* parent)
    : QFrame(parent), info_(info), modern_(modern) {
  setObjectName(QStringLiteral("sessionInfoCard"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(kGap);
  grid_->setVerticalSpacing(kGap);

  // `checking` replaces only the status text; the colours and the extra cells still follow
  // info.isOpen.
  const QString status = checking       ? orvo::tr(QStringLiteral("pos.session.checking"))
                         : info.isOpen ? orvo::tr(QStringLiteral("pos.session.status_open"))
                                       : orvo::tr(QStringLiteral("pos.session.status_closed"));
  QString statusRole;
  if (modern) {
    statusRole = info.isOpen ? QStringLiteral("accent") : QString();
  } else {
    // In the classic look a missing terminal outranks the open state.
    statusRole = !info.hasTerminal ? QStringLiteral("warning")
                 : info.isOpen     ? QStringLiteral("success")
                                   : QStringLiteral("muted");
  }
  addCell(QStringLiteral("pos.session.reg"), info.registerName, QString(), QFont::DemiBold);
  addCell(QStringLiteral("pos.session.cashier"), info.cashier, QString(), QFont::DemiBold);
  addCell(QStringLiteral("pos.session.info_status"), status, statusRole, QFont::Bold);
  if (info.isOpen) {
    const QString shift = info.shift.trimmed();
    if (!shift.isEmpty() && shift != kNoValue) addCell(QStringLiteral("pos.session.shift"), shift, QString(), QFont::DemiBold);
    addCell(QStringLiteral("pos.session.info_opened_at"), posSessionOpenedAtLabel(info.openedAt), QString(), QFont::DemiBold);
    addCell(QStringLiteral("pos.session.info_duration"), posSessionDurationText(info.openedAt),
            modern ? QStringLiteral("accent") : QStringLiteral("success"), QFont::Bold);
  }
  // columns_ is still 0 here, so this call cannot return early and the cells enter the grid for
  // the first time.
  arrange(width() > 0 ? width() : kThreeColumnsFrom);
}

// Only creates and records the cell. It must run before arrange(), which places nothing while the
// column count is unchanged.
void PosSessionInfoDetailsCard::addCell(const QString& key, const QString& value, const QString& role,
                                        QFont::Weight weight) {
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("sessionInfoCell"));
  box->setProperty("tile", QStringLiteral("cell"));
  box->setProperty("cellKey", key);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(3);
  const QString caption = modern_ ? orvo::tr(key) : orvo::tr(key).toUpper();
  auto* label = new ElidedLabel(caption, box);
  label->setObjectName(QStringLiteral("sessionInfoLabel"));
  label->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(label, 10);
  column->addWidget(label);
  auto* shown = new session_ui::ClampedLabel(value, 2, box);
  shown->setObjectName(QStringLiteral("sessionInfoValue"));
  if (!role.isEmpty()) shown->setProperty("role", role);
  AppUiZoom::setFontPx(shown, 13, weight);
  column->addWidget(shown);
  cells_.append({key, box, shown});
}

QStringList PosSessionInfoDetailsCard::cellKeys() const {
  QStringList keys;
  for (const Cell& cell : cells_) keys << cell.key;
  return keys;
}

// Empty when the card has no such cell, as for the duration of a closed session.
QString PosSessionInfoDetailsCard::valueOf(const QString& labelKey) const {
  for (const Cell& cell : cells_) {
    if (cell.key == labelKey) return cell.value->text();
  }
  return {};
}

void PosSessionInfoDetailsCard::redraw() {
  for (const Cell& cell : cells_) {
    if (cell.key == QLatin1String("pos.session.info_duration")) {
      // The cast holds because addCell() creates each value as a ClampedLabel; it matters because
      // QLabel::setText is not virtual.
      static_cast<session_ui::ClampedLabel*>(cell.value)->setText(posSessionDurationText(info_.openedAt));
    }
  }
}

void PosSessionInfoDetailsCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  arrange(event->size().width());
}

void PosSessionInfoDetailsCard::arrange(int width) {
  const int columns = width >= kThreeColumnsFrom ? 3 : 2;
  if (columns == columns_) return;
  columns_ = columns;
  for (const Cell& cell : cells_) grid_->removeWidget(cell.box);
  // Cell 4 goes to row 1, column 1 with three columns, and to row 2, column 0 with two.
  for (int i = 0; i < cells_.size(); ++i) grid_->addWidget(cells_[i].box, i / columns, i % columns);
  // Runs over three columns even when two are used: the grid keeps a column's stretch, and an
  // emptied third one would go on taking width.
  for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  updateGeometry();
}

}  // namespace orvo
