#pragma once

// Records every warning, critical and fatal message while alive, and puts the previous handler back.
#include <QStringList>
#include <QtGlobal>

namespace orvo::test {

class MessageRecorder {
public:
  MessageRecorder() : previous_(qInstallMessageHandler(&MessageRecorder::record)) { lines().clear(); }
  ~MessageRecorder() { qInstallMessageHandler(previous_); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  static QStringList& lines() {
    static QStringList recorded;
    return recorded;
  }

private:
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    lines().append(QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ") + text);
  }
  QtMessageHandler previous_;
};

}  // namespace orvo::test
