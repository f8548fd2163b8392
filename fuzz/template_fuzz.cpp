// Fuzzes a print template's HTML through what the layout process does with it, with the lanes' weighing and
// budgets: the HTML is parsed once, brought within the layout limits and weighed as parsed; a document that
// fits is laid out and drawn as the settings preview draws it and printed as a raster job at both paper
// widths, and the preview's page crosses to the program and back as the layout process sends it.
//
// Each of those three jobs (the preview, the 80 mm page, the 58 mm page) is charged, as the lane charges
// it, the processor time of the parse and of its own layout and drawing, against the lanes' budget scaled
// for the sanitizers (kSanitizerSlowdown). Past it, the lane would have stopped the layout process and
// refused the template as too slow: that job goes no further, and is no failure. The parse cannot be
// weighed before it is done, nor stopped once begun, so it is first tried as the lane tries it: in a
// process of its own (a fork of this one), stopped when its processor time passes the budget or its time on
// the wall the lanes' backstop; only a parse that ended in time is done here, where the fuzzer sees it.
// libFuzzer's -timeout (see scripts/fuzz_templates) is the backstop on the wall of the whole input.
//
// Failures: crashes and sanitizer reports; a page or a job past its caps; the limits changing a document
// already within them; a preview page that does not come back whole from the layout process's answer; and
// a document within its weight whose layout and drawing alone run past the budget: the weight missed a cost
// that a cashier would meet as "takes too long".
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_limits.h"
#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_job.h"
#include "platform/system/process_limits.h"

namespace {

using orvo::TemplateHtmlPage;
using std::chrono::milliseconds;

// How many times slower the instrumented build runs the engine than the program's own build does (the
// receipt shapes of fuzz/template_shapes measured on both).
constexpr int kSanitizerSlowdown = 4;
constexpr milliseconds kBudget = TemplateHtmlPage::kPrintBudget * kSanitizerSlowdown;
constexpr milliseconds kBackstop = TemplateHtmlPage::kPrintBackstop * kSanitizerSlowdown;

void fail(const char* what) {
  std::fprintf(stderr, "template fuzz: %s\n", what);
  std::abort();
}

// This thread's processor time, the clock the lanes charge a layout.
milliseconds cpuNow() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec));
}

// Times one job's layout and drawing after the shared parse: whether the lane would have let it finish.
// A document within its weight that runs past the budget on its own fails the input.
template <typename Work>
bool withinBudget(milliseconds parse, Work work) {
  const milliseconds start = cpuNow();
  try {
    work();
  } catch (const orvo::PrintRenderError&) {
    // Refused with a reason (too long, no text): what the lane answers.
  }
  const milliseconds own = cpuNow() - start;
  if (own > kBudget) fail("a document within its weight took longer than the layout budget to lay out and draw");
  return parse + own <= kBudget;
}

// Whether the HTML is parsed, brought within the limits and weighed within the budget, tried in a fork of
// this process watched as the lane watches its layout process (its processor time every 10 ms). A parse
// that ends the fork any other way is done here all the same, so the fuzzer sees what it did.
bool parsesWithinBudget(const QString& html) {
  const pid_t child = fork();
  if (child < 0) fail("could not start a process for the parse");
  if (child == 0) {
    orvo::SealedTextDocument document;
    TemplateHtmlPage::prepare(document, html);
    (void)orvo::TemplateHtmlLimits::weigh(document);
    _exit(0);
  }
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return true;
    const std::optional<std::chrono::nanoseconds> used = orvo::processCpuTime(child);
    if ((used && *used > kBudget) || std::chrono::steady_clock::now() - started > kBackstop) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// The preview's page as the layout process sends it and the program reads it.
void crossesWhole(const QImage& page) {
  orvo::template_layout::Answer band;
  band.outcome = orvo::template_layout::Outcome::band;
  band.image = page;
  const std::optional<orvo::template_layout::Answer> read =
      orvo::template_layout::decodeAnswer(orvo::template_layout::encodeAnswer(band));
  if (!read || read->image != page) fail("a preview page did not come back whole from its answer");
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
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // Too long to give to the engine: refused unread, as the lanes refuse it. Too slow to parse: refused
  // as too slow.
  if (TemplateHtmlPage::refusal(html, TemplateHtmlPage::LayoutUse::print)) return 0;
  if (!parsesWithinBudget(html)) return 0;

  const milliseconds start = cpuNow();
  orvo::SealedTextDocument document;
  TemplateHtmlPage::prepare(document, html);
  const bool fits = TemplateHtmlPage::fits(orvo::TemplateHtmlLimits::weigh(document));
  const milliseconds parse = cpuNow() - start;
  // Past the budget before any layout, or too heavy to lay out: every job refused.
  if (parse > kBudget || !fits) return 0;
  {
    // Within the limits already, the parsed document stays as it is.
    const QString limited = document.toHtml();
    orvo::TemplateHtmlLimits::apply(document);
    if (document.toHtml() != limited) fail("the limits changed a document already within them");
  }

  const int width = TemplateHtmlPage::documentWidth(80);
  const bool previewed = withinBudget(parse, [&] {
    const TemplateHtmlPage::PreviewPage page = TemplateHtmlPage::drawPreview(document, width, 1.0);
    if (!page.tooLong && page.image.isNull()) fail("no preview page and no reason");
    if (page.image.height() > TemplateHtmlPage::kMaxPageRows) fail("a preview page past the page cap");
    if (!page.image.isNull()) crossesWhole(page.image);
  });
  // The 80 mm page shares the preview's layout: past the budget there, it is refused with it.
  if (!previewed) return 0;
  for (const int mm : {80, 58}) {
    const bool printed = withinBudget(parse, [&] {
      const QByteArray job = TemplateHtmlPage::renderEscPos(document, mm);
      if (job.size() > TemplateHtmlPage::kMaxJobBytes) fail("a print job past the byte cap");
    });
    if (!printed) return 0;
  }
  return 0;
}
