// The start of the program: the window with the application inside, the touch keyboard channel bound
// to the window before the application is built and released when the window goes, and a failing
// start that ends with exit code 1 and a line on standard error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sstream>
#include <stdexcept>

#include "app/app_entry.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/app_directories.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "platform/system/fake_touch_keyboard_channel.h"
#include "platform/system/input_method_channel.h"
#include "recording_runner_system.h"
#include "runner/runner_start.h"
#include "runner/runner_window.h"
#include "support/message_recorder.h"
#include "support/test_paths.h"

namespace orvo::runner {
namespace {

// No keyboard anywhere: enough for a channel to be made and bound.
class NoKeyboard : public TouchKeyboardSystem {
 public:
  NativeWindow findWindow(const std::wstring&, const std::wstring*) override { return 0; }
  bool isWindowVisible(NativeWindow) override { return false; }
  void showWindow(NativeWindow, ShowCommand) override {}
  void setForegroundWindow(NativeWindow) override {}
  void postClose(NativeWindow) override {}
  bool toggleTouchKeyboard(NativeWindow) override { return false; }
  std::optional<NativeRect> windowRect(NativeWindow) override { return std::nullopt; }
  unsigned dpiForWindow(NativeWindow) override { return 96; }
  std::optional<std::vector<NativeProcess>> runningProcesses() override { return std::nullopt; }
  void endProcess(std::uint32_t) override {}
  std::optional<std::wstring> knownFolder(KnownFolder) override { return std::nullopt; }
  bool openProgram(const std::wstring&) override { return false; }
};

class LabelContent : public RunnerContent {
 public:
  QWidget* createRootView(QWidget* parent) override { return new QLabel(QStringLiteral("root"), parent); }
};

class ThrowingRootView : public RunnerContent {
 public:
  QWidget* createRootView(QWidget*) override { throw std::runtime_error("the root view could not be built"); }
};

bool anyVisibleWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) return true;
  }
  return false;
}

TEST(StartRunner, OpensTheWindowMaximisedWithTheArgumentsAndAChannelBoundToIt) {
  test::RecordingRunnerSystem system;
  system.line = std::vector<std::u16string>{u"pos.exe", u"--a", u"b c"};
  QStringList seenArguments;
  std::shared_ptr<TouchKeyboardChannel> seenChannel;
  const RunnerStart start{system, std::make_shared<NoKeyboard>(), QStringLiteral("/opt/pos"),
                          [&](const QString&, const QStringList& arguments, std::shared_ptr<TouchKeyboardChannel> channel) {
                            seenArguments = arguments;
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);

  RunnerWindow& window = *program->window;
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMaximized());
  EXPECT_EQ(window.normalGeometry().size(), QSize(1280, 720));
  ASSERT_NE(qobject_cast<QLabel*>(window.centralWidget()), nullptr);
  EXPECT_EQ(seenArguments, (QStringList{"--a", "b c"}));

  auto* channel = dynamic_cast<InputMethodChannel*>(seenChannel.get());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->boundWindow(), static_cast<NativeWindow>(window.winId()));
  EXPECT_FALSE(channel->released());

  program.reset();
  EXPECT_TRUE(channel->released());
}

TEST(StartRunner, ClosingTheWindowReleasesTheChannel) {
  test::RecordingRunnerSystem system;
  std::shared_ptr<TouchKeyboardChannel> seenChannel;
  const RunnerStart start{system, std::make_shared<NoKeyboard>(), QString(),
                          [&](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel> channel) {
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);
  auto* channel = dynamic_cast<InputMethodChannel*>(seenChannel.get());
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(program->window->close());
  EXPECT_TRUE(channel->released());
}

TEST(StartRunner, WithoutATouchKeyboardTheContentGetsNoChannel) {
  test::RecordingRunnerSystem system;
  bool built = false;
  std::shared_ptr<TouchKeyboardChannel> seenChannel = std::make_shared<FakeTouchKeyboardChannel>();
  const RunnerStart start{system, nullptr, QString(),
                          [&](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel> channel) {
                            built = true;
                            seenChannel = channel;
                            return std::make_unique<LabelContent>();
                          }};
  std::unique_ptr<RunningProgram> program = startRunner(start);
  EXPECT_TRUE(built);
  EXPECT_EQ(seenChannel, nullptr);
}

TEST(RunPos, AFailingStartEndsWithExitCodeOneAndALineOnStandardError) {
  struct Case {
    const char* name;
    ContentFactory factory;
    std::string line;
  };
  const Case cases[] = {
      {"the application's entry throws",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         throw std::runtime_error("SQLite could not be loaded");
       },
       "OrvoPos could not start: SQLite could not be loaded\n"},
      {"the root view throws",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         return std::make_unique<ThrowingRootView>();
       },
       "OrvoPos could not start: the root view could not be built\n"},
      {"something that is not an exception class",
       [](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>) -> std::unique_ptr<RunnerContent> {
         throw 7;
       },
       "OrvoPos could not start: an unknown error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingRunnerSystem system;
    std::ostringstream errors;
    EXPECT_EQ(runPos(RunnerStart{system, std::make_shared<NoKeyboard>(), QString(), c.factory}, errors), 1);
    EXPECT_EQ(errors.str(), c.line);
    EXPECT_FALSE(anyVisibleWindow());
  }
}

