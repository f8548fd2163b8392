#include "platform/ui/pos_blur_scrim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/ui/image_blur.h"
#include "platform/ui/overlay_host.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using Layer = OverlayHost::Layer;
using Placement = OverlayHost::Placement;

// Sharp edges to blur: the left half black, the right half white, a red block across the middle.
class EdgesContent : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
    painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::white);
    painter.fillRect(QRect(100, 100, 160, 80), Qt::red);
  }
};

struct Difference {
  double mean = 0;  // per channel, 0 to 255
  int largest = 0;
};

Difference differenceOf(const QImage& a, const QImage& b) {
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  Difference d;
  double sum = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QRgb p = left.pixel(x, y);
      const QRgb q = right.pixel(x, y);
      for (const int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
        sum += std::abs(delta);
        d.largest = std::max(d.largest, std::abs(delta));
      }
    }
  }
  d.mean = sum / (3.0 * left.width() * left.height());
  return d;
}

// The backdrop a scrim takes, blurred on the screen thread or aside, is what lies below it blurred at full
// size: the small drawing the blur starts from changes nothing a cashier could see, wherever the scrim lies.
TEST(PosBlurScrim, TheBackdropIsWhatLiesBelowBlurredWhereverItIsBlurred) {
  struct Case {
    const char* name;
    bool aside;
    QRect placed;  // empty: the overlay fills the host
  };
  const Case cases[] = {
      {"on the screen thread, over the whole window", false, {}},
      {"aside, over the whole window", true, {}},
      {"aside, over part of the window", true, QRect(60, 40, 240, 160)},
      {"on the screen thread, over part of the window", false, QRect(60, 40, 240, 160)},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.resize(400, 300);
    auto* content = new EdgesContent(&window);
    content->setGeometry(window.rect());
    auto* host = new OverlayHost(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* overlay = new QWidget;
    if (!c.placed.isEmpty()) overlay->setGeometry(c.placed);
    // No tint: the scrim draws its backdrop alone.
    auto* scrim = new PosBlurScrim({.tint = Qt::black, .tintOpacity = 0.0, .blurAside = c.aside}, overlay);
    scrim->resize(c.placed.isEmpty() ? window.size() : c.placed.size());
    host->showOverlay(overlay, Layer::Dialog, c.placed.isEmpty() ? Placement::Fill : Placement::Free);
    ORVO_WAIT_TRUE(scrim->hasBackdrop());

    const QRect area(scrim->mapTo(host, QPoint(0, 0)), scrim->size());
    const QImage below = host->snapshotBelow(Layer::Dialog).toImage();
    const qreal ratio = below.devicePixelRatio();
    const QImage expected =
        blurImage(below, scrim->options().blur).copy(QRect(area.topLeft() * ratio, area.size() * ratio));
    const QImage backdrop = scrim->grab().toImage();
    ASSERT_EQ(backdrop.size(), expected.size()) << c.name;
    const Difference d = differenceOf(backdrop, expected);
    EXPECT_LT(d.mean, 2.0) << c.name;
    EXPECT_LT(d.largest, 24) << c.name;
  }
}

// Content of one colour that counts how often it is drawn.
class PlainContent : public QWidget {
public:
  using QWidget::QWidget;
  QColor colour = Qt::blue;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), colour);
  }
};

// A scrim that counts its frames.
class CountedScrim : public PosBlurScrim {
public:
  using PosBlurScrim::PosBlurScrim;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent* event) override {
    PosBlurScrim::paintEvent(event);
    ++paints;
  }
};

