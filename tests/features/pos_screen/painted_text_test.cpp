// Text the selling screen paints itself keeps all of its letters: tile names keep their descenders (g, q,
// y) and the toolbar's session cell keeps its three lines inside its frame, in English and Arabic.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "core/models/pos_session_info.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_text_paint.h"
#include "features/pos/widgets/pos_top_toolbar.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

// The rows [top, bottom] of `image` that hold ink (anything but the fill), or {-1, -1} when none do.
std::pair<int, int> inkRows(const QImage& image, QRgb fill) {
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != fill) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  return {top, bottom};
}

struct NameCase {
  const char* text;
  int lines;
};

// A tile name in the grid's font and line height, on a box as tall as its lines: every letter's ink is
// there, as the same words drawn without any box show it.
TEST(PaintedText, TileNamesKeepTheirDescenders) {
  const NameCase cases[] = {{"Zinger Burger", 1}, {"Piggy Egg Jug", 1}, {"Spicy Yoghurt Dip with Parsley", 2},
                            {"برجر زنجر", 1}, {"سلطة يونانية مع جبنة", 2}};
  for (const NameCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    QFont font;
    font.setPixelSize(qRound(PosProductGrid::nameSizeFor(108)));
    font.setWeight(QFont::Medium);
    const PosTextBlock block{text, font, 2, Qt::AlignHCenter | Qt::AlignTop, 1.15};
    const qreal width = c.lines == 1 ? 400 : 90;
    const QRectF box(10, 40, width, posTextHeight(block, width));
    ASSERT_EQ(qRound(box.height()), qRound(c.lines * font.pixelSize() * 1.15)) << c.text;

    QImage drawn(qCeil(width) + 20, 160, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    {
      QPainter painter(&drawn);
      painter.setPen(Qt::black);
      drawPosText(painter, block, box);
    }
    // The same lines drawn with nothing to cut them: each centred on its own line step.
    QImage whole(drawn.size(), QImage::Format_ARGB32);
    whole.fill(Qt::white);
    {
      QPainter painter(&whole);
      painter.setPen(Qt::black);
      painter.setFont(font);
      const qreal step = font.pixelSize() * 1.15;
      QTextLayout layout(text, font);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(option);
      layout.beginLayout();
      for (int line = 0; line < c.lines; ++line) {
        QTextLine next = layout.createLine();
        ASSERT_TRUE(next.isValid());
        next.setLineWidth(width);
        const QString words = text.mid(next.textStart(), next.textLength()).trimmed();
        const int direction = words.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(QRectF(box.left(), box.top() + line * step, width, step),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip | direction, words);
      }
      layout.endLayout();
    }
    const std::pair<int, int> drawnRows = inkRows(drawn, QColor(Qt::white).rgb());
    const std::pair<int, int> wholeRows = inkRows(whole, QColor(Qt::white).rgb());
    EXPECT_EQ(drawnRows, wholeRows) << c.text;
  }
}

struct CellCase {
  const char* name;
  const char* language;
  const char* cashier;
  QSize size;
};

class SessionCell : public ::testing::TestWithParam<CellCase> {
protected:
  void SetUp() override { test::useShippedTranslations(QString::fromLatin1(GetParam().language)); }
  void TearDown() override { test::useShippedTranslations(QStringLiteral("en")); }
};

// The cell the toolbar shows for an open session (at its full size, and at the size of a short toolbar):
// the running time, the icon and the cashier all lie inside its frame, none cut by its edge.
TEST_P(SessionCell, ItsThreeLinesStayInsideItsFrame) {
  const CellCase c = GetParam();
  QWidget host;
  host.setLayoutDirection(TranslationLoader::instance().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  auto* cell = new PosSessionSummaryCell(&host);
  PosSessionInfo info;
  info.isOpen = true;
  info.hasTerminal = true;
  info.cashier = QString::fromUtf8(c.cashier);
  info.openedAt = QDateTime::currentDateTimeUtc().addSecs(-(3 * 3600 + 25 * 60));
  cell->setSession(info, 28, 12);
  cell->setFixedSize(c.size);
  const QImage image = cell->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  image.save(QStringLiteral("%1/screenshots/session-cell-%2.png")
                 .arg(qEnvironmentVariable("ORVO_BUILD_DIR", QStringLiteral(".")), QString::fromLatin1(c.name)));
  const QRgb fill = tokensOf(cell).colors.surface.rgb();
  // Between the rounded corners, the two rows inside the border at the top and at the bottom are bare.
  const int radius = qCeil(tokensOf(cell).cornerRadius) + 1;
  for (int y : {1, 2, image.height() - 3, image.height() - 2}) {
    for (int x = radius; x < image.width() - radius; ++x) {
      ASSERT_EQ(image.pixel(x, y), fill) << c.name << ": ink at " << x << "," << y;
    }
  }
  // And the cashier's line is drawn, in the lower third.
  const QImage lower = image.copy(radius, image.height() * 2 / 3, image.width() - 2 * radius, image.height() / 3 - 3);
  EXPECT_NE(inkRows(lower, fill).first, -1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SessionCell,
                         ::testing::Values(CellCase{"en_full", "en", "Demo Cashier", {78, 54}},
                                           CellCase{"en_short", "en", "Demo Cashier", {78, 40}},
                                           CellCase{"ar_full", "ar", "أمل الحربي", {78, 54}},
                                           CellCase{"ar_short", "ar", "أمل الحربي", {78, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
