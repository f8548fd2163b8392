// Heavy print templates against the UI thread: each shape of fuzz/template_shapes (a 150-line receipt,
// a receipt table of colspan=1000 cells, 10,000 nested lists, 16,000 unclosed divisions, 600 style rules
// over 4,500 elements, 500 rowspan=1000 cells, a 5,000-pixel font) previewed as the settings card does it
// and printed as the print service does it, with the event loop turning meanwhile.
//
// Counters: longest_turn_ms, the longest turn of the UI thread's event loop from the start of the preview
// or print until its outcome (a frame is 100 ms); outcome_ms, the time until the page was there or refused;
// refused (1 refused: by its weight at once, or past its budget); budget_ms, the deadline of that use;
// job_kB for a printed page. Before each run the lane is left to finish what an earlier refused layout
// still runs, so runs do not charge each other.
//
// The floor: the 150-line receipt laid out and drawn by a bare QTextDocument on the calling thread
// (BM_BareReceiptLayout: the engine alone, without the receipt's look), and the same page as the preview
// draws it but on the calling thread (BM_ReceiptPreviewInPlace: the preview's work without the lane),
// beside its outcome_ms through the lane.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include <optional>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_lane.h"
#include "core/widgets/pos_template_html_preview.h"
#include "offscreen_benchmark_main.h"

namespace {

using orvo::PosTemplateHtmlPreview;
using orvo::TemplateHtmlPage;
using orvo::TemplateLayoutLane;

const char* const kShapes[] = {"receipt_150_lines", "colspan_1000",    "nested_lists",    "unclosed_divs",
                              "style_rules_600",   "rowspan_500",     "font_size_5000px"};

QString shapeHtml(int index) {
  QFile file(QStringLiteral(ORVO_SOURCE_DIR "/fuzz/template_shapes/%1.html").arg(QLatin1String(kShapes[index])));
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing template shape %s", kShapes[index]);
  return QString::fromUtf8(file.readAll());
}

// Turns the event loop until `done`, after calling `start` from within it; answers the longest turn and
// the time until done, in milliseconds.
template <typename Start, typename Done>
std::pair<double, double> turnUntil(Start start, Done done) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer::singleShot(0, [&] { start(); });
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  }
  return {longest / 1e6, clock.nsecsElapsed() / 1e6};
}

// What an earlier refused layout still runs ends before the next run starts.
void waitForIdleLanes() {
  while (TemplateLayoutLane::preview().busy() || TemplateLayoutLane::print().busy()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
}

void BM_PreviewCard(benchmark::State& state) {
  const QString html = shapeHtml(int(state.range(0)));
  state.SetLabel(kShapes[state.range(0)]);
  double longest = 0;
  double outcome = 0;
  bool refused = false;
  for (auto _ : state) {
    waitForIdleLanes();
    std::optional<PosTemplateHtmlPreview> card;
    const auto [turn, total] = turnUntil([&] { card.emplace(html, 80, true); },
                                         [&] { return card && card->state() != PosTemplateHtmlPreview::State::drawing; });
    longest = std::max(longest, turn);
    outcome = total;
    refused = card->refused();
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["longest_turn_ms"] = longest;
  state.counters["outcome_ms"] = outcome;
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["budget_ms"] = double(TemplateHtmlPage::kPreviewBudget.count());
}
BENCHMARK(BM_PreviewCard)->DenseRange(0, 6)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

QCoro::Task<> printInto(QString html, std::optional<QByteArray>* job, bool* refused, bool* done) {
  try {
    auto printing = TemplateHtmlPage::escPosOffThread(std::move(html), 80);
    *job = co_await std::move(printing);
  } catch (const orvo::PrintRenderError&) {
    *refused = true;
  }
  *done = true;
}

void BM_PrintPage(benchmark::State& state) {
  const QString html = shapeHtml(int(state.range(0)));
  state.SetLabel(kShapes[state.range(0)]);
  double longest = 0;
  double outcome = 0;
  bool refused = false;
  double kB = 0;
  for (auto _ : state) {
    waitForIdleLanes();
    std::optional<QByteArray> job;
    bool done = false;
    refused = false;
    std::optional<QCoro::Task<>> printing;
    const auto [turn, total] = turnUntil([&] { printing.emplace(printInto(html, &job, &refused, &done)); },
                                         [&] { return done; });
    longest = std::max(longest, turn);
    outcome = total;
    kB = job ? job->size() / 1024.0 : 0;
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["longest_turn_ms"] = longest;
  state.counters["outcome_ms"] = outcome;
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["budget_ms"] = double(TemplateHtmlPage::kPrintBudget.count());
  state.counters["job_kB"] = kB;
}
BENCHMARK(BM_PrintPage)->DenseRange(0, 6)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareReceiptLayout(benchmark::State& state) {
  const QString html = shapeHtml(0);
  for (auto _ : state) {
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(TemplateHtmlPage::documentWidth(80));
    QImage page(TemplateHtmlPage::documentWidth(80), int(document.size().height()) + 1, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.documentLayout()->draw(&painter, {});
    benchmark::DoNotOptimize(page.constBits());
  }
}
BENCHMARK(BM_BareReceiptLayout)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReceiptPreviewInPlace(benchmark::State& state) {
  const QString html = shapeHtml(0);
  for (auto _ : state) benchmark::DoNotOptimize(TemplateHtmlPage::drawPreview(html, TemplateHtmlPage::documentWidth(80), 1.0));
}
BENCHMARK(BM_ReceiptPreviewInPlace)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
