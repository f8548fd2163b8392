// The layout process (orvo-template-layout): lays print templates' HTML out and draws their pages for the
// pos program, which starts it and stops it when a layout runs past its budget. Jobs come on the standard
// input and answers go on the standard output (core/printing/template_layout_job.h), until the input ends.
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_job.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "platform/system/process_limits.h"

namespace {

// More than any page within the layout limits needs; a layout that grows past it ends the process, not the
// program.
constexpr qint64 kMemoryCap = qint64(2) * 1024 * 1024 * 1024;

}  // namespace

int main(int argc, char** argv) {
  orvo::endWithParent();
  orvo::useBinaryStandardStreams();
  QGuiApplication application(argc, argv);
  orvo::capOwnMemory(kMemoryCap);
  // The pages are drawn with the program's shipped fonts, as in the program.
  orvo::ThermalReceiptFonts::loadFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/fonts")));
  // The engine's first page loads and shapes the fonts: done here, before any job's budget runs.
  (void)orvo::TemplateHtmlPage::renderEscPos(
      QStringLiteral("<p>Receipt \u0641\u0627\u062a\u0648\u0631\u0629 \u6536\u636e</p><table><tr><td><b>1</b></td></tr></table>"), 80);
  QFile in;
  QFile out;
  // By descriptor: a stream's own buffer would keep the end of an answer back.
  if (!in.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered) ||
      !out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return 1;
  }
  return orvo::template_layout::serve(in, out);
}
