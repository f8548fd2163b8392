// The add-on groups page against the local back end, signed in as the demo cashier.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/shared/management_table.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {
namespace {

class AddonsPageTest : public SellingUiFixture {
protected:
  ManagementAddonsView* openPage(const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    openWindow(language, size);
    auto* layout = new QVBoxLayout(screen_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementAddonsView(container(), screen_);
    layout->addWidget(page);
    page->show();
    return page;
  }
  std::size_t addonWrites() {
    std::size_t n = 0;
    for (const backend::HttpRequest& r : backend().requests()) {
      n += r.method != "GET" && r.path.startsWith(branchPath("addon-groups"));
    }
    return n;
  }
  std::optional<qint64> idOf(ManagementAddonsView* page, const QString& name) {
    for (const AddonGroup& g : page->groups()) {
      if (g.name == name) return g.id;
    }
    return std::nullopt;
  }
};

TEST_F(AddonsPageTest, SaucesGetsGarlicAndIsDeletedByIdWithItsEditor) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  page->openNewGroup();
  ASSERT_TRUE(page->panel());
  page->panel()->nameEdit()->setText(QStringLiteral("Sauces"));
  page->panel()->addOptionRow(QStringLiteral("Garlic"), QStringLiteral("1.00"));
  page->panel()->requestSave();
  ORVO_WAIT_TRUE(page->panel() == nullptr);
  EXPECT_EQ(page->selectedNode(), QStringLiteral("Sauces"));
  ORVO_WAIT_EQ(page->table()->matchingRowCount(), 1);
  EXPECT_EQ(page->table()->model()->data(page->table()->model()->index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Garlic"));
  bool stored = false;
  for (const auto& g : records("addon_groups")) stored = stored || g.value("name", "") == "Sauces";
  EXPECT_TRUE(stored);
  saveWindowPicture(QStringLiteral("catalogue/addons_sauces_en_1280"));

  // Deleting the group, with its editor open, deletes it by id and closes the editor.
  const std::optional<qint64> id = idOf(page, QStringLiteral("Sauces"));
  ASSERT_TRUE(id);
  page->openEditGroup();
  ASSERT_TRUE(page->panel());
  page->deleteSelectedGroup();
  ORVO_WAIT_TRUE(shown<QPushButton>(QStringLiteral("confirm")) != nullptr);
  click(shown<QPushButton>(QStringLiteral("confirm")));
  ORVO_WAIT_TRUE(!idOf(page, QStringLiteral("Sauces")).has_value());
  EXPECT_FALSE(requestsTo(branchPath("addon-groups") + QLatin1Char('/') + QString::number(*id)).empty());
  EXPECT_EQ(page->panel(), nullptr);
  EXPECT_EQ(page->selectedNode(), kAddonRootNode);
}

TEST_F(AddonsPageTest, ANameInUseIsRefusedWithItsMessage) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  const QString taken = page->groups().first().name;
  const std::size_t writes = addonWrites();
  for (const QString& name : {QStringLiteral(" ") + taken.toUpper() + QStringLiteral(" "), kAddonRootNode}) {
    page->openNewGroup();
    page->panel()->nameEdit()->setText(name);
    page->panel()->requestSave();
    ORVO_WAIT_TRUE(page->panel()->errorLabel()->isVisible());
    EXPECT_FALSE(page->panel()->errorLabel()->text().isEmpty());
    EXPECT_FALSE(page->isSaving());
  }
  EXPECT_EQ(addonWrites(), writes);
}

TEST_F(AddonsPageTest, AnOptionEditorOfAVanishedGroupSavesNothing) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  const AddonGroup group = page->groups().first();
  page->selectNode(group.name);
  page->openNewOption();
  ASSERT_TRUE(page->panel());
  page->panel()->optionNameEdit()->setText(QStringLiteral("Extra cheese"));
  page->panel()->optionPriceEdit()->setText(QStringLiteral("2"));
  runTask(container().notifier(mgmtAddonGroupsProvider).deleteGroup(group.id));
  ORVO_WAIT_TRUE(!idOf(page, group.name).has_value());
  const std::size_t writes = addonWrites();
  if (page->panel()) {
    page->saveFromPanel();
    settle();
    EXPECT_TRUE(page->panel() == nullptr || page->panel()->errorLabel()->isVisible());
  }
  EXPECT_EQ(addonWrites(), writes);
  for (const auto& g : records("addon_groups")) EXPECT_NE(g.value("id", 0), group.id);
}

TEST_F(AddonsPageTest, Pictures) {
  for (const char* language : {"en", "ar"}) {
    signInWithCatalogue();
    ManagementAddonsView* page = openPage(QString::fromLatin1(language));
    ORVO_WAIT_TRUE(!page->groups().isEmpty());
    page->selectNode(page->groups().first().name);
    page->openEditGroup();
    saveWindowPicture(QStringLiteral("catalogue/addons_%1_1280").arg(QString::fromLatin1(language)));
    window_.reset();
  }
}

}  // namespace
}  // namespace orvo::test
