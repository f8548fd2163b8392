// A product group's kitchen printer, chosen in the group editor of the products page, decides where the
// selling screen prints the kitchen tickets of its products.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/settings/models/print_job_setting.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/widgets/products/management_products_view.h"
#include "features/management/widgets/products/new_group_panel.h"
#include "features/management/widgets/products/new_product_panel.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "integration/test_printers.h"
#include "products_page_fixture.h"

namespace orvo::test {
namespace {

// Starts from the shared TCP test printer and changes only its display name. That name is what the
// tests later compare in the editor's box and in the table cell, while the id is what a group
// stores.
SavedPrinterDevice kitchenPrinterAt(const QString& id, const QString& name, quint16 port) {
  SavedPrinterDevice device = tcpPrinter(id, port);
  device.displayName = name;
  return device;
}

// Drives the products page against two fake thermal printers that listen on ports of their own.
// Counting the jobs each one received tells where a ticket went. openPage() sets up the session,
// the kitchen job, the printers and the page in that order; the other helpers choose a printer,
// read the table's cell and print a ticket through the checkout service.
class GroupKitchenPrinterTest : public ProductsPageFixture {
protected:
  // Both printers must be listening before openPage() runs, because it copies their ports into the
  // saved devices. A port of 0 counts as a failed start and ends the setup.
  void SetUp() override {
    ProductsPageFixture::SetUp();
    ASSERT_NE(kitchenA_.start(), 0);
    ASSERT_NE(kitchenB_.start(), 0);
  }
  void TearDown() override {
    // The saved printers live in the device's settings database, which outlives the test.
    runTask(container().read(printerFacadeProvider)->saveKitchenPrinters({}));
    // The base goes last, since clearing the saved printers above still reads a provider from the
    // container.
    ProductsPageFixture::TearDown();
  }

  // Signed in with the catalogue, the kitchen job on and kitchen printers A and B saved.
  ManagementProductsView* openPage(bool kitchenJobOn = true) {
    signInWithCatalogue();
    // Rebuilds the whole job list with one entry changed: the kitchen job gets the wanted on or
    // off state and the other jobs go back as they were.
    setSettings([kitchenJobOn](AppSettings& settings) {
      QList<PrintJobSetting> jobs = settings.printJobs;
      for (PrintJobSetting& job : jobs) {
        if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job = job.copyWith({.enabled = kitchenJobOn});
      }
      settings = settings.copyWith({.printJobs = jobs});
    });
    // The load is finished before the two printers are saved, so the saved list is not written
    // while a first load is still running.
    const std::shared_ptr<PrinterFacade> printers = container().read(printerFacadeProvider);
    runTask(printers->ensureLoaded());
    runTask(printers->saveKitchenPrinters({kitchenPrinterAt(QStringLiteral("ka"), QStringLiteral("Kitchen A"), kitchenA_.port()),
                                           kitchenPrinterAt(QStringLiteral("kb"), QStringLiteral("Kitchen B"), kitchenB_.port())}));
    // The page opens last, so the printers and the job setting are already in place when it first
    // reads them.
    return openListedPage();
  }

  // Chooses the kitchen printer entry with this id ("" for the default) as a user would.
  static void chooseKotPrinter(NewGroupPanel* panel, const QString& id) {
    // findData() gives -1 for an id the box does not hold. The assertion then leaves this helper
    // only, not the calling test, which goes on with the failure recorded.
    const int at = panel->kotPrinterBox()->findData(id);
    ASSERT_GE(at, 0) << id.toStdString();
    panel->kotPrinterBox()->setCurrentIndex(at);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand to reach whatever listens for a real choice.
    Q_EMIT panel->kotPrinterBox()->activated(at);
  }

