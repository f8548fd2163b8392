// A shadow kept per size draws as Qt's drop shadow does, and a change inside its widget repaints only what
// changed.
#include "platform/ui/soft_shadow.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <functional>

#include "support/shown_picture.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// A patch of colour that counts its paints.
class Patch : public QWidget {
public:
  Patch(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}
  void setColour(QColor colour) {
    colour_ = colour;
    update();
  }
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), colour_);
  }

private:
  QColor colour_;
};

// An opaque rounded card with two patches, on a white page.
struct Page {
  explicit Page(const std::function<void(QWidget*)>& shade) {
    page.resize(360, 260);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    card = new Card(&page);
    card->setGeometry(60, 50, 220, 140);
    left = new Patch(Qt::red, card);
    left->setGeometry(20, 20, 80, 60);
    right = new Patch(Qt::blue, card);
    right->setGeometry(120, 20, 80, 60);
    shade(card);
  }

  class Card : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(250, 248, 240));
      p.drawRoundedRect(QRectF(rect()), 18, 18);
    }
  };

  QWidget page;
  Card* card = nullptr;
  Patch* left = nullptr;
  Patch* right = nullptr;
};

void softShadow(QWidget* w) { addSoftShadow(w, 24, 8, QColor(0, 0, 0, 90)); }
void outlineShadow(QWidget* w) { addOutlineShadow(w, 24, 8, QColor(0, 0, 0, 90)); }

TEST(OutlineShadow, DrawsAsTheSoftShadowBeforeAndAfterAChangeInside) {
  Page soft(softShadow);
  Page outline(outlineShadow);
  EXPECT_EQ(outline.page.grab().toImage(), soft.page.grab().toImage());
  // The shadow shows around the card.
  EXPECT_NE(outline.page.grab().toImage().pixelColor(150, 50 + 140 + 6), QColor(Qt::white));
  // Another size and a changed patch.
  for (Page* page : {&soft, &outline}) {
    page->card->resize(240, 150);
    page->left->setColour(Qt::darkGreen);
  }
  EXPECT_EQ(outline.page.grab().toImage(), soft.page.grab().toImage());
}

TEST(OutlineShadow, AChangeInsideRepaintsOnlyWhatChanged) {
  // The plain shadow draws the whole card again for a change of one patch; the kept one does not.
  struct Case {
    const char* what;
    void (*shade)(QWidget*);
    bool otherPatchPainted;
  };
  for (const Case& c : {Case{"soft", softShadow, true}, Case{"outline", outlineShadow, false}}) {
    Page page(c.shade);
    page.page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.page));
    ORVO_WAIT_TRUE(page.right->paints > 0);
    QCoreApplication::processEvents();
    page.left->paints = 0;
    page.right->paints = 0;
    page.left->setColour(Qt::darkGreen);
    ORVO_WAIT_TRUE(page.left->paints > 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.right->paints > 0, c.otherPatchPainted) << c.what;
  }
}

// What the screen shows of a card whose shadow is kept is what it shows of the same card with the plain
// shadow, which keeps nothing: once shown, after a change inside, after the card's window was drawn at a
// quarter of its size (as a blurred backdrop draws what lies below it), after a resize and with a widget inside
// that has a shadow of its own.
TEST(OutlineShadow, TheScreenShowsWhatThePlainShadowShows) {
  Page soft(softShadow);
  Page outline(outlineShadow);
  for (Page* page : {&soft, &outline}) {
    page->page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page->page));
  }
  struct Step {
    const char* what;
    std::function<void(Page&)> act;
  };
  const Step steps[] = {
      {"shown", [](Page&) {}},
      {"a change inside", [](Page& p) { p.left->setColour(Qt::darkGreen); }},
      {"a drawing at a quarter of the size, then the window draws again",
       [](Page& p) {
         QImage small(p.page.size() / 4, QImage::Format_ARGB32_Premultiplied);
         small.fill(Qt::white);
         QPainter painter(&small);
         painter.scale(0.25, 0.25);
         p.card->render(&painter, p.card->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
         painter.end();
         p.page.update();
       }},
      {"a resize", [](Page& p) { p.card->resize(240, 150); }},
      {"a shadow of its own given to a patch inside", [](Page& p) { addSoftShadow(p.right, 8, 2, QColor(0, 0, 0, 120)); }},
      {"a change inside after that", [](Page& p) { p.left->setColour(Qt::darkRed); }},
  };
  for (const Step& step : steps) {
    step.act(soft);
    step.act(outline);
    const auto differs =
        test::differenceBetween(test::screenPictureOf(&outline.page), test::screenPictureOf(&soft.page));
    EXPECT_FALSE(differs.has_value()) << "after " << step.what << ": differs over "
                                      << (differs ? differs->boundingRect().width() : 0) << "x"
                                      << (differs ? differs->boundingRect().height() : 0);
  }
}

}  // namespace
}  // namespace orvo
