/*
 * Turns a cashier session into tagged receipt text, where [L] and [C] open a line, <b> marks bold
 * and a line break ends it. The text comes either from the print block inside the session's raw
 * JSON or, when that block gives nothing usable, from figures first gathered into
 * SessionSummaryPrintInput. Block text then passes through a step that adds card sales by
 * searching for lines in the exact shape the bold helpers here produce, so the tags and those
 * search patterns must change together. No state is kept between calls, and the current time comes
 * from the Clock handed in, or the system clock where none is given.
 */
#include "core/printing/session_summary_receipt.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/printing/thermal_print_text.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"
#include "core/utils/session_totals.h"
#include "platform/async/clock.h"

namespace orvo::session_summary {

namespace {

const QString kDash = QString(QChar(0x2014));

// Fixed at 32 dashes, whatever paper the text ends up on.
QString rule() { return QStringLiteral("[C]") + QString(32, u'-'); }
QString boldLeft(const QString& content) { return QStringLiteral("[L]<b>") + content + QStringLiteral("</b>"); }
QString boldCentre(const QString& content) { return QStringLiteral("[C]<b>") + content + QStringLiteral("</b>"); }

// An outside text as part of one tagged line: a line break in it would start a line of its own.
QString oneLine(const QString& text) { return ThermalPrintText::withoutControls(text).trimmed(); }

double amountOf(const Json& raw, const char* key) { return parseMoney(firstPresentValue(raw, key)); }

// Once toPrintableSections has built it, the label is never empty, while the value may be.
struct PrintLine {
  QString label;
  QString value;
};

// Either part may be empty, but toPrintableSections keeps no section in which both are.
struct PrintSection {
  QString title;
  QList<PrintLine> lines;
};

// Tolerates a malformed block: a "sections" that is not a list gives an empty result, and entries
// or lines that are not objects are skipped without dropping their neighbours.
QList<PrintSection> toPrintableSections(const Json& block) {
  QList<PrintSection> sections;
  const Json* list = firstPresent(block, "sections");
  if (!list || !list->is_array()) return sections;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    PrintSection section;
    section.title = oneLine(readTrimmedText(entry, "title"));
    const Json* lines = firstPresent(entry, "lines");
    if (lines && lines->is_array()) {
      for (const Json& line : *lines) {
        if (!line.is_object()) continue;
        PrintLine printed{oneLine(readTrimmedText(line, {"title", "label", "name"})), oneLine(readTrimmedText(line, "value"))};
        // A value without a label is dropped, but a label without a value stays and prints alone.
        if (!printed.label.isEmpty()) section.lines.append(printed);
      }
    }
    if (!section.title.isEmpty() || !section.lines.isEmpty()) sections.append(section);
  }
  return sections;
}

// The closing breaks also end the last line, so every line of a finished text is followed by a
// line break, which the patterns in ensureCardSalesInTaggedText require.
QString joinLines(const QStringList& lines) { return lines.join(u'\n') + QStringLiteral("\n\n\n"); }

}  // namespace

