/*
 * Creates the manager on demand; the QPointer turns null if the application deletes it, so a later
 * call makes another.
 */
#include "platform/net/shared_network_access_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace orvo::net {

QNetworkAccessManager* sharedNetworkAccessManager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return manager;
}

}  // namespace orvo::net
