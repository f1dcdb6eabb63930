// GoogleTest fixture: every test runs on its own fresh machine (state directory) with no
// armed failures, removed again afterwards.
#pragma once

#include <gtest/gtest.h>
#include <platform_test.h>

#include <string>

namespace plattest {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = FreshMachine(); }
  void TearDown() override {
    ClearFailures();
    RemoveMachine(root_);
  }
  const std::string &root() const { return root_; }

 private:
  std::string root_;
};

// The build's driver directory, where every deliverable is placed.
std::string DriverDir();

}  // namespace plattest
