/*
 * Feeds rows given as string maps to the shared table engine and adds a loading spinner, an empty
 * text, a trailer and a load-more request around it. setInputs() is the one way in: it stores the
 * new inputs, passes the engine the parts that changed, then updates the overlay, the trailer and
 * the scroll check. Scroll bar signals lead to onVerticalScroll() as well, where
 * loadMoreRequested_ keeps one approach to the end from asking twice. Row taps and page requests
 * leave through the callbacks held in inputs_, which may call setInputs() again before they
 * return.
 */
#include "features/history/widgets/sales_history_data_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <memory>
#include <utility>

#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {
namespace {

const QColor kPositiveTone(0x5C, 0xB8, 0x5C);
const QColor kNegativeTone(0xD9, 0x53, 0x4F);

// "rowId" wins whenever the row has that key, even with an empty value; a row with neither key
// gives an empty string. The result serves as the selection key and tells whether two lists start
// with the same row.
QString rowKeyOf(const HistoryRow& row) {
  if (row.contains(QStringLiteral("rowId"))) return row.value(QStringLiteral("rowId"));
  return row.value(QStringLiteral("id"));
}

// The rows as the table engine reads them.
class HistoryRowsSource final : public ManagementTableSource {
public:
  // The source keeps its own list, so a later change of the table's inputs leaves it as it was
  // until setInputs() makes a new source.
  explicit HistoryRowsSource(QList<HistoryRow> rows) : rows_(std::move(rows)) {}

  int rowCount() const override { return static_cast<int>(rows_.size()); }
  QString rowKey(int row) const override { return rowKeyOf(rows_[row]); }
  QString cellText(int row, const QString& columnId) const override { return rows_[row].value(columnId); }
  // The test is for the key's presence, not its content: a row with an empty "totalSort" sorts
  // column "total" as empty, and one without that key sorts by its cell text.
  QString sortText(int row, const QString& columnId) const override {
    const auto found = rows_[row].constFind(columnId + QStringLiteral("Sort"));
    return found != rows_[row].cend() ? *found : cellText(row, columnId);
  }
  // Trimming and lower-casing let " Positive " count as "positive". A missing or unknown tone
  // returns the default emphasis.
  ManagementCellEmphasis cellEmphasis(int row, const QString& columnId) const override {
    const QString tone = rows_[row].value(columnId + QStringLiteral("Tone")).trimmed().toLower();
    ManagementCellEmphasis emphasis;
    if (tone == QLatin1String("positive")) {
      emphasis.weight = 600;
      emphasis.tone = kPositiveTone;
    } else if (tone == QLatin1String("negative")) {
      emphasis.weight = 600;
      emphasis.tone = kNegativeTone;
    } else if (tone == QLatin1String("emphasis") || tone == QLatin1String("bold")) {
      emphasis.weight = 700;
    }
    return emphasis;
  }
  // The reference points into rows_ and ends with this source, so a caller that may trigger a
  // replacement has to copy the row first.
  const HistoryRow& at(int row) const { return rows_[row]; }

private:
  QList<HistoryRow> rows_;
};

// Centring wins over the numeric flag: a column with both is centred and not right-aligned, so the
// engine never gets the two alignments together.
QList<ManagementTableColumn> engineColumns(const QList<SalesHistoryColumn>& columns) {
  QList<ManagementTableColumn> out;
  for (const SalesHistoryColumn& c : columns) {
    out.append(ManagementTableColumn{.id = c.id,
                                     .label = tableColumnLabel(c.tableKey, c.id),
                                     .width = c.width,
                                     .centred = c.centered,
                                     .rightAligned = c.numeric && !c.centered});
  }
  return out;
}

}  // namespace

