#pragma once

// The back office's section pages in the test window against the local back end: the user signed in at a
// chosen company and branch as the tenant choice does, a page built in the window's language (and look),
// its toolbar's tools pressed once they take a press, and the requests it sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <vector>

#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/selling_ui_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {

// The demo clerk of Harbor Market, whose role opens fewer sections than the owner's.
inline const QString kClerkEmail = QStringLiteral("clerk@orvo.test");
inline const QString kClerkPassword = QStringLiteral("clerk1234");

// Chooses the company and branch of the signed-in user as the tenant choice does; nothing when they are
// chosen already.
inline void chooseBranch(ProviderContainer& container, const char* company, const char* branch) {
  TenantState tenant = runTask(container.future(tenantProvider));
  if (tenant.phase == TenantPhase::ready && tenant.selectedBranch &&
      tenant.selectedBranch->id == QString::fromLatin1(branch)) {
    return;
  }
  std::optional<Company> chosen;
  for (const Company& c : tenant.companies) {
    if (c.id == QString::fromLatin1(company)) chosen = c;
  }
  ASSERT_TRUE(chosen) << company;
  runTask(container.notifier(tenantProvider).loadBranchesForCompany(*chosen));
  tenant = container.read(tenantProvider).value();
  std::optional<Branch> place;
  for (const Branch& b : tenant.branches) {
    if (b.id == QString::fromLatin1(branch)) place = b;
  }
  ASSERT_TRUE(place) << branch;
  runTask(container.notifier(tenantProvider).confirmSelection(*chosen, *place));
  tenant = runTask(container.future(tenantProvider));
  ASSERT_EQ(tenant.phase, TenantPhase::ready);
  ASSERT_EQ(tenant.selectedBranch->id, QString::fromLatin1(branch));
}

// Signs in and chooses the company and branch.
inline void signInAt(ProviderContainer& container, const QString& email, const QString& password, const char* company,
                     const char* branch) {
  runTask(container.future(authProvider));
  runTask(container.notifier(authProvider).login(email, password));
  chooseBranch(container, company, branch);
}

// Whether the toolbar's tool with that id is there and takes a press.
inline bool pressable(ManagementToolbarRow* toolbar, const char* tool) {
  ManagementToolButton* button = toolbar->button(QString::fromLatin1(tool));
  return button && button->tool().pressable();
}
// Presses the tool as a user would, once it takes a press.
inline void press(ManagementToolbarRow* toolbar, const char* tool) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return pressable(toolbar, tool); }, 60000)) << tool;
  toolbar->button(QString::fromLatin1(tool))->tool().onPressed();
}

// Deletes the page as soon as a modal question shows over it (as the sign-in screen replaces the back office
// when the back end ends the session); remembers whether one did.
class CloseUnderQuestion {
public:
  explicit CloseUnderQuestion(std::function<QWidget*()> page) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, page] {
      if (!QApplication::activeModalWidget()) return;
      timer_.stop();
      asked = true;
      delete page();
    });
    timer_.start();
  }
  bool asked = false;

private:
  QTimer timer_;
};

class ManagementSectionFixture : public SellingUiFixture {
protected:
  void TearDown() override {
    delete page_.data();
    TranslationLoader::instance().setLanguage(QStringLiteral("en"));
    SellingUiFixture::TearDown();
  }

  void signInAt(const QString& email, const QString& password, const char* company, const char* branch) {
    test::signInAt(container(), email, password, company, branch);
  }

  // The window opens first so that the page is built in its language (and look).
  template <typename Page>
  Page* show(const std::function<Page*()>& make, const QString& language = QStringLiteral("en"), bool modern = false,
             QSize size = {1280, 800}) {
    openWindow(language, size);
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

  std::vector<backend::HttpRequest> requestsWith(const QByteArray& method, const QString& path) const {
    std::vector<backend::HttpRequest> found;
    for (const backend::HttpRequest& r : requestsTo(path)) {
      if (r.method == method) found.push_back(r);
    }
    return found;
  }

  // Runs `openQuestion` (it shows the page and opens one of its questions) while the page is deleted under the
  // question: the question goes with it unanswered, and nothing but reads reached the back end.
  void expectQuestionGoesWithThePage(const std::function<void()>& openQuestion) {
    CloseUnderQuestion closer([this] { return page_.data(); });
    openQuestion();
    EXPECT_TRUE(closer.asked);
    EXPECT_TRUE(page_.isNull());
    ORVO_WAIT_TRUE(QApplication::activeModalWidget() == nullptr);
    settle();
    for (const backend::HttpRequest& request : backend().requests()) {
      EXPECT_EQ(request.method, QByteArray("GET")) << request.path.toStdString();
    }
  }

  QPointer<QWidget> page_;
};


}  // namespace orvo::test
