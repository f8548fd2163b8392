// Keeping the product search field focused for a barcode scanner, on a real (offscreen) window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/services/pos_barcode_search_focus_controller.h"
#include "platform/ui/overlay_host.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

// Checks on a shown, active window that a controller puts the keyboard focus into one line edit,
// takes it back after it has gone elsewhere, and leaves it alone while something else has a claim
// to it. Each test gets a fresh window with two line edits, a button and an overlay host. The
// controller asks for scannerOn_ and mounted_ through callbacks, so a test steers it by setting
// those fields. A test either attaches the controller and waits, or sends one request through
// requestNow() and looks at the focus right after.
class SearchFocusTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The soft keyboard's state is static, so it is reset here and again in TearDown() to keep one
    // test from seeing what another left.
    PosSoftKeyboard::resetState();
    PosSoftKeyboard::setScheduler([](int, std::function<void()>) {});  // no touch keyboard re-checks here
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    auto* layout = new QVBoxLayout(window_.get());
    field_ = new QLineEdit(window_.get());
    other_ = new QLineEdit(window_.get());
    button_ = new QPushButton(QStringLiteral("Pay"), window_.get());
    layout->addWidget(field_);
    layout->addWidget(other_);
    layout->addWidget(button_);
    host_ = new OverlayHost(window_.get());
    window_->show();
    window_->activateWindow();
    // hasFocus() stays false in a window that is not active, so without activation the test ends
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    controller_ = std::make_unique<PosBarcodeSearchFocusController>(
        field_, [this] { return scannerOn_; }, [this] { return mounted_; });
  }

  void TearDown() override {
    // The controller was given field_, which the window owns, so it goes before the window does.
    controller_.reset();
    window_.reset();
    PosSoftKeyboard::setScheduler({});
    PosSoftKeyboard::resetState();
  }

  // Runs a focus request without delay: it has done what it will do once the events queued now ran.
  void requestNow() {
    controller_->requestFocus(0);
    // The second pass handles work that the first one queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

public:
  std::unique_ptr<QWidget> window_;
  QLineEdit* field_ = nullptr;
  QLineEdit* other_ = nullptr;
  QPushButton* button_ = nullptr;
  OverlayHost* host_ = nullptr;
  std::unique_ptr<PosBarcodeSearchFocusController> controller_;
  bool scannerOn_ = true;
  bool mounted_ = true;
};

TEST_F(SearchFocusTest, TheFieldTakesTheFocusAndRegainsItAfterLosingIt) {
  // The focus starts on the button, so the field can only have got it through attach().
  button_->setFocus();
  controller_->attach();
  EXPECT_EQ(PosSoftKeyboard::barcodeSearchFocus, field_);
  ORVO_WAIT_TRUE(field_->hasFocus());
  button_->setFocus();  // a tap on a button
  ORVO_WAIT_TRUE(field_->hasFocus());
  controller_->detach();
  EXPECT_EQ(PosSoftKeyboard::barcodeSearchFocus, nullptr);
}

TEST_F(SearchFocusTest, ItStepsBackWhenItShould) {
  struct Case {
    const char* name;
    std::function<void(SearchFocusTest&)> arrange;
    bool takes;
  };
  const Case cases[] = {
      {"nothing in the way", [](SearchFocusTest&) {}, true},
      {"scanner mode off", [](SearchFocusTest& t) { t.scannerOn_ = false; }, false},
      {"the view is gone", [](SearchFocusTest& t) { t.mounted_ = false; }, false},
      {"typing in another field", [](SearchFocusTest& t) { t.other_->setFocus(); }, false},
      {"a dialog over the view",
       [](SearchFocusTest& t) { t.host_->showOverlay(new QWidget, OverlayHost::Layer::Dialog); }, false},
      {"a side panel over the view",
       [](SearchFocusTest& t) { t.host_->showOverlay(new QWidget, OverlayHost::Layer::SidePanel); }, false},
  };
  for (const Case& c : cases) {
    scannerOn_ = true;
    mounted_ = true;
    // The first case leaves the field focused; moving the focus away keeps that from counting as a
    // result of the next case.
    button_->setFocus();
    c.arrange(*this);
    requestNow();
    EXPECT_EQ(field_->hasFocus(), c.takes) << c.name;
    // Takes down what the case put up, so that the dialog is not still there when the side panel
    // is tried.
    for (auto layer : {OverlayHost::Layer::Dialog, OverlayHost::Layer::SidePanel}) {
      for (QWidget* overlay : host_->overlays(layer)) host_->removeOverlay(overlay);
    }
  }
}

}  // namespace
}  // namespace orvo
