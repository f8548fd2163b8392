// An HTML receipt (fuzz/template_shapes/receipt_150_lines.html, a 150-line sale) printed and previewed the
// way the program does it, against its floor: the same HTML through a bare QTextDocument, parsed, laid out
// and drawn once on the calling thread. Each iteration times both, so the ratios come from one run.
//
// BM_PrintPage: the raster job through the print lane (the layout process, warm) until its bytes are back
// (project_ms), against the bare document laid out at the preview's width and drawn at the printer's 576
// dots (floor_ms); ratio = project_ms / floor_ms (goal 2.5 or less). in_place_ms: the same job made on the
// calling thread, without the lane (what the lane itself adds is project_ms less that).
// BM_PreviewPage: the preview through the preview lane until the part a screen shows (800 logical pixels)
// is back, as the card shows it (shown_ms), and until the whole page is (whole_ms), against the bare
// document laid out and drawn whole at the preview's width (floor_ms); ratio = shown_ms / floor_ms (goal 2
// or less), whole_ratio = whole_ms / floor_ms (goal 2 or less). caller_cpu_ms: the processor time the
// calling thread (the screen's) spent on one preview while it waited, which is what the preview holds the
// screen for.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <qcoro/qcorotask.h>

#include <ctime>

#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_lane.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "offscreen_benchmark_main.h"

namespace {

using orvo::TemplateHtmlPage;
using orvo::TemplateLayoutLane;

QString receipt() {
  static const QString html = [] {
    // The layout process draws with the shipped fonts: the floor does too.
    orvo::ThermalReceiptFonts::loadFolder(QStringLiteral(ORVO_SOURCE_DIR "/assets/fonts"));
    QFile file(QStringLiteral(ORVO_SOURCE_DIR "/fuzz/template_shapes/receipt_150_lines.html"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing the receipt shape");
    return QString::fromUtf8(file.readAll());
  }();
  return html;
}

// The bare engine: parse, lay out `width` wide, draw `pixelWidth` wide on white.
double floorMs(const QString& html, int width, int pixelWidth, QImage::Format format) {
  QElapsedTimer timer;
  timer.start();
  QTextDocument document;
  document.setHtml(html);
  document.setTextWidth(width);
  const double scale = double(pixelWidth) / width;
  QImage page(pixelWidth, int(document.size().height() * scale) + 1, format);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(scale, scale);
  document.documentLayout()->draw(&painter, {});
  painter.end();
  benchmark::DoNotOptimize(page.constBits());
  return timer.nsecsElapsed() / 1e6;
}

// The calling thread's processor time.
double threadCpuMs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

template <typename T>
T wait(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

void warm(TemplateLayoutLane& lane) {
  lane.warmUp();
  QEventLoop loop;
  while (lane.processId() == 0) loop.processEvents(QEventLoop::AllEvents, 10);
}

void BM_PrintPage(benchmark::State& state) {
  const QString html = receipt();
  warm(TemplateLayoutLane::print());
  (void)wait(TemplateHtmlPage::escPosOffThread(html, 80));  // the process's first page loads its fonts
  double project = 0;
  double floor = 0;
  double inPlace = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const QByteArray job = wait(TemplateHtmlPage::escPosOffThread(html, 80));
    project += timer.nsecsElapsed() / 1e6;
    benchmark::DoNotOptimize(job.constData());
    floor += floorMs(html, TemplateHtmlPage::documentWidth(80), orvo::paper_geometry::pngPixelWidth(80), QImage::Format_RGB32);
    QElapsedTimer here;
    here.start();
    benchmark::DoNotOptimize(TemplateHtmlPage::renderEscPos(html, 80).constData());
    inPlace += here.nsecsElapsed() / 1e6;
  }
  const double runs = double(state.iterations());
  state.counters["in_place_ms"] = inPlace / runs;
  state.counters["project_ms"] = project / runs;
  state.counters["floor_ms"] = floor / runs;
  state.counters["ratio"] = project / floor;
}
BENCHMARK(BM_PrintPage)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PreviewPage(benchmark::State& state) {
  const QString html = receipt();
  const int width = TemplateHtmlPage::documentWidth(80);
  warm(TemplateLayoutLane::preview());
  (void)wait(TemplateHtmlPage::previewOffThread(html, width, 1, 800, {}));
  double shown = 0;
  double whole = 0;
  double floor = 0;
  double callerCpu = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMs();
    double first = -1;
    const TemplateHtmlPage::PreviewOutcome outcome =
        wait(TemplateHtmlPage::previewOffThread(html, width, 1, 800, [&](TemplateHtmlPage::PreviewBand) {
          if (first < 0) first = timer.nsecsElapsed() / 1e6;
        }));
    if (outcome.refusal) state.SkipWithError("the receipt's preview was refused");
    whole += timer.nsecsElapsed() / 1e6;
    callerCpu += threadCpuMs() - cpuBefore;
    shown += first;
    floor += floorMs(html, width, width, QImage::Format_ARGB32_Premultiplied);
  }
  const double runs = double(state.iterations());
  state.counters["shown_ms"] = shown / runs;
  state.counters["whole_ms"] = whole / runs;
  state.counters["floor_ms"] = floor / runs;
  state.counters["ratio"] = shown / floor;
  state.counters["whole_ratio"] = whole / floor;
  state.counters["caller_cpu_ms"] = callerCpu / runs;
}
BENCHMARK(BM_PreviewPage)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
