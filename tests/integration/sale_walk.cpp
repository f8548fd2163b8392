/*
 * Turns walk steps into words and back, and draws random walks from a seeded generator.
 * generateWalk picks each step by weight and fills in only the fields that text() writes for its
 * kind, so parsing a generated walk's printed text gives the same steps. Both directions go
 * through two name tables indexed by enum value, which must change together with the enums in the
 * header. A single bad word makes parseWalk reject the whole text.
 */
#include "sale_walk.h"

#include <QRegularExpression>

#include <array>

namespace orvo::test {
namespace {

// Position is the enum value: "pay" at index 2 must be the third Kind. An extra name does not
// compile, but a missing one leaves a null entry at the end.
constexpr std::array<const char*, 22> kKinds{"addCake",   "addWater",  "pay",       "restart",  "handover",
                                             "diskRefuses", "diskBack", "park",     "newTab",   "switchTab",
                                             "lookAlike", "kitchen",   "saveDraft", "openDraft", "table",
                                             "forgetKeys", "stripKeys", "keepKeys", "readFault", "damageRecord",
                                             "slowKitchen", "skewClock"};
// Same order as Fault; generateWalk also computes faults by number, so reordering changes what a
// start number draws.
constexpr std::array<const char*, 14> kFaults{"none",         "lostAnswer",  "refused422",     "refused500",
                                              "proxy502",     "proxy404",    "proxy403",       "noConnection",
                                              "stored500",    "storedProxy502", "storedProxy422", "otherInvoice",
                                              "keyStripped",  "page200"};

// The match is exact, case included; the index found is cast straight to E, so E must count up
// from 0 without gaps.
template <typename E, size_t N>
std::optional<E> named(const std::array<const char*, N>& names, const QString& word) {
  for (size_t i = 0; i < N; ++i) {
    if (word == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

// pay is left out although it carries a fault: it also has a method, so text(), parse() and
// generateWalk test for it first.
bool WalkStep::takesFault() const {
  switch (kind) {
    case Kind::restart:
    case Kind::handover:
    case Kind::damageRecord:
    case Kind::park:
    case Kind::saveDraft:
    case Kind::readFault:
      return true;
    default:
      return false;
  }
}

QString WalkStep::text() const {
  QString word = QLatin1String(kKinds[size_t(kind)]);
  if (kind == Kind::pay) {
    word += QLatin1Char(':') + QString::number(method) + QLatin1Char(':') + QLatin1String(kFaults[size_t(fault)]) +
            QLatin1Char(':') + QString::number(count);
  } else if (takesFault() && (fault != Fault::none || count != 0)) {
    // With no fault and a zero count the bare word is enough: "restart", but
    // "restart:noConnection:3".
    word += QLatin1Char(':') + QLatin1String(kFaults[size_t(fault)]) + QLatin1Char(':') + QString::number(count);
  } else if (kind == Kind::switchTab || kind == Kind::openDraft) {
    word += QLatin1Char(':') + QString::number(count);
  }
  return word;
}

// Only a wrong name or a wrong number of parts is refused; toInt reads a part that is no number as
// 0.
std::optional<WalkStep> WalkStep::parse(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  const std::optional<Kind> kind = named<Kind>(kKinds, parts.value(0));
  if (!kind) return std::nullopt;
  WalkStep step;
  step.kind = *kind;
  if (*kind == Kind::pay) {
    if (parts.size() != 4) return std::nullopt;
    const std::optional<Fault> fault = named<Fault>(kFaults, parts[2]);
    if (!fault) return std::nullopt;
    step.method = parts[1].toInt();
    step.fault = *fault;
    step.count = parts[3].toInt();
  } else if (step.takesFault() && parts.size() > 1) {
    if (parts.size() != 3) return std::nullopt;
    const std::optional<Fault> fault = named<Fault>(kFaults, parts[1]);
    if (!fault) return std::nullopt;
    step.fault = *fault;
    step.count = parts[2].toInt();
  } else if (*kind == Kind::switchTab || *kind == Kind::openDraft) {
    // value(1) is empty when the position is left out, so a plain "openDraft" means position 0.
    step.count = parts.value(1).toInt();
  }
  return step;
}

// The order of the draws is part of the result: a changed weight or one more draw gives the same
// start number another walk. Printed words do not depend on this.
std::vector<WalkStep> generateWalk(std::mt19937& rng, int length) {
  // Weights: cart changes and pays most, the rest now and then.
  struct Weighted {
    WalkStep::Kind kind;
    int weight;
  };
  static const Weighted kinds[] = {
      {WalkStep::Kind::addCake, 14},   {WalkStep::Kind::addWater, 10},  {WalkStep::Kind::pay, 30},
      {WalkStep::Kind::restart, 6},    {WalkStep::Kind::handover, 3},   {WalkStep::Kind::diskRefuses, 3},
      {WalkStep::Kind::diskBack, 4},   {WalkStep::Kind::park, 4},       {WalkStep::Kind::newTab, 3},
      {WalkStep::Kind::switchTab, 4},  {WalkStep::Kind::lookAlike, 5},  {WalkStep::Kind::kitchen, 6},
      {WalkStep::Kind::saveDraft, 3},  {WalkStep::Kind::openDraft, 4},  {WalkStep::Kind::table, 3},
      {WalkStep::Kind::forgetKeys, 2}, {WalkStep::Kind::stripKeys, 1},  {WalkStep::Kind::keepKeys, 1},
      {WalkStep::Kind::readFault, 3},  {WalkStep::Kind::damageRecord, 2}, {WalkStep::Kind::slowKitchen, 3},
      {WalkStep::Kind::skewClock, 1},
  };
  int total = 0;
  for (const Weighted& w : kinds) total += w.weight;
  std::vector<WalkStep> steps;
  for (int i = 0; i < length; ++i) {
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
    WalkStep step;
    for (const Weighted& w : kinds) {
      // Walks down the weights, which add up to 115. A pick of 30 passes addCake (30 - 14 = 16)
      // and addWater (16 - 10 = 6), then 6 < 30 chooses pay.
      if (pick < w.weight) {
        step.kind = w.kind;
        break;
      }
      pick -= w.weight;
    }
    if (step.kind == WalkStep::Kind::pay) {
      step.method = std::uniform_int_distribution<int>(0, 2)(rng);
      // Half the pays meet a fault.
      const int fault = std::uniform_int_distribution<int>(0, 24)(rng);
      // Draws 12 to 24 become faults 1 (lostAnswer) to 13 (page200); a fault added to the enum
      // needs a higher upper bound to be drawn.
      step.fault = fault < 12 ? WalkStep::Fault::none : static_cast<WalkStep::Fault>(fault - 11);
      if (step.fault == WalkStep::Fault::noConnection) step.count = std::uniform_int_distribution<int>(1, 3)(rng);
    } else if (step.kind == WalkStep::Kind::switchTab || step.kind == WalkStep::Kind::openDraft) {
      step.count = std::uniform_int_distribution<int>(0, 3)(rng);
    } else if (step.takesFault()) {
      // A read always meets its fault; any other step now and then.
      const int fault = std::uniform_int_distribution<int>(0, 24)(rng);
      // A read meets the back end's refusal or error, a proxy's page (an error's or a 200's), or no connection.
      const int read = fault % 7;
      // Adding 2 skips none and lostAnswer: 0 gives refused422 and 5 gives noConnection, while 6
      // jumps to page200.
      step.fault = step.kind == WalkStep::Kind::readFault
                       ? (read == 6 ? WalkStep::Fault::page200 : static_cast<WalkStep::Fault>(2 + read))
                   : fault < 12 ? WalkStep::Fault::none
                                : static_cast<WalkStep::Fault>(fault - 11);
      if (step.fault == WalkStep::Fault::noConnection || step.kind == WalkStep::Kind::readFault) {
        step.count = std::uniform_int_distribution<int>(1, 3)(rng);
      }
    }
    steps.push_back(step);
  }
  return steps;
}

QString walkText(const std::vector<WalkStep>& steps) {
  QStringList words;
  for (const WalkStep& step : steps) words << step.text();
  return words.join(QLatin1Char(' '));
}

// Spaces, line breaks, semicolons and commas all separate steps. Empty text gives an empty walk,
// not a failure.
std::optional<std::vector<WalkStep>> parseWalk(const QString& text) {
  std::vector<WalkStep> steps;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s;,]+")), Qt::SkipEmptyParts)) {
    const std::optional<WalkStep> step = WalkStep::parse(word);
    if (!step) return std::nullopt;
    steps.push_back(*step);
  }
  return steps;
}

}  // namespace orvo::test
