#include "core/utils/iso_date_time.h"

#include <QRegularExpression>

#include "core/utils/json_text_form.h"

namespace orvo {

namespace {

// Beyond +-100,000,000 days from the epoch no time is representable.
constexpr qint64 kMaxEpochMs = 100'000'000LL * 24 * 60 * 60 * 1000;

}  // namespace

QDateTime IsoDateTime::toDateTime() const {
  if (!utcOffsetSeconds) return QDateTime(date, time, Qt::LocalTime);
  return QDateTime(date, time, Qt::UTC).addSecs(-*utcOffsetSeconds);
}

std::optional<IsoDateTime> parseIsoDateTime(const QString& text) {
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