// The colour the window shows at (x, y), read from what it last drew.
QColor shownAt(const OverlayHost& host, int x, int y) {
  const QImage shown = host.shownPicture();
  const qreal ratio = shown.devicePixelRatio();
  return shown.pixelColor(QPointF(QPointF(x, y) * ratio).toPoint());
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

// A window of plain blue content under an overlay host, shown; `drawn` waits until it shows the blue.
struct BlueWindow {
  QWidget window;
  PlainContent* content = nullptr;
  OverlayHost* host = nullptr;

  BlueWindow() {
    window.resize(400, 300);
    content = new PlainContent(&window);
    content->setGeometry(window.rect());
    host = new OverlayHost(&window);
    window.show();
  }
  bool drawn() {
    return QTest::qWaitForWindowExposed(&window) &&
           QTest::qWaitFor([this] { return near(shownAt(*host, 200, 150), Qt::blue); }, 60000);
  }
};

// A scrim that covers what lies below shows the window as it was below it while it fades in, without the
// window drawing that content again each frame; what changed below meanwhile shows, freshly drawn, once the
// scrim goes, fades back out or no longer fits the window.
TEST(PosBlurScrim, ACoveringScrimShowsWhatLiesBelowWithoutDrawingItAgain) {
  enum class Then { Goes, FadesBack, WindowResized };
  struct Case {
    const char* name;
    Then then;
    QColor shown;  // at the middle of the window afterwards
  };
  const Case cases[] = {
      {"the scrim goes", Then::Goes, Qt::green},
      // Half the blue backdrop over the green content, under a quarter of the black tint.
      {"the scrim fades back", Then::FadesBack, QColor(0, 96, 96)},
      // The backdrop is taken again: the green content under the tint.
      {"the window is resized", Then::WindowResized, QColor(0, 128, 0)},
  };
  for (const Case& c : cases) {
    BlueWindow shown;
    ASSERT_TRUE(shown.drawn());
    QWidget& window = shown.window;
    PlainContent* content = shown.content;
    OverlayHost* host = shown.host;

    // No blur: the backdrop is the content as drawn when the scrim came, blue.
    auto* scrim = new CountedScrim({.blur = 0, .tint = Qt::black, .tintOpacity = 0.5, .coverBelow = true});
    scrim->setOpacity(0.0);
    host->showOverlay(scrim, Layer::GlobalLoader);
    ASSERT_TRUE(host->isCoveringBelow()) << c.name;
    ORVO_WAIT_TRUE(scrim->paints > 0);
    EXPECT_TRUE(near(shownAt(*host, 200, 150), Qt::blue)) << c.name;

    const int contentPaints = content->paints;
    content->colour = Qt::green;
    content->update();
    for (const qreal opacity : {0.5, 1.0}) {
      const int before = scrim->paints;
      scrim->setOpacity(opacity);
      ORVO_WAIT_TRUE(scrim->paints > before);
    }
    EXPECT_EQ(content->paints, contentPaints) << c.name;
    EXPECT_TRUE(near(shownAt(*host, 200, 150), QColor(0, 0, 128))) << c.name;

    switch (c.then) {
      case Then::Goes:
        host->removeOverlay(scrim);
        break;
      case Then::FadesBack:
        scrim->setOpacity(0.5);
        break;
      case Then::WindowResized:
        window.resize(420, 320);
        content->setGeometry(window.rect());
        break;
    }
    ORVO_WAIT_TRUE(content->paints > contentPaints);
    ORVO_WAIT_TRUE(near(shownAt(*host, 200, 150), c.shown));
    EXPECT_TRUE(near(shownAt(*host, 200, 150), c.shown)) << c.name << ": " << qPrintable(shownAt(*host, 200, 150).name());
  }
}

// A covering scrim that blurs aside draws nothing of what lies below on the turn it opens, however much lies
// there: the window's own picture covers meanwhile. The copy the blur starts from is drawn on a later turn.
TEST(PosBlurScrim, ACoveringScrimBlurredAsideDrawsNothingBelowOnTheTurnItOpens) {
  BlueWindow shown;
  ASSERT_TRUE(shown.drawn());
  const int drawn = shown.content->paints;

  auto* scrim = new PosBlurScrim({.blurAside = true, .coverBelow = true});
  shown.host->showOverlay(scrim, Layer::GlobalLoader);
  EXPECT_EQ(shown.content->paints, drawn) << "what lies below drawn on the turn the scrim opened";
  EXPECT_TRUE(shown.host->isCoveringBelow());
  ORVO_WAIT_TRUE(scrim->hasBackdrop());
  EXPECT_GT(shown.content->paints, drawn);
}

}  // namespace
}  // namespace orvo
