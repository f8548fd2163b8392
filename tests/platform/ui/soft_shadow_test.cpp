// A shadow kept per size draws as Qt's drop shadow does, and a change inside its widget repaints only what
// changed.
#include "platform/ui/soft_shadow.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <functional>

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

}  // namespace
}  // namespace orvo
