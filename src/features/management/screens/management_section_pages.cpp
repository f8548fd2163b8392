/*
 * Turns a section id into a new page widget by walking a chain of id comparisons, and supplies the
 * plain coming-soon page that ends the chain. Pages that read program state are built from the
 * container in the arguments, so without a container their ids fall through to the coming-soon
 * page. The company and payment types pages are reached with or without one. The caller gets a
 * widget owned by the parent it passed and has to lay it out itself.
 */
#include "features/management/screens/management_section_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/admin/company_section.h"
#include "features/management/widgets/admin/customers_section.h"
#include "features/management/widgets/admin/users_security_section.h"
#include "features/management/widgets/dashboard/management_dashboard_view.h"
#include "features/management/widgets/invoices/management_invoices_view.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/sessions/management_cashier_sessions_view.h"
#include "features/management/widgets/setup/order_types_section.h"
#include "features/management/widgets/setup/payment_types_section.h"
#include "features/management/widgets/setup/tax_rates_section.h"
#include "features/management/widgets/staff/custom_fields_section.h"
#include "features/management/widgets/staff/shifts_section.h"
#include "features/management/widgets/staff/waiters_section.h"
#include "features/management/widgets/stock/management_stock_view.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

ManagementComingSoon::ManagementComingSoon(bool modern, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("managementComingSoon"));
  label_ = new QLabel(commonLabel(QStringLiteral("coming_soon")), this);
  label_->setObjectName(QStringLiteral("comingSoonText"));
  // Plain text keeps a translation that contains angle brackets or ampersands from being read as
  // markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  QFont font = label_->font();
  font.setPixelSize(modern ? 14 : 16);
  label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, modern ? QColor::fromRgba(0xFF64748B) : QColor::fromRgba(0xFF777777));
  label_->setPalette(palette);
  // The modern look leaves the background unfilled, so the surface the page is placed on shows
  // through.
  if (!modern) {
    setAutoFillBackground(true);
    // The local variable named palette hides the member function, hence the explicit this.
    QPalette background = this->palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_, 1, Qt::AlignCenter);
}

QString ManagementComingSoon::text() const { return label_->text(); }

QWidget* buildManagementSectionPage(const QString& sectionId, const ManagementPageArgs& args, QWidget* parent) {
  if (sectionId == QStringLiteral("products") && args.container) {
    auto* products = new ManagementProductsView(*args.container, args.openNewProduct, parent);
    // The property tells which section the widget was built for. The pages made in the shared
    // container block below, and the company and payment types pages, are returned without it
    // being set here.
    products->setProperty("sectionId", sectionId);
    return products;
  }
  if (sectionId == QStringLiteral("addons") && args.container) {
    auto* addons = new ManagementAddonsView(*args.container, parent);
    addons->setProperty("sectionId", sectionId);
    return addons;
  }
  if (sectionId == QStringLiteral("stock") && args.container) {
    auto* stock = new ManagementStockView(*args.container, parent);
    stock->setProperty("sectionId", sectionId);
    return stock;
  }
  if (sectionId == QStringLiteral("price_lists") && args.container) {
    auto* prices = new ManagementPriceListsView(*args.container, parent);
    prices->setProperty("sectionId", sectionId);
    return prices;
  }
  // These ids share one container test. When the container is null they skip the block, match
  // nothing further down and end as the coming-soon page.
  if (args.container) {
    if (sectionId == QStringLiteral("customers")) {
      return new ManagementCustomersView(*args.container, args.openNewCustomer, parent);
    }
    if (sectionId == QStringLiteral("users")) return new ManagementUsersSecurityView(*args.container, parent);
    if (sectionId == QStringLiteral("invoices")) return new ManagementInvoicesView(*args.container, parent);
    if (sectionId == QStringLiteral("cashier_sessions")) {
      return new ManagementCashierSessionsView(*args.container, parent);
    }
    if (sectionId == QStringLiteral("order_types")) return new ManagementOrderTypesView(*args.container, parent);
    if (sectionId == QStringLiteral("tax_rates")) return new ManagementTaxRatesView(*args.container, parent);
    if (sectionId == QStringLiteral("waiters")) return new ManagementWaitersView(*args.container, parent);
    if (sectionId == QStringLiteral("custom_fields")) return new ManagementCustomFieldsView(*args.container, parent);
    if (sectionId == QStringLiteral("shifts")) return new ManagementShiftsView(*args.container, parent);
  }
  // The cast to QWidget* gives both arms of the conditional one type, since the two dashboard
  // classes are different pointer types.
  if (sectionId == QStringLiteral("dashboard") && args.container) {
    // The modern dashboard lowers the loader the shell raised for it once its report is there.
    QWidget* dashboard = args.modern ? static_cast<QWidget*>(new ManagementModernDashboardView(*args.container, parent))
                                     : new ManagementDashboardView(*args.container, parent);
    dashboard->setProperty("sectionId", sectionId);
    return dashboard;
  }
  // The company page receives the container as a pointer that may be null, so it is not behind a
  // container test like the others.
  if (sectionId == QStringLiteral("company")) {
    return new ManagementCompanyView(parent, args.container);
  }
  if (sectionId == QStringLiteral("payment_types")) return new ManagementPaymentTypesView(parent);
  // Reached by "countries", by an id the chain does not know, and by a container-backed section
  // when no container was given. The result is therefore not null for any id.
  auto* page = new ManagementComingSoon(args.modern, parent);
  page->setProperty("sectionId", sectionId);
  return page;
}

}  // namespace orvo
