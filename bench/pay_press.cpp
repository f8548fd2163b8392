// A pay press on the selling screen, measured by how long it holds the screen thread: the whole program (its
// entry, root view and sign-in) over the local back end (real HTTP on 127.0.0.1) with fake network printers for
// the receipt (which opens the drawer) and the kitchen, offscreen, in the classic and the modern layout. Each
// round puts two products in the cart by taps on the grid, then presses Cash, and times every event the
// screen thread dispatches from the press until the sale has been stored, the cart emptied and the sale's
// printing ended (plus a short tail for what that queues). Each turn is timed on the wall clock and split: the
// time the screen thread was its own (running, waiting of its own accord: on the disk, a lock, another thread,
// or standing ready while the program's other threads ran), which is what is judged, and the time it stood
// ready while other programs had the processors (preempted, read from the kernel's scheduler statistics, less
// what the program's other threads ran meanwhile), which says nothing of this program. The processor
// time (CLOCK_THREAD_CPUTIME_ID) is printed beside. Counters per layout: the longest turn over all presses on
// each clock, the median of each press's longest own time, and press_ms (from the press to the end of the
// printing, median). Each press's longest turns are printed with what dispatched them (the event, its receiver,
// for a queued call the functor it runs, the widgets painted) and the times the thread waited in them. The
// program exits non-zero when any turn holds the screen thread longer than 16 ms (a frame at 60 Hz) of its
// own time.
//
//   build/bin/bench_pay_press            (or scripts/bench_pay_press, which builds it first)
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/app_entry.h"
#include "backend/local_backend.h"
#include "core/printing/printer_facade.h"
#include "core/providers/global_providers.h"
#include "core/providers/local_settings_bootstrap.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "fake_printer/fake_thermal_printer.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/modern/pos_modern_catalogue.h"
#include "features/pos/modern/pos_modern_screen.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/widgets/pos_cart_panel.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "local_backend_program.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/system/app_directories.h"
#include "platform/ui/pos_toast.h"

