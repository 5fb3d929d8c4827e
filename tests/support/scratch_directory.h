// A test fixture that runs each test in a fresh empty working directory,
// since builds write their temporary files into the working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "files/abandoned_files.h"
#include "tests/support/files.h"

class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ProcessOwnedName("quillark-test-", 16);
    std::filesystem::create_directory(dir_);
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // The names of everything in the working directory, to see that a
  // failure left nothing behind.
  static std::set<std::string> FileNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
};