SalesHistoryDataTable::SalesHistoryDataTable(QWidget* parent) : QWidget(parent), table_(new ManagementTable(this)) {
  setObjectName(QStringLiteral("salesHistoryDataTable"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  table_->setMinimumColumnWidth(kMinColumnWidth);
  table_->setShortenLabels(true);
  table_->setHeaderFontSizes(11, 12);

  // The loading spinner and the empty text lie over the body, under the header.
  overlay_ = new QWidget(table_->view()->viewport());
  overlay_->setObjectName(QStringLiteral("salesHistoryTableOverlay"));
  // Clicks and the wheel pass through to the table, which would otherwise not get them while the
  // overlay covers the body.
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* overlayLayout = new QHBoxLayout(overlay_);
  emptyLabel_ = new QLabel(overlay_);
  emptyLabel_->setObjectName(QStringLiteral("salesHistoryTableEmpty"));
  emptyLabel_->setAlignment(Qt::AlignCenter);
  loadingSpinner_ = new BusySpinner(24, ManagementTableStyle::classicStyle().accent, 2, overlay_);
  loadingSpinner_->setObjectName(QStringLiteral("salesHistoryTableLoading"));
  overlayLayout->addStretch(1);
  overlayLayout->addWidget(emptyLabel_);
  overlayLayout->addWidget(loadingSpinner_);
  overlayLayout->addStretch(1);
  overlay_->hide();
  // No layout sizes the overlay inside the viewport, so eventFilter() watches for resizes and fits
  // it again.
  table_->view()->viewport()->installEventFilter(this);

  trailer_ = new QWidget;
  trailer_->setObjectName(QStringLiteral("salesHistoryTableTrailer"));
  auto* trailerLayout = new QHBoxLayout(trailer_);
  trailerLayout->setContentsMargins(0, 0, 0, 0);
  trailerLabel_ = new QLabel(trailer_);
  trailerLabel_->setObjectName(QStringLiteral("salesHistoryTableEndText"));
  trailerSpinner_ = new BusySpinner(18, ManagementTableStyle::classicStyle().accent, 2, trailer_);
  trailerLayout->addStretch(1);
  trailerLayout->addWidget(trailerLabel_);
  trailerLayout->addWidget(trailerSpinner_);
  trailerLayout->addStretch(1);
  table_->setTrailing(trailer_);
  trailer_->hide();

  QScrollBar* vertical = table_->view()->verticalScrollBar();
  connect(vertical, &QScrollBar::valueChanged, this, [this] { onVerticalScroll(); });
  // New rows or a resized window can bring the end within reach while the scroll value stays the
  // same, so range changes are checked too.
  connect(vertical, &QScrollBar::rangeChanged, this, [this] { onVerticalScroll(); });

  // A tap reaches the caller with the row; the highlighted row stays the caller's choice.
  connect(table_->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // This comes before the early returns, so a click on a table without onRowTap also gives the
    // engine the caller's key again.
    table_->setSelectedKey(inputs_.selectedRowId.value_or(QString()));
    if (!inputs_.onRowTap) return;
    // The view's row follows the current sort, so it is mapped back to the source's order before
    // use. The cast below relies on setInputs() giving the engine no other kind of source than
    // HistoryRowsSource.
    const int row = table_->model()->sourceRow(index.row());
    const auto* source = static_cast<const HistoryRowsSource*>(table_->model()->source());
    if (row < 0 || !source || row >= source->rowCount()) return;
    // Row and callback are both copied because the callback may call setInputs(), which replaces
    // the source and the stored function while they are still in use.
    const HistoryRow tapped = source->at(row);
    const auto tap = inputs_.onRowTap;
    tap(tapped);
  });
}

void SalesHistoryDataTable::setInputs(SalesHistoryTableInputs inputs) {
  // The previous inputs are kept for this call, since the steps below depend on what changed.
  const SalesHistoryTableInputs old = std::exchange(inputs_, std::move(inputs));
  // The first call passes everything on: an empty row list equals the default inputs and would
  // otherwise never reach the engine as a source.
  const bool first = !hasInputs_;
  hasInputs_ = true;
  if (first || old.columns != inputs_.columns) table_->setColumns(engineColumns(inputs_.columns));
  if (first || old.fillColumnId != inputs_.fillColumnId) table_->setFillColumn(inputs_.fillColumnId);
  if (first || old.rows != inputs_.rows) table_->setSource(std::make_shared<HistoryRowsSource>(inputs_.rows));
  table_->setSelectedKey(inputs_.selectedRowId.value_or(QString()));

  // A new first page (or a reload) starts at the top; a further page keeps the place.
  const bool loadingStarted = inputs_.loading && !old.loading;
  const bool emptyWhileLoading = inputs_.loading && inputs_.rows.isEmpty();
  // A different first row means another list, unless a further page is or was loading. Going from
  // A, B to A, B, C keeps the place; going from A, B to D, A returns to the top.
  const bool otherFirstRow = !old.loadingMore && !inputs_.loadingMore && !old.rows.isEmpty() &&
                             !inputs_.rows.isEmpty() && rowKeyOf(old.rows.first()) != rowKeyOf(inputs_.rows.first());
  if (!first && (loadingStarted || emptyWhileLoading || otherFirstRow)) {
    // The new list must be able to ask for its own further page.
    loadMoreRequested_ = false;
    QPointer<SalesHistoryDataTable> self(this);
    // The jump waits for the event loop and so follows the rest of this call. The timer is bound
    // to this object and is dropped if the table is destroyed first.
    QTimer::singleShot(0, this, [self] {
      if (self) self->table_->view()->verticalScrollBar()->setValue(0);
    });
  }
  // With nine rows or more the bar stays in view even when they all fit; up to eight it shows when
  // needed.
  table_->view()->setVerticalScrollBarPolicy(inputs_.rows.size() > 8 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);

  // Colours are read again on each call; the classic accent given in the constructor serves the
  // spinners only until the first one.
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  QFont font = style.cellFont();
  emptyLabel_->setFont(font);
  emptyLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(style.mutedText.name()));
  emptyLabel_->setText(inputs_.emptyText);
  loadingSpinner_->setColor(style.accent);
  // Loading wins over the empty text, and the spinner shows over rows that are still present
  // during a reload.
  emptyLabel_->setVisible(!inputs_.loading && inputs_.rows.isEmpty());
  loadingSpinner_->setVisible(inputs_.loading);
  overlay_->setVisible(inputs_.loading || inputs_.rows.isEmpty());
  placeOverlay();
  updateTrailer();
  // hasMore or the callback may have changed without any scroll signal, so the position is checked
  // once more.
  onVerticalScroll();
}

