// The templates tab of the print section and the HTML preview of a template, against the local back end.
#include "settings_ui_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

#include <future>

#include "core/models/pos_template_preview.h"
#include "core/printing/template_layout_lane.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/settings/providers/print_templates_provider.h"
#include "core/widgets/pos_template_html_preview.h"
#include "features/pos/transactions/pos_invoice_receipt_preview_panel.h"
#include "features/settings/views/print_templates_tab.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

const QString kPrintJsonPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/print-json");

class PrintTemplatesTabTest : public SettingsUiFixture {
protected:
  PrintTemplatesTab* openTemplates(const std::optional<QString>& chosen = std::nullopt,
                                   const QString& language = QStringLiteral("en"), QSize size = {1280, 800}) {
    if (chosen) {
      AppSettings settings = container().read(appSettingsProvider);
      settings.receiptPosTemplateId = chosen;
      runTask(container().notifier(appSettingsProvider).save(settings));
    }
    openSettings(QStringLiteral("print"), language, size);
    waitLoaded();
    clickNamed(QStringLiteral("settingsSubTab1"));
    auto* tab = waitShown<PrintTemplatesTab>(QStringLiteral("printTemplatesTab"));
    EXPECT_NE(tab, nullptr);
    EXPECT_NE(waitShown(QStringLiteral("templatesList")), nullptr);
    return tab;
  }
  // Print data asked for, by template id in the order asked.
  QStringList printJsonAsked() {
    QStringList ids;
    for (const backend::HttpRequest& request : backend().requests()) {
      if (request.path.endsWith(QStringLiteral("/print-json"))) ids << request.queryValue(QStringLiteral("pos_template_id")).value_or(QString());
    }
    return ids;
  }
  int assetRequests() {
    int count = 0;
    for (const backend::HttpRequest& request : backend().requests()) {
      if (request.path.contains(QStringLiteral("/storage/"))) ++count;
    }
    return count;
  }
};

TEST_F(PrintTemplatesTabTest, RowsShowTypeWidthAndCodeAndInactiveOnesOnlyPreview) {
  PrintTemplatesTab* tab = openTemplates();
  auto* counter = waitShown(QStringLiteral("templateRow_6"));
  ASSERT_NE(counter, nullptr);
  auto* subtitle = counter->findChild<QLabel*>(QStringLiteral("templateSubtitle"));
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->text(), QStringLiteral("pos receipt · 80 mm · code"));

  PosTemplate bare;
  bare.id = QStringLiteral("9");
  bare.name = QStringLiteral("Bare");
  EXPECT_EQ(PrintTemplatesTab::subtitleOf(bare), QString());

  // The inactive template: its radio is off and its tile inert, but its eye loads its preview.
  auto* old = waitShown(QStringLiteral("templateRow_4"));
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(old->findChild<QRadioButton*>()->isEnabled());
  click(old);
  settle();
  EXPECT_EQ(screen()->draft()->receiptPosTemplateId, std::nullopt);
  click(old->findChild<QWidget*>(QStringLiteral("templatePreviewButton")));
  ORVO_WAIT_TRUE(tab->preview().has_value() && !tab->isPreviewLoading());
  EXPECT_EQ(tab->requestedId(), std::optional<QString>(QStringLiteral("4")));
  EXPECT_EQ(screen()->draft()->receiptPosTemplateId, std::nullopt);
  // Nothing chosen: the panel previews the template whose eye was pressed, by its name.
  EXPECT_EQ(tab->previewId(), std::optional<QString>(QStringLiteral("4")));
  auto* name = waitShown<QLabel>(QStringLiteral("templatePreviewName"));
  ASSERT_NE(name, nullptr);
  QString inactiveName;
  for (const backend::Json& entry : records("pos_templates")) {
    if (entry.value("id", 0) == 4) inactiveName = QString::fromStdString(entry.value("name", std::string()));
  }
  EXPECT_EQ(name->text(), inactiveName);
  EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("templatePreviewSelect")), nullptr);
  // Another template's eye while one is chosen: that one is previewed, the choice stays.
  click(waitShown(QStringLiteral("templateRow_6")));
  ORVO_WAIT_EQ(screen()->draft()->receiptPosTemplateId, std::optional<QString>(QStringLiteral("6")));
  ORVO_WAIT_TRUE(!tab->isPreviewLoading());
  click(waitShown(QStringLiteral("templateRow_1"))->findChild<QWidget*>(QStringLiteral("templatePreviewButton")));
  ORVO_WAIT_TRUE(tab->requestedId() == std::optional<QString>(QStringLiteral("1")) && !tab->isPreviewLoading());
  EXPECT_EQ(tab->previewId(), std::optional<QString>(QStringLiteral("1")));
  EXPECT_EQ(screen()->draft()->receiptPosTemplateId, std::optional<QString>(QStringLiteral("6")));
  savePicture(QStringLiteral("template-eye-preview"));
}