// One copy of the program a data folder: a second one, started while the first runs, does not start and
// says why; once the first has ended the next starts.
TEST(AppEntry, ASecondCopyOnTheSameDataFolderDoesNotStart) {
  PosSoftKeyboard::setChannel(nullptr);
  {
    app::AppEntry first(test::sourceDir(), {});
    try {
      app::AppEntry second(test::sourceDir(), {});
      ADD_FAILURE() << "a second copy started";
    } catch (const app::AlreadyRunning& running) {
      EXPECT_EQ(QString::fromStdString(running.what()), tr(QStringLiteral("app.already_running")));
    }
  }
  EXPECT_NO_THROW(app::AppEntry again(test::sourceDir(), {}));
  PosSoftKeyboard::setChannel(nullptr);
}

// A data folder that cannot be written (here: a file stands where a folder of its path should be) is said as
// such, with where it is, never as another copy being open.
TEST(AppEntry, ADataFolderThatCannotBeWrittenIsSaidAsSuchNotAsAnotherCopy) {
  PosSoftKeyboard::setChannel(nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString blocker = home.filePath(QStringLiteral("not-a-folder"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString dataFolder = blocker + QStringLiteral("/OrvoPos");
  AppDirectories::setOverride(AppDirectories(home.path(), home.path(), dataFolder));
  try {
    app::AppEntry entry(test::sourceDir(), {});
    ADD_FAILURE() << "started on a folder it cannot write";
  } catch (const app::DataFolderNotWritable& unwritable) {
    EXPECT_TRUE(QString::fromStdString(unwritable.what()).contains(QDir::toNativeSeparators(dataFolder))) << unwritable.what();
  } catch (const app::AlreadyRunning& running) {
    ADD_FAILURE() << "said to be open already: " << running.what();
  }
  AppDirectories::setOverride(std::nullopt);
  PosSoftKeyboard::setChannel(nullptr);
}

// The application puts the runner's channel in place, and its own stand-in only when there is none.
TEST(AppEntry, TakesTheRunnersTouchKeyboardChannelOverItsStandIn) {
  PosSoftKeyboard::setChannel(nullptr);
  auto runnerChannel = std::make_shared<InputMethodChannel>(std::make_shared<NoKeyboard>(), 42);
  {
    app::AppEntry entry(test::sourceDir(), {}, runnerChannel);
    EXPECT_EQ(PosSoftKeyboard::channel(), runnerChannel);
  }
  PosSoftKeyboard::setChannel(nullptr);
  {
    app::AppEntry entry(test::sourceDir(), {});
    EXPECT_NE(dynamic_cast<FakeTouchKeyboardChannel*>(PosSoftKeyboard::channel().get()), nullptr);
  }
  PosSoftKeyboard::setChannel(nullptr);
}

// Where the data folder cannot be written, the text says what to do in this system's words: a "Windows user"
// only on Windows.
TEST(AppEntry, TheUnwritableFolderTextSpeaksOfThisSystemsUsers) {
  TranslationLoader& loader = TranslationLoader::instance();
  loader.load(QDir(test::sourceDir()).filePath(QStringLiteral("assets")));
  const QString before = loader.language();
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    loader.setLanguage(QString::fromLatin1(language));
    const QString text = app::dataFolderNotWritableText(QStringLiteral("/home/till/.local/share/OrvoPos"));
    EXPECT_TRUE(text.contains(QStringLiteral("/home/till/.local/share/OrvoPos"))) << text.toStdString();
#ifdef Q_OS_WIN
    EXPECT_TRUE(text.contains(QStringLiteral("Windows"))) << text.toStdString();
#else
    EXPECT_FALSE(text.contains(QStringLiteral("Windows"))) << text.toStdString();
#endif
  }
  loader.setLanguage(before);
}

// The data folder as one of these tests sets it up, the previous one back when it goes.
class DataFolderOverride {
public:
  explicit DataFolderOverride(const QString& folder) : previous_(AppDirectories::current()) {
    AppDirectories::setOverride(AppDirectories(folder, folder, folder));
  }
  ~DataFolderOverride() { AppDirectories::setOverride(previous_); }
  DataFolderOverride(const DataFolderOverride&) = delete;
  DataFolderOverride& operator=(const DataFolderOverride&) = delete;

private:
  AppDirectories previous_;
};

// Makes a folder read-only for this process, for the owner and (where the file system allows it) for root
// alike; gives it back when it goes. `readOnly()` is false where neither took.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(QString folder) : folder_(std::move(folder)) {
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!app::folderTakesFiles(folder_)) return;
    immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_}) == 0;
  }
  ~ReadOnlyFolder() {
    if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool readOnly() const { return !app::folderTakesFiles(folder_); }

private:
  QString folder_;
  bool immutable_ = false;
};

