#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/branch_pos_settings.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The branch's selling switches ("<tenant>/settings"). Unlike other clients it answers the default
// settings instead of failing when no company or branch is selected (no request is sent) and on a
// 404 answer; any other failed request throws ApiException with ApiJson::messageFor's text of it.
class BranchSettingsApi {
public:
  BranchSettingsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET with "per_page" = 200 and "with_disabled" = 1, read with BranchPosSettings::fromJson.
  QCoro::Task<BranchPosSettings> fetch();

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
