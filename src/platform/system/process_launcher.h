#pragma once

// Starts other programs. Arguments always travel as a list, one element per argument, and reach the
// program untouched: no command shell ever parses them.
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace orvo {

// A detached start with the folder the program starts in and variables added to its environment (the
// rest of the environment is the program's own).
struct DetachedStart {
  QString program;
  QStringList arguments;
  QString workingDirectory;  // empty: the current folder
  QMap<QString, QString> environment;
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts the program as described and lets it run on its own. Throws PlatformError when it cannot
  // start.
  virtual void startDetached(const DetachedStart& start) = 0;

  // Starts the program and lets it run on its own. Throws PlatformError when it cannot start.
  virtual void startDetached(const QString& program, const QStringList& arguments) = 0;

  // Starts the program and completes with its exit code. Throws PlatformError when it cannot start or
  // when it crashes. Its output is discarded and its input is closed.
  virtual QCoro::Task<int> run(QString program, QStringList arguments) = 0;
};

}  // namespace orvo
