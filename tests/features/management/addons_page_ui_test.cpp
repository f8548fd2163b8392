// The add-on groups page against the local back end, signed in as the demo cashier.
#include <gtest/gtest.h>

#include <QSet>

#include <QDialog>
#include <QFontDatabase>
#include <QRawFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/layout/app_adaptive.h"
#include "core/search/product_search_filter_buttons.h"
#include "core/search/product_search_mode_button.h"
#include "core/search/product_search_mode_labels.h"
#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "section_page_fixture.h"

namespace orvo::test {
namespace {

class AddonsPageTest : public ManagementSectionFixture {
protected:
  ManagementAddonsView* openPage(const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    return show<ManagementAddonsView>([this] { return new ManagementAddonsView(container(), screen_); }, language, false,
                                      size);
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
  // A stored group of two options with English names, made through the notifier.
  AddonGroup storeSauces() {
    AddonGroupDraft draft;
    draft.name = QStringLiteral("صلصات");
    draft.nameEn = QStringLiteral("Sauces");
    draft.selectionType = QStringLiteral("Multiple Choice");
    draft.options = {{std::nullopt, QStringLiteral("ثوم"), QStringLiteral("Garlic"), 1.0},
                     {std::nullopt, QStringLiteral("شطة"), QStringLiteral("Chili"), 1.5}};
    (void)runTask(container().future(mgmtAddonGroupsProvider));
    return runTask(container().notifier(mgmtAddonGroupsProvider).saveGroup(draft, std::nullopt));
  }
  const backend::Json* storedGroup(qint64 id) {
    for (const backend::Json& g : records("addon_groups")) {
      if (g.value("id", backend::Json(0)) == id) return &g;
    }
    return nullptr;
  }
  static QString countText(int n) {
    return orvo::tr(QStringLiteral("management.addons.item_count"), {{QStringLiteral("count"), n}});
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

// The group editor has no field for the group's English name: its fields are the group name and each option
// row's name, English name and price. A new group goes without an English name; an edited one keeps its own.
TEST_F(AddonsPageTest, TheGroupEditorHasNoEnglishNameFieldAndKeepsTheStoredOne) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  const QSize sizes[] = {{420, 860}, {1024, 600}, {1366, 768}};
  for (const char* language : {"en", "ar"}) {
    for (const QSize size : sizes) {
      for (bool editing : {false, true}) {
        const QString name = QStringLiteral("%1_%2_%3").arg(editing ? "edit" : "new", QString::fromLatin1(language)).arg(size.width());
        SCOPED_TRACE(name.toStdString());
        ManagementAddonsView* page = openPage(QString::fromLatin1(language), size);
        ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
        if (editing) {
          page->selectNode(sauces.name);
          page->openEditGroup();
        } else {
          page->openNewGroup();
        }
        NewAddonGroupPanel* panel = page->panel();
        ASSERT_TRUE(panel);
        QSet<QLineEdit*> expected{panel->nameEdit()};
        for (int i = 0; i < panel->optionRowCount(); ++i) {
          expected << panel->optionRowName(i) << panel->optionRowNameEn(i) << panel->optionRowPrice(i);
        }
        const QList<QLineEdit*> fields = panel->findChildren<QLineEdit*>();
        EXPECT_EQ(QSet<QLineEdit*>(fields.begin(), fields.end()), expected);
        EXPECT_EQ(panel->optionRowCount(), editing ? 2 : 1);
        if (!editing) {
          panel->nameEdit()->setText(QStringLiteral("Dips"));
          panel->optionRowName(0)->setText(QStringLiteral("Ranch"));
        }
        const AddonGroupDraft draft = panel->buildDraft();
        EXPECT_EQ(draft.nameEn, editing ? std::optional<QString>(QStringLiteral("Sauces")) : std::nullopt);
        saveWindowPicture(QStringLiteral("catalogue/addon_group_editor_") + name);
        delete page_.data();
        window_.reset();
      }
    }
  }
}

// The editor sends the whole group: what it did not change goes back as it was stored.
TEST_F(AddonsPageTest, SavingAGroupUnchangedKeepsItsOptionsEnglishNames) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
  struct Case {
    const char* what;
    bool optionMode;
  };
  for (const Case& c : {Case{"the group", false}, Case{"one option", true}}) {
    page->selectNode(sauces.name);
    page->selectOption(1);
    c.optionMode ? page->openEditOption() : page->openEditGroup();
    ASSERT_TRUE(page->panel()) << c.what;
    if (!c.optionMode) {
      ASSERT_EQ(page->panel()->optionRowCount(), 2) << c.what;
      EXPECT_EQ(page->panel()->optionRowNameEn(0)->text(), QStringLiteral("Garlic")) << c.what;
    } else {
      EXPECT_EQ(page->panel()->optionNameEnEdit()->text(), QStringLiteral("Chili")) << c.what;
    }
    page->panel()->requestSave();
    ORVO_WAIT_TRUE(page->panel() == nullptr);
    const backend::Json* stored = storedGroup(sauces.id);
    ASSERT_NE(stored, nullptr) << c.what;
    EXPECT_EQ(stored->value("name_en", std::string()), "Sauces") << c.what;
    const backend::Json options = stored->value("options", backend::Json::array());
    ASSERT_EQ(options.size(), 2u) << c.what;
    EXPECT_EQ(options[0].value("name_en", std::string()), "Garlic") << c.what;
    EXPECT_EQ(options[1].value("name_en", std::string()), "Chili") << c.what;
    EXPECT_EQ(options[1].value("price", 0.0), 1.5) << c.what;
  }
  // A changed English name is sent as typed.
  page->selectNode(sauces.name);
  page->openEditGroup();
  page->panel()->optionRowNameEn(0)->setText(QStringLiteral(" Garlic dip "));
  page->panel()->requestSave();
  ORVO_WAIT_TRUE(page->panel() == nullptr);
  EXPECT_EQ(storedGroup(sauces.id)->at("options")[0].value("name_en", std::string()), "Garlic dip");
}

TEST_F(AddonsPageTest, ANewGroupStartsWithOneRowAndIsRefusedWithoutANamedOption) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  page->openNewGroup();
  NewAddonGroupPanel* panel = page->panel();
  ASSERT_TRUE(panel);
  ASSERT_EQ(panel->optionRowCount(), 1);
  EXPECT_EQ(panel->optionRowPrice(0)->text(), QStringLiteral("0"));
  // The last row cannot be removed; a second row brings the buttons back on every row.
  EXPECT_EQ(panel->removeButtonsShown(), 0);
  panel->addOptionRow();
  EXPECT_EQ(panel->removeButtonsShown(), 2);
  panel->removeOptionRow(0);
  EXPECT_EQ(panel->optionRowCount(), 1);
  EXPECT_EQ(panel->removeButtonsShown(), 0);
  panel->removeOptionRow(0);
  EXPECT_EQ(panel->optionRowCount(), 1);

