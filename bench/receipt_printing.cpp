// Printing a typical 80 mm Arabic receipt (a logo, 40 item lines, totals and a QR code) from the back
// end's print JSON: to ESC/POS bytes through the template encoder (Arabic lines drawn as rasters), and to
// the PNG page through the template renderer. Each is measured beside a floor in the same run: the same
// print JSON parsed and the same Arabic lines drawn with bare QPainter calls into canvases of the same
// size (for the bytes), and the same texts drawn on one page that is PNG-encoded (for the page). The bytes
// are also set beside the same lines drawn at the printer's width, and beside the raster alone: a finished
// black-and-white raster of the receipt's size (576 x 2247 dots) turned into GS v 0 bytes, held as grey levels
// and as the RGB32 that QPainter draws.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <qcoro/qcorotask.h>

#include "backend/local_backend.h"
#include "local_backend_program.h"
#include "core/config/api_config.h"
#include "core/models/pos_template_preview.h"
#include "core/printing/esc_pos_generator.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/thermal_receipt_fonts.h"

namespace {

using orvo::Json;

const QStringList kItems{QStringLiteral("شاورما دجاج"), QStringLiteral("عصير برتقال طازج"), QStringLiteral("فلافل"),
                         QStringLiteral("شاي كرك"), QStringLiteral("كنافة بالجبنة")};

std::string receiptJson() {
  Json rows = Json::array();
  for (int i = 0; i < 40; ++i) {
    const std::string name = kItems[i % kItems.size()].toStdString();
    rows.push_back({{"cells", Json::array({{{"text", std::to_string(1 + i % 3)}},
                                           {{"text", name}, {"colspan", 2}, {"lang", "ar"}},
                                           {{"text", "SAR " + std::to_string(10 + i) + ".50"}, {"align", "right"}}})}});
  }
  const std::string logo = orvo::ApiConfig::storageUrl(QStringLiteral("templates/logo.png")).toStdString();
  Json blocks = Json::array(
      {{{"type", "logo"}, {"url", logo}, {"width", 120}},
       {{"type", "text"}, {"text", "مطعم أورفو"}, {"align", "center"}, {"bold", true}, {"size", 18}},
       {{"type", "text"}, {"text", "الرياض - طريق الملك فهد"}, {"align", "center"}},
       {{"type", "text"}, {"text", {{"en", "Simplified Tax Invoice"}, {"ar", "فاتورة ضريبية مبسطة"}}}, {"align", "center"}},
       {{"type", "key_value"}, {"key", "Invoice No"}, {"value", "INV-2025-001001"}},
       {{"type", "key_value"}, {"key", "العميل"}, {"value", "سارة القحطاني"}},
       {{"type", "separator"}},
       {{"type", "table"},
        {"header", {{"cells", Json::array({"Qty", {{"text", "الصنف"}, {"colspan", 2}}, {{"text", "Total"}, {"align", "right"}}})}}},
        {"rows", rows}},
       {{"type", "separator"}},
       {{"type", "totals"},
        {"rows", Json::array({{{"key", "المجموع الفرعي"}, {"value", "SAR 1,020.00"}},
                              {{"key", "ضريبة القيمة المضافة 15%"}, {"value", "SAR 153.00"}},
                              {{"key", "الإجمالي"}, {"value", "SAR 1,173.00"}, {"bold", true}, {"size", 18}}})}},
       {{"type", "qr"}, {"text", "T2xpdmUgQ291cnQgUmVzdGF1cmFudHwzMTAxMjIzOTM1MDAwMDN8MjAyNS0wMS0xMFQxMjoxNTowNFp8NTIuMDB8Ni43OA=="}},
       {{"type", "text"}, {"text", "<<<<<< شكراً لزيارتكم >>>>>>"}, {"align", "center"}}});
  return Json{{"schema_version", "2"}, {"paper_width", 80}, {"blocks", blocks}}.dump();
}

const std::string& receipt() {
  static const std::string text = receiptJson();
  return text;
}

using orvo::bench::wait;

void BM_ReceiptToEscPos(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const orvo::PosTemplatePreview preview = orvo::PosTemplatePreview::fromApiBody(Json::parse(receipt()));
    const QByteArray job = wait(orvo::PosTemplateHybridEscPosEncoder::encode(preview, orvo::ArabicPrintMode::image,
                                                                               orvo::PrinterConfig(), 80));
    bytes = static_cast<size_t>(job.size());
    benchmark::DoNotOptimize(job.constData());
  }
  state.counters["job_bytes"] = static_cast<double>(bytes);
}

