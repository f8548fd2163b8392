#pragma once

class QNetworkAccessManager;

namespace orvo::net {

// The process-wide network access manager, made on first use on the calling (main) thread and
// owned by the application object. HTTP clients made without a manager of their own share it, so
// they share its connection pool.
QNetworkAccessManager* sharedNetworkAccessManager();

}  // namespace orvo::net