  // A row with an English name and a price but no name is left out, so nothing is left.
  const std::size_t writes = addonWrites();
  panel->nameEdit()->setText(QStringLiteral("Sizes"));
  panel->optionRowNameEn(0)->setText(QStringLiteral("Large"));
  panel->optionRowPrice(0)->setText(QStringLiteral("3"));
  panel->requestSave();
  ORVO_WAIT_TRUE(panel->errorLabel()->isVisible());
  EXPECT_EQ(panel->errorLabel()->text(), orvo::tr(QStringLiteral("management.addons.option_required")));
  EXPECT_EQ(addonWrites(), writes);
  // Typing in the name clears the message; with a named row the group is stored.
  panel->nameEdit()->setText(QStringLiteral("Sizes "));
  EXPECT_FALSE(panel->errorLabel()->isVisible());
  panel->optionRowName(0)->setText(QStringLiteral("كبير"));
  panel->requestSave();
  ORVO_WAIT_TRUE(page->panel() == nullptr);
  ORVO_WAIT_TRUE(idOf(page, QStringLiteral("Sizes")).has_value());
  const std::optional<qint64> id = idOf(page, QStringLiteral("Sizes"));
  const backend::Json options = storedGroup(*id)->value("options", backend::Json::array());
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].value("name_en", std::string()), "Large");
  EXPECT_EQ(options[0].value("price", 0.0), 3.0);
}

