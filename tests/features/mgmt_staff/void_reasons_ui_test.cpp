// The void reasons tab of the company section: the device's list, kept in the preference store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/repositories/mgmt_local_stores.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/section_page_fixture.h"
#include "features/management/widgets/admin/company_section.h"
#include "features/management/widgets/staff/void_reasons_tab.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Drives the tab through its input, rows and toolbar, and compares what it shows with the
// provider's list and with the JSON text in the preference store. The store is a real file in a
// temporary folder, put in place before the base set-up and the sign-in run. A test can therefore
// restart the program over the same stored list, remove the key to get a fresh device, or break
// the folder to make writes fail. The page is deleted before a restart or a second opening.
class VoidReasonsTest : public ManagementSectionFixture {
protected:
  void SetUp() override {
    // A preference file, so that a test can make its writes fail.
    ASSERT_TRUE(dir_.isValid());
    prefs_ = std::shared_ptr<PreferenceStore>(PreferenceStore::open(prefsFolder() + QStringLiteral("/prefs.json")));
    ManagementSectionFixture::SetUp();
    signIn();
  }

  // A folder below the temporary one, so that it can be replaced by a file while the temporary
  // folder itself stays.
  QString prefsFolder() const { return dir_.path() + QStringLiteral("/prefs"); }

  // Every later write of the preference file fails: its folder becomes a plain file.
  void breakPreferenceWrites() {
    // With a plain file under the folder's name, no file can be created below that path. A failed
    // assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(QDir(prefsFolder()).removeRecursively());
    QFile blocker(prefsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }

  ManagementCompanyView* openTab(const QString& language = QStringLiteral("en"), bool modern = false,
                                 QSize size = {1280, 800}) {
    auto* view = show<ManagementCompanyView>([&] { return new ManagementCompanyView(nullptr, &container()); }, language,
                                             modern, size);
    view->setTab(CompanyTab::voidReasons);
    return view;
  }

  // Looked up again at each use, since the content changes with the tab; null while another tab's
  // content is shown.
  static VoidReasonsTab* tab(ManagementCompanyView* view) { return qobject_cast<VoidReasonsTab*>(view->content()); }

  static QStringList names(VoidReasonsTab* tab) {
    QStringList out;
    QList<VoidReasonRow*> rows = tab->rows();
    // Sorted by position, so the tests compare the order seen on screen, whatever order `rows()`
    // gives.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (VoidReasonRow* row : rows) {
      // Asks whether the row itself is hidden within the tab, which does not depend on the window
      // being on screen.
      if (row->isVisibleTo(tab)) out << row->reason().name;
    }
    return out;
  }

  QStringList stored() const {
    QStringList out;
    const std::optional<QString> text = prefs_->getString(QString::fromLatin1(VoidReasonRepository::kPreferenceKey));
    // A missing key and a stored empty array both end as an empty list here. The program does tell
    // them apart: without the key the samples come back, after deleting every reason they do not.
    if (!text) return out;
    const QJsonArray array = QJsonDocument::fromJson(text->toUtf8()).array();
    for (const QJsonValue& v : array) out << v.toObject().value(QStringLiteral("name")).toString();
    return out;
  }

  // Each test has its own folder, so none sees the reasons another one stored.
  QTemporaryDir dir_;
};

TEST_F(VoidReasonsTest, SamplesFirstThenATrimmedNewReasonFirstAndSelectedAndNoneAfterDeletingAllAndARestart) {
  ManagementCompanyView* view = openTab();
  ASSERT_TRUE(tab(view));
  ORVO_WAIT_EQ(names(tab(view)), (QStringList{"new", "demp", "tetsing"}));
  // The samples are written to the store on the first read, not merely shown.
  EXPECT_EQ(stored(), (QStringList{"new", "demp", "tetsing"}));
  ORVO_WAIT_TRUE(view->toolbar()->button(QStringLiteral("delete")) != nullptr);
  EXPECT_TRUE(pressable(view->toolbar(), "refresh"));

  QTest::keyClicks(tab(view)->input(), QStringLiteral(" Spill "));
  tab(view)->addButton()->click();
  ORVO_WAIT_EQ(names(tab(view)), (QStringList{"Spill", "new", "demp", "tetsing"}));
  EXPECT_TRUE(tab(view)->input()->text().isEmpty());
  // A list that is not loaded becomes an empty one, which the size check catches before
  // `reasons[0]` is used.
  const QList<VoidReason> reasons = container().read(voidReasonsProvider).valueOrNull().value_or(QList<VoidReason>());
  ASSERT_EQ(reasons.size(), 4);
  // An added reason's id starts with "vr-", which keeps it apart from sample ids such as "vr1".
  EXPECT_TRUE(reasons[0].id.startsWith(QStringLiteral("vr-")));
  EXPECT_EQ(view->selectedVoidReasonId(), reasons[0].id);
  EXPECT_EQ(stored(), (QStringList{"Spill", "new", "demp", "tetsing"}));
  saveWindowPicture(QStringLiteral("mgmt_staff/void_reasons_added_en_classic"));

  // A blank text changes nothing and stays in the field.
  QTest::keyClicks(tab(view)->input(), QStringLiteral("   "));
  tab(view)->addReason();
  EXPECT_EQ(tab(view)->input()->text(), QStringLiteral("   "));
  EXPECT_EQ(names(tab(view)).size(), 4);

  // No row is selected by the loop itself, so each round needs the deletion before it to leave
  // another reason selected. With `left` at 4 it waits for three rows, with `left` at 1 for none.
  for (int left = 4; left > 0; --left) {
    press(view->toolbar(), "delete");
    ORVO_WAIT_EQ(names(tab(view)).size(), left - 1);
  }
  ORVO_WAIT_EQ(tab(view)->stateText(), QStringLiteral("No void reasons yet."));
  EXPECT_TRUE(view->selectedVoidReasonId().isEmpty());
  ORVO_WAIT_TRUE(!pressable(view->toolbar(), "delete"));
  EXPECT_TRUE(stored().isEmpty());

  // The emptied list stays empty after a restart.
  delete page_.data();
  // The page was built on the container's address, so it is gone before the restart. No sign-in
  // follows: the list comes from the device.
  restart();
  view = openTab();
  ORVO_WAIT_EQ(tab(view)->stateText(), QStringLiteral("No void reasons yet."));
  EXPECT_TRUE(names(tab(view)).isEmpty());
}

