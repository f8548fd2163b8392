// The order of one store's writes to a key, whatever mix of ways they are made in: hints written soon,
// changes handed to the writer thread (values and removals) and writes on the caller's thread. The last one
// made is what lands, on disk and in memory, and a call answers true only while its own value, or one made
// after it, is what stands.
#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/async/spawn.h"
#include "platform/prefs/file_lock.h"
#include "platform/prefs/preference_store.h"
#include "support/event_loop.h"

namespace orvo {
namespace {

using Value = std::optional<QString>;

std::string show(const Value& value) { return value ? "\"" + value->toStdString() + "\"" : "(none)"; }

// One step of a sequence:
//   "soon K V"   setStringSoon           "off K V"  changeOffThread to V    "off K -"  changeOffThread removing
//   "set K V"    setString               "remove K" remove
//   "turn"       one pass of the event loop (a soon write is handed over, answers come back)
//   "answer"     the event loop runs until the oldest change still out has answered
struct Step {
  enum Kind { soon, off, set, remove, turn, answer } kind;
  QString key;
  Value value;
};

std::vector<Step> parse(const char* text) {
  std::vector<Step> steps;
  std::istringstream words(text);
  std::string word;
  const auto next = [&] {
    std::string w;
    words >> w;
    return QString::fromStdString(w);
  };
  while (words >> word) {
    if (word == ";") continue;
    Step step{};
    if (word == "turn") {
      step.kind = Step::turn;
    } else if (word == "answer") {
      step.kind = Step::answer;
    } else if (word == "remove") {
      step.kind = Step::remove;
      step.key = next();
    } else {
      step.kind = word == "soon" ? Step::soon : word == "off" ? Step::off : Step::set;
      step.key = next();
      const QString value = next();
      if (value != QStringLiteral("-")) step.value = value;
    }
    steps.push_back(step);
  }
  return steps;
}

std::string describe(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& step : steps) {
    if (!out.empty()) out += " ; ";
    switch (step.kind) {
      case Step::soon: out += "soon "; break;
      case Step::off: out += "off "; break;
      case Step::set: out += "set "; break;
      case Step::remove: out += "remove "; break;
      case Step::turn: out += "turn"; continue;
      case Step::answer: out += "answer"; continue;
    }
    out += step.key.toStdString();
    if (step.kind != Step::remove) out += " " + (step.value ? step.value->toStdString() : std::string("-"));
  }
  return out;
}

// What a change handed to the writer thread answered, and what stood in memory as it answered.
struct Answer {
  bool done = false;
  bool stored = false;
  Value standing;
};

QCoro::Task<> change(PreferenceStore* prefs, QString key, Value value, std::shared_ptr<Answer> answer) {
  answer->stored = co_await prefs->changeOffThread(key, value);
  answer->standing = prefs->getString(key);
  answer->done = true;
}

// Runs the steps on a fresh store in `folder`; answers what went wrong (empty when nothing did). Every write
// can land, so the model is the simplest: each key ends as its last step made it.
std::string run(const QString& folder, const std::vector<Step>& steps) {
  const QString path = folder + QStringLiteral("/prefs.json");
  QObject owner;
  std::string problems;
  const auto problem = [&](const std::string& text) { problems += text + "\n"; };
  {
    auto prefs = PreferenceStore::open(path);
    // By key, every value made so far, in the order made.
    std::map<QString, std::vector<Value>> made;
    struct Out {
      QString key;
      std::size_t madeIndex;
      std::shared_ptr<Answer> answer;
      bool checked = false;
    };
    std::vector<Out> outs;
    // A change that has answered must have found its own value, or one made after it, standing.
    const auto checkAnswers = [&] {
      for (Out& out : outs) {
        if (!out.answer->done || out.checked) continue;
        out.checked = true;
        const std::vector<Value>& values = made[out.key];
        const std::string what = "the change of " + out.key.toStdString() + " to " + show(values[out.madeIndex]);
        if (!out.answer->stored) {
          problem(what + " answered false");
          continue;
        }
        bool standing = false;
        for (std::size_t i = out.madeIndex; i < values.size(); ++i) standing = standing || values[i] == out.answer->standing;
        if (!standing) problem(what + " answered true while " + show(out.answer->standing) + " stood");
      }
    };
    const auto oldestOut = [&]() -> Answer* {
      for (Out& out : outs) {
        if (!out.answer->done) return out.answer.get();
      }
      return nullptr;
    };
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::soon:
          prefs->setStringSoon(step.key, *step.value);
          made[step.key].push_back(step.value);
          if (prefs->getString(step.key) != step.value) problem("a hint of " + step.key.toStdString() + " not seen at once");
          break;
        case Step::off: {
          made[step.key].push_back(step.value);
          auto answer = std::make_shared<Answer>();
          outs.push_back({step.key, made[step.key].size() - 1, answer});
          spawn(&owner, [&] { return change(prefs.get(), step.key, step.value, answer); }, "change off the thread");
          break;
        }
        case Step::set:
        case Step::remove: {
          made[step.key].push_back(step.value);
          const bool stored = step.kind == Step::set ? prefs->setString(step.key, *step.value) : prefs->remove(step.key);
          if (!stored) problem("a write of " + step.key.toStdString() + " on the caller's thread answered false");
          if (prefs->getString(step.key) != step.value) {
            problem("a write of " + step.key.toStdString() + " on the caller's thread answered with " +
                    show(prefs->getString(step.key)) + " standing");
          }
          break;
        }
        case Step::turn:
          QCoreApplication::processEvents();
          break;
        case Step::answer:
          if (Answer* oldest = oldestOut()) {
            if (!test::waitUntil([&] { return oldest->done; }, std::chrono::seconds(30))) problem("a change never answered");
          }
          break;
      }
      checkAnswers();
    }
    if (!test::waitUntil([&] { return oldestOut() == nullptr; }, std::chrono::seconds(30))) problem("a change never answered");
    checkAnswers();
    // Quiet: the soon writes handed over, then a write on this thread, which goes after all the writer thread
    // holds, and the answers of those writes taken in.
    if (!test::runUntilIdle(std::chrono::seconds(30))) problem("the event loop never went idle");
    if (!prefs->setString(QStringLiteral("quiet"), QStringLiteral("yes"))) problem("the last write answered false");
    if (!test::runUntilIdle(std::chrono::seconds(30))) problem("the event loop never went idle");
    for (const auto& [key, values] : made) {
      const Value inMemory = prefs->getString(key);
      const Value onDisk = PreferenceStore::open(path)->getString(key);
      if (inMemory != values.back()) problem(key.toStdString() + " in memory: " + show(inMemory) + ", made last: " + show(values.back()));
      if (onDisk != values.back()) problem(key.toStdString() + " on disk: " + show(onDisk) + ", made last: " + show(values.back()));
    }
  }
  return problems;
}

