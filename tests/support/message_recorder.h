#pragma once

// Records the messages logged while alive (warnings, criticals and fatals; informational ones too when
// asked), instead of printing them, and puts the previous handler back.
#include <QStringList>
#include <QtGlobal>

namespace orvo::test {

class MessageRecorder {
public:
  enum class Info { skipped, recorded };

  explicit MessageRecorder(Info info = Info::skipped) : previous_(qInstallMessageHandler(&MessageRecorder::record)) {
    lines().clear();
    withInfo() = info == Info::recorded;
  }
  ~MessageRecorder() {
    qInstallMessageHandler(previous_);
    withInfo() = false;
  }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  // One line a message: "<category>: <text>".
  static QStringList& lines() {
    static QStringList recorded;
    return recorded;
  }

private:
  static bool& withInfo() {
    static bool on = false;
    return on;
  }
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || (type == QtInfoMsg && !withInfo())) return;
    lines().append(QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ") + text);
  }
  QtMessageHandler previous_;
};

}  // namespace orvo::test