// The same JSON parsed, and each Arabic line drawn once with QPainter on a white canvas `scale` times the
// printer's 576 dots wide and a line high, then halved when drawn at twice the width.
void drawReceiptLines(benchmark::State& state, int scale) {
  QFont font;
  font.setFamilies({orvo::ThermalReceiptFonts::arabicFamily()});
  font.setPixelSize(20 * scale);
  for (auto _ : state) {
    const Json parsed = Json::parse(receipt());
    benchmark::DoNotOptimize(parsed.size());
    for (int line = 0; line < 50; ++line) {
      QImage canvas(576 * scale, 30 * scale, QImage::Format_RGB32);
      canvas.fill(Qt::white);
      QPainter painter(&canvas);
      painter.setFont(font);
      painter.drawText(QRect(3 * scale, 3 * scale, 570 * scale, 24 * scale), Qt::AlignRight,
                       kItems[line % kItems.size()]);
      painter.end();
      const QImage finished =
          scale == 1 ? canvas : canvas.scaled(576, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      benchmark::DoNotOptimize(finished.constBits());
    }
  }
}

// The floor of the bytes: the lines drawn at the encoder's former size (twice the 576 dots) and halved.
void BM_ReceiptToEscPosFloor(benchmark::State& state) { drawReceiptLines(state, 2); }

// The same, drawn straight at the printer's width as the encoder now draws: the floor of the text alone,
// with no scaling.
void BM_ReceiptLinesAtPaperWidthFloor(benchmark::State& state) { drawReceiptLines(state, 1); }

// The floor of the bytes' raster: a finished 576 x 2247 black-and-white raster (text-like stripes) to GS v 0,
// held as grey levels (`state.range(0)` 0) or as QPainter draws a canvas, in RGB32 (1).
void BM_ReceiptRasterToGsV0Floor(benchmark::State& state) {
  QImage raster(576, 2247, QImage::Format_Grayscale8);
  for (int y = 0; y < raster.height(); ++y) {
    uchar* line = raster.scanLine(y);
    for (int x = 0; x < raster.width(); ++x) line[x] = ((x / 3 + y / 5) % 4 == 0 && y % 30 < 22) ? 0 : 255;
  }
  if (state.range(0) == 1) raster = raster.convertToFormat(QImage::Format_RGB32);
  size_t bytes = 0;
  for (auto _ : state) {
    orvo::EscPosGenerator generator(80);
    const QByteArray job = generator.rasterImage(raster, orvo::PosAlign::center);
    bytes = static_cast<size_t>(job.size());
    benchmark::DoNotOptimize(job.constData());
  }
  state.counters["job_bytes"] = static_cast<double>(bytes);
  state.SetLabel(state.range(0) == 1 ? "drawn RGB32" : "grey");
}

void BM_ReceiptToPngPage(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const orvo::PosTemplatePreview preview = orvo::PosTemplatePreview::fromApiBody(Json::parse(receipt()));
    const QByteArray png = wait(orvo::PosTemplatePreviewPngRenderer::render(preview, 80));
    bytes = static_cast<size_t>(png.size());
    benchmark::DoNotOptimize(png.constData());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

// The floor of the page: the same JSON parsed, about as many text lines drawn with QPainter on one white
// page of the same size, and the page encoded as PNG.
void BM_ReceiptToPngPageFloor(benchmark::State& state) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans"), orvo::ThermalReceiptFonts::arabicFamily()});
  font.setPixelSize(19);
  for (auto _ : state) {
    const Json parsed = Json::parse(receipt());
    benchmark::DoNotOptimize(parsed.size());
    QImage page(576, 2200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(font);
    for (int line = 0; line < 60; ++line) {
      painter.drawText(QRect(19, 24 + line * 34, 538, 30), Qt::AlignRight, kItems[line % kItems.size()]);
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "png", 60);
    benchmark::DoNotOptimize(png.constData());
  }
}

BENCHMARK(BM_ReceiptToEscPos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptToEscPosFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptLinesAtPaperWidthFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptRasterToGsV0Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptToPngPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptToPngPageFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orvo::ThermalReceiptFonts::loadFolder(QStringLiteral(ORVO_SOURCE_DIR "/assets/fonts"));
  // The logo comes from the local back end's storage, as it would from the API's; it is downloaded once.
  orvo::backend::LocalBackend backend;
  if (backend.start(0) == 0) return 1;
  orvo::bench::useLocalBackend(backend);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  backend.stop();
  return 0;
}