// A save the back end refuses says why once, in the message bar at the bottom; the editor keeps its input
// and shows no second copy under the group name.
TEST_F(AddonsPageTest, ARefusedSaveSaysWhyOnceInTheMessageBar) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  const std::string refusal = "You are not allowed to manage add-on groups.";
  backend().failNext("POST", branchPath("addon-groups"), 403, backend::Json{{"message", refusal}});
  page->openNewGroup();
  NewAddonGroupPanel* panel = page->panel();
  ASSERT_TRUE(panel);
  panel->nameEdit()->setText(QStringLiteral("Toppings"));
  panel->optionRowName(0)->setText(QStringLiteral("Olives"));
  panel->requestSave();
  ORVO_WAIT_TRUE(page->messageBar()->isVisible());
  EXPECT_TRUE(page->messageBar()->text().contains(QString::fromStdString(refusal))) << page->messageBar()->text().toStdString();
  ORVO_WAIT_TRUE(!page->isSaving());
  ASSERT_EQ(page->panel(), panel);
  EXPECT_FALSE(panel->errorLabel()->isVisible()) << panel->errorLabel()->text().toStdString();
  EXPECT_EQ(panel->nameEdit()->text(), QStringLiteral("Toppings"));
}

TEST_F(AddonsPageTest, TheEditorRefusesAmountsBeyondWhatMoneyHoldsAndCleansNames) {
  signInWithCatalogue();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(!page->groups().isEmpty());
  page->openNewGroup();
  NewAddonGroupPanel* panel = page->panel();
  panel->nameEdit()->setText(QStringLiteral("Ex[0mtras") + QChar(0));
  panel->optionRowName(0)->setText(QStringLiteral("Cheese"));
  struct Case {
    QString price;
    bool saves;
    std::optional<CatalogueAmountProblem> problem;
  };
  const Case cases[] = {
      {QStringLiteral("99999999999999999999"), false, CatalogueAmountProblem::tooLarge},
      {QStringLiteral("abc"), false, CatalogueAmountProblem::notANumber},
      {QStringLiteral(" 2.5 "), true, std::nullopt},
  };
  for (const Case& c : cases) {
    panel->optionRowPrice(0)->setText(c.price);
    EXPECT_EQ(panel->canSave(), c.saves) << c.price.toStdString();
    EXPECT_EQ(panel->priceErrorLabel()->isVisible(), !c.saves) << c.price.toStdString();
    if (c.problem) {
      EXPECT_EQ(panel->priceErrorLabel()->text(), catalogueAmountMessage(*c.problem));
    }
  }
  const AddonGroupDraft draft = panel->buildDraft();
  EXPECT_EQ(draft.name, QStringLiteral("Ex[0mtras"));
  ASSERT_EQ(draft.options.size(), 1u);
  EXPECT_EQ(draft.options[0].name, QStringLiteral("Cheese"));
  EXPECT_DOUBLE_EQ(draft.options[0].price, 2.5);
  panel->nameEdit()->setText(QString(300, QLatin1Char('n')));
  EXPECT_EQ(panel->buildDraft().name.size(), kMaxCatalogueNameLength);

  // In option mode too.
  page->closePanels();
  page->selectNode(page->groups().first().name);
  page->openNewOption();
  ASSERT_TRUE(page->panel());
  page->panel()->optionNameEdit()->setText(QStringLiteral("Olives"));
  page->panel()->optionPriceEdit()->setText(QStringLiteral("1000000000"));
  EXPECT_FALSE(page->panel()->canSave());
  EXPECT_TRUE(page->panel()->priceErrorLabel()->isVisible());
}

