#pragma once

// What the owner check's probes work on: a screen with coroutine members, and two classes that share a
// member name, once as a coroutine and once not.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QTimer>

namespace probe {

class Panel : public QObject {
 public:
  QCoro::Task<> save();
  QCoro::Task<int> count();
  void refresh();
};

class RemoteStore {
 public:
  QCoro::Task<QString> get(int key);
};

class LocalCache {
 public:
  QString get(int key) const;
};

QCoro::Task<> saveAll();

}  // namespace probe