  // The text of the product's kitchen printer cell in the page's table.
  static QString kotCell(ManagementProductsView* page, const QString& productName) {
    ManagementTableModel* model = page->table()->model();
    // Columns are found by id rather than by position, so moving a column in the table does not
    // break the tests.
    const QList<ManagementTableColumn> columns = page->table()->columns();
    int nameColumn = -1;
    int kotColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
      if (columns[i].id == QStringLiteral("name")) nameColumn = i;
      if (columns[i].id == QStringLiteral("kotPrinter")) kotColumn = i;
    }
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->data(model->index(row, nameColumn), Qt::DisplayRole).toString() != productName) continue;
      return model->data(model->index(row, kotColumn), Qt::DisplayRole).toString();
    }
    // A text no test printer is named after, so a wait on the cell goes on until the product's row
    // has appeared with the expected printers.
    return QStringLiteral("<not listed>");
  }

  // Prints the product's kitchen ticket as the selling screen does, and answers how many lines printed.
  int printKitchenTicket(const QString& productName) {
    std::optional<Product> sold;
    // Looks the product up in the selling catalogue, not in the page's list, so a product that
    // never reached the selling side is noticed here.
    for (const Product& p : catalogue()) {
      if (p.name == productName) sold = p;
    }
    // An ASSERT cannot be used in a function that returns a value, so the missing product is
    // recorded here and the next line leaves before the empty optional is read.
    EXPECT_TRUE(sold.has_value()) << "not in the selling catalogue: " << productName.toStdString();
    if (!sold) return 0;
    // One cart line gives an answer of 1 however many printers take the ticket: the test of the
    // default also expects 1 while both printers get a job. Where a ticket went is read from the
    // printers' jobs.
    const CartLine line{.id = QStringLiteral("l1"), .product = *sold, .quantity = 1};
    const KitchenPrintAnswer answer =
        runTask(container().read(posCheckoutProvider)->printKitchenFullCart({line}, QStringLiteral("T-1"), QString()));
    EXPECT_FALSE(answer.error.has_value()) << answer.error.value_or(QString()).toStdString();
    return answer.count;
  }

  tools::FakeThermalPrinter kitchenA_;
  tools::FakeThermalPrinter kitchenB_;
};

// Goes the whole way from the group editor to paper: a new group gets printer B, a new product
// lands in that group, and its ticket must reach B alone.
TEST_F(GroupKitchenPrinterTest, ANewGroupWithPrinterBPrintsItsProductsTicketsOnBOnly) {
  ManagementProductsView* page = openPage();
  ASSERT_FALSE(page->listedProducts().isEmpty());
  page->openNewGroup();
  NewGroupPanel* panel = page->groupPanel();
  ASSERT_NE(panel, nullptr);
  // Three entries are the default and the two saved printers. The default stands at index 0 and
  // Kitchen B at index 2, which the text check below relies on.
  ORVO_WAIT_EQ(panel->kotPrinterBox()->count(), 3);
  EXPECT_TRUE(panel->kotPrinterSection()->isVisibleTo(panel));
  EXPECT_EQ(panel->kotPrinterBox()->itemText(2), QStringLiteral("Kitchen B"));
  panel->nameEdit()->setText(QStringLiteral("Soups"));
  chooseKotPrinter(panel, QStringLiteral("kb"));
  saveWindowPicture(QStringLiteral("catalogue/group_editor_en_1280"));
  panel->handleSave();
  ORVO_WAIT_TRUE(page->groupPanel() == nullptr);
  EXPECT_EQ(page->selectedGroup(), QStringLiteral("Soups"));

  // The editor opens while Soups is the selected group, and the check of the group box shows that
  // it starts from that group. The test therefore never chooses a group itself.
  page->openNewProduct();
  NewProductPanel* productPanel = page->productPanel();
  ASSERT_NE(productPanel, nullptr);
  ORVO_WAIT_TRUE(!productPanel->isLoading());
  EXPECT_EQ(productPanel->groupBox()->currentText(), QStringLiteral("Soups"));
  productPanel->nameEdit()->setText(QStringLiteral("Lentil Soup"));
  productPanel->priceEdit()->setText(QStringLiteral("12"));
  productPanel->handleSave();
  ORVO_WAIT_TRUE(page->productPanel() == nullptr);
  // The group stores the id "kb" and the cell shows the printer's name, so this also covers the
  // lookup from id to name.
  ORVO_WAIT_EQ(kotCell(page, QStringLiteral("Lentil Soup")), QStringLiteral("Kitchen B"));

  // The printer is this device's own: a full catalogue refresh from the back end keeps it.
  ASSERT_TRUE(runTask(container().notifier(posCatalogSyncProvider).refreshFromApi()));
  EXPECT_EQ(printKitchenTicket(QStringLiteral("Lentil Soup")), 1);
  // B's job is awaited first, because an empty job list at A would prove nothing while the
  // printing is still under way.
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
  // A ticket for A would have been sent before B's finished; none came.
  EXPECT_TRUE(kitchenA_.jobs().isEmpty());
  // Rules out a ticket that A has begun to receive but not yet counted as a job.
  EXPECT_EQ(kitchenA_.openConnections(), 0);
}

