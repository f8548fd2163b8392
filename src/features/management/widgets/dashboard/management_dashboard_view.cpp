/*
 * Shows the management dashboard as one of three stacked pages: loading, failure with a retry, or
 * a scrolled page of totals, sales chart and top lists. The constructor builds the lasting widgets
 * once, then watches two providers: the period reaches onPeriod, and report states reach onReport,
 * which picks the page and fills it. Clicking a period only writes the provider; the new value
 * comes back through the watch. The cards are placed by hand in layoutContent, which runs again on
 * resizes and whenever a report is shown.
 */
#include "features/management/widgets/dashboard/management_dashboard_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/utils/api_json.h"
#include "core/utils/money.h"
#include "core/widgets/global_loader.h"
#include "features/management/widgets/dashboard/dashboard_donut.h"
#include "features/management/widgets/dashboard/dashboard_parts.h"
#include "features/management/widgets/dashboard/sales_bar_chart.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

// Six rows at most per top list, which also equals the number of palette colours, so no two
// categories share one.
constexpr int kListLimit = 6;

QString dashboardText(const char* key, const QVariantMap& args = {}) {
  return orvo::tr(QStringLiteral("management.dashboard.") + QLatin1String(key), args);
}

// A plain-text label; its colour comes from the look by its role ("muted", "strong", or none for body text).
QLabel* makeLabel(const QString& text, int pixelSize, QFont::Weight weight, const char* role, bool elided = false) {
  QLabel* label = elided ? new ElidedLabel(text) : new QLabel(text);
  // Product, customer and category names come from the report; as plain text, any markup in them
  // is shown as typed instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  if (role) label->setProperty("role", QString::fromLatin1(role));
  return label;
}

QWidget* makeRule(const QColor& colour) {
  auto* rule = new QWidget;
  rule->setFixedHeight(1);
  // Without this the palette colour set below would never be painted.
  rule->setAutoFillBackground(true);
  QPalette palette = rule->palette();
  palette.setColor(QPalette::Window, colour);
  rule->setPalette(palette);
  return rule;
}

// A list that scrolls inside its card when its rows do not fit.
QScrollArea* makeListScroller(QWidget* rows) {
  auto* scroller = new QScrollArea;
  scroller->setFrameShape(QFrame::NoFrame);
  // The rows widget follows the viewport's width, so long names are elided instead of running off
  // sideways, where there is no scroll bar to reach them.
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->viewport()->setAutoFillBackground(false);
  scroller->setWidget(rows);
  rows->setAutoFillBackground(false);  // setWidget turns it on: the card shows through
  return scroller;
}

// Empties a card's body before it is filled again (no callback of these children is running).
void clearLayout(QWidget* host) {
  // findChildren returns a separate list, so deleting while looping is fine. They are deleted at
  // once, not later, so that no old row is left beside the new ones.
  const QList<QWidget*> children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) delete child;
  // A widget accepts no second layout while it has one, so the old one must go before startTopBody
  // installs the next. On the first fill there is none, and deleting null does nothing.
  delete host->layout();
}

// Takes the container by pointer and never touches the view, so the task does not depend on the
// view staying alive; the container has to outlive it.
QCoro::Task<> refreshUnderLoader(ProviderContainer* container) {
  GlobalLoaderNotifier& loader = container->notifier(globalLoaderProvider);
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto refreshing = loader.during([container] { return container->notifier(dashboardReportProvider).refresh(); },
                                  commonLabel(QStringLiteral("loading")));
  co_await std::move(refreshing);
}

}  // namespace

