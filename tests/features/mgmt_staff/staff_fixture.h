#pragma once

// The back office's staff sections shown in the test window against the local back end, signed in as the
// demo owner at the demo restaurant; pictures go to <build>/screenshots/mgmt_staff.
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/l10n/translation_loader.h"
#include "support/selling_ui_fixture.h"

namespace orvo::test {

class StaffFixture : public SellingUiFixture {
protected:
  void TearDown() override {
    delete page_.data();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    SellingUiFixture::TearDown();
  }

  // The window opens first so that the page is built in its language (and look).
  template <typename Page>
  Page* show(const std::function<Page*()>& make, const QString& language = QStringLiteral("en"), bool modern = false) {
    openWindow(language, {1280, 800});
    if (modern) ManagementModernScope::install(screen_);
    Page* page = make();
    page->setParent(screen_);
    auto* layout = qobject_cast<QVBoxLayout*>(screen_->layout());
    if (!layout) {
      layout = new QVBoxLayout(screen_);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(page);
    page->show();
    page_ = page;
    return page;
  }

  static bool pressable(ManagementToolbarRow* toolbar, const char* tool) {
    ManagementToolButton* button = toolbar->button(QString::fromLatin1(tool));
    return button && button->tool().pressable();
  }
  static void press(ManagementToolbarRow* toolbar, const char* tool) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressable(toolbar, tool); }, 5000)) << tool;
    toolbar->button(QString::fromLatin1(tool))->tool().onPressed();
  }

  std::vector<backend::HttpRequest> requestsWith(const QByteArray& method, const QString& path) const {
    std::vector<backend::HttpRequest> found;
    for (const backend::HttpRequest& r : requestsTo(path)) {
      if (r.method == method) found.push_back(r);
    }
    return found;
  }

  QPointer<QWidget> page_;
};

}  // namespace orvo::test