// Leftover seconds are dropped and hours do not roll over into days: 11100 s is 185 minutes, so
// "3h 5m", and 90000 s gives "25h 0m". A negative span counts as 0.
QString formatDuration(qint64 seconds) {
  const qint64 minutes = std::max<qint64>(0, seconds) / 60;
  return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString formatPrintDateTime(const QDateTime& time) {
  // English month names held here keep the printed date independent of the machine's locale.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDateTime local = time.toLocalTime();
  const QDate date = local.date();
  // An invalid time ends here as empty text; past this point the month is 1 to 12, so the table
  // index stays in range.
  if (!date.isValid()) return QString();
  const int hour = local.time().hour();
  // Hours 0 and 12 both show as 12 and are told apart by the suffix: 0:07 prints "12:07 AM", 12:07
  // prints "12:07 PM" and 14:07 prints "2:07 PM".
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return QString::fromLatin1(kMonths[date.month() - 1]) + u' ' + QString::number(date.day()) + QStringLiteral(", ") +
         QString::number(date.year()) + u' ' + QString::number(hour12) + u':' +
         QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')) +
         (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString sessionDurationLabelForPrint(const CashierSession& session, const Clock& clock) {
  // A single value is picked from the three keys and parsed; if it does not parse, the session is
  // treated as having no known end.
  const std::optional<QDateTime> end =
      CashierSession::parseDateTime(firstPresentValue(session.raw, {"closed_at", "ended_at", "ends_at"}));
  // An end equal to the opening counts and gives "0h 0m"; an earlier one is ignored, and the
  // session is then measured up to now.
  if (session.openedAt && end && *end >= *session.openedAt) {
    return formatDuration(session.openedAt->secsTo(*end));
  }
  if (!session.openedAt) return kDash;
  const QDateTime now = clock.now();
  if (*session.openedAt > now) return QStringLiteral("0h 0m");
  return formatDuration(session.openedAt->secsTo(now));
}

// Pay-in is asked first, so a movement that answered yes to both would count as in.
CashMovementDirection classifyCashMovement(const CashMovement& movement) {
  if (movement.isPayIn()) return CashMovementDirection::in;
  if (movement.isPayOut()) return CashMovementDirection::out;
  return CashMovementDirection::unknown;
}

// Copies the session's stored figures as they are; the expected cash is read, not recomputed from
// the other amounts or the movements.
SessionSummaryPrintInput sessionSummaryFromSession(const QList<CashMovement>& movements, const CashierSession& session,
                                                   const Clock& clock) {
  SessionSummaryPrintInput input;
  input.sessionId = session.numericId();
  input.printedAt = clock.now().toLocalTime();
  input.openedAt = session.openedAt;
  input.durationLabel = sessionDurationLabelForPrint(session, clock);
  input.cashSales = amountOf(session.raw, "cash_sales");
  const double card = cardSalesFromSessionRaw(session.raw);
  // Left unset at zero or below, which keeps the card line off the local layout and makes
  // ensureCardSalesInTaggedText leave a block's text alone.
  if (card > 0) input.cardSales = card;
  input.cashIn = amountOf(session.raw, "cash_in");
  input.openingCash = amountOf(session.raw, "opening_cash");
  input.cashRefunds = amountOf(session.raw, "cash_refunds");
  input.cashOut = amountOf(session.raw, "cash_out");
  input.expectedCash = amountOf(session.raw, "expected_cash");
  input.movements = movements;
  return input;
}

// Lays out the session's own figures in a fixed order. Zero amounts are still printed, except for
// card sales, whose line is left out.
QString buildSessionSummaryTaggedText(const SessionSummaryPrintInput& input) {
  QStringList lines;
  lines << boldCentre(QStringLiteral("SESSION SUMMARY")) << rule();
  lines << boldLeft(QStringLiteral("Session ID: ") + QString::number(input.sessionId));
  lines << boldLeft(QStringLiteral("Printed: ") + formatPrintDateTime(input.printedAt));
  lines << boldLeft(QStringLiteral("Session started: ") + (input.openedAt ? formatPrintDateTime(*input.openedAt) : kDash));
  lines << boldLeft(QStringLiteral("Active duration: ") + input.durationLabel);
  lines << rule() << boldCentre(QStringLiteral("SALES"));
  lines << boldLeft(QStringLiteral("Cash sales: ") + formatSar(input.cashSales));
  // Checked again because the input struct can be filled by a caller other than
  // sessionSummaryFromSession.
  if (input.cardSales && *input.cardSales > 0) lines << boldLeft(QStringLiteral("Card sales: ") + formatSar(*input.cardSales));
  lines << boldLeft(QStringLiteral("Cash in: ") + formatSar(input.cashIn));
  lines << rule() << boldCentre(QStringLiteral("SESSION TOTALS"));
  lines << boldLeft(QStringLiteral("Opening cash: ") + formatSar(input.openingCash));
  lines << boldLeft(QStringLiteral("Cash refunds: ") + formatSar(input.cashRefunds));
  lines << boldLeft(QStringLiteral("Cash out: ") + formatSar(input.cashOut));
  lines << rule();
  lines << boldLeft(QStringLiteral("Expected cash: ") + formatSar(input.expectedCash));
  lines << rule() << boldCentre(QStringLiteral("DRAWER MOVEMENTS"));
  if (input.movements.isEmpty()) lines << QStringLiteral("[L]<b>No pay in / pay out yet.</b>");
  for (const CashMovement& movement : input.movements) {
    QString label;
    switch (classifyCashMovement(movement)) {
      case CashMovementDirection::in:
        label = QStringLiteral("+ In");
        break;
      case CashMovementDirection::out:
        label = QString(QChar(0x2212)) + QStringLiteral(" Out");
        break;
      // A bullet instead of a sign: the direction is not known, and the amount below is printed
      // without one.
      case CashMovementDirection::unknown:
        label = QString(QChar(0x2022));
        break;
    }
    const QString note = oneLine(movement.note.value_or(QString()));
    const QString notePart = note.isEmpty() ? QString() : u' ' + kDash + u' ' + note;
    // The direction shows only in the label, so a pay-out stored as -50 and one stored as 50 print
    // the same amount.
    lines << boldLeft(label + notePart + QStringLiteral("  ") + formatSar(std::fabs(movement.amount)));
  }
  lines << rule() << boldCentre(QStringLiteral("End of summary"));
  return joinLines(lines);
}

std::optional<QString> buildSessionSummaryTaggedTextFromApiPrint(const Json& block, qint64 sessionId) {
  if (!block.is_object()) return std::nullopt;
  const QList<PrintSection> sections = toPrintableSections(block);
  // Tells a block with nothing to show from a sparse one: an object holding only "shift" gives
  // none, while one with just a title still prints its heading and closing line.
  if (sections.isEmpty() && !firstPresent(block, "title") && !firstPresent(block, "printed_at") &&
      !firstPresent(block, "sections")) {
    return std::nullopt;
  }
  QStringList lines;
  const QString title = oneLine(readTrimmedText(block, "title"));
  lines << boldCentre(title.isEmpty() ? QStringLiteral("SESSION SUMMARY") : title) << rule();
  // An id of zero or below is left out here, whereas the local layout prints whatever id it has.
  if (sessionId > 0) lines << boldLeft(QStringLiteral("Session ID: ") + QString::number(sessionId));
  const std::pair<const char*, const char*> meta[] = {
      {"Printed: ", "printed_at"}, {"Started: ", "started_at"}, {"Shift: ", "shift"}, {"Duration: ", "duration"}};
  for (const auto& [label, key] : meta) {
    const QString value = oneLine(readTrimmedText(block, key));
    if (!value.isEmpty()) lines << boldLeft(QString::fromLatin1(label) + value);
  }
  // Closes the header even when no section follows; after that, each section brings its own
  // closing rule.
  lines << rule();
  for (const PrintSection& section : sections) {
    if (!section.title.isEmpty()) lines << boldCentre(section.title);
    for (const PrintLine& line : section.lines) {
      lines << boldLeft(line.value.isEmpty() ? line.label : line.label + QStringLiteral(": ") + line.value);
    }
    lines << rule();
  }
  lines << QStringLiteral("[C]End of summary");
  return joinLines(lines);
}

// Tries the outermost "print" first and goes inwards, so an outer block wins over a nested one.
// The result is a copy and does not depend on the body staying alive.
std::optional<Json> extractCloseSessionPrintPayload(const Json& body) {
  if (const Json* print = firstPresentObject(body, "print")) return *print;
  const Json* data = firstPresentObject(body, "data");
  if (!data) return std::nullopt;
  if (const Json* print = firstPresentObject(*data, "print")) return *print;
  if (const Json* inner = firstPresentObject(*data, "data")) {
    if (const Json* print = firstPresentObject(*inner, "print")) return *print;
  }
  const Json* title = firstPresent(*data, "title");
  const Json* sections = firstPresent(*data, "sections");
  const Json* lines = firstPresent(*data, "lines");
  // The types are checked, not just the keys, so a "data" whose "title" is a number and which has
  // neither list is not taken for a block.
  if ((title && title->is_string()) || (sections && sections->is_array()) || (lines && lines->is_array())) return *data;
  return std::nullopt;
}

// Expects text with the tags and line breaks of this file's builders. It adds at most one line and
// returns the text unchanged when there is nothing to add or no place to put it.
QString ensureCardSalesInTaggedText(const QString& text, double cardSales) {
  // Written as a negation so that a NaN amount is turned away as well.
  if (!(cardSales > 0)) return text;
  if (text.toLower().contains(QStringLiteral("card sales"))) return text;
  // The Arabic counterpart of the check above: the word for sales and the stem of the word for
  // card must both occur, though not necessarily on the same line.
  if (text.contains(QStringLiteral("مبيعات")) && text.contains(QStringLiteral("بطاق"))) return text;
  // Tried in order of preference: an English cash sales line, an Arabic one, then a heading that
  // is exactly SALES in any letter case. A heading such as "Sales today" does not match.
  static const QRegularExpression anchors[] = {
      QRegularExpression(QStringLiteral("(\\[L\\]<b>Cash sales:[^\\n]*</b>\\n)"), QRegularExpression::CaseInsensitiveOption),
      QRegularExpression(QStringLiteral("(\\[L\\]<b>[^\\n]*مبيعات[^\\n]*نقد[^\\n]*</b>\\n)")),
      QRegularExpression(QStringLiteral("(\\[C\\]<b>SALES</b>\\n)"), QRegularExpression::CaseInsensitiveOption),
  };
  const QString line = QStringLiteral("[L]<b>Card sales: ") + formatSar(cardSales) + QStringLiteral("</b>\n");
  for (const QRegularExpression& anchor : anchors) {
    const QRegularExpressionMatch match = anchor.match(text);
    if (!match.hasMatch()) continue;
    QString out = text;
    // The captured group includes the line break, so the insertion point is the start of the next
    // line: after "[L]<b>Cash sales: 120</b>" the card line follows on a line of its own.
    out.insert(match.capturedEnd(1), line);
    return out;
  }
  return text;
}

QString buildSessionSummaryTaggedTextForPrint(const QList<CashMovement>& movements, const CashierSession& session) {
  return buildSessionSummaryTaggedTextForPrint(movements, session, systemClock());
}

QString buildSessionSummaryTaggedTextForPrint(const QList<CashMovement>& movements, const CashierSession& session,
                                              const Clock& clock) {
  // Built even when the block is used, because its card sales figure is needed for the block's
  // text too.
  const SessionSummaryPrintInput input = sessionSummaryFromSession(movements, session, clock);
  const std::optional<QString> fromBlock =
      buildSessionSummaryTaggedTextFromApiPrint(firstPresentValue(session.raw, "print"), session.numericId());
  // Any "print" value that is not an object gives none and leads to the local layout, which places
  // its own card line and so skips the step below.
  if (!fromBlock || fromBlock->trimmed().isEmpty()) return buildSessionSummaryTaggedText(input);
  return ensureCardSalesInTaggedText(*fromBlock, input.cardSales.value_or(0));
}

}  // namespace orvo::session_summary