namespace {

using namespace orvo;

constexpr double kFrameMs = 16.0;
constexpr int kPresses = 12;
const QSize kWindow(1366, 768);

// One event the screen thread dispatched from its own loop (not from inside another event's handling): its
// wall time, the part of it that was the thread's own (see below), the processor time it spent, how long it
// stood ready without running, how long the program's other threads ran meanwhile, and how often it gave up
// the processor of its own accord (a wait on a lock, a disk or another thread).
struct Turn {
  double ms = 0;
  double ownMs = 0;
  double cpuMs = 0;
  double preemptedMs = 0;
  double othersMs = 0;
  long waits = 0;
  QString what;
};

// What is judged: the turn's own time, which a disk write or a wait on another thread counts in full. Only the
// moments the thread stood ready while other programs ran are left out: on a busy machine they stretch any turn.
// The kernel tells how long the thread stood ready, not who had the processor meanwhile; the program's own
// threads (its pools, its database and network threads: everything in this process but the screen thread and
// the stand-in back end's) may have, and a screen waiting on them is the program's doing. So every moment they
// ran during the turn is taken to be one the screen thread could have had: the time left out is the time it
// stood ready less all the time they ran, never below zero. That errs against the program, never for it: time
// they ran on another processor while the screen thread ran too still shrinks what is left out. (A wait for a
// lock that a preempted worker holds is still counted: run it on a quiet machine.) A turn that passes a frame
// on the wall clock only is printed too.
double ownMsOf(const Turn& turn) { return turn.ms - std::max(0.0, turn.preemptedMs - turn.othersMs); }
bool isOverFrame(const Turn& turn) { return turn.ownMs > kFrameMs; }
bool isLongOnWall(const Turn& turn) { return turn.ms > kFrameMs; }

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// How long the screen thread has stood ready without running, in ms: the second field of its scheduler
// statistics. Without them (another system), never: the whole wall time is then its own.
double preemptedMs() {
  static const bool readable = QFile::exists(QStringLiteral("/proc/thread-self/schedstat"));
  if (!readable) return 0;
  QFile file(QStringLiteral("/proc/thread-self/schedstat"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = file.readAll().simplified().split(' ');
  return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
}

double cpuMsOf(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The processor clock of the stand-in back end's thread (the back end and the printers), whose work stands for
// other programs' and is not the program's own; set on that thread when it starts.
std::atomic<clockid_t> counterClock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<bool> counterClockSet{false};

// The processor time, in ms, the program's threads other than this one (the screen thread) and the back end's
// have run so far. The process's clock also holds the time of the threads that have ended.
double otherThreadsCpuMs() {
  const double counter = counterClockSet ? cpuMsOf(counterClock) : 0;
  return cpuMsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuMsOf(CLOCK_THREAD_CPUTIME_ID) - counter;
}

long voluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

QString eventName(int type) {
  // Registered types are given out downwards from MaxUser.
  if (type >= QEvent::User) return QStringLiteral("registered event %1").arg(type);
  const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
  return key ? QString::fromLatin1(key) : QString::number(type);
}

// The function behind `address`, demangled; a lambda's type names the function it was written in.
QString functionAt(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_sname) return QStringLiteral("?");
  int status = 0;
  char* readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && readable ? readable : info.dli_sname);
  std::free(readable);
  if (info.dli_saddr != address) name = QStringLiteral("near ") + name;
  return name;
}

QByteArray typeNameOf(const QObject* object) {
  const QByteArray meta(object->metaObject()->className());
  if (meta != "QObject") return meta;
  int status = 0;
  char* readable = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
  const QByteArray name(status == 0 && readable ? readable : typeid(*object).name());
  std::free(readable);
  return name;
}

// A queued call (QEvent::MetaCall) carries the slot object of the functor or member it calls. Its place in the
// event is Qt's own business: it is read only once a probe call, posted with a known functor, found it where
// expected (offsets of this Qt's layout: the sender and signal before it).
class QueuedCallReader {
public:
  static constexpr std::size_t kSignalAt = sizeof(QEvent);
  static constexpr std::size_t kSenderAt = sizeof(QEvent) + 8;
  static constexpr std::size_t kSlotAt = sizeof(QEvent) + 24;
  static constexpr std::uint64_t kMark = 0x5061795072657373;  // the probe functor's capture

  // Posts the probe call to `probe`; `check` must see it dispatched.
  void post(QObject* probe) {
    probe_ = probe;
    QMetaObject::invokeMethod(probe, [mark = kMark] { (void)mark; }, Qt::QueuedConnection);
  }
  // Looks at a MetaCall to the probe: whether the slot object sits where expected.
  void check(QObject* receiver, QEvent* event) {
    if (receiver != probe_ || event->type() != QEvent::MetaCall) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(event);
    int signal = 0;
    const void* sender = nullptr;
    const void* slot = nullptr;
    std::memcpy(&signal, bytes + kSignalAt, sizeof signal);
    std::memcpy(&sender, bytes + kSenderAt, sizeof sender);
    std::memcpy(&slot, bytes + kSlotAt, sizeof slot);
    if (signal != -1 || sender || !slot) return;
    std::uint64_t mark = 0;
    std::memcpy(&mark, static_cast<const unsigned char*>(slot) + 2 * sizeof(void*), sizeof mark);
    readable_ = mark == kMark;
  }
  bool readable() const { return readable_; }

  // The functor or member a queued call runs, or an empty text.
  QString slotOf(QObject* receiver, QEvent* event) const {
    if (!readable_ || event->type() != QEvent::MetaCall) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(event);
    const void* slot = nullptr;
    std::memcpy(&slot, bytes + kSlotAt, sizeof slot);
    if (!slot) {
      // A call by the method's index: its offset and relative index follow the slot object, the arguments and
      // the call function.
      quint16 offset = 0;
      quint16 relative = 0;
      std::memcpy(&offset, bytes + kSlotAt + 3 * sizeof(void*) + sizeof(int), sizeof offset);
      std::memcpy(&relative, bytes + kSlotAt + 3 * sizeof(void*) + sizeof(int) + sizeof offset, sizeof relative);
      const int index = offset + relative;
      const QMetaObject* meta = receiver->metaObject();
      return index < meta->methodCount() ? QString::fromLatin1(meta->method(index).methodSignature()) : QString();
    }
    void* impl = nullptr;
    std::memcpy(&impl, static_cast<const unsigned char*>(slot) + sizeof(void*), sizeof impl);
    QString name = functionAt(impl);
    // "QtPrivate::QFunctorSlotObject<F, 0, List<>, void>::impl(...)": F is what tells.
    static const QString functor = QStringLiteral("QtPrivate::QFunctorSlotObject<");
    if (const qsizetype at = name.indexOf(functor); at >= 0) {
      name = name.mid(at + functor.size());
      if (const qsizetype end = name.lastIndexOf(QStringLiteral(", 0, QtPrivate::List<")); end > 0) name.truncate(end);
    }
    return name;
  }

private:
  QObject* probe_ = nullptr;
  bool readable_ = false;
};

// The application that times every event dispatched at the outermost level while recording is on. An event
// handled inside another (a nested loop, a sent event) counts within the outer one, as the screen waits for
// both.
class TurnTimingApplication : public QApplication {
public:
  using QApplication::QApplication;

  void probeQueuedCalls() {
    calls_.post(&probe_);
    QCoreApplication::sendPostedEvents(&probe_, QEvent::MetaCall);
  }
  bool namesQueuedCalls() const { return calls_.readable(); }

  bool notify(QObject* receiver, QEvent* event) override {
    // Other threads' loops dispatch through here too; only the screen thread's turns count.
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    calls_.check(receiver, event);
    if (!recording_ || depth_ > 0) {
      if (!recording_ || event->type() != QEvent::Paint) {
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        return handled;
      }
      // The widgets a repaint draws, each timed, to say what a slow frame spent its time on.
      QString painted = QString::fromLatin1(receiver->metaObject()->className());
      if (!receiver->objectName().isEmpty()) painted += QLatin1Char('#') + receiver->objectName();
      ++depth_;
      QElapsedTimer clock;
      clock.start();
      const bool handled = QApplication::notify(receiver, event);
      paints_[painted] += static_cast<double>(clock.nsecsElapsed()) / 1e6;
      --depth_;
      return handled;
    }
    // What it is, read before the event runs: the receiver and the event may go with it. A plain QObject is
    // named by its own type (a coroutine's waker, a database call's resumer).
    const QByteArray receiverClass = typeNameOf(receiver);
    const QString receiverName = receiver->objectName();
    const QObject* owner = receiver->parent();
    const QByteArray ownerClass = owner ? typeNameOf(owner) : QByteArray();
    const QString ownerName = owner ? owner->objectName() : QString();
    const int type = event->type();
    const QString slot = calls_.slotOf(receiver, event);
    paints_.clear();
    ++depth_;
    const long waitsBefore = voluntarySwitches();
    const double cpuBefore = threadCpuMs();
    const double othersBefore = otherThreadsCpuMs();
    const double preemptedBefore = preemptedMs();
    QElapsedTimer clock;
    clock.start();
    const bool handled = QApplication::notify(receiver, event);
    Turn turn;
    turn.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    turn.preemptedMs = std::max(0.0, preemptedMs() - preemptedBefore);
    turn.othersMs = std::max(0.0, otherThreadsCpuMs() - othersBefore);
    turn.ownMs = std::clamp(ownMsOf(turn), 0.0, turn.ms);
    turn.cpuMs = threadCpuMs() - cpuBefore;
    turn.waits = voluntarySwitches() - waitsBefore;
    --depth_;
    const bool over = isOverFrame(turn);
    longestCpuMs_ = std::max(longestCpuMs_, turn.cpuMs);
    if (turn.ownMs > longest_.ownMs || turn.ms > longestWall_.ms || over || isLongOnWall(turn)) {
      const auto named = [](const QByteArray& cls, const QString& name) {
        QString text = QString::fromLatin1(cls);
        if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
        return text;
      };
      turn.what = QStringLiteral("%1 to %2").arg(eventName(type), named(receiverClass, receiverName));
      if (!ownerClass.isEmpty()) turn.what += QStringLiteral(" in ") + named(ownerClass, ownerName);
      if (!slot.isEmpty()) turn.what += QStringLiteral("; calls ") + slot;
      turn.what += paintedWidgets();
      if (turn.ownMs > longest_.ownMs) longest_ = turn;
      if (turn.ms > longestWall_.ms) longestWall_ = turn;
      if (over) ++overFrame_;
      if (over || isLongOnWall(turn)) long_.push_back(turn);
    }
    ++turns_;
    return handled;
  }

  void startRecording() {
    longest_ = {};
    longestWall_ = {};
    longestCpuMs_ = 0;
    overFrame_ = 0;
    long_.clear();
    turns_ = 0;
    recording_ = true;
  }
  void stopRecording() { recording_ = false; }
  // The turn that held the screen thread the longest of its own time, and the longest on the wall clock.
  const Turn& longest() const { return longest_; }
  const Turn& longestWall() const { return longestWall_; }
  // The most processor time a turn took.
  double longestCpuMs() const { return longestCpuMs_; }
  // How many turns passed a frame of own time; every turn that passed a frame of own or wall time, in the
  // order they ran.
  int overFrame() const { return overFrame_; }
  const std::vector<Turn>& longTurns() const { return long_; }
  int turns() const { return turns_; }

private:
  // The three widget classes whose painting took longest in the turn: "; painted A 12.0 ms, B 3.1 ms".
  QString paintedWidgets() const {
    std::vector<std::pair<double, QString>> byTime;
    for (const auto& [name, ms] : paints_) byTime.emplace_back(ms, name);
    std::sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    for (std::size_t i = 0; i < byTime.size() && i < 3; ++i) {
      parts << QStringLiteral("%1 %2 ms").arg(byTime[i].second).arg(byTime[i].first, 0, 'f', 1);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("; painted ") + parts.join(QStringLiteral(", "));
  }

  bool recording_ = false;
  std::map<QString, double> paints_;
  int depth_ = 0;
  Turn longest_;
  Turn longestWall_;
  double longestCpuMs_ = 0;
  int overFrame_ = 0;
  std::vector<Turn> long_;
  int turns_ = 0;
  QObject probe_;
  QueuedCallReader calls_;
};

TurnTimingApplication* timing() { return static_cast<TurnTimingApplication*>(QCoreApplication::instance()); }

bool anyTurnOverFrame = false;
bool anyFailure = false;

void fail(benchmark::State& state, const char* why) {
  anyFailure = true;
  state.SkipWithError(why);
}

// Runs the screen thread's loop until `done` holds; false after `limitMs`. A short timer wakes the loop, so it
// waits for events rather than spinning.
bool runUntil(const std::function<bool()>& done, int limitMs = 60000) {
  QTimer wake;
  wake.start(10);
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    if (limit.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void runFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  runUntil([&] { return clock.elapsed() >= ms; });
}

// A press and release at `point` of `widget`, posted, so the screen thread's loop dispatches them as a tap.
void postTap(QWidget* widget, QPoint point) {
  const QPointF local(point);
  const QPointF global(widget->mapToGlobal(point));
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

bool canTakeTap(QWidget* widget) {
  if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
  QWidget* top = widget->window();
  QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
  return hit && (hit == widget || widget->isAncestorOf(hit));
}

SavedPrinterDevice networkPrinter(const QString& id, quint16 port) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::tcp;
  device.displayName = id;
  device.host = QStringLiteral("127.0.0.1");
  device.port = port;
  return device;
}

// The built-in settings in English with that layout, the receipt job on (opening the drawer) and the kitchen
// job on.
AppSettings sellingSettings(const QString& layout) {
  QList<PrintJobSetting> jobs = PrintJobSetting::defaultJobs();
  for (PrintJobSetting& job : jobs) {
    if (job.id == QLatin1String(PrintJobSetting::kReceipt)) {
      PrinterConfig config = job.config;
      config.openCashDrawer = true;
      job = job.copyWith({.enabled = true, .config = config});
    } else if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) {
      job = job.copyWith({.enabled = true});
    }
  }
  return AppSettings::builtIn().copyWith(
      {.languageCode = QStringLiteral("en"), .layout = layout, .layoutSelected = true, .printJobs = jobs});
}

// The local back end and the two printers, shared by both layouts, on a thread of their own: what answers the
// till is not the till, and its work must not count as the screen thread's.
struct Counter {
  Counter() {
    thread.setObjectName(QStringLiteral("counter"));
    thread.start();
    QObject inThread;
    inThread.moveToThread(&thread);
    QMetaObject::invokeMethod(
        &inThread,
        [this] {
          clockid_t clock{};
          if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
            counterClock = clock;
            counterClockSet = true;
          }
          backend = new backend::LocalBackend();
          receipt = new tools::FakeThermalPrinter();
          kitchen = new tools::FakeThermalPrinter();
          backend->start(0);
          receiptPort = receipt->start();
          kitchenPort = kitchen->start();
          // The program's entry reads its deployment values from these.
          qputenv("ORVO_API_HOST_WWW", backend->origin().toUtf8());
          qputenv("ORVO_REALTIME_HOST", backend->realtime().origin().toUtf8());
          qputenv("ORVO_REALTIME_KEY", backend->realtime().account().key.toUtf8());
          qputenv("ORVO_REALTIME_APP_ID", backend->realtime().account().appId.toUtf8());
          qputenv("ORVO_REALTIME_CLUSTER", backend->realtime().account().cluster.toUtf8());
          qputenv("ORVO_REALTIME_SECRET", QByteArray());
        },
        Qt::BlockingQueuedConnection);
  }
  // Ends them on their thread, then the thread.
  ~Counter() {
    QObject inThread;
    inThread.moveToThread(&thread);
    QMetaObject::invokeMethod(
        &inThread,
        [this] {
          delete kitchen;
          delete receipt;
          delete backend;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  QThread thread;
  backend::LocalBackend* backend = nullptr;  // made, used and deleted on `thread`
  tools::FakeThermalPrinter* receipt = nullptr;
  tools::FakeThermalPrinter* kitchen = nullptr;
  quint16 receiptPort = 0;
  quint16 kitchenPort = 0;
};

std::unique_ptr<Counter>& counterSlot() {
  static std::unique_ptr<Counter> slot;
  return slot;
}

Counter& counter() {
  if (!counterSlot()) counterSlot() = std::make_unique<Counter>();
  return *counterSlot();
}

// The program as it runs at a till, in its own data folder, signed in as the demo cashier on the selling
// screen of `layout`, a take-away order chosen.
class Program {
public:
  explicit Program(const QString& layout) {
    Counter& shared = counter();
    AppDirectories::setOverride(AppDirectories(folder_.path(), folder_.path(), folder_.path()));
    entry_ = std::make_unique<app::AppEntry>(QCoreApplication::applicationDirPath(), QStringList{});
    ProviderContainer& c = entry_->container();
    const AppSettings settings = sellingSettings(layout);
    const auto prefs = c.read(sharedPreferencesProvider);
    prefs->setInt(QLatin1String(kLayoutOnboardingVersionKey), 2);
    prefs->setString(QStringLiteral("locale"), settings.languageCode);
    // Through the program's own store: the settings database outlives a program in the process (one per run).
    bench::wait(c.read(appSettingsRepositoryProvider)->save(settings));
    TranslationLoader::instance().setLanguage(settings.languageCode);
    const auto facade = c.read(printerFacadeProvider);
    bench::wait(facade->saveInvoicePrinters({networkPrinter(QStringLiteral("receipt"), shared.receiptPort)}));
    bench::wait(facade->saveKitchenPrinters({networkPrinter(QStringLiteral("kitchen"), shared.kitchenPort)}));

    window_ = std::make_unique<QWidget>();
    window_->resize(kWindow);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(entry_->createRootView(window_.get()));
    window_->show();

    ok_ = runUntil([this] { return window_->findChild<QLineEdit*>(QStringLiteral("loginEmail")) != nullptr; });
    if (!ok_) return;
    window_->findChild<QLineEdit*>(QStringLiteral("loginEmail"))->setText(QStringLiteral("cashier@orvo.test"));
    window_->findChild<QLineEdit*>(QStringLiteral("loginPassword"))->setText(QStringLiteral("demo1234"));
    window_->findChild<QPushButton*>(QStringLiteral("loginSignIn"))->click();
    ok_ = runUntil([this] { return grid() && grid()->cellCount() > 0; });
    if (!ok_) return;
    ok_ = runUntil([&c] { return !c.read(posOrderTypesProvider).activeOrderTypes().isEmpty(); });
    if (!ok_) return;
    for (const OrderType& type : c.read(posOrderTypesProvider).activeOrderTypes()) {
      if (!type.requiresTable) {
        c.notifier(posOrderTypesProvider).selectOrderType(type.id);
        break;
      }
    }
    // Whatever the screen still loads after its first frame settles before any measure.
    runFor(1500);
  }

  ~Program() {
    PosToast::dismissCurrent();
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    entry_.reset();
    AppDirectories::setOverride(std::nullopt);
  }

  bool ok() const { return ok_; }
  ProviderContainer& container() { return entry_->container(); }

  PosScreen* posScreen() const { return window_->findChild<PosScreen*>(QStringLiteral("posScreen")); }
  PosProductGrid* grid() const {
    PosScreen* pos = posScreen();
    if (!pos) return nullptr;
    if (pos->modernScreen()) return pos->modernScreen()->catalogue()->grid();
    return pos->classicScreen() ? pos->classicScreen()->productGrid() : nullptr;
  }
  QAbstractButton* cashButton() const {
    PosScreen* pos = posScreen();
    if (!pos) return nullptr;
    if (pos->modernScreen()) return pos->modernScreen()->cartPanel()->methodButton(QStringLiteral("cash"));
    return pos->classicScreen() ? pos->classicScreen()->cartPanel()->payButton(QStringLiteral("cash")) : nullptr;
  }

  // The cells of products that go straight into the cart (no add-ons, at most one packaging).
  std::vector<int> plainCells(int count) const {
    std::vector<int> cells;
    PosProductGrid* g = grid();
    for (int cell = 0; cell < g->cellCount() && static_cast<int>(cells.size()) < count; ++cell) {
      const Product* product = g->productAtCell(cell);
      if (product && !product->hasAddonGroups() && product->packagings.size() <= 1) cells.push_back(cell);
    }
    return cells;
  }

private:
  QTemporaryDir folder_;
  std::unique_ptr<app::AppEntry> entry_;
  std::unique_ptr<QWidget> window_;
  bool ok_ = false;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void payPresses(benchmark::State& state, const QString& layout) {
  Program program(layout);
  if (!program.ok()) {
    fail(state, "the selling screen never showed its products");
    return;
  }
  ProviderContainer& c = program.container();
  const std::vector<int> cells = program.plainCells(2);
  if (cells.size() < 2) {
    fail(state, "fewer than two plain products");
    return;
  }
  std::vector<double> longestPerPress;
  std::vector<double> pressMs;
  double longest = 0;
  double longestCpu = 0;
  double longestWall = 0;
  int press = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int cell : cells) {
      program.grid()->scrollToCell(cell);
      runUntil([] { return true; });
      const qsizetype before = c.read(cartProvider).lines.size();
      postTap(program.grid()->viewport(), program.grid()->cellRect(cell).center());
      if (!runUntil([&] { return c.read(cartProvider).lines.size() > before; }, 20000)) {
        fail(state, "a tap on a product never reached the cart");
        return;
      }
    }
    QAbstractButton* cash = nullptr;
    if (!runUntil([&] { return canTakeTap(cash = program.cashButton()); }, 20000)) {
      fail(state, "Cash never took a tap");
      return;
    }
    PosToast::dismissCurrent();
    const int printed = c.read(posCheckoutPrintReportProvider).sequence;
    state.ResumeTiming();

    timing()->startRecording();
    QElapsedTimer clock;
    clock.start();
    postTap(cash, cash->rect().center());
    const bool done = runUntil([&] {
      return c.read(cartProvider).lines.isEmpty() && c.read(posCheckoutPrintReportProvider).sequence > printed;
    });
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // What the end of the sale queued (the screens following the emptied cart and the report) still counts.
    runFor(300);
    timing()->stopRecording();
    if (!done) {
      fail(state, "the sale never ended");
      return;
    }
    ++press;
    const Turn turn = timing()->longest();
    const Turn wall = timing()->longestWall();
    std::printf("%-7s press %2d: longest turn %5.1f ms own (%5.1f ms cpu, %5.1f ms wall; %s), longest on the wall "
                "clock %5.1f ms (%5.1f ms own), %d turns, %d over %.0f ms, press %.0f ms\n",
                qPrintable(layout), press, turn.ownMs, turn.cpuMs, turn.ms, qPrintable(turn.what), wall.ms, wall.ownMs,
                timing()->turns(), timing()->overFrame(), kFrameMs, ms);
    for (const Turn& over : timing()->longTurns()) {
      // Blocked: neither running nor ready (a lock, the disk, another thread).
      std::printf("       %s %5.1f ms own %5.1f ms cpu %5.1f ms wall (%5.1f ms ready, %5.1f ms blocked, %5.1f ms other "
                  "threads ran), %ld waits  %s\n",
                  isOverFrame(over) ? "!!" : "  ", over.ownMs, over.cpuMs, over.ms, over.preemptedMs,
                  std::max(0.0, over.ms - over.preemptedMs - over.cpuMs), over.othersMs, over.waits,
                  qPrintable(over.what));
    }
    std::fflush(stdout);
    longestPerPress.push_back(turn.ownMs);
    pressMs.push_back(ms);
    longest = std::max(longest, turn.ownMs);
    longestCpu = std::max(longestCpu, timing()->longestCpuMs());
    longestWall = std::max(longestWall, wall.ms);
    anyTurnOverFrame = anyTurnOverFrame || timing()->overFrame() > 0;
  }
  state.counters["longest_turn_own_ms"] = longest;
  state.counters["median_press_turn_own_ms"] = median(longestPerPress);
  state.counters["longest_turn_cpu_ms"] = longestCpu;
  state.counters["longest_turn_wall_ms"] = longestWall;
  state.counters["press_ms"] = median(pressMs);
}

void BM_PayPressClassic(benchmark::State& state) { payPresses(state, QStringLiteral("visual")); }
void BM_PayPressModern(benchmark::State& state) { payPresses(state, QStringLiteral("modern")); }

BENCHMARK(BM_PayPressClassic)->Iterations(kPresses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PayPressModern)->Iterations(kPresses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TurnTimingApplication application(argc, argv);
  application.probeQueuedCalls();
  std::printf("Judged: each turn's own time on the screen thread (its wall time less the time it stood preempted,\n"
              "less what the program's other threads ran meanwhile%s);\n"
              "its processor time and wall time are printed beside, every turn over %.0f ms of own or wall time is listed,\n"
              "marked !! when its own time passed. Queued calls are %s.\n",
              QFile::exists(QStringLiteral("/proc/thread-self/schedstat")) ? "" : ", unknown here: the whole wall time",
              kFrameMs,
              application.namesQueuedCalls() ? "named by the functor they run" : "not named (unknown layout)");
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  counterSlot().reset();
  if (anyFailure) {
    std::printf("FAILED: the presses could not be measured\n");
    return 1;
  }
  if (anyTurnOverFrame) {
    std::printf("FAILED: a pay press held the screen thread longer than %.0f ms in one turn\n", kFrameMs);
    return 1;
  }
  std::printf("ok: no turn of the screen thread passed %.0f ms during a pay press\n", kFrameMs);
  return 0;
}