DashboardView::DashboardView(ProviderContainer& container, bool modern, QWidget* parent)
    : QWidget(parent), container_(container), modern_(modern), consumer_(this, container) {
  setObjectName(modern ? QStringLiteral("modernDashboardView") : QStringLiteral("dashboardView"));
  const DashboardStyle& style = DashboardStyle::of(modern);

  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  // Loading: the classic spinner, or an empty page under the modern global loader.
  loadingPage_ = new QWidget;
  loadingPage_->setObjectName(QStringLiteral("dashboardLoading"));
  if (!modern) {
    auto* centre = new QVBoxLayout(loadingPage_);
    auto* spinner = new BusySpinner(28, style.primary, 2.5);
    spinner->setObjectName(QStringLiteral("dashboardProgress"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
  }
  stack_->addWidget(loadingPage_);

  // The failure with its retry.
  errorPage_ = new QWidget;
  errorPage_->setObjectName(QStringLiteral("dashboardError"));
  {
    auto* outer = new QVBoxLayout(errorPage_);
    // Points to the widget that will hold the column: the page itself in the classic look, the
    // inside of a card in the modern one.
    QWidget* box = errorPage_;
    if (modern) {
      // The empty title leaves out the title row and its rule, so the card is just a padded box.
      auto* card = new MgmtDashboardCard(true, QString());
      card->setFixedWidth(360);
      outer->addStretch(1);
      outer->addWidget(card, 0, Qt::AlignHCenter);
      outer->addStretch(1);
      box = new QWidget;
      card->setBody(box, 22);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(lineIconPixmap(LineIcon::errorCircle, style.error, modern ? 34 : 40, 2.0));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    errorText_ = makeLabel(QString(), 13, QFont::Normal, "muted");
    errorText_->setObjectName(QStringLiteral("dashboardErrorText"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    column->addWidget(errorText_);
    auto* retry = new QPushButton(lineIconSet(LineIcon::refresh, style.muted, 18), dashboardText("retry"));
    retry->setObjectName(QStringLiteral("dashboardRetry"));
    connect(retry, &QPushButton::clicked, this, &DashboardView::refresh);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    if (modern) {
      // The card's inner box has no layout yet and can take the column directly. The classic page
      // already has outer as its layout, so there the column is nested between two stretches that
      // centre it.
      box->setLayout(column);
    } else {
      outer->addStretch(1);
      outer->addLayout(column);
      outer->addStretch(1);
    }
  }
  stack_->addWidget(errorPage_);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("dashboardScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // layoutContent sets the size of content_ itself; with resizing on, the scroll area would
  // override it.
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  // The viewport can change width without the view being resized, when the vertical scroll bar
  // comes or goes; eventFilter catches that.
  scroll_->viewport()->installEventFilter(this);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("dashboardContent"));
  scroll_->setWidget(content_);
  content_->setAutoFillBackground(false);  // setWidget turns it on: the page colour shows through
  // Must come before the watches below, whose callbacks write to the toggle, the chart and the
  // labels made here.
  buildPage();
  stack_->addWidget(scroll_);
  stack_->setCurrentWidget(loadingPage_);

  consumer_.watch(dashboardChartPeriodProvider, [this](const DashboardChartPeriod& period) { onPeriod(period); });
  // The first watch loads the report.
  consumer_.watch(dashboardReportProvider,
                  [this](const AsyncValue<DashboardReportData>& report) { onReport(report); });
  if (modern_) {
    // The shell leaves its loader to this view: lowered as soon as the report or its failure is there.
    consumer_.listen(dashboardReportProvider, [this](const std::optional<AsyncValue<DashboardReportData>>&,
                                                     const AsyncValue<DashboardReportData>& next) {
      // Lowers the loader on failure as well as on success, since the error page has to be
      // reachable too.
      if (!next.isLoading()) container_.notifier(globalLoaderProvider).hideAll();
    });
    // Looks at the state once after the first frame, so a report that is already there lowers the
    // loader without waiting for another change.
    afterFirstFrame(this, [this] { releaseLoaderIfReady(); });
  }
}

void DashboardView::buildPage() {
  // The header and cards become direct children of content_, which gets no layout of its own:
  // layoutContent sets their geometry, and a layout here would fight it.
  const DashboardStyle& style = DashboardStyle::of(modern_);

  // Header: title (and the modern hint), the refresh control at the end.
  header_ = new QWidget(content_);
  header_->setObjectName(QStringLiteral("dashboardHeader"));
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  const int titleSize = modern_ ? 22 : qRound(AppAdaptive::scale(this, 18, 16));
  auto* title = makeLabel(orvo::tr(QStringLiteral("management.nav.dashboard")), titleSize,
                          modern_ ? QFont::DemiBold : QFont::Medium, "strong");
  title->setObjectName(QStringLiteral("dashboardTitle"));
  titles->addWidget(title);
  if (modern_) titles->addWidget(makeLabel(dashboardText("overview_hint"), 12, QFont::Normal, "muted"));
  headerRow->addLayout(titles, 1);
  // Held as the common base class, so both looks share the naming and click wiring below.
  QAbstractButton* refreshButton = nullptr;
  if (modern_) {
    refreshButton = new QPushButton(lineIconSet(LineIcon::refresh, style.text, 18), commonLabel(QStringLiteral("refresh")));
  } else {
    refreshButton = new DashboardRoundButton;
    // This button paints an icon and no text, so screen readers and the tooltip need the word from
    // here.
    refreshButton->setAccessibleName(commonLabel(QStringLiteral("refresh")));
    refreshButton->setToolTip(commonLabel(QStringLiteral("refresh")));
  }
  refreshButton->setObjectName(QStringLiteral("dashboardRefresh"));
  connect(refreshButton, &QAbstractButton::clicked, this, &DashboardView::refresh);
  headerRow->addWidget(refreshButton, 0, Qt::AlignVCenter);

  // The four totals.
  static const char* const kStatKeys[] = {"total_sales", "total_sales_return", "total_purchase", "total_purchase_return"};
  static const LineIcon kStatIcons[] = {LineIcon::receipt, LineIcon::undo, LineIcon::shoppingBag, LineIcon::arrowBack};
  // The index ties together the keys, the icons, the style's accents and the totals array in
  // showReport: sales, sales returns, purchases, purchase returns. A change of order has to be
  // made in all four.
  for (int i = 0; i < 4; ++i) {
    auto* card = new MgmtDashboardCard(modern_, QString(), content_);
    card->setObjectName(QStringLiteral("statCard_%1").arg(i));
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const int side = modern_ ? 44 : 42;
    const QColor accent = style.accents.at(static_cast<std::size_t>(i));
    row->addWidget(new DashboardBadge(side, modern_ ? 12 : 8, withAlpha(accent, 0.12), kStatIcons[i], accent, 22));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* label = makeLabel(dashboardText(kStatKeys[i]), modern_ ? 11 : 12, QFont::Normal, "muted", true);
    label->setObjectName(QStringLiteral("statLabel"));
    column->addWidget(label);
    // Stays empty until showReport fills it; the pointer is kept in statAmounts_ for that.
    auto* amount = makeLabel(QString(), 18, modern_ ? QFont::DemiBold : QFont::Bold, "strong", true);
    amount->setObjectName(QStringLiteral("statAmount"));
    column->addWidget(amount);
    row->addLayout(column, 1);
    card->setBody(body, modern_ ? 16 : 14);
    statCards_ << card;
    statAmounts_ << amount;
  }

  // Sales: the chosen series' sum and its chart.
  salesCard_ = new MgmtDashboardCard(modern_, dashboardText("total_sales"), content_);
  salesCard_->setObjectName(QStringLiteral("salesCard"));
  toggle_ = new DashboardPeriodToggle(modern_);
  connect(toggle_, &DashboardPeriodToggle::chosen, this,
          [this](DashboardChartPeriod period) { container_.notifier(dashboardChartPeriodProvider).setState(period); });
  salesCard_->setTrailing(toggle_);
  auto* salesBody = new QWidget;
  auto* salesColumn = new QVBoxLayout(salesBody);
  salesColumn->setContentsMargins(0, 0, 0, 0);
  salesColumn->setSpacing(8);
  salesTotal_ = makeLabel(QString(), modern_ ? 22 : 20, modern_ ? QFont::DemiBold : QFont::Bold, "strong");
  salesTotal_->setObjectName(QStringLiteral("salesTotal"));
  salesColumn->addWidget(salesTotal_);
  chart_ = new SalesBarChart;
  if (modern_) {
    // The classic look passes no colours, so there the chart keeps those it starts with.
    const QColor muted = style.muted;
    chart_->setColours({style.primary, withAlpha(style.divider, 0.7), muted});
  }
  salesColumn->addWidget(chart_, 1);
  salesCard_->setBody(salesBody, modern_ ? 16 : 14);

  // The three top lists.
  static const char* const kTopKeys[] = {"top_products", "top_customers", "top_categories"};
  static const char* const kTopNames[] = {"topProductsCard", "topCustomersCard", "topCategoriesCard"};
  // Positions 0, 1 and 2 are the card numbers that the fill methods pass to startTopBody. The
  // bodies last as long as the view; their contents are replaced with each report.
  for (int i = 0; i < 3; ++i) {
    auto* card = new MgmtDashboardCard(modern_, dashboardText(kTopKeys[i]), content_);
    card->setObjectName(QString::fromLatin1(kTopNames[i]));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("topBody"));
    card->setBody(body, modern_ ? 12 : 10);
    topCards_ << card;
    topBodies_ << body;
  }
}

// The period is stored before showSales reads it. No new load is started here: the series is
// picked from the report already held.
void DashboardView::onPeriod(DashboardChartPeriod period) {
  period_ = period;
  toggle_->setCurrent(period);
  showSales();
}

void DashboardView::onReport(const AsyncValue<DashboardReportData>& report) {
  // Loading is tested first, so a value that is loading counts as such whatever else it carries.
  // value() is read only once both loading and error are ruled out.
  if (report.isLoading()) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
    return;
  }
  if (report.hasError()) {
    shown_ = Shown::error;
    errorText_->setText(ApiJson::messageFor(report.error(), dashboardText("load_error")));
    stack_->setCurrentWidget(errorPage_);
    return;
  }
  shown_ = Shown::report;
  showReport(report.value());
  stack_->setCurrentWidget(scroll_);
  // While another page was in front, the viewport may not have had its final size, so the cards
  // are placed again now that the page is current.
  layoutContent();
}

// Keeps a copy of the report, because a later change of period has to pick and sum another series
// from it. showSales reads that copy, so it must be stored first.
void DashboardView::showReport(const DashboardReportData& report) {
  report_ = report;
  const double totals[] = {report.stats.totalSales, report.stats.salesReturns, report.stats.purchases,
                           report.stats.purchaseReturns};
  for (int i = 0; i < 4; ++i) statAmounts_.at(i)->setText(formatSar(totals[i]));
  showSales();
  // mid returns what there is when the list has fewer than six entries, and an empty list leads to
  // the no-data text.
  fillTopProducts(report.topProducts.mid(0, kListLimit));
  fillTopCustomers(report.topCustomers.mid(0, kListLimit));
  fillTopCategories(report.topCategories.mid(0, kListLimit));
}

void DashboardView::showSales() {
  // A period can arrive before the first report; showReport calls this again once there is one.
  if (!report_) return;
  const QList<DashboardChartPoint>& series = dashboardSeriesFor(*report_, period_);
  double sum = 0;
  // The figure is the sum of the plotted points, so values of 10, 0 and 25 show 35. It changes
  // with the period, unlike the total in the first stat card, which comes from the report's stats.
  for (const DashboardChartPoint& point : series) sum += point.value;
  salesTotal_->setText(formatSar(sum));
  chart_->setPoints(series);
}

// Clears a card's body and gives it a new layout. For an empty list it puts in the no-data text
// and returns null, which tells the caller to stop.
QBoxLayout* DashboardView::startTopBody(int card, QBoxLayout::Direction direction, bool empty) {
  QWidget* body = topBodies_.at(card);
  clearLayout(body);
  auto* outer = new QBoxLayout(direction, body);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!empty) return outer;
  outer->addWidget(new MgmtNoData(modern_));
  return nullptr;
}

// The shared frame for the product and customer lists. fillRow is called during this call, once
// per row in order, and is not kept, so the callers can safely capture their locals by reference.
void DashboardView::fillTopRows(int card, qsizetype count, const QString& rowName,
                                const std::function<void(int index, QHBoxLayout* line)>& fillRow) {
  QBoxLayout* outer = startTopBody(card, QBoxLayout::TopToBottom, count == 0);
  if (!outer) return;
  const DashboardStyle& style = DashboardStyle::of(modern_);
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(modern_ ? 4 : 0);
  for (int i = 0; i < count; ++i) {
    // Lines go between rows, not around them: three rows get two. The modern look uses the 4-pixel
    // spacing instead.
    if (i > 0 && !modern_) column->addWidget(makeRule(style.divider));
    auto* row = new QWidget;
    row->setObjectName(rowName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    fillRow(i, line);
    column->addWidget(row);
  }
  // The scroller stretches the rows widget to the card's height; this takes up the surplus, so a
  // short list stays at the top instead of spreading out.
  column->addStretch(1);
  outer->addWidget(makeListScroller(rows));
}

void DashboardView::fillTopProducts(const QList<DashboardTopProduct>& products) {
  fillTopRows(0, products.size(), QStringLiteral("topProductRow"), [&](int i, QHBoxLayout* line) {
    const DashboardTopProduct& product = products.at(i);
    line->addWidget(new DashboardThumb(modern_, product.imageUrl));
    auto* name = makeLabel(product.name, 13, modern_ ? QFont::Medium : QFont::Normal, nullptr, true);
    name->setObjectName(QStringLiteral("topProductName"));
    // The name takes the spare width and is the part that gets shortened; the units keep their
    // full text.
    line->addWidget(name, 1);
    auto* units = makeLabel(dashboardText("units_sold", {{QStringLiteral("count"), dashboardQuantityText(product.quantity)}}),
                            modern_ ? 11 : 12, modern_ ? QFont::Normal : QFont::DemiBold, "muted");
    units->setObjectName(QStringLiteral("topProductUnits"));
    line->addWidget(units);
  });
}

void DashboardView::fillTopCustomers(const QList<DashboardTopCustomer>& customers) {
  const DashboardStyle& style = DashboardStyle::of(modern_);
  fillTopRows(1, customers.size(), QStringLiteral("topCustomerRow"), [&](int i, QHBoxLayout* line) {
    const DashboardTopCustomer& customer = customers.at(i);
    const int side = modern_ ? 36 : 34;
    // Half the side as radius turns the square badge into a round avatar: 34 gives 17.
    line->addWidget(new DashboardBadge(side, side / 2.0, style.avatarBackground, LineIcon::person, style.avatarIcon, 18));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = makeLabel(customer.name, 13, modern_ ? QFont::Medium : QFont::Normal, nullptr, true);
    name->setObjectName(QStringLiteral("topCustomerName"));
    texts->addWidget(name);
    auto* orders = makeLabel(dashboardText("orders_count", {{QStringLiteral("count"), QString::number(customer.orders)}}),
                             11, QFont::Normal, "muted", true);
    orders->setObjectName(QStringLiteral("topCustomerOrders"));
    texts->addWidget(orders);
    line->addLayout(texts, 1);
    auto* spent = makeLabel(formatSar(customer.total), 13, modern_ ? QFont::DemiBold : QFont::Bold, "strong");
    spent->setObjectName(QStringLiteral("topCustomerSpent"));
    line->addWidget(spent);
  });
}

void DashboardView::fillTopCategories(const QList<DashboardTopCategory>& categories) {
  // Qt mirrors this direction in a right-to-left layout, so the donut moves to the right of its
  // legend, while the slices still run clockwise.
  QBoxLayout* outer = startTopBody(2, QBoxLayout::LeftToRight, categories.isEmpty());
  if (!outer) return;
  const DashboardStyle& style = DashboardStyle::of(modern_);
  QList<double> values;
  QList<QColor> colours;
  for (int i = 0; i < categories.size(); ++i) {
    values << categories.at(i).value;
    // The donut and the legend both take their colours from this list by index, which is what
    // keeps a slice and its swatch matched. A category worth zero keeps its legend row and colour
    // even where the classic ring skips its slice.
    colours << style.palette.at(i % style.palette.size());
  }
  auto* donut = new DashboardDonut(modern_);
  const int side = modern_ ? 112 : 104;
  donut->setFixedSize(side, side);
  donut->setSlices(values, colours);
  outer->addWidget(donut, 0, Qt::AlignVCenter);
  outer->addSpacing(modern_ ? 18 : 16);
  auto* legend = new QVBoxLayout;
  legend->setSpacing(8);
  legend->addStretch(1);
  for (int i = 0; i < categories.size(); ++i) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("legendRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const int swatch = modern_ ? 8 : 10;
    // With no icon the badge is a plain swatch: a circle in the modern look (8 wide, radius 4), a
    // slightly rounded square in the classic one.
    line->addWidget(new DashboardBadge(swatch, modern_ ? 4 : 2, colours.at(i), std::nullopt, QColor(), 0), 0,
                    Qt::AlignVCenter);
    auto* name = makeLabel(categories.at(i).name, 13, QFont::Normal, nullptr, true);
    name->setObjectName(QStringLiteral("legendName"));
    line->addWidget(name, 1);
    auto* value = makeLabel(dashboardQuantityText(categories.at(i).value), 13, modern_ ? QFont::DemiBold : QFont::Bold,
                            "strong");
    value->setObjectName(QStringLiteral("legendValue"));
    line->addWidget(value);
    legend->addWidget(row);
  }
  legend->addStretch(1);
  outer->addLayout(legend, 1);
}

// Serves both the header button and the retry button. The result is not handled here; it arrives
// through the watch on the report provider, which switches the pages.
void DashboardView::refresh() {
  if (modern_) {
    spawn(container_, [&] { return refreshUnderLoader(&container_); }, "dashboard.refresh");
  } else {
    spawn(container_, [&] { return container_.notifier(dashboardReportProvider).refresh(); }, "dashboard.refresh");
  }
}

// Leaves the loader up while the report is still loading; the listener set in the constructor
// lowers it when that ends.
void DashboardView::releaseLoaderIfReady() {
  if (!container_.read(dashboardReportProvider).isLoading()) container_.notifier(globalLoaderProvider).hideAll();
}

// Passes the same override to the chart so that the two agree. An empty value goes back to
// measuring the device.
void DashboardView::setPhoneOverride(std::optional<bool> phone) {
  phoneOverride_ = phone;
  chart_->setPhoneOverride(phone);
  layoutContent();
}

// In this view it decides just the height of the sales card; the number of columns follows the
// width.
bool DashboardView::isPhone() const { return phoneOverride_.value_or(AppAdaptive::isMobile(this)); }

int DashboardView::salesCardHeight() const { return salesCard_->height(); }

// value() gives null for an index out of range, negative ones included, so the answer is then an
// empty string.
QString DashboardView::statAmount(int index) const { return statAmounts_.value(index) ? statAmounts_.value(index)->text() : QString(); }

QString DashboardView::salesTotal() const { return salesTotal_->text(); }

QString DashboardView::errorText() const { return errorText_->text(); }

// The one place that paints the page colour; the scroll area and its content do not fill their
// backgrounds, so it shows through them.
void DashboardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), DashboardStyle::of(modern_).pageBackground);
}

void DashboardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event) {
  // Lays out again but does not consume the event: the base class's answer is returned, so the
  // viewport still handles its own resize.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) layoutContent();
  return QWidget::eventFilter(watched, event);
}

void DashboardView::layoutContent() {
  // header
  // [total][total][total][total]     4, 2 or 1 per row by width
  // [sales card ..................]
  // [products][customers][categories] side by side when wide, else stacked
  // The breakpoints follow the width the shell gives the page; the cards fill what the scrollbar leaves.
  const int given = this->width();
  // Resizing content_ at the end can bring in or remove the vertical scroll bar, which changes
  // this width and calls the method again through eventFilter. The breakpoints use the given width
  // instead, so the bar cannot make the column count flip back and forth.
  const int width = scroll_->viewport()->width();
  // Before the first real layout there may be no width yet; a later resize brings the call that
  // counts.
  if (width <= 0 || given <= 0) return;
  const bool phone = isPhone();
  const int pad = modern_ ? qRound(AppAdaptive::scale(this, 18, 12)) : qRound(AppAdaptive::scale(this, 14, 10));
  // A page narrower than its two paddings gives 0 here, not a negative width.
  const int inner = std::max(0, width - 2 * pad);
  const int wide = modern_ ? 980 : 900;
  const int medium = modern_ ? 640 : 560;
  // In the modern look, a given width of 1000 puts four totals in a row, 700 two and 500 one.
  statColumns_ = given >= wide ? 4 : (given >= medium ? 2 : 1);
  sideBySide_ = given >= wide;
  const int statGap = modern_ ? 14 : 12;
  const int blockGap = 14;
  const int statHeight = modern_ ? 84 : 74;
  const int salesHeight = modern_ ? (phone ? 310 : 340) : (phone ? 300 : 320);
  const Qt::LayoutDirection direction = layoutDirection();
  const auto place = [&](QWidget* widget, int x, int y, int w, int h) {
    const QRect box(x, y, w, h);
    // Positions are worked out left to right, then mirrored for right-to-left. In a width of 1000,
    // a box at x = 18 and 200 wide moves to x = 782.
    widget->setGeometry(QStyle::visualRect(direction, QRect(0, 0, width, y + h), box));
  };

  int y = pad;
  const int headerHeight = modern_ ? 52 : 36;
  place(header_, pad, y, inner, headerHeight);
  y += headerHeight + (modern_ ? 18 : blockGap);

  // Whole-number division: an inner width of 964 with four columns and gaps of 14 gives (964 - 42)
  // / 4 = 230, and the 2 pixels left over stay free at the end of the row.
  const int cell = (inner - (statColumns_ - 1) * statGap) / statColumns_;
  // Rounds up, so 4, 2 and 1 columns give 1, 2 and 4 rows.
  const int statRows = (4 + statColumns_ - 1) / statColumns_;
  for (int i = 0; i < 4; ++i) {
    // With two columns, card 3 lands in row 1, column 1, both counted from 0.
    const int row = i / statColumns_;
    const int column = i % statColumns_;
    place(statCards_.at(i), pad + column * (cell + statGap), y + row * (statHeight + statGap), cell, statHeight);
  }
  // There is one gap fewer than there are rows. Two modern rows move y on by 168 + 14 + 14 = 196.
  y += statRows * statHeight + (statRows - 1) * statGap + blockGap;

  place(salesCard_, pad, y, inner, salesHeight);
  y += salesHeight + blockGap;

  if (sideBySide_) {
    const int rowHeight = modern_ ? 360 : 340;
    // Two gaps separate three cards: 964 - 28 leaves 936, so each is 312 wide.
    const int third = (inner - 2 * blockGap) / 3;
    for (int i = 0; i < 3; ++i) place(topCards_.at(i), pad + i * (third + blockGap), y, third, rowHeight);
    y += rowHeight;
  } else {
    // The categories' legend has no scroller, unlike the other two lists, so its card must be tall
    // enough for six rows in either look.
    const int heights[] = {modern_ ? 320 : 300, modern_ ? 320 : 300, 320};
    for (int i = 0; i < 3; ++i) {
      place(topCards_.at(i), pad, y, inner, heights[i]);
      // No gap after the last card; the page's bottom padding follows it instead.
      y += heights[i] + (i < 2 ? blockGap : 0);
    }
  }
  y += pad;
  // Done last, when y is the full height of the page: this size is what the scroll area uses to
  // decide whether and how far to scroll.
  content_->resize(width, y);
}

}  // namespace orvo
