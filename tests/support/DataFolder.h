#pragma once
// A fresh persistent data folder for an in-process test of the game: empty, set as the app's persistent
// folder, and gone afterwards with the preference store that keeps its file there closed first.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"

namespace gm::testing {

class DataFolder {
 public:
  // <temp>/<prefix>-<pid>-<n>, empty. A new engine resets the application folders: make the engine first.
  explicit DataFolder(const std::string& prefix) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    gm::AppFolders::SetPersistent(path_);
  }
  // Once the engine is gone: the store is closed (it holds the folder's file open) and the folder removed.
  ~DataFolder() {
    gm::PreferenceStore::Close();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace gm::testing
