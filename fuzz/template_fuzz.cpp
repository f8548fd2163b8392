// Fuzzes a print template's HTML through what the layout process does with it: parsed, brought within the
// layout limits and weighed as parsed, drawn as the settings preview draws it and printed as a raster job. Besides crashes and
// sanitizer reports it fails on a page or a job past its caps, and libFuzzer's -timeout flags a layout the
// limits leave slow (scripts/fuzz_templates runs it from the template shapes in fuzz/template_shapes).
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_limits.h"
#include "core/printing/template_html_page.h"
#include "core/printing/thermal_paper_width.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "template fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit the font cache's thread storage is gone before a static application would be.
  new QApplication(*argc, *argv);
  const QDir fonts(QStringLiteral(ORVO_SOURCE_DIR "/assets/fonts"));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(fonts.filePath(name));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvo::TemplateHtmlPage;
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  if (TemplateHtmlPage::refusal(html, TemplateHtmlPage::LayoutUse::print)) return 0;
  {
    // Within the limits already, the parsed document stays as it is.
    orvo::SealedTextDocument document;
    TemplateHtmlPage::prepare(document, html);
    const QString limited = document.toHtml();
    orvo::TemplateHtmlLimits::apply(document);
    if (document.toHtml() != limited) fail("the limits changed a document already within them");
  }
  try {
    const int width = TemplateHtmlPage::documentWidth(80);
    const TemplateHtmlPage::PreviewPage page = TemplateHtmlPage::drawPreview(html, width, 1.0);
    if (!page.tooLong && page.image.isNull()) fail("no preview page and no reason");
    if (page.image.height() > TemplateHtmlPage::kMaxPageRows) fail("a preview page past the page cap");
  } catch (const orvo::PrintRenderError&) {
    // Refused with a reason: what the preview does with it.
  }
  for (const int mm : {58, 80}) {
    try {
      const QByteArray job = TemplateHtmlPage::renderEscPos(html, mm);
      if (job.size() > TemplateHtmlPage::kMaxJobBytes) fail("a print job past the byte cap");
    } catch (const orvo::PrintRenderError&) {
      // Refused with a reason: what printing does with it.
    }
  }
  return 0;
}
