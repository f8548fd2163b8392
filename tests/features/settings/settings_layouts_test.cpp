// Where the settings page puts things on a right-to-left screen and in a narrow one: the navigation's
// entries read from the start edge in both looks and in the phone's drawer, whose backdrop lets the page
// show through, and the modern printer panel keeps its fields inside its edge at 1024 pixels.
#include "settings_ui_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>

#include "core/settings/providers/app_settings_notifier.h"
#include "features/settings/views/printer_connect_dialog.h"
#include "features/settings/widgets/settings_controls.h"
#include "features/settings/widgets/settings_navigation.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

class SettingsLayoutsTest : public SettingsUiFixture {
protected:
  void storeLayout(const char* layout) {
    AppSettings settings = container().read(appSettingsProvider);
    settings.layout = QString::fromLatin1(layout);
    settings.printJobs[0].enabled = true;
    runTask(container().notifier(appSettingsProvider).save(settings));
  }
  // The box of `widget` in the coordinates of `frame`.
  static QRect boxIn(const QWidget* widget, const QWidget* frame) {
    return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
  }
  // Each shown entry's icon and name stand together at its start edge: right in Arabic, left in English.
  static void expectEntriesReadFromTheStart(const QWidget* holder, bool rightToLeft) {
    int checked = 0;
    for (const SettingsNavEntry* entry : holder->findChildren<SettingsNavEntry*>()) {
      if (!entry->isVisible()) continue;
      SCOPED_TRACE(entry->objectName().toStdString());
      const QRect label = boxIn(entry->label(), entry);
      const int fromStart = rightToLeft ? entry->width() - 1 - label.right() : label.left();
      const int fromEnd = rightToLeft ? label.left() : entry->width() - 1 - label.right();
      const int iconRoom = entry->mark() ? entry->mark()->width() + 8 : 0;
      EXPECT_LE(fromStart, iconRoom + 16) << "the name does not start at the start edge";
      EXPECT_GT(fromEnd, fromStart) << "the name sits towards the end edge";
      if (entry->mark()) {
        const QRect icon = boxIn(entry->mark(), entry);
        EXPECT_TRUE(rightToLeft ? icon.left() >= label.right() : icon.right() <= label.left())
            << "the icon is not before the name";
      }
      ++checked;
    }
    EXPECT_EQ(checked, settingsNavItems().size());
  }
};

struct NavigationPlace {
  const char* layout;
  const char* language;
  QSize size;
  const char* holder;
};

std::ostream& operator<<(std::ostream& out, const NavigationPlace& p) {
  return out << p.layout << ' ' << p.language << ' ' << p.size.width();
}

class SettingsNavigationPlaces : public SettingsLayoutsTest, public ::testing::WithParamInterface<NavigationPlace> {};

TEST_P(SettingsNavigationPlaces, TheNavigationReadsFromTheStartEdge) {
  const NavigationPlace& p = GetParam();
  storeLayout(p.layout);
  openSettings({}, QString::fromLatin1(p.language), p.size);
  waitLoaded();
  QWidget* holder = waitShown(QString::fromLatin1(p.holder));
  ASSERT_NE(holder, nullptr);
  expectEntriesReadFromTheStart(holder, QLatin1String(p.language) == QLatin1String("ar"));
  savePicture(QStringLiteral("navigation_%1_%2_%3").arg(QLatin1String(p.layout), QLatin1String(p.language)).arg(p.size.width()));
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsNavigationPlaces,
                         ::testing::Values(NavigationPlace{"visual", "ar", {1280, 800}, "settingsSidebar"},
                                           NavigationPlace{"visual", "en", {1280, 800}, "settingsSidebar"},
                                           NavigationPlace{"modern", "ar", {1366, 768}, "settingsSidebarCard"},
                                           NavigationPlace{"modern", "en", {1024, 600}, "settingsSidebarCard"}));

class SettingsInLanguage : public SettingsLayoutsTest, public ::testing::WithParamInterface<const char*> {
protected:
  QString language() const { return QString::fromLatin1(GetParam()); }
  bool rightToLeft() const { return language() == QLatin1String("ar"); }
};

INSTANTIATE_TEST_SUITE_P(Languages, SettingsInLanguage, ::testing::Values("ar", "en"));

// On a phone the navigation is a drawer at the start edge over a tinted, still visible page, its entries
// reading from the start edge.
TEST_P(SettingsInLanguage, ThePhoneDrawerLiesAtTheStartEdgeOverATranslucentBackdrop) {
  storeLayout("modern");
  openSettings({}, language(), {420, 860});
  waitLoaded();
  clickNamed(QStringLiteral("settingsMenuButton"));
  QWidget* card = waitShown(QStringLiteral("settingsDrawerCard"));
  ASSERT_NE(card, nullptr);
  auto* scrim = waitShown<SettingsDrawerScrim>(QStringLiteral("settingsDrawerScrim"));
  ASSERT_NE(scrim, nullptr);
  EXPECT_GT(scrim->tint().alpha(), 0);
  EXPECT_LT(scrim->tint().alpha(), 255) << "the backdrop hides the page";
  QWidget* drawer = card->parentWidget();
  const QRect box = boxIn(card, drawer);
  EXPECT_EQ(rightToLeft() ? box.right() : box.left(), rightToLeft() ? drawer->width() - 1 : 0);
  expectEntriesReadFromTheStart(card, rightToLeft());
  savePicture(QStringLiteral("drawer_modern_%1_420").arg(language()));
  // A tap on the backdrop closes the drawer, not the page.
  QTest::mouseClick(scrim, Qt::LeftButton, {}, rightToLeft() ? QPoint(10, 400) : QPoint(scrim->width() - 10, 400));
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("settingsDrawerCard")) == nullptr);
  EXPECT_NE(screen(), nullptr);
}

// The modern printer panel at 1024 pixels: every field, choice and button lies within the panel's width.
TEST_P(SettingsInLanguage, TheModernPrinterPanelKeepsItsFieldsInsideItAt1024) {
  storeLayout("modern");
  openSettings(QStringLiteral("print"), language(), {1024, 600});
  waitLoaded();
  clickNamed(QStringLiteral("jobConnectButton"));
  auto* dialog = waitShown<PrinterConnectDialog>(QStringLiteral("printerConnectDialog"));
  ASSERT_NE(dialog, nullptr);
  ORVO_WAIT_TRUE(!dialog->isDiscovering());
  clickNamed(QStringLiteral("printerKind_tcp"));
  ASSERT_TRUE(waitUntilStill(window_.get()));
  auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("printerConnectScroll"));
  ASSERT_NE(scroll, nullptr);
  const QRect viewport = boxIn(scroll->viewport(), dialog);
  EXPECT_GE(viewport.left(), 0);
  EXPECT_LE(viewport.right(), dialog->width() - 1);
  int checked = 0;
  for (QWidget* control : dialog->findChildren<QWidget*>()) {
    if (!control->isVisible() || !(qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QAbstractButton*>(control))) {
      continue;
    }
    const QRect box = boxIn(control, dialog);
    const QRect frame = scroll->isAncestorOf(control) ? viewport : dialog->rect();
    EXPECT_GE(box.left(), frame.left()) << control->objectName().toStdString() << " runs past the start";
    EXPECT_LE(box.right(), frame.right()) << control->objectName().toStdString() << " runs past the end";
    ++checked;
  }
  EXPECT_GT(checked, 5);
  savePicture(QStringLiteral("print_panel_modern_%1_1024").arg(language()));
}

}  // namespace
}  // namespace orvo::test
