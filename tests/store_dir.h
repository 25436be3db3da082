// A test of the file store in a fresh directory of its own: the store's path there, and what
// the store told of its troubles.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/file_prefs.h"
#include "tests/temp_dir.h"

namespace testsupport {

class StoreDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    file_ = dir_ / "heartwood.db";
  }

  // Back to an empty directory, for the next case of a table.
  void emptyDir() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove_all(entry.path());
  }

  hw::FilePreferenceStore::WarnFn collect() {
    return [this](const hw::StoreWarning& warning) {
      warnings_.push_back(warning.detail);
      told_.push_back(warning);
    };
  }

  TempDir temp_;
  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::vector<std::string> warnings_;  // the detail lines
  std::vector<hw::StoreWarning> told_;
};

}  // namespace testsupport
