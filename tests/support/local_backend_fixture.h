#pragma once

// Starts the local back end in-process on 127.0.0.1 (a free port) for each test and stops it afterwards.
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "backend/local_backend.h"

namespace orvo::test {

class LocalBackendFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  backend::LocalBackend& backend() { return *backend_; }
  QString apiBase() const { return backend_->apiBase(); }

 private:
  std::unique_ptr<backend::LocalBackend> backend_;
};

}  // namespace orvo::test
