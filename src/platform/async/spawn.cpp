#include "platform/async/spawn.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <exception>

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(_asyncLog, "orvo.async")

QString _oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

void _logEscaped(const QByteArray& eventName, const QString& message) {
  qCWarning(_asyncLog).noquote().nospace() << eventName << " failed: " << _oneLine(message);
}

QCoro::Task<> _guard(QCoro::Task<> task, QByteArray eventName) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    _logEscaped(eventName, QString::fromUtf8(e.what()));
  } catch (...) {
    _logEscaped(eventName, QStringLiteral("unknown exception"));
  }
}

}  // namespace

void spawn(QCoro::Task<> task, const char* eventName) {
  // The name is copied: the guard outlives this call.
  _guard(std::move(task), QByteArray(eventName ? eventName : "task"));
}

}  // namespace orvo