// The first time the tab reads the device's list (a fresh device's three samples, or the list after a restart)
// its first reason becomes selected and can be deleted; shown again over the list already read, after another
// tab, nothing is selected until a reason is tapped.
TEST_F(VoidReasonsTest, TheFirstReasonIsSelectedOnceTheListIsReadAndNotWhenTheTabIsShownAgain) {
  // Three sizes, two languages and two looks make twelve rounds, each with a picture named like
  // "en_classic_420".
  const QSize sizes[] = {{420, 860}, {1024, 600}, {1366, 768}};
  for (const char* language : {"en", "ar"}) {
    for (const QSize size : sizes) {
      for (bool modern : {false, true}) {
        const QString name = QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(language), modern ? "modern" : "classic").arg(size.width());
        SCOPED_TRACE(name.toStdString());
        delete page_.data();
        // Each case starts a fresh program on a device without reasons.
        restart();
        // The round before left the samples in the store; without the key this one starts as a
        // fresh device again.
        prefs_->remove(QString::fromLatin1(VoidReasonRepository::kPreferenceKey));
        signIn();
        // Had the list been read already, opening the tab would select nothing and the waits below
        // would fail.
        ASSERT_FALSE(container().exists(voidReasonsProvider));
        ManagementCompanyView* view = openTab(QString::fromLatin1(language), modern, size);
        ORVO_WAIT_EQ(names(tab(view)), (QStringList{"new", "demp", "tetsing"}));
        ORVO_WAIT_EQ(view->selectedVoidReasonId(), QStringLiteral("vr1"));
        ORVO_WAIT_TRUE(pressable(view->toolbar(), "delete"));
        // The view's id alone does not show what is drawn, so the rows are checked too: exactly
        // one is marked, and it is the first sample.
        QList<VoidReasonRow*> selected;
        for (VoidReasonRow* row : tab(view)->rows()) {
          if (row->isSelected()) selected << row;
        }
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->reason().name, QStringLiteral("new"));
        settle();
        saveWindowPicture(QStringLiteral("mgmt_staff/void_reasons_first_selected_") + name);

        // Another tab and back: the list is not read again, and nothing is selected.
        view->setTab(CompanyTab::companyData);
        view->setTab(CompanyTab::voidReasons);
        ORVO_WAIT_EQ(names(tab(view)).size(), 3);
        // Gives a late selection time to show itself before the checks that there is none.
        settle();
        EXPECT_TRUE(view->selectedVoidReasonId().isEmpty());
        EXPECT_FALSE(pressable(view->toolbar(), "delete"));
        for (VoidReasonRow* row : tab(view)->rows()) EXPECT_FALSE(row->isSelected());
      }
    }
  }
}

TEST_F(VoidReasonsTest, AFailedWriteShowsAnErrorAndTheStoredList) {
  ManagementCompanyView* view = openTab();
  ORVO_WAIT_EQ(names(tab(view)), (QStringList{"new", "demp", "tetsing"}));
  // Only after the samples are shown, so that the write that fails is the one for the new reason.
  breakPreferenceWrites();
  QTest::keyClicks(tab(view)->input(), QStringLiteral("Broken glass"));
  tab(view)->addReason();
  ORVO_WAIT_TRUE(!toast().isEmpty());
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  // Waits instead of checking once, so the test also holds if the new reason is listed for a
  // moment before the stored list returns.
  ORVO_WAIT_EQ(names(tab(view)), (QStringList{"new", "demp", "tetsing"}));
  EXPECT_EQ(tab(view)->input()->text(), QStringLiteral("Broken glass"));  // what was typed stays
}

TEST_F(VoidReasonsTest, TheFirstStartHoldsTheSamplePromotion) {
  // Needs no page: the provider is read straight from the container, and the size check guards the
  // indexing below.
  const QList<MgmtPromotion> promotions = runTask(container().future(mgmtPromotionsProvider));
  ASSERT_EQ(promotions.size(), 1);
  EXPECT_EQ(promotions[0].id, QStringLiteral("1"));
  EXPECT_EQ(promotions[0].name, QStringLiteral("new"));
  EXPECT_TRUE(promotions[0].enabled);
}

TEST_F(VoidReasonsTest, PicturesOfTheTab) {
  for (const char* language : {"en", "ar"}) {
    for (bool modern : {false, true}) {
      SCOPED_TRACE(std::string(language) + (modern ? " modern" : " classic"));
      delete page_.data();
      ManagementCompanyView* view = openTab(QString::fromLatin1(language), modern);
      ORVO_WAIT_EQ(names(tab(view)).size(), 3);
      // The container lives on between rounds, so only the first opening would select a reason by
      // itself. Selecting "vr2" here gives all four pictures the same selection.
      view->selectVoidReason(QStringLiteral("vr2"));
      settle();
      saveWindowPicture(QStringLiteral("mgmt_staff/void_reasons_%1_%2").arg(QString::fromLatin1(language), modern ? "modern" : "classic"));
    }
  }
}

}  // namespace
}  // namespace orvo::test