TEST_F(AddonsPageTest, TheFilterBarSearchesByModeAndCountsWhatItLists) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  ManagementAddonsView* page = openPage();
  ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
  const int groups = static_cast<int>(page->groups().size());
  ORVO_WAIT_EQ(page->countLabel()->text(), countText(groups));
  struct Case {
    const char* what;
    ProductSearchMode mode;
    QString query;
    bool inSauces;  // at the root: is the group listed; inside it: are both options listed
    int optionsInSauces;
  };
  const std::vector<Case> cases = {
      {"an option's English name, wildcard", ProductSearchMode::wildcard, QStringLiteral("chili"), true, 1},
      {"an option's English name, by name", ProductSearchMode::name, QStringLiteral("chili"), false, 1},
      {"the group's English name, by name", ProductSearchMode::name, QStringLiteral("SAUCES"), true, 0},
      {"the id's digits, by code", ProductSearchMode::code, QString::number(sauces.id), true, 0},
      {"the name, by code", ProductSearchMode::code, QStringLiteral("Sauces"), false, 0},
  };
  for (const Case& c : cases) {
    page->selectNode(kAddonRootNode);
    for (ProductSearchModeButton* b : page->searchModes()->findChildren<ProductSearchModeButton*>()) {
      if (b->mode() == c.mode) click(b);
    }
    EXPECT_EQ(page->searchModes()->currentMode(), c.mode) << c.what;
    EXPECT_EQ(page->searchField()->placeholderText(),
              ProductSearchModeLabels::placeholder(c.mode, true, QStringLiteral("addons")))
        << c.what;
    page->setQuery(c.query);
    EXPECT_EQ(page->table()->visibleKeys().contains(QString::number(sauces.id)), c.inSauces) << c.what;
    EXPECT_EQ(page->countLabel()->text(), countText(page->itemCount())) << c.what;
    EXPECT_EQ(page->itemCount(), page->table()->matchingRowCount()) << c.what;
    page->selectNode(sauces.name);
    EXPECT_EQ(page->itemCount(), c.optionsInSauces) << c.what;
    EXPECT_EQ(page->countLabel()->text(), countText(c.optionsInSauces)) << c.what;
  }

  // An empty list says so while nothing is searched; a search of it shows the empty table.
  page->selectNode(kAddonRootNode);
  page->setQuery(QString());
  container().notifier(mgmtAddonGroupsProvider).setState(AsyncValue<QList<AddonGroup>>::data({}));
  ORVO_WAIT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(page->emptyLabel()->text(), orvo::tr(QStringLiteral("management.addons.empty")));
  EXPECT_FALSE(page->table()->isVisible());
  EXPECT_EQ(page->countLabel()->text(), countText(0));
  page->setQuery(QStringLiteral("x"));
  EXPECT_FALSE(page->emptyLabel()->isVisible());
  EXPECT_TRUE(page->table()->isVisible());
  EXPECT_EQ(page->countLabel()->text(), countText(0));
}

TEST_F(AddonsPageTest, OnAPhoneTheChipsStandInForTheTreeAndTheFilterBarStacks) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  ManagementAddonsView* page = openPage(QStringLiteral("en"), {420, 800});
  ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
  auto* split = static_cast<ProductGroupSplit*>(page->browser());
  ORVO_WAIT_TRUE(split->isStacked() && split->chips() != nullptr && split->chips()->isVisible());
  ProductGroupChips* chips = split->chips();
  ASSERT_FALSE(chips->values().isEmpty());
  EXPECT_EQ(chips->values().first(), kAddonRootNode);
  EXPECT_TRUE(chips->values().contains(sauces.name));
  ASSERT_GT(chips->values().size(), 1);
  const QString first = chips->values().at(1);
  click(chips->chip(1));
  ORVO_WAIT_EQ(page->selectedNode(), first);
  EXPECT_EQ(page->selectedGroupId(), idOf(page, first));
  // The first chip is the page's own root: it brings the groups back.
  click(split->chips()->chip(0));
  ORVO_WAIT_EQ(page->selectedNode(), kAddonRootNode);
  EXPECT_FALSE(page->selectedGroupId().has_value());
  // The mode buttons, then the field, then the count, one under the other.
  ORVO_WAIT_TRUE(page->searchModes()->geometry().bottom() <= page->searchField()->geometry().top());
  EXPECT_LE(page->searchField()->geometry().bottom(), page->countLabel()->geometry().top());
  saveWindowPicture(QStringLiteral("catalogue/addons_phone_en_420"));
}