void SalesHistoryDataTable::updateTrailer() {
  // An empty list never counts as ended; it has the empty text instead.
  const bool ended = !inputs_.rows.isEmpty() && !inputs_.hasMore && inputs_.endText.has_value();
  const bool due = !inputs_.loading && (inputs_.loadingMore || ended);
  const ManagementTableStyle& style = ManagementTableStyle::of(this);
  trailer_->setFixedHeight(style.rowHeight);
  QFont font = style.cellFont();
  font.setPixelSize(style.cellFontSize - 1);
  trailerLabel_->setFont(font);
  trailerLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(style.mutedText.name()));
  trailerSpinner_->setColor(style.accent);
  trailerSpinner_->setVisible(inputs_.loadingMore);
  trailerLabel_->setVisible(!inputs_.loadingMore);
  trailerLabel_->setText(inputs_.loadingMore ? QString() : inputs_.endText.value_or(QString()));
  trailer_->setVisible(due);
}

// Closing a shown table hides its children after this object's own members are gone, and the scroll bar
// then reports a new range: it must no longer reach onVerticalScroll().
SalesHistoryDataTable::~SalesHistoryDataTable() { table_->view()->verticalScrollBar()->disconnect(this); }

void SalesHistoryDataTable::onVerticalScroll() {
  if (!inputs_.onLoadMore || !inputs_.hasMore || inputs_.loadingMore) return;
  QScrollBar* vertical = table_->view()->verticalScrollBar();
  // With nothing to scroll no page is asked for, and the flag is cleared so that a later range can
  // ask.
  if (vertical->maximum() <= 0) {
    loadMoreRequested_ = false;
    return;
  }
  // With a maximum of 500 the request comes from 420 on; at 419 the flag is cleared again.
  if (vertical->value() >= vertical->maximum() - kLoadMoreDistance) {
    if (loadMoreRequested_) return;
    // The flag is set before the call because the callback may lead straight back here. The
    // function is copied for the same reason: setInputs() would replace the stored one.
    loadMoreRequested_ = true;
    const auto loadMore = inputs_.onLoadMore;
    loadMore();
    return;
  }
  loadMoreRequested_ = false;
}

// The overlay is the viewport's child, so the viewport's own rectangle, starting at 0, 0, fits as
// it is.
void SalesHistoryDataTable::placeOverlay() { overlay_->setGeometry(table_->view()->viewport()->rect()); }

bool SalesHistoryDataTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->view()->viewport() && event->type() == QEvent::Resize) placeOverlay();
  return QWidget::eventFilter(watched, event);
}

// isVisibleTo() tells what would show once this table is shown, so the answer also holds while its
// window is hidden.
QString SalesHistoryDataTable::shownEmptyText() const {
  return overlay_->isVisibleTo(this) && emptyLabel_->isVisibleTo(this) ? emptyLabel_->text() : QString();
}

bool SalesHistoryDataTable::showsLoading() const { return loadingSpinner_->isVisibleTo(this); }

bool SalesHistoryDataTable::showsTrailer() const { return trailer_->isVisibleTo(this); }

QString SalesHistoryDataTable::trailerText() const { return showsTrailer() ? trailerLabel_->text() : QString(); }

bool SalesHistoryDataTable::trailerSpinning() const { return showsTrailer() && trailerSpinner_->isVisibleTo(this); }

}  // namespace orvo
