/*
 * Shows the tax rates held by mgmtTaxRatesProvider as a table inside a section frame that switches
 * between loading, error, empty and content. Data flows one way: the constructor watches the
 * provider, and each state it reports picks what the frame shows and, when there are rates, gives
 * the table a new row source. The reload tool only starts a sync on the provider's notifier. The
 * selected code is kept in the view, apart from the rows, so it can be applied again after the
 * rows are replaced.
 */
#include "features/management/widgets/setup/tax_rates_section.h"

#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "core/utils/api_json.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

struct TaxRateColumnDef {
  const char* id;
  double width;
  bool centred;
};

// Column order on screen; each id must also be handled in taxRateCellValue, or its cells stay
// empty.
const TaxRateColumnDef kTaxRateColumns[] = {
    {"code", 100, true}, {"label", 200, false}, {"description", 240, false}, {"rate", 80, true}};

class TaxRateRowsSource final : public ManagementTableSource {
public:
  explicit TaxRateRowsSource(QList<MgmtTaxRate> rates) : rates_(std::move(rates)) {}
  int rowCount() const override { return static_cast<int>(rates_.size()); }
  // The code identifies a row for clicks and selection, so it has to be unique within the list.
  QString rowKey(int row) const override { return rates_[row].code; }
  QString cellText(int row, const QString& columnId) const override { return taxRateCellValue(rates_[row], columnId); }
  ManagementCellEmphasis cellEmphasis(int, const QString& columnId) const override {
    return {.bold = columnId == u"code"};
  }

private:
  QList<MgmtTaxRate> rates_;
};

}  // namespace

QString taxRateCellValue(const MgmtTaxRate& rate, const QString& columnId) {
  if (columnId == u"code") return rate.code;
  if (columnId == u"label") return rate.label;
  // An empty description shows a dash instead of a blank cell; the other columns show their value
  // as it is.
  if (columnId == u"description") return rate.description.isEmpty() ? QStringLiteral("—") : rate.description;
  if (columnId == u"rate") return rate.rateLabel();
  return {};
}

QList<ManagementTableColumn> taxRateTableColumns() {
  QList<ManagementTableColumn> columns;
  for (const TaxRateColumnDef& def : kTaxRateColumns) {
    const QString id = QString::fromLatin1(def.id);
    columns << ManagementTableColumn{.id = id, .label = tableColumnLabel(QStringLiteral("tax_rates"), id),
                                     .width = def.width, .centred = def.centred};
  }
  return columns;
}

std::shared_ptr<ManagementTableSource> makeTaxRateRows(QList<MgmtTaxRate> rates) {
  return std::make_shared<TaxRateRowsSource>(std::move(rates));
}

ManagementTaxRatesView::ManagementTaxRatesView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementTaxRatesView"));
  setProperty("sectionId", QStringLiteral("tax_rates"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new ManagementSectionFrame(this);
  layout->addWidget(frame_);
  // The id serves twice, as the tool's own id and as the key of its label in the "tax_rates"
  // section. A nullptr action becomes an empty function.
  const auto tool = [](const char* id, LineIcon icon, bool enabled, std::function<void()> action) {
    return LocalizedToolDef{.id = QString::fromLatin1(id), .icon = icon,
                            .label = toolbarLabel(QStringLiteral("tax_rates"), QString::fromLatin1(id)),
                            .enabled = enabled, .onPressed = std::move(action)};
  };
  // Only the reload acts; the other tools are shown as the section's toolbar has them.
  toolbar_ = new ManagementToolbarRow({tool("refresh", LineIcon::refresh, true, [this] { reload(); }),
                                       tool("new", LineIcon::plus, true, nullptr),
                                       tool("edit", LineIcon::pencil, false, nullptr),
                                       tool("delete", LineIcon::trash, false, nullptr),
                                       tool("switch", LineIcon::swap, true, nullptr),
                                       tool("help", LineIcon::helpCircle, true, nullptr)},
                                      76, 88);
  frame_->setToolbar(toolbar_);
  table_ = new ManagementTable;
  frame_->keep(table_);
  table_->setObjectName(QStringLiteral("taxRatesTable"));
  table_->setColumns(taxRateTableColumns());
  table_->setMinimumColumnWidth(48);
  connect(table_, &ManagementTable::rowClicked, this, &ManagementTaxRatesView::select);
  // Covers the time until the provider reports its first state.
  frame_->showLoading();

  consumer_ = new Consumer(this, container_);
  // The callback uses frame_ and table_, so both are set up before the watch starts. Loading is
  // tested first: a state that reports loading shows the loading view whatever else it carries.
  consumer_->watch(mgmtTaxRatesProvider, [this](const AsyncValue<QList<MgmtTaxRate>>& state) {
    if (state.isLoading()) {
      frame_->showLoading();
    } else if (state.hasError()) {
      frame_->showError(ApiJson::messageFor(state.error()));
    } else if (state.hasValue()) {
      const QList<MgmtTaxRate> rates = *state.valueOrNull();
      // An empty list returns before the table is touched, so the table keeps its previous source
      // while the frame shows the empty message.
      if (rates.isEmpty()) {
        frame_->showEmpty(orvo::tr(QStringLiteral("management.tax_rates_view.empty")));
        return;
      }
      table_->setSource(makeTaxRateRows(rates));
      // The new source comes with the key chosen earlier. selectedCode_ is not cleared when that
      // code is missing from the new list, so it is applied again with each later list.
      table_->setSelectedKey(selectedCode_);
      frame_->showContent(table_);
    }
  });
}

void ManagementTaxRatesView::select(const QString& code) {
  selectedCode_ = code;
  table_->setSelectedKey(code);
}

// Touches no widget itself: new rows reach the table only through the watch set up in the
// constructor.
void ManagementTaxRatesView::reload() {
  spawn(container_, [&] { return container_.notifier(mgmtTaxRatesProvider).syncWithCloud(); }, "tax rates reload");
}

}  // namespace orvo
