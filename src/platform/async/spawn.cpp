/*
 * Runs detached tasks and turns an exception that escapes one into a single warning line.
 * guardSpawned wraps the task in _guard, whose catch reaches _logError. logSpawnFailure goes there
 * directly, for a failure caught outside the guard.
 */
#include "platform/async/spawn.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <exception>

namespace orvo::detail {

namespace {

Q_LOGGING_CATEGORY(_asyncLog, "orvo.async")

QString _oneLine(QString text) {
  // Each line break becomes a space, so "a\r\nb" logs as "a  b" with two spaces.
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

void _logEscaped(const QByteArray &eventName, const QString &message) {
  qCWarning(_asyncLog).noquote().nospace() << eventName << " failed: " << _oneLine(message);
}

void _logError(const QByteArray &eventName, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    _logEscaped(eventName, QString::fromUtf8(e.what()));
  } catch (...) {
    _logEscaped(eventName, QStringLiteral("unknown exception"));
  }
}

QCoro::Task<> _guard(QCoro::Task<> task, QByteArray eventName) {
  try {
    // Awaiting rethrows what the task threw; it is caught here because nothing awaits the guard.
    co_await std::move(task);
  } catch (...) {
    _logError(eventName, std::current_exception());
  }
}

QByteArray _name(const char *eventName) { return QByteArray(eventName ? eventName : "task"); }

}  // namespace

void guardSpawned(QCoro::Task<> task, const char *eventName) {
  // The name is copied: the guard outlives this call.
  runDetached(_guard(std::move(task), _name(eventName)));
}

void logSpawnFailure(const char *eventName, std::exception_ptr error) { _logError(_name(eventName), error); }

}  // namespace orvo::detail