TEST(PreferenceStoreOrder, FixedSequencesLandTheLastChangeMade) {
  const char* const sequences[] = {
      // A hint, then a change of its key handed over before the hint's own write went.
      "soon k a ; off k b",
      "soon k a ; off k -",
      "soon k a ; off k b ; answer",
      // ... and a write of another key on the caller's thread while the change is out.
      "soon k a ; off k b ; set o x",
      "soon k a ; off k b ; off o x",
      // The hint's write handed over already: the change follows it.
      "soon k a ; turn ; off k b",
      "soon k a ; turn ; off k -",
      // A hint after the change: the hint is the last.
      "off k b ; soon k a",
      "off k b ; turn ; soon k a ; answer",
      // A hint equal to what memory shows while a change of its key is out.
      "set k a ; off k b ; soon k a",
      // Hinted again, the same text, after its first write was handed over and a change went out.
      "soon k a ; turn ; off k b ; soon k a",
      // Removals on the caller's thread and handed over.
      "soon k a ; remove k",
      "off k a ; soon k b ; remove k",
      "soon k a ; off k - ; soon k a",
      "off k a ; off k - ; set o x ; soon k b ; off k - ; turn ; answer",
  };
  for (const char* sequence : sequences) {
    SCOPED_TRACE(sequence);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(run(folder.path(), parse(sequence)), "");
  }
}

