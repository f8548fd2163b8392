#include "core/utils/iso_date_time.h"

#include <QRegularExpression>

#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

// Beyond +-100,000,000 days from the epoch no time is representable.
constexpr qint64 kMaxEpochMs = 100'000'000LL * 24 * 60 * 60 * 1000;

// The digits at [from, from + count) as a number; -1 when any is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The form the back end writes, read without the general pattern: "2024-03-01", optionally "T", "t" or a
// blank and "10:15:30", optionally a fraction after "." or ",", optionally "Z", "z" or "+03:00". Laid out
// so, a text has one reading only, the one the general pattern gives. Nothing when the text is laid out
// otherwise (the general pattern then reads it); a date or time out of range reads as `invalid`.
enum class FastRead { read, invalid, otherForm };

FastRead readCommonForm(QStringView text, IsoDateTime& out) {
  const qsizetype n = text.size();
  if (n != 10 && n < 19) return FastRead::otherForm;
  if (text[4] != u'-' || text[7] != u'-') return FastRead::otherForm;
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  const int day = digitsAt(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return FastRead::otherForm;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;
  std::optional<int> offset;
  if (n > 10) {
    const char16_t t = text[10].unicode();
    if ((t != u'T' && t != u't' && t != u' ') || text[13] != u':' || text[16] != u':') return FastRead::otherForm;
    hour = digitsAt(text, 11, 2);
    minute = digitsAt(text, 14, 2);
    second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0) return FastRead::otherForm;
    qsizetype at = 19;
    if (at < n && (text[at] == u'.' || text[at] == u',')) {
      const qsizetype first = ++at;
      while (at < n && text[at] >= u'0' && text[at] <= u'9') ++at;
      if (at == first) return FastRead::otherForm;
      // Milliseconds from the first three digits of the fraction; later digits are dropped.
      for (qsizetype i = first; i < first + 3; ++i) msec = msec * 10 + (i < at ? text[i].unicode() - u'0' : 0);
    }
    if (at < n) {
      const char16_t z = text[at].unicode();
      if ((z == u'Z' || z == u'z') && at + 1 == n) {
        offset = 0;
      } else if ((z == u'+' || z == u'-') && at + 6 == n && text[at + 3] == u':') {
        const int hours = digitsAt(text, at + 1, 2);
        const int minutes = digitsAt(text, at + 4, 2);
        if (hours < 0 || minutes < 0) return FastRead::otherForm;
        if (hours > 23 || minutes > 59) return FastRead::invalid;
        offset = (z == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
      } else {
        return FastRead::otherForm;
      }
    }
  }
  out.date = QDate(year, month, day);
  out.time = QTime(hour, minute, second, msec);
  out.utcOffsetSeconds = offset;
  return out.date.isValid() && out.time.isValid() ? FastRead::read : FastRead::invalid;
}

}  // namespace

QDateTime IsoDateTime::toDateTime() const {
  if (!utcOffsetSeconds) return QDateTime(date, time, Qt::LocalTime);
  return QDateTime(date, time, Qt::UTC).addSecs(-*utcOffsetSeconds);
}

std::optional<IsoDateTime> parseIsoDateTime(const QString& text) {
  // Long lists of invoices read a time each: the common form is read directly.
  IsoDateTime common;
  switch (readCommonForm(text, common)) {
    case FastRead::read:
      return common;
    case FastRead::invalid:
      return std::nullopt;
    case FastRead::otherForm:
      break;
  }
  static const QRegularExpression kPattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
      R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
      R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
  const QRegularExpressionMatch m = kPattern.match(text);
  if (!m.hasMatch()) return std::nullopt;

  const auto number = [&m](int group) { return m.capturedView(group).toInt(); };
  IsoDateTime out;
  out.date = QDate(number(1), number(2), number(3));
  if (!out.date.isValid()) return std::nullopt;

  int msec = 0;
  if (m.hasCaptured(7)) {
    // Milliseconds from the first three digits of the fraction; later digits are dropped.
    const QString fraction = (m.captured(7) + QStringLiteral("00")).left(3);
    msec = fraction.toInt();
  }
  out.time = QTime(m.hasCaptured(4) ? number(4) : 0, m.hasCaptured(5) ? number(5) : 0,
                   m.hasCaptured(6) ? number(6) : 0, msec);
  if (!out.time.isValid()) return std::nullopt;

  if (m.hasCaptured(8)) {
    if (!m.hasCaptured(9)) {
      out.utcOffsetSeconds = 0;
    } else {
      const int hours = number(10);
      const int minutes = m.hasCaptured(11) ? number(11) : 0;
      if (hours > 23 || minutes > 59) return std::nullopt;
      const int sign = m.capturedView(9) == u"-" ? -1 : 1;
      out.utcOffsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
  }
  return out;
}

std::optional<QDateTime> isoDateTimeOf(const Json& value) {
  if (value.is_null()) return std::nullopt;
  const std::optional<IsoDateTime> parsed = parseIsoDateTime(jsonTextForm(value));
  if (!parsed) return std::nullopt;
  const QDateTime time = parsed->toDateTime();
  return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

std::optional<QDateTime> localTimeFromEpochMs(qint64 msSinceEpoch) {
  if (msSinceEpoch > kMaxEpochMs || msSinceEpoch < -kMaxEpochMs) return std::nullopt;
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime);
  return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

}  // namespace orvo