// A copy of the program that ended without taking its lock away (killed, or its folder turned read-only
// under it) leaves the lock of a process that runs no more.
void leaveDeadCopysLock(const QString& lockPath) {
  QByteArray contents;
  {
    QLockFile lock(lockPath);
    ASSERT_TRUE(lock.tryLock(0));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    contents = file.readAll();
  }
  QProcess ended;
  ended.start(QStringLiteral("true"), {});
  ASSERT_TRUE(ended.waitForStarted(60000));
  const qint64 deadPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished(60000));
  const qsizetype firstLineEnd = contents.indexOf('\n');
  contents = QByteArray::number(deadPid) + contents.mid(firstLineEnd);
  QFile file(lockPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// The data folder turned read-only while a copy ran: the lock it left cannot be taken away, and the next
// start says the folder cannot be written, not that another copy is open. A dead copy's lock in a folder that
// can be written is taken over as before.
TEST(AppEntry, AFolderTurnedReadOnlyUnderADeadCopyIsSaidAsSuchNotAsAnotherCopy) {
  PosSoftKeyboard::setChannel(nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString dataFolder = home.filePath(QStringLiteral("OrvoPos"));
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  const DataFolderOverride folder(dataFolder);
  leaveDeadCopysLock(QDir(dataFolder).filePath(QStringLiteral("instance.lock")));
  if (HasFatalFailure()) return;
  {
    const ReadOnlyFolder readOnly(dataFolder);
    if (!readOnly.readOnly()) {
      GTEST_SKIP() << "this system writes read-only folders";
    }
    try {
      app::AppEntry entry(test::sourceDir(), {});
      // The owner may give the folder back its rights as it starts; a folder it cannot change stops it.
      EXPECT_TRUE(app::folderTakesFiles(dataFolder)) << "started on a folder it cannot write";
    } catch (const app::DataFolderNotWritable& unwritable) {
      EXPECT_EQ(QString::fromStdString(unwritable.what()), app::dataFolderNotWritableText(dataFolder));
    } catch (const app::AlreadyRunning& running) {
      ADD_FAILURE() << "said to be open already: " << running.what();
    }
  }
  EXPECT_NO_THROW(app::AppEntry again(test::sourceDir(), {})) << "the dead copy's lock is taken over";
  PosSoftKeyboard::setChannel(nullptr);
}

// A sale record the disk refused lives in memory only. When the program stops without the close question
// (the end of the system's session, a terminate signal, a timed quit), the disk is tried once more; what it
// still refuses is written to the log, enough to find the sale: who, when, its lines, its total, its key.
TEST(AppEntry, AtTheStopARecordHeldInMemoryIsTriedOnceMoreElseLogged) {
  PosSoftKeyboard::setChannel(nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString dataFolder = home.filePath(QStringLiteral("OrvoPos"));
  const DataFolderOverride folder(dataFolder);
  const QString preferences = QDir(dataFolder).filePath(QStringLiteral("preferences.json"));
  SaleInFlight sale;
  sale.environment = QStringLiteral("https://one.example/api/pos/v1");
  sale.companyId = QStringLiteral("1");
  sale.branchId = QStringLiteral("2");
  sale.userId = QStringLiteral("7");
  sale.startedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), Qt::UTC);
  sale.idempotencyKey = QStringLiteral("0b6c2a4e-7f61-4a55-9d0e-3c2f1b8e9a10");
  sale.body = Json::parse(R"({"items": [{"id": 101, "product_name": "Tea", "quantity": 2, "price": "10", "vat": "0"},
                                        {"id": 102, "product_name": "Cake", "quantity": 1, "price": "7", "vat": "0"}],
                              "customer": {"name": "Sara", "phone": "0500000000"}})");
  sale.bodiesSent = {sale.body};
  for (const bool diskTakesIt : {false, true}) {
    SCOPED_TRACE(diskTakesIt ? "the disk takes it now" : "the disk still refuses");
    QFile::remove(preferences);
    ASSERT_TRUE(QDir().mkpath(preferences + QStringLiteral(".lock"))) << "every preference write now fails";
    app::AppEntry entry(test::sourceDir(), {});
    const std::shared_ptr<SaleInFlightStore> store = entry.container().read(saleInFlightStoreProvider);
    EXPECT_ANY_THROW(store->write(sale));
    if (diskTakesIt) {
      ASSERT_TRUE(QDir(preferences + QStringLiteral(".lock")).removeRecursively());
    }

    test::MessageRecorder log;
    const int logged = entry.keepSalesAtStop();
    const QString written = test::MessageRecorder::lines().join(QLatin1Char('\n'));
    if (diskTakesIt) {
      EXPECT_EQ(logged, 0);
      EXPECT_FALSE(written.contains(sale.idempotencyKey)) << written.toStdString();
      EXPECT_EQ(SaleInFlightStore(PreferenceStore::open(preferences)).read(sale.scope(), sale.userId), sale);
    } else {
      EXPECT_EQ(logged, 1);
      for (const QString& part : {QStringLiteral("user 7"), QStringLiteral("2026-03-05T12:00:00"),
                                  QStringLiteral("lines 2x101,1x102"), QStringLiteral("total 27.00"),
                                  QStringLiteral("key ") + sale.idempotencyKey}) {
        EXPECT_TRUE(written.contains(part)) << part.toStdString() << " in " << written.toStdString();
      }
      EXPECT_FALSE(written.contains(QStringLiteral("Sara"))) << "no customer data";
      EXPECT_FALSE(written.contains(QStringLiteral("0500000000"))) << "no customer data";
    }
    QDir(preferences + QStringLiteral(".lock")).removeRecursively();
  }
  PosSoftKeyboard::setChannel(nullptr);
}

