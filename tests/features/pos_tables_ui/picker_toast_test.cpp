// A toast shown while a table picker is open (a release's answer, a failed refresh) stays clear of the
// picker's header buttons in both languages and both looks: the pickers stand at the window's left edge
// whatever the reading direction, where the toast of a right-to-left screen would sit.
#include <gtest/gtest.h>

#include "core/widgets/pos_notifications.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "platform/ui/look_style_sheet.h"
#include "tables_ui_fixture.h"

namespace orvo::test {
namespace {

struct PickerCase {
  const char* language;
  bool modern;
};

class PickerToastTest : public TablesUiFixture, public ::testing::WithParamInterface<PickerCase> {};

INSTANTIATE_TEST_SUITE_P(LanguagesAndLooks, PickerToastTest,
                         ::testing::Values(PickerCase{"ar", false}, PickerCase{"en", false}, PickerCase{"ar", true},
                                           PickerCase{"en", true}),
                         [](const ::testing::TestParamInfo<PickerCase>& info) {
                           return std::string(info.param.language) + (info.param.modern ? "_modern" : "_classic");
                         });

QRect boxInWindow(const QWidget* widget, const QWidget* window) {
  return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

TEST_P(PickerToastTest, TheToastNeverCoversTheHeaderButtonsOfAPicker) {
  const PickerCase c = GetParam();
  applyLook(c.modern ? Look::Modern : Look::Classic);
  openWindow(QString::fromLatin1(c.language));
  PosTablePickerFlowOptions options;
  options.useModern = c.modern;
  auto flow = start(runPosTablePickerFlow(screenView(), container(), options));
  const QString panelName = c.modern ? QStringLiteral("modernTablePanel") : QStringLiteral("tablePickerPanel");
  ORVO_WAIT_TRUE(shown<QWidget>(panelName) != nullptr);
  QWidget* panel = shown<QWidget>(panelName);
  ORVO_WAIT_TRUE(PosSlidePanelFrame::of(panel) && PosSlidePanelFrame::of(panel)->isSettled());
  settle();

  showPosSuccessNotification(panel, QStringLiteral("Table released. Open bill cleared (1 draft)."));
  ASSERT_NE(PosToast::current(), nullptr);
  const QRect toast = boxInWindow(PosToast::current(), window_.get());
  for (const char* button : {"tablePickerClose", "tablePickerRefresh"}) {
    QWidget* control = shown<QWidget>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    EXPECT_FALSE(toast.intersects(boxInWindow(control, window_.get()))) << button;
  }
  EXPECT_EQ(toast.top(), 12);  // still at the top, in the other corner where needed
  saveScreenshot(QStringLiteral("table_picker_toast") + (c.modern ? QStringLiteral("_modern") : QString()));

  PosToast::dismissCurrent();
  click(shown<QWidget>(QStringLiteral("tablePickerClose")));
  ORVO_WAIT_TRUE(flow.done());
}

}  // namespace
}  // namespace orvo::test