// A group named with 255 letters gets a chip no wider than a phone's strip, its name cut with "…".
TEST_F(AddonsPageTest, OnAPhoneALongGroupNamesChipIsCutWithAnEllipsis) {
  signInWithCatalogue();
  AddonGroupDraft draft;
  draft.name = QString(255, QLatin1Char('W'));
  draft.selectionType = QStringLiteral("Single Choice");
  draft.options = {{std::nullopt, QStringLiteral("One"), std::nullopt, 1.0}};
  (void)runTask(container().future(mgmtAddonGroupsProvider));
  const AddonGroup group = runTask(container().notifier(mgmtAddonGroupsProvider).saveGroup(draft, std::nullopt));
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    ManagementAddonsView* page = openPage(QString::fromLatin1(language), {420, 860});
    ORVO_WAIT_TRUE(idOf(page, group.name).has_value());
    auto* split = static_cast<ProductGroupSplit*>(page->browser());
    ORVO_WAIT_TRUE(split->isStacked() && split->chips() != nullptr && split->chips()->isVisible());
    const qsizetype at = split->chips()->values().indexOf(group.name);
    ASSERT_GE(at, 0);
    QWidget* chip = split->chips()->chip(static_cast<int>(at));
    EXPECT_LE(chip->width(), 420 - 40);
    const QString shown = chip->property("shownLabel").toString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(chip->fontMetrics().horizontalAdvance(shown) + 40, chip->width());
    saveWindowPicture(QStringLiteral("catalogue/addons_long_chip_%1_420").arg(QLatin1String(language)));
    delete page_.data();
    window_.reset();
  }
}

// A name longer than its field reads from its first letter in the editor, in both modes and languages.
TEST_F(AddonsPageTest, TheEditorShowsALongNameFromItsStart) {
  signInWithCatalogue();
  AddonGroupDraft draft;
  draft.name = QStringLiteral("Sauces for the grilled platters and the family boxes");
  draft.nameEn = QStringLiteral("Sauces for the grilled platters and the family boxes");
  draft.selectionType = QStringLiteral("Multiple Choice");
  draft.options = {{std::nullopt, QStringLiteral("Extra garlic sauce with lemon, fresh parsley, toasted sesame and a little chilli oil on the side"),
                    QStringLiteral("Extra garlic sauce with lemon, fresh parsley, toasted sesame and a little chilli oil on the side"), 1.0}};
  (void)runTask(container().future(mgmtAddonGroupsProvider));
  const AddonGroup group = runTask(container().notifier(mgmtAddonGroupsProvider).saveGroup(draft, std::nullopt));
  for (const char* language : {"en", "ar"}) {
    for (const bool optionMode : {false, true}) {
      SCOPED_TRACE(testing::Message() << language << (optionMode ? " option" : " group"));
      ManagementAddonsView* page = openPage(QString::fromLatin1(language), {1024, 600});
      // The program's families, as its root view sets them.
      QFont families = screen_->font();
      families.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")});
      screen_->setFont(families);
      ORVO_WAIT_TRUE(idOf(page, group.name).has_value());
      page->selectNode(group.name);
      page->selectOption(0);
      optionMode ? page->openEditOption() : page->openEditGroup();
      ASSERT_TRUE(page->panel());
      ASSERT_TRUE(waitUntilStill(window_.get()));
      int long_ = 0;
      for (QLineEdit* field : page->panel()->findChildren<QLineEdit*>()) {
        if (!field->isVisible() || field->fontMetrics().horizontalAdvance(field->text()) <= field->width()) continue;
        ++long_;
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->cursorPosition(), 0);
        // The first letter is in view: the cursor before it lies inside the field.
        const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GE(cursor.left(), 0);
        EXPECT_LT(cursor.left(), field->width() / 2);
      }
      EXPECT_GT(long_, 0);
      // The editor's title is drawn in the program's families, so its Arabic letters take the program's
      // Arabic face, not the bare default's fallback that spaces them apart.
      auto* title = page->panel()->findChild<QLabel*>(QStringLiteral("editorTitle"));
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->font().families(), families.families());
      QFont programArabic = families;
      programArabic.setPixelSize(title->font().pixelSize());
      programArabic.setWeight(title->font().weight());
      EXPECT_EQ(QRawFont::fromFont(title->font(), QFontDatabase::Arabic).familyName(),
                QRawFont::fromFont(programArabic, QFontDatabase::Arabic).familyName())
          << title->text().toStdString();
      saveWindowPicture(QStringLiteral("catalogue/addon_editor_long_%1_%2")
                            .arg(QLatin1String(language), optionMode ? QStringLiteral("option") : QStringLiteral("group")));
      delete page_.data();
      window_.reset();
    }
  }
}