// A change handed over that the disk refuses leaves the hint it replaced standing, to be written with the
// next write, unless the key was changed meanwhile: then that later change is what stands.
TEST(PreferenceStoreOrder, AHintAChangeReplacedStandsAgainWhenTheChangeIsRefused) {
  const QString key = QStringLiteral("k");
  const struct {
    const char* name;
    std::function<void(PreferenceStore&)> meanwhile;
    Value expected;
  } cases[] = {
      {"nothing else", [](PreferenceStore&) {}, QStringLiteral("a")},
      {"hinted again", [&](PreferenceStore& prefs) { prefs.setStringSoon(key, QStringLiteral("c")); },
       QStringLiteral("c")},
      {"set on this thread", [&](PreferenceStore& prefs) { EXPECT_TRUE(prefs.setString(key, QStringLiteral("c"))); },
       QStringLiteral("c")},
      {"removed on this thread", [&](PreferenceStore& prefs) { EXPECT_TRUE(prefs.remove(key)); }, std::nullopt},
      {"all cleared", [](PreferenceStore& prefs) { EXPECT_TRUE(prefs.clear()); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("prefs.json"));
    QObject owner;
    auto prefs = PreferenceStore::open(path);
    // Another writer holds the file: the store's writes are refused until it lets go.
    FileLock other(path + QStringLiteral(".lock"));
    ASSERT_EQ(other.take(std::chrono::milliseconds(0)), FileLock::Outcome::taken);
    prefs->setStringSoon(key, QStringLiteral("a"));
    auto answer = std::make_shared<Answer>();
    spawn(&owner, [&] { return change(prefs.get(), key, QStringLiteral("b"), answer); }, "change off the thread");
    // A write on this thread goes after the change's: refused too, so the change's was.
    EXPECT_FALSE(prefs->setString(QStringLiteral("other"), QStringLiteral("x")));
    other.release();
    c.meanwhile(*prefs);
    ASSERT_TRUE(test::waitUntil([&] { return answer->done; }, std::chrono::seconds(30)));
    EXPECT_FALSE(answer->stored);
    ASSERT_TRUE(test::runUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(prefs->getString(key), c.expected);

    // The next write: another hint, written on its own.
    prefs->setStringSoon(QStringLiteral("next"), QStringLiteral("x"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return PreferenceStore::open(path)->getString(QStringLiteral("next")) == QStringLiteral("x"); },
        std::chrono::seconds(30)));
    ASSERT_TRUE(test::runUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(prefs->getString(key), c.expected);
    EXPECT_EQ(PreferenceStore::open(path)->getString(key), c.expected);
  }
}

std::vector<Step> randomSequence(std::mt19937& random) {
  const QString keys[] = {QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("o")};
  // Few texts, so that a value comes again and equal values are told apart by when they were made.
  const QString texts[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<Step> steps(static_cast<std::size_t>(4 + pick(9)));
  for (Step& step : steps) {
    // Mostly hints and changes handed over, the mix the order can go wrong in.
    static constexpr Step::Kind kinds[] = {Step::soon, Step::soon, Step::soon, Step::off,  Step::off, Step::off,
                                           Step::set,  Step::remove, Step::turn, Step::turn, Step::answer};
    step.kind = kinds[pick(std::size(kinds))];
    if (step.kind == Step::turn || step.kind == Step::answer) continue;
    step.key = keys[pick(4)];
    if (step.kind == Step::remove || (step.kind == Step::off && pick(3) == 0)) continue;
    step.value = texts[pick(3)];
  }
  return steps;
}

TEST(PreferenceStoreOrder, RandomSequencesLandTheLastChangeMade) {
  for (unsigned start = 1; start <= 100; ++start) {
    std::mt19937 random(start);
    const std::vector<Step> steps = randomSequence(random);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string problems = run(folder.path(), steps);
    if (!problems.empty()) ADD_FAILURE() << "sequence " << start << ": " << describe(steps) << "\n" << problems;
  }
}

}  // namespace
}  // namespace orvo
