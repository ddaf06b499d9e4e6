/*
 * Gives each test its own temporary directory tree, points the engine's folder settings at it
 * before the body runs, and afterwards resets the settings and deletes the tree. Derived fixtures
 * that override TearDown must call this one, or the folders and the redirected paths stay behind.
 */
#pragma once
// A fresh engine run whose persistent, cache and packed-asset folders live in a private temporary folder,
// with the console captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/halvix/core/support/ConsoleCapture.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"

class KitFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in this buffer, so root_ can be taken from it only
    // after the call has succeeded.
    std::string templ = (std::filesystem::temp_directory_path() / "gm-kitfiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
    for (const char* sub : {"persistent", "cache", "assets"})
      std::filesystem::create_directories(root_ / sub);
    gm::AppFolders::SetPersistent(root_ / "persistent");
    gm::AppFolders::SetCache(root_ / "cache");
    gm::AppFolders::SetAssets(root_ / "assets");
  }
  void TearDown() override {
    gm::AppFolders::Reset();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path persistent() const { return root_ / "persistent"; }
  std::filesystem::path assets() const { return root_ / "assets"; }
  std::filesystem::path cache() const { return root_ / "cache"; }

  // A file that is missing or cannot be opened yields an empty string, the same as an empty file.
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Creates missing parents and replaces existing content. The temporary stream closes at the end
  // of the statement, so the bytes can be read on return.
  static void Put(const std::filesystem::path& p, const std::string& content) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Names in a folder, hidden ones included (a stray temporary file shows here).
  static size_t Entries(const std::filesystem::path& dir) {
    // Counts direct children only, and throws if the folder does not exist.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }

  // Declaration order makes the engine exist before the capture starts and outlive it.
  gm::Engine engine_;
  ConsoleCapture console_;
  std::filesystem::path root_;
};
