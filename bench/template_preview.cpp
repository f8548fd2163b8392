// The HTML preview of a print template, as the templates tab and the invoice preview build it in one turn
// of the event loop: the card for each template of the probe (2,000 small tables of about 106 KB, one word
// of 1 MiB, 20,000 small tables), a receipt, and the heaviest template of each kind that is still laid out.
// The card's own turn only: it lays nothing out itself (the page is drawn on the preview lane, see
// template_layout_bound.cpp); "refused" says whether the weight refused the template at once.
// "print" is the page drawn for the printer (or refused) from the same HTML, on the calling thread: the
// work the print lane does for a printed page.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QString>

#include "core/printing/print_render_error.h"
#include "core/printing/template_html_page.h"
#include "core/widgets/pos_template_html_preview.h"
#include "offscreen_benchmark_main.h"

namespace {

using orvo::PosTemplateHtmlPreview;
using orvo::TemplateHtmlPage;

QString repeated(const QString& piece, int times) {
  QString text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

const QString kSmallTable = QStringLiteral("<table><tr><td>Item</td><td>1.00</td></tr></table>\n");
const QString kRow = QStringLiteral("<tr><td>2</td><td>Chicken Shawarma</td><td align=\"right\">SAR 29.90</td></tr>");

QString receipt() {
  return QStringLiteral("<html><body><h3 align=\"center\">Simplified Tax Invoice</h3><p>Invoice No INV-0001</p>"
                        "<table class=\"meta-table\"><tr><td>Cashier</td><td>Sara</td></tr></table>"
                        "<table class=\"items-table\"><tr><th>Qty</th><th>Item</th><th>Total</th></tr>") +
         repeated(kRow, 40) + QStringLiteral("</table><p>Total SAR 1,196.00</p></body></html>");
}

QString templateOf(int kind) {
  switch (kind) {
    case 0: return receipt();
    case 1: return repeated(kSmallTable, 2000);                                          // the probe: 106 KB
    case 2: return QStringLiteral("<p>") + QString(1024 * 1024, u'x') + QStringLiteral("</p>");  // the probe
    case 3: return repeated(kSmallTable, 20000);                                         // the probe
    case 4: return repeated(kSmallTable, 110);                                           // heaviest: tables
    case 5: return QStringLiteral("<table>") + repeated(kRow, 165) + QStringLiteral("</table>");  // rows
    case 6: return QStringLiteral("<p>") + QString(9400, u'x') + QStringLiteral("</p>");  // unbroken word
    case 7: return repeated(QStringLiteral("<p>Item name 1 x 10.00</p>\n"), 3400);      // text
    case 8: return repeated(QStringLiteral("<table><tr><td>"), 6) + QStringLiteral("x") +
                   repeated(QStringLiteral("</td></tr></table>"), 6);                    // nesting
    default: return {};
  }
}

const char* const kNames[] = {"receipt_40_rows",    "probe_2000_tables",   "probe_1MiB_word",
                              "probe_20000_tables", "heaviest_110_tables", "heaviest_165_rows",
                              "heaviest_9400_word", "heaviest_90KB_text", "heaviest_6_nested"};

// Times each turn of `attempt` (which says whether the template was refused) on the template the state
// names, and reports the longest turn and whether it was refused.
template <typename Attempt>
void timeTurns(benchmark::State& state, Attempt attempt) {
  const QString html = templateOf(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  bool refused = false;
  double longestMs = 0;
  for (auto _ : state) {
    QElapsedTimer turn;
    turn.start();
    refused = attempt(html);
    const double ms = turn.nsecsElapsed() / 1e6;
    longestMs = std::max(longestMs, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["longest_turn_ms"] = longestMs;
  state.counters["refused"] = refused ? 1 : 0;
}

void BM_TemplatePreviewCard(benchmark::State& state) {
  timeTurns(state, [](const QString& html) { return PosTemplateHtmlPreview(html, 80, true).refused(); });
  const QString html = templateOf(int(state.range(0)));
  state.counters["kB"] = html.toUtf8().size() / 1024.0;
  state.counters["load"] = TemplateHtmlPage::weigh(html).load();
}
BENCHMARK(BM_TemplatePreviewCard)->DenseRange(0, 8)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TemplatePrintPage(benchmark::State& state) {
  timeTurns(state, [](const QString& html) {
    try {
      benchmark::DoNotOptimize(TemplateHtmlPage::render(html, 80));
      return false;
    } catch (const orvo::PrintRenderError&) {
      return true;
    }
  });
}
BENCHMARK(BM_TemplatePrintPage)->DenseRange(0, 8)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
