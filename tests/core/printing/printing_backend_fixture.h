#pragma once

// The local back end in-process, with the API environment pointing at it, so template images come from
// its storage as they would from the API's.
#include <QString>

#include <optional>

#include "backend/local_backend.h"
#include "core/config/deployment_config.h"
#include "core/printing/pos_print_block_image_loader.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"

namespace orvo::test {

class PrintingBackendFixture : public LocalBackendFixture {
protected:
  void SetUp() override {
    LocalBackendFixture::SetUp();
    deployment_.emplace([this](DeploymentConfig& deployment) { deployment.wwwHost = backend().origin(); });
    PosPrintBlockImageLoader::clearCache();
  }

  void TearDown() override {
    PosPrintBlockImageLoader::clearCache();
    deployment_.reset();
    LocalBackendFixture::TearDown();
  }

  // A request count for one path, as the back end saw it.
  int requestsTo(const QString& path) {
    int count = 0;
    for (const backend::HttpRequest& request : backend().requests()) count += request.path == path ? 1 : 0;
    return count;
  }

private:
  std::optional<ScopedDeployment> deployment_;
};

}  // namespace orvo::test
