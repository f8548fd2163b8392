/*
 * Builds two wrapping rows of chips, one for dates and one for type and status, plus a dialog with
 * two calendars for a custom range. A chip click only emits filtersChanged with a copy of
 * filters_; the chips change their look once the owner passes filters back through setFilters,
 * which stores them and runs refresh. The range chip takes a longer way: pickRange raises picking_
 * and spawns pickInto, which waits for showPosDateRangePicker, lowers the flag and then emits. The
 * picker itself answers through a callback that finishes the dialog shell around it.
 */
#include "features/pos/transactions/pos_issued_transactions_filters_bar.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/pos_flow_layout.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/async/clock.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// The Saudi Arabic locale can write Arabic-Indic digits, so the text goes through withLatinDigits,
// while the month name stays in the current language. In English, 5 March gives "5 Mar". The
// direction is read on every call, not remembered.
QString dayLabel(const QDate& day) {
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  return withLatinDigits(locale.toString(day, QStringLiteral("d MMM")));
}

// Local time, as no time zone is given. Both ends of a custom range are made this way, so the end
// holds the start of the last day, and date() gives the picked day back.
QDateTime midnight(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

QString customRangeChipLabel(const std::optional<PosInvoiceDateRange>& range) {
  if (!range) return orvo::tr(QStringLiteral("pos.transactions.filter_custom"));
  // Only the days are compared, so times within a day have no effect: two times on 5 March give "5
  // Mar", while 5 and 9 March give "5 Mar – 9 Mar".
  const QDate start = range->start.date();
  const QDate end = range->end.date();
  if (start == end) return dayLabel(start);
  return dayLabel(start) + QStringLiteral(" – ") + dayLabel(end);
}

// The whole first year is offered, whatever the month of today: 14 March 2024 gives 1 January
// 2019.
QDate firstPickableDate(const QDate& today) { return QDate(today.year() - 5, 1, 1); }

// addDays carries into the next month or year, so 31 December gives 1 January.
QDate lastPickableDate(const QDate& today) { return today.addDays(1); }

// pill_ is set in the initialiser list because chip() reads it for every button made below. The
// rows must be complete before the closing refresh(), which uses customChip_ and clear_ without a
// null check and walks the three chip lists.
PosIssuedTransactionsFiltersBar::PosIssuedTransactionsFiltersBar(bool pill, QWidget* parent)
    : QFrame(parent), pill_(pill) {
  setObjectName(QStringLiteral("issuedFiltersBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* dates = new QWidget(this);
  auto* dateRow = new PosFlowLayout(dates, 6);
  // The key serves both the object name and the translation: "last_7" gives the chip
  // dateChip_last_7 and the text pos.transactions.filter_last_7. Renaming one changes both.
  const QList<QPair<PosInvoiceDatePreset, QString>> presets = {
      {PosInvoiceDatePreset::all, QStringLiteral("all_dates")},
      {PosInvoiceDatePreset::today, QStringLiteral("today")},
      {PosInvoiceDatePreset::yesterday, QStringLiteral("yesterday")},
      {PosInvoiceDatePreset::last7, QStringLiteral("last_7")}};
  for (const auto& [preset, key] : presets) {
    QPushButton* button = chip(QStringLiteral("dateChip_") + key, orvo::tr(QStringLiteral("pos.transactions.filter_") + key), dateRow);
    // The preset is copied into the lambda, since the list it comes from is local and gone when
    // the chip is clicked. The other chip loops do the same.
    connect(button, &QPushButton::clicked, this, [this, preset = preset] { Q_EMIT filtersChanged(withPreset(preset)); });
    presetChips_ << qMakePair(button, preset);
  }
  // Made without a text because its label depends on the range; refresh() fills it in. It stays
  // out of presetChips_, as a click must open the picker first instead of sending a preset at
  // once.
  customChip_ = chip(QStringLiteral("dateChip_custom"), QString(), dateRow);
  customChip_->setIcon(lineIconSet(LineIcon::calendar, tokensOf(this).colors.muted, 14));
  connect(customChip_, &QPushButton::clicked, this, &PosIssuedTransactionsFiltersBar::pickRange);
  clear_ = new QPushButton(orvo::tr(QStringLiteral("pos.transactions.filter_clear")), dates);
  clear_->setObjectName(QStringLiteral("filtersClear"));
  clear_->setProperty("variant", QStringLiteral("link"));
  AppUiZoom::setFontPx(clear_, 12, QFont::DemiBold);
  connect(clear_, &QPushButton::clicked, this, [this] { Q_EMIT filtersChanged(cleared()); });
  dateRow->addWidget(clear_);
  column->addWidget(dates);

  auto* kinds = new QWidget(this);
  auto* kindRow = new PosFlowLayout(kinds, 6);
  QLabel* typeLabel = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.filter_type")), 12, QFont::DemiBold, "muted", kinds);
  // The same minimum height as the chips, so that the caption and the chips share one line height.
  typeLabel->setMinimumHeight(28);
  kindRow->addWidget(typeLabel);
  const QList<QPair<PosInvoiceTypeFilter, QString>> types = {{PosInvoiceTypeFilter::all, QStringLiteral("all")},
                                                            {PosInvoiceTypeFilter::simplified, QStringLiteral("simplified")},
                                                            {PosInvoiceTypeFilter::tax, QStringLiteral("tax")}};
  for (const auto& [type, key] : types) {
    QPushButton* button = chip(QStringLiteral("typeChip_") + key, orvo::tr(QStringLiteral("pos.transactions.filter_type_") + key), kindRow);
    connect(button, &QPushButton::clicked, this,
            [this, type = type] { Q_EMIT filtersChanged(filters_.copyWith({.type = type})); });
    typeChips_ << qMakePair(button, type);
  }
  // An empty widget of fixed width sets the status group apart from the type group within the same
  // wrapping row.
  auto* gap = new QWidget(kinds);
  gap->setFixedWidth(12);
  kindRow->addWidget(gap);
  QLabel* statusLabel = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.filter_status")), 12, QFont::DemiBold, "muted", kinds);
  statusLabel->setMinimumHeight(28);
  kindRow->addWidget(statusLabel);
  const QList<QPair<PosInvoiceStatusFilter, QString>> statuses = {
      {PosInvoiceStatusFilter::all, QStringLiteral("all")},
      {PosInvoiceStatusFilter::paid, QStringLiteral("paid")},
      {PosInvoiceStatusFilter::unpaid, QStringLiteral("unpaid")},
      {PosInvoiceStatusFilter::cancelled, QStringLiteral("cancelled")}};
  for (const auto& [status, key] : statuses) {
    QPushButton* button =
        chip(QStringLiteral("statusChip_") + key, orvo::tr(QStringLiteral("pos.transactions.filter_status_") + key), kindRow);
    connect(button, &QPushButton::clicked, this,
            [this, status = status] { Q_EMIT filtersChanged(filters_.copyWith({.status = status})); });
    statusChips_ << qMakePair(button, status);
  }
  column->addWidget(kinds);
  refresh();
}

// The button's parent is the widget the row is installed on, so the layout has to be given its
// widget before the first call. The filterChip property is what tells the pill look from the
// square one.
QPushButton* PosIssuedTransactionsFiltersBar::chip(const QString& name, const QString& text, PosFlowLayout* row) {
  auto* button = new QPushButton(text, row->parentWidget());
  button->setObjectName(name);
  button->setProperty("filterChip", pill_ ? QStringLiteral("pill") : QStringLiteral("square"));
  AppUiZoom::setFontPx(button, 12);
  button->setMinimumHeight(28);
  button->setCursor(Qt::PointingHandCursor);
  row->addWidget(button);
  return button;
}

// The only place where filters_ is replaced. It emits nothing, so an owner may call it straight
// from its filtersChanged handler without starting a loop.
void PosIssuedTransactionsFiltersBar::setFilters(const PosIssuedInvoiceFilters& filters) {
  if (filters == filters_) return;
  filters_ = filters;
  refresh();
}

void PosIssuedTransactionsFiltersBar::refresh() {
  // The weight is set in both cases, so a chip that loses its selection also loses the bold text.
  const auto select = [](QPushButton* button, bool on) {
    setSelectedStyle(button, on);
    AppUiZoom::setFontPx(button, 12, on ? QFont::DemiBold : QFont::Normal);
  };
  for (const auto& [button, preset] : presetChips_) select(button, filters_.datePreset == preset);
  select(customChip_, filters_.datePreset == PosInvoiceDatePreset::custom);
  // The text follows the stored range and the highlight follows the preset, so the chip can name a
  // range while another preset is selected.
  customChip_->setText(customRangeChipLabel(filters_.customRange));
  for (const auto& [button, type] : typeChips_) select(button, filters_.type == type);
  for (const auto& [button, status] : statusChips_) select(button, filters_.status == status);
  // The link shows only when a preset, type or status narrows the list; a stored range alone does
  // not bring it up.
  clear_->setVisible(filters_.datePreset != PosInvoiceDatePreset::all || filters_.type != PosInvoiceTypeFilter::all ||
                     filters_.status != PosInvoiceStatusFilter::all);
}

// Choosing all dates also drops the custom range, so the range chip returns to its general label.
// The other presets leave the clear flag unset.
PosIssuedInvoiceFilters PosIssuedTransactionsFiltersBar::withPreset(PosInvoiceDatePreset preset) const {
  if (preset == PosInvoiceDatePreset::all) return filters_.copyWith({.datePreset = preset, .clearCustomRange = true});
  return filters_.copyWith({.datePreset = preset});
}

PosIssuedInvoiceFilters PosIssuedTransactionsFiltersBar::cleared() const {
  // Designated initialisers must follow the order in which the struct declares its fields, so keep
  // this order when adding one.
  return filters_.copyWith({.datePreset = PosInvoiceDatePreset::all,
                            .clearCustomRange = true,
                            .type = PosInvoiceTypeFilter::all,
                            .status = PosInvoiceStatusFilter::all});
}

PosIssuedInvoiceFilters PosIssuedTransactionsFiltersBar::withCustomRange(const QDate& start, const QDate& end) const {
  return filters_.copyWith(
      {.datePreset = PosInvoiceDatePreset::custom, .customRange = PosInvoiceDateRange{midnight(start), midnight(end)}});
}

// Does nothing while a picker is open, so a second click cannot stack another dialog. The
// calendars start at the stored range, or both at today when there is none.
void PosIssuedTransactionsFiltersBar::pickRange() {
  if (picking_) return;
  const QDate today = systemClock().now().toLocalTime().date();
  const QDate start = filters_.customRange ? filters_.customRange->start.date() : today;
  const QDate end = filters_.customRange ? filters_.customRange->end.date() : today;
  // Raised before the task starts; pickInto lowers it again.
  picking_ = true;
  spawn(this, [&] { return pickInto(QPointer<PosIssuedTransactionsFiltersBar>(this), start, end, pill_); },
        "transactions.date_range");
}

// Static, with a guarded pointer in place of this, because the bar may be destroyed while the
// dialog is open. The dates are taken by value so that they live in the coroutine's frame across
// the wait.
QCoro::Task<> PosIssuedTransactionsFiltersBar::pickInto(QPointer<PosIssuedTransactionsFiltersBar> self, QDate start,
                                                        QDate end, bool modern) {
  auto picking = showPosDateRangePicker(self, start, end, modern);
  const std::optional<QPair<QDate, QDate>> range = co_await std::move(picking);
  // No member may be touched after the wait until this test has passed.
  if (!self) co_return;
  // Lowered ahead of the range test, so that the chip works again after a dismissal too.
  self->picking_ = false;
  // A dismissed picker sends nothing.
  if (range) Q_EMIT self->filtersChanged(self->withCustomRange(range->first, range->second));
}

namespace {

// The card inside the dialog shell. It knows nothing of the shell and hands its outcome to close_:
// an empty value for cancel, a pair of days for apply.
class DateRangePicker : public QFrame {
public:
  DateRangePicker(QDate start, QDate end, bool modern, std::function<void(std::any)> close) : close_(std::move(close)) {
    setObjectName(QStringLiteral("dateRangePicker"));
    setProperty("dialogCard", modern ? QStringLiteral("modern") : QStringLiteral("classic"));
    wearLook(this, dialogLook(modern));
    if (modern) addSoftShadow(this, 24, 8, tokensOf(this).colors.shadow);
    const QDate today = systemClock().now().toLocalTime().date();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    column->addWidget(dialogLabel(orvo::tr(QStringLiteral("pos.transactions.filter_date_range_title")), 17, QFont::DemiBold,
                                  "title", this));
    auto* calendars = new QHBoxLayout;
    calendars->setSpacing(16);
    // Builds one captioned calendar and adds it to the shared row. Both get the same limits and
    // neither restricts the other, so the "from" day may be picked later than the "to" day.
    const auto calendar = [&](const QString& labelKey, const QString& name, QDate selected) {
      auto* holder = new QVBoxLayout;
      holder->addWidget(dialogLabel(orvo::tr(labelKey), 13, QFont::DemiBold, "fieldLabel", this));
      auto* widget = new QCalendarWidget(this);
      widget->setObjectName(name);
      widget->setMinimumDate(firstPickableDate(today));
      widget->setMaximumDate(lastPickableDate(today));
      // QCalendarWidget moves a day outside the limits to the nearest one, so an older stored
      // range still opens on a pickable day.
      widget->setSelectedDate(selected);
      widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
      widget->setGridVisible(false);
      holder->addWidget(widget);
      calendars->addLayout(holder);
      return widget;
    };
    from_ = calendar(QStringLiteral("pos.transactions.filter_date_range_from"), QStringLiteral("rangeFrom"), start);
    to_ = calendar(QStringLiteral("pos.transactions.filter_date_range_to"), QStringLiteral("rangeTo"), end);
    column->addLayout(calendars);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(orvo::tr(QStringLiteral("common.cancel")), this);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { close_({}); });
    buttons->addWidget(cancel);
    auto* apply = new QPushButton(orvo::tr(QStringLiteral("pos.transactions.filter_date_range_apply")), this);
    apply->setObjectName(QStringLiteral("dialogPrimary"));
    apply->setProperty("variant", QStringLiteral("primary"));
    connect(apply, &QPushButton::clicked, this, [this] {
      QDate a = from_->selectedDate();
      QDate b = to_->selectedDate();
      // Puts days picked in reverse in order: from 9 March to 5 March becomes 5 to 9 March. Equal
      // days stay a one-day range.
      if (b < a) std::swap(a, b);
      // The pair's type has to match the template argument of showPosBlurredDialog below, since
      // std::any gives a value back only as the exact type stored.
      close_(qMakePair(a, b));
    });
    buttons->addWidget(apply);
    column->addLayout(buttons);
  }

private:
  std::function<void(std::any)> close_;
  QCalendarWidget* from_;
  QCalendarWidget* to_;
};

}  // namespace

QCoro::Task<std::optional<QPair<QDate, QDate>>> showPosDateRangePicker(const QWidget* context, QDate start, QDate end,
                                                                      bool modern) {
  PosDialogBuilder builder = [start, end, modern](PosBlurredDialogShell& dialog) -> QWidget* {
    // The callback holds the shell weakly, so a click that arrives after the shell is gone does
    // nothing.
    QPointer<PosBlurredDialogShell> shell(&dialog);
    return new DateRangePicker(start, end, modern, [shell](std::any value) {
      if (shell) shell->finish(std::move(value));
    });
  };
  auto shown = showPosBlurredDialog<QPair<QDate, QDate>>(context, std::move(builder));
  co_return co_await std::move(shown);
}

}  // namespace orvo
