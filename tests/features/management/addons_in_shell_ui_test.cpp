// The add-on groups page inside the back office's shells, where the navigation takes part of the window:
// the page lays itself out by the window's width, and its editor stays inside the window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "core/search/product_search_filter_buttons.h"
#include "features/management/screens/management_shell.h"
#include "features/management/widgets/addons/management_addons_view.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "section_page_fixture.h"

namespace orvo::test {
namespace {

class AddonsInShellTest : public ManagementSectionFixture {
protected:
  void TearDown() override {
    delete shell_.data();
    ManagementSectionFixture::TearDown();
  }
  ManagementAddonsView* openAddons(bool modern, const QString& language, QSize size) {
    delete shell_.data();
    ManagementShellOptions options;
    options.initialSection = QStringLiteral("addons");
    options.modern = modern;
    shell_ = show<ManagementShell>([&] { return createManagementShell(container(), options, screen_); }, language,
                                   false, size);
    EXPECT_TRUE(QTest::qWaitFor([this] { return shell_->findChild<ManagementAddonsView*>() != nullptr; }, 15000));
    auto* page = shell_->findChild<ManagementAddonsView*>();
    if (page) {
      EXPECT_TRUE(QTest::qWaitFor([page] { return !page->groups().isEmpty(); }, 15000));
    }
    return page;
  }
  // The widget's box in window coordinates.
  QRect inWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
  }

  QPointer<ManagementShell> shell_;
};

struct Place {
  const char* language;
  bool modern;
  int width;
  int height;
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << (p.modern ? "modern " : "classic ") << p.language << ' ' << p.width;
}

class AddonsAtWindowWidth : public AddonsInShellTest, public ::testing::WithParamInterface<Place> {};

// At a desktop window the page is no phone, however much of the window the navigation takes: the filter
// bar stands in one row, and a new group's editor opens beside the toolbar and the tree. Every field of the
// editor lies inside the window, and what the editor cannot show scrolls into view.
TEST_P(AddonsAtWindowWidth, TheDesktopPageKeepsItsToolbarTreeAndEditorInsideTheWindow) {
  const Place& p = GetParam();
  signInWithCatalogue();
  ManagementAddonsView* page = openAddons(p.modern, QString::fromLatin1(p.language), QSize(p.width, p.height));
  ASSERT_NE(page, nullptr);
  waitUntilStill(window_.get());
  EXPECT_EQ(page->searchModes()->mapTo(page, QPoint(0, 0)).y(), page->searchField()->mapTo(page, QPoint(0, 0)).y())
      << "the filter bar is stacked as on a phone";
  EXPECT_FALSE(static_cast<ProductGroupSplit*>(page->browser())->isStacked());

  page->openNewGroup();
  ASSERT_NE(page->panel(), nullptr);
  waitUntilStill(window_.get());
  EXPECT_TRUE(page->toolbar()->isVisible());
  EXPECT_TRUE(page->browser()->isVisible());
  // An option's names show whole, however narrow the editor.
  NewAddonGroupPanel* panel = page->panel();
  const QString name = QStringLiteral("Chili sauce");
  for (QLineEdit* field : {panel->optionRowName(0), panel->optionRowNameEn(0)}) {
    ASSERT_NE(field, nullptr);
    field->setText(name);
    field->setCursorPosition(0);
  }
  waitUntilStill(window_.get());
  // Nothing of the form is squeezed to make room: it scrolls.
  for (ManagementSplitToggle* toggle : panel->findChildren<ManagementSplitToggle*>()) {
    EXPECT_GE(toggle->height(), toggle->sizeHint().height()) << toggle->accessibleName().toStdString();
  }
  for (QLineEdit* field : {panel->optionRowName(0), panel->optionRowNameEn(0)}) {
    // The text, the field's padding and its border on both sides.
    EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(name) + 2 * 12)
        << field->objectName().toStdString() << " is " << field->width() << " px wide";
  }
  saveWindowPicture(QStringLiteral("catalogue/addons_shell_new_group_%1_%2_%3")
                        .arg(p.modern ? "modern" : "classic", QLatin1String(p.language))
                        .arg(p.width));

  // The editor stands inside the window, its fields inside its view (what lies beyond reached by a scroll
  // bar), and at these widths its fields fit its width.
  const QRect window = window_->rect();
  EXPECT_TRUE(window.contains(inWindow(page->panel()))) << "the editor runs past the window";
  auto* scroll = page->panel()->findChild<QScrollArea*>(QStringLiteral("editorBodyScroll"));
  ASSERT_NE(scroll, nullptr);
  const QRect viewport = inWindow(scroll->viewport());
  EXPECT_TRUE(window.contains(viewport));
  for (QLineEdit* field : page->panel()->findChildren<QLineEdit*>()) {
    if (!field->isVisibleTo(page->panel())) continue;
    const QRect box = inWindow(field);
    EXPECT_GE(box.left(), viewport.left()) << field->objectName().toStdString() << " is cut at the left";
    EXPECT_LE(box.right(), viewport.right()) << field->objectName().toStdString() << " is cut at the right";
    if (box.bottom() > viewport.bottom()) {
      EXPECT_TRUE(scroll->verticalScrollBar()->isVisible())
          << field->objectName().toStdString() << " is cut off with no scroll bar";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, AddonsAtWindowWidth,
                         ::testing::Values(Place{"en", true, 1024, 600}, Place{"ar", true, 1024, 600},
                                           Place{"en", false, 1024, 600}, Place{"ar", false, 1024, 600},
                                           Place{"en", true, 1366, 768}, Place{"ar", false, 1366, 768}));

}  // namespace
}  // namespace orvo::test
