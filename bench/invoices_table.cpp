// The back office's invoices table over 5,000 listed invoices (goal: 16 ms for a sort by date, a sort by
// amount and the redraws after each).
//
//  - BM_InvoicesListSortAndRedraw: a new list handed to the table (so nothing of an earlier sort is
//    kept), sorted by date and drawn, then sorted by amount and drawn: what a header tap costs right after
//    the list changed.
//  - BM_InvoicesResortAndRedraw: the same list sorted by date and by amount again (direction flipped each
//    round) and drawn: what further header taps cost.
//  - BM_InvoicesRedraw: one redraw of the shown rows alone.
//  - BM_PlainSortFloor: the floor: the 5,000 invoices' times and amounts, read beforehand, stably sorted
//    with std::stable_sort by time and by amount, nothing drawn.
//  - BM_PlainReadValues: reading those times and amounts from the records with the shared readers (the
//    part of a new list that the floor leaves out).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QTableView>

#include <algorithm>
#include <numeric>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "view_benchmark.h"
#include "backend/data/invoice_generator.h"
#include "core/utils/invoice_readers.h"
#include "features/management/widgets/invoices/invoices_table.h"
#include "features/management/widgets/shared/management_table.h"
#include "platform/reactive/provider_container.h"

namespace {

using namespace orvo;

constexpr int kInvoices = 5000;

const QList<InvoiceRecord>& invoices() {
  static const QList<InvoiceRecord> list = [] {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T12:00:00Z"), Qt::ISODate);
    const Json generated = backend::generateIssuedInvoices(kInvoices, now);
    QList<InvoiceRecord> out;
    out.reserve(kInvoices);
    int n = 0;
    for (Json raw : generated) {
      const int scrambled = (n++ * 7919) % kInvoices;
      raw["total"] = 5.0 + (scrambled % 977) + (scrambled % 100) / 100.0;
      raw["created_at"] = now.addSecs(-60LL * scrambled * 37).toString(Qt::ISODate).toStdString();
      out.append({QString::fromStdString(raw["id"].is_string() ? raw["id"].get<std::string>()
                                                               : std::to_string(raw["id"].get<long long>())),
                  raw});
    }
    return out;
  }();
  return list;
}

struct Screen {
  ProviderContainer container;
  InvoicesTable table{container, {}};
  QImage canvas;
  Screen() {
    table.resize(1200, 700);
    table.setPrintAllowed(true);
    table.setInvoices(invoices());
    table.show();
    canvas = bench::firstFrame(table.table()->view()->viewport());
  }
  void draw() { bench::drawViewport(table.table()->view()->viewport(), canvas); }
  void sortAndDraw(const QString& column) {
    table.table()->toggleSort(column);
    draw();
  }
};

void BM_InvoicesListSortAndRedraw(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.table.setInvoices(invoices());
    screen.sortAndDraw(QStringLiteral("date"));
    screen.sortAndDraw(QStringLiteral("amount"));
    benchmark::DoNotOptimize(screen.canvas.bits());
  }
}

void BM_InvoicesResortAndRedraw(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.sortAndDraw(QStringLiteral("date"));
    screen.sortAndDraw(QStringLiteral("amount"));
    benchmark::DoNotOptimize(screen.canvas.bits());
  }
}

void BM_InvoicesRedraw(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.draw();
    benchmark::DoNotOptimize(screen.canvas.bits());
  }
}

void BM_PlainSortFloor(benchmark::State& state) {
  const QList<InvoiceRecord>& list = invoices();
  std::vector<qint64> times;
  std::vector<double> amounts;
  for (const InvoiceRecord& invoice : list) {
    const std::optional<QDateTime> at = resolveInvoiceDateTime(invoice.raw);
    times.push_back(at ? at->toMSecsSinceEpoch() : 0);
    amounts.push_back(resolveInvoiceTotalInclVat(invoice.raw));
  }
  std::vector<int> order(list.size());
  for (auto _ : state) {
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&times](int a, int b) { return times[a] < times[b]; });
    benchmark::DoNotOptimize(order.data());
    std::stable_sort(order.begin(), order.end(), [&amounts](int a, int b) { return amounts[a] < amounts[b]; });
    benchmark::DoNotOptimize(order.data());
  }
}

// What the floor leaves out: reading each invoice's time and amount from its record, as a new list needs.
void BM_PlainReadValues(benchmark::State& state) {
  const QList<InvoiceRecord>& list = invoices();
  for (auto _ : state) {
    std::vector<qint64> times;
    std::vector<double> amounts;
    times.reserve(list.size());
    amounts.reserve(list.size());
    for (const InvoiceRecord& invoice : list) {
      const std::optional<QDateTime> at = resolveInvoiceDateTime(invoice.raw);
      times.push_back(at ? at->toMSecsSinceEpoch() : 0);
      amounts.push_back(resolveInvoiceTotalInclVat(invoice.raw));
    }
    benchmark::DoNotOptimize(times.data());
    benchmark::DoNotOptimize(amounts.data());
  }
}

BENCHMARK(BM_InvoicesListSortAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoicesResortAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoicesRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadValues)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
