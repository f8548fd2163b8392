// Fixture print data through the template encoder, compared byte for byte with the recorded jobs of 58 and
// 80 mm paper. Every decoded job is saved as a picture under the build folder ("printing-previews").
// ORVO_UPDATE_GOLDEN=1 records the current bytes instead (look at the pictures before committing them).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/models/pos_template_preview.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "printing_backend_fixture.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/test_paths.h"

namespace orvo {
namespace {

// The parameter is the name of a fixture, which also names its recorded jobs. The backend fixture
// answers the image requests that encoding makes.
class TemplateGoldenTest : public test::PrintingBackendFixture, public ::testing::WithParamInterface<const char*> {};

QString printingPath(const QString& relative) {
  return test::sourcePath(QStringLiteral("tests/core/printing/") + relative);
}

PosTemplatePreview fixture(const QString& name) {
  QFile file(printingPath(QStringLiteral("fixtures/%1.json").arg(name)));
  // A fatal assertion cannot be used in a function that returns a value, so a missing fixture is
  // recorded as a failure and the function goes on.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  QString text = QString::fromUtf8(file.readAll());
  // The placeholder is filled in before parsing, so that image addresses in the JSON point to the
  // storage of the configured backend.
  text.replace(QStringLiteral("{storage}"), ApiConfig::storageUrl(QString()));
  return PosTemplatePreview::fromApiBody(Json::parse(text.toStdString()));
}

TEST_P(TemplateGoldenTest, EncodesExactBytes) {
  const QString name = QString::fromLatin1(GetParam());
  const PosTemplatePreview preview = fixture(name);
  // A fixture that parsed to no blocks would still encode to a well-formed empty job, which could
  // then be recorded by mistake.
  ASSERT_FALSE(preview.blocks.empty());
  // Each fixture gives four jobs, two papers by two Arabic modes, and needs a recorded file for
  // each of them.
  for (const int paper : {58, 80}) {
    for (const ArabicPrintMode mode : {ArabicPrintMode::image, ArabicPrintMode::text}) {
      const QByteArray job = test::runTask(PosTemplateHybridEscPosEncoder::encode(preview, mode, PrinterConfig(), paper));
      EXPECT_TRUE(job.startsWith(test::bytesOf({27, 64, 27, 97, 0, 29, 76, 0, 0})));
      EXPECT_TRUE(job.endsWith(test::bytesOf({27, 100, 3, 29, 86, 65, 16})));
      const QString label = QStringLiteral("%1-%2-%3").arg(name).arg(paper).arg(arabic_print_mode::storageKey(mode));
      const test::EscPosDecoded decoded = test::decodeEscPos(job, paper == 58 ? 384 : 576);
      // Bytes that the decoder cannot read fail here, before the comparison, so they are reported
      // while recording as well.
      EXPECT_TRUE(decoded.unknown.isEmpty()) << decoded.unknown.join(' ').toStdString();
      test::savePreviewImage(decoded.page, QStringLiteral("golden-") + label);
      QFile golden(printingPath(QStringLiteral("golden/%1.bin").arg(label)));
      // Only the value 1 records. The comparison is then skipped, so such a run says nothing about
      // whether the bytes changed.
      if (qEnvironmentVariableIntValue("ORVO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(job);
        continue;
      }
      ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no recorded job " << label.toStdString();
      const QByteArray expected = golden.readAll();
      // The sizes are compared first for a readable message; the contents are compared as a single
      // bool, which keeps binary data out of the output.
      EXPECT_EQ(job.size(), expected.size()) << label.toStdString();
      EXPECT_TRUE(job == expected) << label.toStdString() << ": differs from the recorded job";
    }
  }
}

// A name added here needs a JSON fixture and a recording run before the test can pass.
INSTANTIATE_TEST_SUITE_P(Fixtures, TemplateGoldenTest,
                         ::testing::Values("text", "arabic", "box", "bordered_table", "table_cells", "table_columns",
                                           "totals", "qr", "barcode", "logo", "hidden"));

class TemplateLogoTest : public test::PrintingBackendFixture {};

// The logo is fetched once and each job carries it at its paper's size.
TEST_F(TemplateLogoTest, LogoIsSizedForEachPaper) {
  const PosTemplatePreview preview = fixture(QStringLiteral("logo"));
  const QByteArray narrow = test::runTask(
      PosTemplateHybridEscPosEncoder::encode(preview, ArabicPrintMode::image, PrinterConfig(), 58));
  const QByteArray wide = test::runTask(
      PosTemplateHybridEscPosEncoder::encode(preview, ArabicPrintMode::image, PrinterConfig(), 80));
  const QStringList narrowRasters = test::decodeEscPos(narrow, 384).transcript.filter(QStringLiteral("RASTER"));
  const QStringList wideRasters = test::decodeEscPos(wide, 576).transcript.filter(QStringLiteral("RASTER"));
  // Stops the test before the entries are read by index below.
  ASSERT_EQ(narrowRasters.size(), 2);
  ASSERT_EQ(wideRasters.size(), 2);
  // A raster row is made of bytes of 8 dots, so the width is rounded up: 154 dots need 20 bytes,
  // or 160 dots, and 230 need 29 bytes, or 232.
  EXPECT_TRUE(narrowRasters[0].startsWith(QStringLiteral("RASTER center 160x")));  // 154 dots, whole bytes
  EXPECT_TRUE(wideRasters[0].startsWith(QStringLiteral("RASTER center 232x")));    // 230 dots
  EXPECT_TRUE(wideRasters[1].startsWith(QStringLiteral("RASTER right 576x")));
  // The counts cover both jobs above, so one request means that the second job reused the picture
  // of the first.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/logo.png")), 1);  // downloaded once
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/missing.jpg")), 2);  // failures are tried again
}

// Templates whose blocks draw borders go the PNG way.
TEST(TemplateLayoutChoiceTest, BorderedFixturesNeedThePngPath) {
  // The choice is made from the parsed blocks alone; nothing is encoded or fetched, so these tests
  // do without the backend fixture.
  for (const char* name : {"box", "bordered_table", "hidden"}) {
    EXPECT_TRUE(PosPrintBlockUtils::previewNeedsExactPngLayout(fixture(QString::fromLatin1(name)).blocks)) << name;
  }
  // These fixtures include tables and totals, which shows that a table does not by itself call for
  // the PNG path.
  for (const char* name : {"text", "arabic", "table_cells", "totals"}) {
    EXPECT_FALSE(PosPrintBlockUtils::previewNeedsExactPngLayout(fixture(QString::fromLatin1(name)).blocks)) << name;
  }
}

}  // namespace
}  // namespace orvo