// The eye of a template previews it with nothing chosen, in either language and at every width.
class EyePreviewTest : public PrintTemplatesTabTest,
                       public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(EyePreviewTest, TheEyePreviewsItsTemplate) {
  const auto [language, width] = GetParam();
  PrintTemplatesTab* tab = openTemplates(std::nullopt, QLatin1String(language), QSize(width, 800));
  ASSERT_NE(tab, nullptr);
  QWidget* row = waitShown(QStringLiteral("templateRow_5"));
  ASSERT_NE(row, nullptr);
  QWidget* eye = row->findChild<QWidget*>(QStringLiteral("templatePreviewButton"));
  scrollIntoView(eye);
  click(eye);
  ORVO_WAIT_TRUE(tab->previewId() == std::optional<QString>(QStringLiteral("5")) && !tab->isPreviewLoading());
  auto* card = waitShown<PosTemplateHtmlPreview>(QStringLiteral("templateHtmlPreview"));
  ASSERT_NE(card, nullptr);
  ORVO_WAIT_TRUE(card->state() == PosTemplateHtmlPreview::State::drawn);
  EXPECT_EQ(screen()->draft()->receiptPosTemplateId, std::nullopt);
  savePicture(QStringLiteral("template-eye-%1-%2").arg(QLatin1String(language)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, EyePreviewTest,
                         ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(420, 1024, 1366)));

// While the layout program lays the preview out, the card shows that it is working, never a blank card; the
// sign goes once the page comes. In either language and at every width.
class WorkingPreviewTest : public PrintTemplatesTabTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(WorkingPreviewTest, ASlowPreviewShowsThatItIsWorking) {
  const auto [language, width] = GetParam();
  // The preview lane holds its next job, as a slow layout would.
  std::promise<void> release;
  TemplateLayoutLane::preview().holdJobsUntil(release.get_future().share());
  PrintTemplatesTab* tab = openTemplates(QStringLiteral("5"), QLatin1String(language), QSize(width, 800));
  ASSERT_NE(tab, nullptr);
  auto* card = waitShown<PosTemplateHtmlPreview>(QStringLiteral("templateHtmlPreview"));
  ASSERT_NE(card, nullptr);
  ORVO_WAIT_TRUE(TemplateLayoutLane::preview().busy());
  EXPECT_EQ(card->state(), PosTemplateHtmlPreview::State::drawing);
  EXPECT_TRUE(card->showsWorking());
  auto* note = waitShown<QLabel>(QStringLiteral("templateHtmlWorkingNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), orvo::tr(QStringLiteral("settings.print.templates_preview_drawing")));
  EXPECT_NE(note->text(), QStringLiteral("settings.print.templates_preview_drawing"));
  // The sign sits within the card.
  const QRect inCard(note->mapTo(card, QPoint(0, 0)), note->size());
  EXPECT_TRUE(card->rect().contains(inCard)) << inCard.x() << "," << inCard.y() << " " << inCard.width() << "x" << inCard.height();
  // On a phone the card stands under the list: down to it.
  for (QWidget* up = card->parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  }
  savePicture(QStringLiteral("template-preview-working-%1-%2").arg(QLatin1String(language)).arg(width));
  release.set_value();
  TemplateLayoutLane::preview().holdJobsUntil({});
  ORVO_WAIT_TRUE_FOR(card->state() == PosTemplateHtmlPreview::State::drawn, 60000);
  EXPECT_FALSE(card->showsWorking());
  EXPECT_FALSE(note->isVisible());
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, WorkingPreviewTest,
                         ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(420, 1024, 1366)));

// A long name or description keeps to two lines (three on a phone), the last cut with "…".
TEST_F(PrintTemplatesTabTest, LongNamesAndDescriptionsAreCutWithAnEllipsis) {
  const std::string longText = QStringLiteral("Counter receipt with every detail ").repeated(12).toStdString();
  for (backend::Json& entry : records("pos_templates")) {
    if (entry.value("id", 0) == 6) {
      entry["name"] = longText;
      entry["description"] = longText;
    }
  }
  openTemplates();
  auto* row = waitShown(QStringLiteral("templateRow_6"));
  ASSERT_NE(row, nullptr);
  for (const char* name : {"templateName", "templateDescription"}) {
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    ORVO_WAIT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_LE(label->text().count(QLatin1Char('\n')), 1) << name;
    EXPECT_EQ(label->toolTip(), QString::fromStdString(longText)) << name;
    // Each shown line fits the label.
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << name;
    }
  }
}

TEST_F(PrintTemplatesTabTest, OnlyThePreviewOfTheLastChoiceShows) {
  PrintTemplatesTab* tab = openTemplates();
  int answered = 0;
  QObject::connect(&backend(), &backend::LocalBackend::requestHandled, &backend(),
                   [&answered](const QString&, const QString& path, int) {
                     if (path.endsWith(QStringLiteral("/print-json"))) ++answered;
                   });
  // A's answer comes late; B is chosen meanwhile.
  backend().delayNext("GET", kPrintJsonPattern, 800);
  click(waitShown(QStringLiteral("templateRow_1")));
  ORVO_WAIT_TRUE(tab->isPreviewLoading());
  click(waitShown(QStringLiteral("templateRow_2")));
  ORVO_WAIT_EQ(screen()->draft()->receiptPosTemplateId, std::optional<QString>(QStringLiteral("2")));
  // Every preview asked for has been answered, A's last.
  ORVO_WAIT_TRUE(answered == printJsonAsked().size() && tab->preview().has_value() && !tab->isPreviewLoading());
  settle();
  EXPECT_EQ(printJsonAsked().first(), QStringLiteral("1"));
  EXPECT_EQ(tab->requestedId(), std::optional<QString>(QStringLiteral("2")));
  ASSERT_TRUE(tab->preview().has_value());
  // B's own preview: the bordered layout's framed title.
  bool framed = false;
  for (const Json& block : tab->preview()->blocks) framed = framed || block.value("type", Json("")) == "box";
  EXPECT_TRUE(framed);
}

TEST_F(PrintTemplatesTabTest, ABranchWithoutInvoicesSaysSo) {
  records("invoices").clear();
  openTemplates();
  click(waitShown(QStringLiteral("templateRow_1")));
  auto* error = waitShown<QLabel>(QStringLiteral("templatePreviewError"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("No invoices available to preview this template. Complete a sale first."));
  EXPECT_NE(waitShown(QStringLiteral("templatePreviewRetry")), nullptr);
}

TEST_F(PrintTemplatesTabTest, SaveStoresThePick) {
  openTemplates();
  click(waitShown(QStringLiteral("templateRow_3")));
  ORVO_WAIT_EQ(screen()->draft()->receiptPosTemplateId, std::optional<QString>(QStringLiteral("3")));
  EXPECT_EQ(storedSettings().receiptPosTemplateId, std::nullopt);
  clickNamed(QStringLiteral("settingsSave"));
  ORVO_WAIT_TRUE(screen() == nullptr);
  EXPECT_EQ(storedSettings().receiptPosTemplateId, std::optional<QString>(QStringLiteral("3")));
}

TEST_F(PrintTemplatesTabTest, ARefreshLeftBehindStillEndsTheListsLoading) {
  QPointer<PrintTemplatesTab> tab = openTemplates();
  backend().delayNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/pos-templates"), 600);
  clickNamed(QStringLiteral("templatesRefresh"));
  ORVO_WAIT_TRUE(container().read(printTemplatesProvider).isLoading());
  // The user moves to the printers before the list comes back.
  clickNamed(QStringLiteral("settingsSubTab0"));
  ORVO_WAIT_TRUE(tab.isNull());
  ORVO_WAIT_TRUE(!container().read(printTemplatesProvider).isLoading());
  ASSERT_TRUE(container().read(printTemplatesProvider).hasValue());
  EXPECT_FALSE(container().read(printTemplatesProvider).value().isEmpty());
  // Back on the templates, the list shows instead of a spinner that never ends.
  clickNamed(QStringLiteral("settingsSubTab1"));
  EXPECT_NE(waitShown(QStringLiteral("templatesList")), nullptr);
}

TEST_F(PrintTemplatesTabTest, TheInvoiceBrowserShowsTheSameCard) {
  // The receipt pane of the transactions panel draws an HTML-only preview with the same card.
  PosTemplatePreview preview;
  preview.html = QStringLiteral("<html><body><table class=\"items-table\"><tr><td>1</td><td>Tea</td></tr></table></body></html>");
  openWindow();
  QWidget host;
  std::unique_ptr<QWidget> content(buildPosTemplatePreviewContent(preview, container(), &host));
  auto* card = content->findChild<PosTemplateHtmlPreview*>(QStringLiteral("templateHtmlPreview"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->documentWidth(), 300 - 18);
  EXPECT_GT(card->width(), 300);  // and the scroll bar beside the page
  EXPECT_TRUE(card->embeddedScroll());
}

TEST_F(PrintTemplatesTabTest, TheHtmlTemplatePreviewsWithoutFetchingWhatItNames) {
  PrintTemplatesTab* tab = openTemplates(QStringLiteral("5"));
  auto* card = waitShown<PosTemplateHtmlPreview>(QStringLiteral("templateHtmlPreview"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->documentWidth(), 300 - 18);  // the saved paper is 80 mm
  ASSERT_TRUE(tab->preview().has_value());
  EXPECT_TRUE(tab->preview()->blocks.empty());
  // The imported style sheet and the background image were asked for and refused; images are not even
  // asked for. Nothing reached the server that offers them.
  ORVO_WAIT_TRUE(card->state() == PosTemplateHtmlPreview::State::drawn);
  QStringList refused;
  for (const QUrl& url : card->refusedUrls()) refused << url.toString();
  EXPECT_TRUE(refused.filter(QStringLiteral("print.css")).size() >= 1) << refused.join(u' ').toStdString();
  EXPECT_TRUE(refused.filter(QStringLiteral("paper.png")).size() >= 1) << refused.join(u' ').toStdString();
  settle();
  EXPECT_EQ(assetRequests(), 0);
}

// The probe's template: 2,000 small tables (about 106 KB), which the engine takes seconds to lay out.
QString heavyTemplate() {
  QString html = QStringLiteral("<html><body><p>Heavy</p>");
  for (int i = 0; i < 2000; ++i) html += QStringLiteral("<table><tr><td>Item</td><td>1.00</td></tr></table>\n");
  return html + QStringLiteral("</body></html>");
}

// A template too heavy to lay out within a frame is not laid out: the card says why, in either language.
class HeavyTemplateTabTest : public PrintTemplatesTabTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeavyTemplateTabTest, AnHtmlTemplateTooHeavyToLayOutSaysSoInsteadOfFreezing) {
  const QString language = QLatin1String(GetParam());
  const backend::Json answer{{"data", {{"paper_width", 80}, {"html", heavyTemplate().toStdString()}}}};
  backend().failNext("GET", kPrintJsonPattern, backend::HttpResponse::json(200, answer));
  PrintTemplatesTab* tab = openTemplates(QStringLiteral("5"), language);
  ASSERT_NE(tab, nullptr);
  auto* card = waitShown<PosTemplateHtmlPreview>(QStringLiteral("templateHtmlPreview"));
  ASSERT_NE(card, nullptr);
  // Weighed in the layout process once parsed, never laid out.
  ORVO_WAIT_TRUE(card->refused());
  auto* note = waitShown<QLabel>(QStringLiteral("templateHtmlRefused"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), orvo::tr(QStringLiteral("settings.print.template_too_large_to_preview")));
  EXPECT_NE(note->text(), QStringLiteral("settings.print.template_too_large_to_preview"));
  EXPECT_TRUE(card->page().isNull());
  savePicture(QStringLiteral("template-too-heavy-") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, HeavyTemplateTabTest, ::testing::Values("en", "ar"));

// ---- the HTML preview itself ----------------------------------------------------------------------------

class TemplateHtmlPreviewTest : public ::testing::Test {};

// A page taller than its card scrolls with a bar beside it: the page's end, where the amounts stand, stays
// in view.
TEST_F(TemplateHtmlPreviewTest, TheScrollBarStandsBesideThePageNotOverItsAmounts) {
  QString html = QStringLiteral("<html><body><table class=\"items-table\">");
  for (int i = 0; i < 60; ++i) html += QStringLiteral("<tr><td>Tea %1</td><td align=\"right\">SAR 1.00</td></tr>").arg(i);
  html += QStringLiteral("</table></body></html>");
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* card = new PosTemplateHtmlPreview(html, 80, true, &host);
  column->addWidget(card);
  host.resize(500, 300);
  host.show();
  ORVO_WAIT_TRUE(card->state() == PosTemplateHtmlPreview::State::drawn);
  auto* scroll = card->findChild<QScrollArea*>(QStringLiteral("templateHtmlScroll"));
  ASSERT_NE(scroll, nullptr);
  ORVO_WAIT_TRUE(scroll->verticalScrollBar()->isVisible());
  QWidget* page = scroll->widget();
  ASSERT_NE(page, nullptr);
  const QRect shown(page->mapTo(scroll->viewport(), QPoint(0, 0)), page->size());
  EXPECT_GE(shown.left(), 0);
  EXPECT_LE(shown.right(), scroll->viewport()->width() - 1) << "the page's end lies under the scroll bar";
  const QRect bar(scroll->verticalScrollBar()->mapTo(card, QPoint(0, 0)), scroll->verticalScrollBar()->size());
  const QRect pageInCard(page->mapTo(card, QPoint(0, 0)), QSize(page->width(), 1));
  EXPECT_GE(bar.left(), pageInCard.right() + 1);
}

TEST_F(TemplateHtmlPreviewTest, TheCardFollowsThePaperAndTablesSpanItAtTenPixels) {
  const QString html = QStringLiteral(
      "<html><body><p>Branch</p><table class=\"items-table\"><tr><td>1</td><td>Tea</td></tr></table>"
      "<table><tr><td>x</td></tr></table><table class=\"meta-table\" width=\"40%\"><tr><td>y</td></tr></table>"
      "</body></html>");
  const QList<std::pair<int, int>> cases = {{58, 220}, {59, 260}, {70, 260}, {71, 300}};
  for (const auto& [paper, width] : cases) {
    PosTemplateHtmlPreview card(html, paper, false);
    EXPECT_EQ(card.width(), width) << paper;
    EXPECT_EQ(card.documentWidth(), width - 18) << paper;
    // The page comes from a worker, drawn at the document's width.
    ORVO_WAIT_TRUE(card.state() == PosTemplateHtmlPreview::State::drawn);
    EXPECT_EQ(card.page().width(), card.documentWidth()) << paper;
    // The document the page is drawn from, set up as the card's worker sets it up.
    SealedTextDocument document;
    TemplateHtmlPage::setUp(document, html, card.documentWidth());
    EXPECT_EQ(document.documentMargin(), 0.0);
    EXPECT_EQ(card.page().height(), int(std::ceil(document.size().height()))) << paper;
    int tables = 0;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
      auto* table = qobject_cast<QTextTable*>(frame);
      if (!table) continue;
      ++tables;
      const QRectF box = document.documentLayout()->frameBoundingRect(table);
      EXPECT_NEAR(box.width(), card.documentWidth(), 1.0) << paper;
      const QTextCharFormat cell = table->cellAt(0, 0).firstCursorPosition().charFormat();
      const QFont font = cell.font();
      EXPECT_EQ(font.pixelSize(), 10) << paper;
    }
    EXPECT_EQ(tables, 3);
    // The body text at 11 px, 1.25 lines apart.
    EXPECT_EQ(document.begin().charFormat().font().pixelSize(), 11);
    EXPECT_EQ(document.begin().blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(document.begin().blockFormat().lineHeight(), 125.0);
  }
}

TEST_F(TemplateHtmlPreviewTest, ALocalImageIsNotRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("stamp.png"));
  QImage image(200, 300, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(path));
  auto drawnWith = [](const QString& source) {
    PosTemplateHtmlPreview card(QStringLiteral("<html><body><p>Top</p><img src=\"%1\"><p>End</p></body></html>").arg(source),
                                80, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.state() == PosTemplateHtmlPreview::State::drawn; }, 15000));
    return card.page();
  };
  const QImage missing = drawnWith(dir.filePath(QStringLiteral("missing.png")));
  for (const QString& source : {path, QUrl::fromLocalFile(path).toString()}) {
    EXPECT_EQ(drawnWith(source), missing) << source.toStdString();
  }
}

// The card is drawn in the layout process; a layout that runs past the preview's budget leaves the card
// saying the template is too large to preview.
TEST_F(TemplateHtmlPreviewTest, ALayoutPastThePreviewsBudgetSaysTheTemplateIsTooLargeToPreview) {
  useShippedTranslations();
  FakeClock clock;
  ScopedClockOverride useClock(clock);
  TemplateLayoutLane& lane = TemplateLayoutLane::preview();
  std::promise<void> release;
  lane.holdJobsUntil(release.get_future().share());
  PosTemplateHtmlPreview card(QStringLiteral("<html><body><p>Total SAR 42.55</p></body></html>"), 80, false);
  EXPECT_EQ(card.state(), PosTemplateHtmlPreview::State::drawing);
  ORVO_WAIT_TRUE(lane.busy());
  ORVO_WAIT_TRUE((clock.advance(TemplateHtmlPage::kPreviewBackstop), card.state() != PosTemplateHtmlPreview::State::drawing));
  release.set_value();
  lane.holdJobsUntil({});
  EXPECT_TRUE(card.refused());
  auto* note = card.findChild<QLabel*>(QStringLiteral("templateHtmlRefused"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), orvo::tr(QStringLiteral("settings.print.template_too_slow_to_preview")));
  EXPECT_NE(note->text(), QStringLiteral("settings.print.template_too_slow_to_preview"));
  EXPECT_TRUE(card.page().isNull());
  // The late page changes nothing.
  ORVO_WAIT_TRUE(!lane.busy());
  QCoreApplication::processEvents();
  EXPECT_TRUE(card.refused());
  EXPECT_TRUE(card.page().isNull());
}

}  // namespace
}  // namespace orvo::test