// Only the modern look heads the groups and options tables with a header row.
TEST_F(AddonsPageTest, OnlyTheModernTablesHaveAHeaderRow) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  for (const bool modern : {false, true}) {
    auto* page = show<ManagementAddonsView>([this] { return new ManagementAddonsView(container(), screen_); },
                                            QStringLiteral("en"), modern);
    ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
    ORVO_WAIT_TRUE(page->table()->isVisible());
    EXPECT_EQ(page->table()->header()->isVisible(), modern) << "groups, modern " << modern;
    page->selectNode(sauces.name);
    ORVO_WAIT_EQ(page->table()->matchingRowCount(), 2);
    EXPECT_EQ(page->table()->header()->isVisible(), modern) << "options, modern " << modern;
    delete page_.data();
    window_.reset();
  }
}

// Rows are 40 high in both looks; name and the second text column split what the fixed columns leave,
// 3 to 2, whatever the page's width.
TEST_F(AddonsPageTest, RowsAre40HighInBothLooksAndTheTextColumnsShareTheSpareWidth) {
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  for (const bool modern : {false, true}) {
    for (const int width : {1024, 1366}) {
      SCOPED_TRACE(testing::Message() << "modern " << modern << ", " << width << " wide");
      auto* page = show<ManagementAddonsView>([this] { return new ManagementAddonsView(container(), screen_); },
                                              QStringLiteral("en"), modern, QSize(width, 768));
      ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
      ORVO_WAIT_TRUE(page->table()->isVisible() && page->table()->matchingRowCount() > 0);
      const struct {
        const char* second;
        QStringList fixed;
        QList<int> widths;
      } tables[] = {{"selection", {"required", "options", "active"}, {56, 48, 56}}, {"en", {"price"}, {80}}};
      for (const auto& t : tables) {
        if (QLatin1String(t.second) == QLatin1String("en")) {
          page->selectNode(sauces.name);
          ORVO_WAIT_EQ(page->table()->matchingRowCount(), 2);
        }
        ManagementTable* table = page->table();
        ORVO_WAIT_TRUE(table->shownWidth(QStringLiteral("name")) > 100);
        EXPECT_EQ(table->view()->rowHeight(0), 41) << t.second;  // 40 and the row's divider
        int fixed = 0;
        for (int i = 0; i < t.fixed.size(); ++i) {
          EXPECT_EQ(table->shownWidth(t.fixed[i]), t.widths[i]) << t.fixed[i].toStdString();
          fixed += t.widths[i];
        }
        const int name = table->shownWidth(QStringLiteral("name"));
        const int second = table->shownWidth(QLatin1String(t.second));
        EXPECT_NEAR(name + second + fixed, table->view()->viewport()->width(), 1) << t.second;
        EXPECT_NEAR(name * 2.0, second * 3.0, 3.0) << t.second << ": " << name << " to " << second;
      }
      delete page_.data();
      window_.reset();
    }
  }
}