// What the kitchen was sent is kept on disk so that the next ticket of an open order sends only what is new.
// When the disk refuses it, closing the program would lose it: the close question says so, and the stop logs
// it, unless the disk takes it when tried once more.
TEST(AppEntry, TheCloseQuestionTellsOfAKitchenMemoryTheDiskRefused) {
  PosSoftKeyboard::setChannel(nullptr);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString dataFolder = home.filePath(QStringLiteral("OrvoPos"));
  const DataFolderOverride folder(dataFolder);
  const QString lock = QDir(dataFolder).filePath(QStringLiteral("preferences.json")) + QStringLiteral(".lock");
  {
    app::AppEntry entry(test::sourceDir(), {});
    EXPECT_EQ(entry.closeWarning(), std::nullopt);
    ASSERT_TRUE(QDir().mkpath(lock)) << "every preference write now fails";
    entry.container().read(kitchenSnapshotStorageProvider)->writeForDraft(QStringLiteral("9004"), {{QStringLiteral("p:101"), 2.0}});
    const std::optional<QString> warning = entry.closeWarning();
    ASSERT_TRUE(warning.has_value());
    EXPECT_TRUE(warning->contains(tr(QStringLiteral("app.kitchen_memory_note")))) << warning->toStdString();
    {
      test::MessageRecorder log;
      EXPECT_EQ(entry.keepSalesAtStop(), 1);
      EXPECT_TRUE(test::MessageRecorder::lines().join(QLatin1Char('\n')).contains(QStringLiteral("kitchen")));
    }
    ASSERT_TRUE(QDir(lock).removeRecursively());
    EXPECT_EQ(entry.closeWarning(), std::nullopt) << "the disk took it when tried once more";
  }
  app::AppEntry again(test::sourceDir(), {});
  EXPECT_EQ(again.container().read(kitchenSnapshotStorageProvider)->readForDraft(QStringLiteral("9004")),
            (KitchenQuantities{{QStringLiteral("p:101"), 2.0}}));
  PosSoftKeyboard::setChannel(nullptr);
}

// However the program stops (here the scripted runs' timed quit), the content hears it before the end.
TEST(RunPos, TheContentHearsTheStopOfATimedQuit) {
  class StopRecordingContent : public LabelContent {
  public:
    explicit StopRecordingContent(int* stops) : stops_(stops) {}
    void atStop() override { ++*stops_; }

  private:
    int* stops_;
  };
  int stops = 0;
  qputenv("ORVO_QUIT_AFTER_MS", "50");
  test::RecordingRunnerSystem system;
  std::ostringstream errors;
  const int code = runPos(RunnerStart{system, std::make_shared<NoKeyboard>(), QString(),
                                      [&](const QString&, const QStringList&, std::shared_ptr<TouchKeyboardChannel>)
                                          -> std::unique_ptr<RunnerContent> {
                                        return std::make_unique<StopRecordingContent>(&stops);
                                      }},
                          errors);
  qunsetenv("ORVO_QUIT_AFTER_MS");
  EXPECT_EQ(code, 0) << errors.str();
  EXPECT_EQ(stops, 1);
}

}  // namespace
}  // namespace orvo::runner
