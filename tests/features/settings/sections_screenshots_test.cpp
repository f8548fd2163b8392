// Pictures of the general, order and payment, products and documents sections and of the templates tab
// (with the HTML template's preview) in both looks and both languages, under <build>/screenshots/settings.
#include "settings_ui_fixture.h"

#include <QScrollArea>
#include <QScrollBar>

#include "core/settings/providers/app_settings_notifier.h"
#include "features/settings/views/print_templates_tab.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Opens the settings page once per Look, pictures four sections from the top and, where they
// scroll, from the bottom, then the two kinds of template preview. The settings are stored before
// the page opens, and each picture waits for the page to settle. A Look that names no size takes
// the wide one given here.
struct Look {
  bool modern;
  const char* language;
  QSize size = {1280, 800};
};

class SectionsScreenshotsTest : public SettingsUiFixture, public ::testing::WithParamInterface<Look> {};

TEST_P(SectionsScreenshotsTest, MySections) {
  const Look look = GetParam();
  AppSettings settings = container().read(appSettingsProvider);
  settings.layout = look.modern ? QStringLiteral("modern") : QStringLiteral("visual");
  // A chosen receipt template and one format override are stored, so that the sections drawn from
  // these settings have something to show.
  settings.receiptPosTemplateId = QStringLiteral("5");
  settings.documentFormatOverrides = {{QStringLiteral("override-1"), QStringLiteral("Invoice"), QStringLiteral("%YEAR%/%COUNTER%")}};
  runTask(container().notifier(appSettingsProvider).save(settings));
  openSettings({}, QString::fromLatin1(look.language), look.size);
  waitLoaded();
  const QString prefix = QStringLiteral("sections_%1_%2_%3_")
                             .arg(look.modern ? QStringLiteral("modern") : QStringLiteral("classic"),
                                  QString::fromLatin1(look.language), QString::number(look.size.width()));
  // Same rule as the page's narrow modern frame: the sidebar is replaced by a drawer, which has to
  // be opened before each choice.
  const bool drawer = look.modern && look.size.width() < 768;
  auto choose = [&](const QString& id) {
    if (drawer) {
      clickNamed(QStringLiteral("settingsMenuButton"));
      ORVO_WAIT_TRUE(waitShown(QStringLiteral("settingsDrawerCard")) != nullptr);
    }
    selectSection(id);
  };
  for (const char* id : {"general", "order_payment", "products", "documents"}) {
    choose(QString::fromLatin1(id));
    if (QLatin1String(id) == QLatin1String("order_payment")) {
      // This section gets a wait of its own, since its dropdown may appear later than the section
      // itself.
      ORVO_WAIT_TRUE(waitShown(QStringLiteral("serviceTypeDropdown")) != nullptr);
    }
    settle();
    savePicture(prefix + QString::fromLatin1(id));
    // The end of a long section too.
    auto* scroll = waitShown<QScrollArea>(QStringLiteral("settingsViewScroll"));
    // The maximum is 0 when the whole section fits, and then there is no second picture. Otherwise
    // the general section of the wide modern English look also gives
    // "sections_modern_en_1280_general_end".
    if (scroll && scroll->verticalScrollBar()->maximum() > 0) {
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      settle();
      savePicture(prefix + QString::fromLatin1(id) + QStringLiteral("_end"));
    }
  }
  choose(QStringLiteral("print"));
  clickNamed(QStringLiteral("settingsSubTab1"));
  // No row is clicked before this, so the test relies on the tab opening with an HTML template
  // selected.
  ORVO_WAIT_TRUE(waitShown(QStringLiteral("templateHtmlPreview")) != nullptr);
  settle();
  savePicture(prefix + QStringLiteral("templates_html"));
  // The second template is previewed as sections, so waiting for the other preview also shows that
  // the selection has changed.
  clickNamed(QStringLiteral("templateRow_2"));
  ORVO_WAIT_TRUE(waitShown(QStringLiteral("templateSectionsPreview")) != nullptr);
  settle();
  savePicture(prefix + QStringLiteral("templates_sections"));
}

// Each look is taken in both languages at full width; the narrow size is taken once per look,
// classic in English and modern in Arabic.
INSTANTIATE_TEST_SUITE_P(Looks, SectionsScreenshotsTest,
                         ::testing::Values(Look{false, "en"}, Look{false, "ar"}, Look{true, "en"}, Look{true, "ar"},
                                           Look{false, "en", {600, 800}}, Look{true, "ar", {600, 800}}));

}  // namespace
}  // namespace orvo::test