class AddonsToolbarAtSize : public AddonsPageTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// The group tools keep their place and their width when a group is chosen and the option tools appear, so
// a tap where "edit_group" stood opens the group editor, never the delete question.
TEST_P(AddonsToolbarAtSize, TheGroupToolsStayPutWhenAGroupIsChosen) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size(std::get<1>(GetParam()), std::get<2>(GetParam()));
  signInWithCatalogue();
  const AddonGroup sauces = storeSauces();
  ManagementAddonsView* page = openPage(language, size);
  ORVO_WAIT_TRUE(idOf(page, sauces.name).has_value());
  ManagementToolbarRow* toolbar = page->toolbar();
  waitUntilStill(window_.get());
  const qreal width = AppAdaptive::scale(toolbar, size.width() < 768 ? 64 : 76, 52);
  auto place = [toolbar](const char* id) {
    ManagementToolButton* button = toolbar->button(QString::fromLatin1(id));
    return button ? QRect(button->mapTo(toolbar, QPoint(0, 0)), button->size()) : QRect();
  };
  const QRect edit = place("edit_group");
  const QRect remove = place("delete_group");
  EXPECT_NEAR(edit.width(), width, 1.0);
  EXPECT_NEAR(remove.width(), width, 1.0);

  page->selectNode(sauces.name);
  ORVO_WAIT_TRUE(toolbar->button(QStringLiteral("new_option")) != nullptr);
  waitUntilStill(window_.get());
  EXPECT_EQ(place("edit_group"), edit);
  EXPECT_EQ(place("delete_group"), remove);
  if (auto* chips = static_cast<ProductGroupSplit*>(page->browser())->chips(); size.width() < 768) {
    // On a phone every chip stands whole above the strip's scroll bar, and the chosen one is in view.
    ASSERT_NE(chips, nullptr);
    const int chosen = static_cast<int>(chips->values().indexOf(sauces.name));
    ASSERT_GE(chosen, 0);
    QWidget* viewport = chips->chip(0)->parentWidget()->parentWidget();
    const auto inView = [&](int i) { return QRect(chips->chip(i)->mapTo(viewport, QPoint(0, 0)), chips->chip(i)->size()); };
    for (int i = 0; i < chips->values().size(); ++i) {
      EXPECT_GE(inView(i).top(), 0) << i;
      EXPECT_LE(inView(i).bottom(), viewport->height() - 1) << i << ": cut by the scroll bar";
    }
    ORVO_WAIT_TRUE(viewport->rect().contains(inView(chosen))) << "the chosen chip lies out of view";
  }
  saveWindowPicture(QStringLiteral("catalogue/addons_group_chosen_%1_%2").arg(language).arg(size.width()));

  const QPoint tap = toolbar->mapTo(window_.get(), edit.center());
  QWidget* hit = window_->childAt(tap);
  ASSERT_NE(hit, nullptr);
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window_.get(), tap));
  ORVO_WAIT_TRUE(page->panel() != nullptr);
  EXPECT_FALSE(page->panel()->optionMode());
  EXPECT_EQ(page->panel()->groupId(), sauces.id);
  EXPECT_EQ(shown<QDialog>(QStringLiteral("deleteAddonGroupDialog")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AddonsToolbarAtSize,
                         ::testing::Values(std::make_tuple("en", 1366, 768), std::make_tuple("ar", 1366, 768),
                                           std::make_tuple("en", 1024, 600), std::make_tuple("ar", 1024, 600),
                                           std::make_tuple("en", 420, 860), std::make_tuple("ar", 420, 860)));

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