// The way back from one printer to the default: the stored choice must be removed, and the ticket
// must then go to A and B alike.
TEST_F(GroupKitchenPrinterTest, AGroupEditedBackToTheDefaultPrintsOnEveryKitchenPrinter) {
  ManagementProductsView* page = openPage();
  const PosCategory salads = [this] {
    for (const PosCategory& c : runTask(container().future(posCategoriesProvider))) {
      if (c.name == QStringLiteral("Salads")) return c;
    }
    // An empty category stands for "not found" and is caught by the check of its id. The id is
    // kept because the stored category is looked up by it at the end.
    return PosCategory{};
  }();
  ASSERT_FALSE(salads.id.isEmpty());
  // The printer is set through the provider, not the editor, so the test starts from a group that
  // already has one. The same name is passed twice, which leaves the group's name as it is.
  runTask(container().notifier(mgmtProductGroupsProvider)
              .saveCategoryDetails(QStringLiteral("Salads"), QStringLiteral("kb"), QStringLiteral("Salads")));
  QString saladName;
  // Any product of the group will do, since the printer belongs to the group; the last one listed
  // is taken.
  for (const MgmtProduct& p : page->listedProducts()) {
    if (p.group == QStringLiteral("Salads")) saladName = p.name;
  }
  ASSERT_FALSE(saladName.isEmpty());
  ORVO_WAIT_EQ(kotCell(page, saladName), QStringLiteral("Kitchen B"));

  // The group is selected first, as the editor opens for the selected group.
  page->selectGroup(QStringLiteral("Salads"));
  page->openEditGroup();
  ORVO_WAIT_TRUE(page->groupPanel() != nullptr);
  NewGroupPanel* panel = page->groupPanel();
  ORVO_WAIT_EQ(panel->kotPrinterBox()->count(), 3);
  EXPECT_EQ(panel->kotPrinterBox()->currentData().toString(), QStringLiteral("kb"));
  chooseKotPrinter(panel, QString());
  // The default entry carries an empty id, but the draft must hold no printer at all rather than
  // an empty text.
  EXPECT_EQ(panel->buildDraft(), (NewGroupDraft{QStringLiteral("Salads"), std::nullopt}));
  panel->handleSave();
  ORVO_WAIT_TRUE(page->groupPanel() == nullptr);

  // Without a printer of its own the group falls back to the saved kitchen printers, and the cell
  // names them both.
  ORVO_WAIT_EQ(kotCell(page, saladName), QStringLiteral("Kitchen A, Kitchen B"));
  std::optional<QString> cached;
  // The repository is asked as well as the page, so a cell that merely looks right does not hide a
  // printer id still stored with the category.
  for (const PosCategory& c : runTask(container().read(posCatalogRepositoryProvider)->getCategories(kDemoBranch, true))) {
    if (c.id == salads.id) cached = c.kotPrinterId;
  }
  EXPECT_EQ(cached, std::nullopt);
  EXPECT_EQ(printKitchenTicket(saladName), 1);
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
}

// Hiding the choice must not lose it: with the kitchen job off, the draft still carries the
// printer id the group had.
TEST_F(GroupKitchenPrinterTest, TheChoiceHidesWhileTheKitchenJobIsOffAndKeepsTheStoredPrinter) {
  ManagementProductsView* page = openPage(false);
  // The id "gone" matches neither "ka" nor "kb", so the group points at a printer that is not
  // among the saved ones.
  runTask(container().notifier(mgmtProductGroupsProvider)
              .saveCategoryDetails(QStringLiteral("Salads"), QStringLiteral("gone"), QStringLiteral("Salads")));
  page->selectGroup(QStringLiteral("Salads"));
  page->openEditGroup();
  ORVO_WAIT_TRUE(page->groupPanel() != nullptr);
  NewGroupPanel* panel = page->groupPanel();
  // The box is filled even though its section is hidden: the default and the two saved printers.
  ORVO_WAIT_EQ(panel->kotPrinterBox()->count(), 3);
  EXPECT_FALSE(panel->kotPrinterSection()->isVisibleTo(panel));
  // A stored printer that is no longer saved shows as the default entry and is kept.
  EXPECT_EQ(panel->kotPrinterBox()->currentIndex(), 0);
  EXPECT_EQ(panel->buildDraft().kotPrinterId, QStringLiteral("gone"));
  // A refused name: the page's message under the field until the name changes.
  panel->nameEdit()->setText(QStringLiteral("Products"));
  panel->handleSave();
  ORVO_WAIT_TRUE(panel->nameError()->isVisibleTo(panel));
  EXPECT_FALSE(panel->nameError()->text().isEmpty());
  // A refused save leaves the editor open with what was typed.
  EXPECT_NE(page->groupPanel(), nullptr);
  // The added blank is enough to change the text. The message goes on the edit itself, with no
  // second save.
  panel->nameEdit()->setText(QStringLiteral("Salads "));
  EXPECT_FALSE(panel->nameError()->isVisibleTo(panel));
}

}  // namespace
}  // namespace orvo::test
