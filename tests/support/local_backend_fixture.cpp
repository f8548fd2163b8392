/*
 * Gives each test its own back end, and fails the test when start answers 0.
 */
#include "support/local_backend_fixture.h"

namespace orvo::test {

void LocalBackendFixture::SetUp() {
  backend_ = std::make_unique<backend::LocalBackend>();
  ASSERT_NE(backend_->start(0), 0) << backend_->errorString().toStdString();
}

void LocalBackendFixture::TearDown() { backend_->stop(); }

}  // namespace orvo::test
