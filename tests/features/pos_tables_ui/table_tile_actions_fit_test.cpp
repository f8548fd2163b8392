// The action row of an occupied table's tile (bill, kitchen, release) in both languages and both looks at
// the till's window sizes: a label reads whole wherever its chip can hold it in the smallest readable size
// (each chip then at least as wide as its label and the chip's padding). The modern grid keeps its columns,
// so a chip too narrow even for that size shows its label cut with an ellipsis, never clipped.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "features/pos/tables_ui/pos_modern_table_dialog.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_style_sheet.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

struct FitCase {
  const char* language;
  bool modern;
  QSize window;
};

std::string caseName(const ::testing::TestParamInfo<FitCase>& info) {
  const FitCase& c = info.param;
  return std::string(c.language) + (c.modern ? "_modern_" : "_classic_") + std::to_string(c.window.width()) + "x" +
         std::to_string(c.window.height());
}

class TableTileActionsFitTest : public TablesUiFixture, public ::testing::WithParamInterface<FitCase> {
protected:
  void SetUp() override {
    TablesUiFixture::SetUp();
    if (HasFatalFailure()) return;
    fillBoard();
    // Both print jobs on: all three actions share the row.
    setSettings([](AppSettings& settings) {
      for (PrintJobSetting& job : settings.printJobs) {
        if (job.id == QLatin1String(PrintJobSetting::kReceipt) || job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
          job.enabled = true;
        }
      }
    });
  }
};

std::vector<FitCase> fitCases() {
  std::vector<FitCase> cases;
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      for (QSize window : {QSize(1366, 768), QSize(1024, 600), QSize(420, 860)}) cases.push_back({language, modern, window});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LanguagesLooksAndWindows, TableTileActionsFitTest, ::testing::ValuesIn(fitCases()), caseName);

TEST_P(TableTileActionsFitTest, EveryActionLabelFitsItsChip) {
  const FitCase c = GetParam();
  applyLook(c.modern ? Look::Modern : Look::Classic);
  openWindow(QString::fromLatin1(c.language), c.window);
  PosTablePickerFlowOptions options;
  options.useModern = c.modern;
  auto flow = start(runPosTablePickerFlow(screenView(), container(), options));

  TablePickerTile* tile = nullptr;
  const auto tileOf = [&](const QString& tableId) -> TablePickerTile* {
    if (c.modern) {
      auto* panel = shown<PosModernTablePanel>(QStringLiteral("modernTablePanel"));
      return panel ? panel->tile(tableId) : nullptr;
    }
    auto* panel = shown<PosTablePickerPanel>(QStringLiteral("tablePickerPanel"));
    return panel ? panel->tile(tableId) : nullptr;
  };
  ORVO_WAIT_TRUE((tile = tileOf(QStringLiteral("2"))) != nullptr && tile->isVisible());
  ORVO_WAIT_TRUE(PosSlidePanelFrame::of(tile) && PosSlidePanelFrame::of(tile)->isSettled());
  settle();

  for (TableActionKind kind : {TableActionKind::draft, TableActionKind::print, TableActionKind::release}) {
    TableActionChip* chip = tile->actionChip(kind);
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->isVisible()) << static_cast<int>(kind);
    const QFont font = chip->labelFont();
    const int advance = QFontMetrics(font).horizontalAdvance(chip->text());
    EXPECT_GE(font.pixelSize(), TableActionChip::kSmallestLabelPx) << static_cast<int>(kind);
    if (c.modern && chip->width() < TableActionChip::widthToRead(chip->text())) {
      EXPECT_EQ(font.pixelSize(), TableActionChip::kSmallestLabelPx) << static_cast<int>(kind);
      EXPECT_TRUE(chip->shownLabel().endsWith(QChar(0x2026))) << chip->shownLabel().toStdString();
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(chip->shownLabel()), chip->width() - 2 * TableActionChip::kLabelPadding)
          << chip->shownLabel().toStdString();
      continue;
    }
    EXPECT_EQ(chip->shownLabel(), chip->text()) << static_cast<int>(kind);
    EXPECT_GE(chip->width(), advance + 2 * TableActionChip::kLabelPadding)
        << static_cast<int>(kind) << " " << chip->text().toStdString();
  }
  // A free table's "no open bill" reads whole or ends in an ellipsis; it is never cut mid-letter at the tile's edge.
  TablePickerTile* freeTile = tileOf(QStringLiteral("1"));
  ASSERT_NE(freeTile, nullptr);
  auto* noBill = freeTile->findChild<QLabel*>(QStringLiteral("tableTileNoBill"));
  ASSERT_NE(noBill, nullptr);
  ASSERT_TRUE(noBill->isVisible());
  const QRect noBillInBody(noBill->mapTo(freeTile->body(), QPoint(0, 0)), noBill->size());
  EXPECT_TRUE(freeTile->body()->rect().contains(noBillInBody)) << noBillInBody.x() << "+" << noBillInBody.width();
  auto* elided = qobject_cast<ElidedLabel*>(noBill);
  const QString shownNoBill = elided ? elided->shownText() : noBill->text();
  if (shownNoBill == noBill->text()) {
    EXPECT_LE(noBill->fontMetrics().horizontalAdvance(shownNoBill), noBill->contentsRect().width())
        << shownNoBill.toStdString();
  } else {
    EXPECT_TRUE(shownNoBill.endsWith(QChar(0x2026))) << shownNoBill.toStdString();
  }

  saveScreenshot(QStringLiteral("table_tile_actions_") + (c.modern ? QStringLiteral("modern_") : QStringLiteral("classic_")) +
                 QString::number(c.window.width()) + QLatin1Char('x') + QString::number(c.window.height()));

  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

}  // namespace
}  // namespace orvo::test
