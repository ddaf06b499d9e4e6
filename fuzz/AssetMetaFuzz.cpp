// The asset cache's ".meta" reader on arbitrary content: a meta is taken or refused, never a crash, and a
// taken one names only an extension of the MIME table, so no path built from it leaves its file's folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/halvix/assets/AssetsTypes.h"
#include "kit/halvix/assets/Cache.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"

namespace {

std::filesystem::path Setup() {
  gm::Console::SetEcho(false);
  static gm::Engine engine;
  static std::string dir = (std::filesystem::temp_directory_path() / "gm-fuzz-meta-XXXXXX").string();
  if (!::mkdtemp(dir.data())) __builtin_trap();
  // The fuzzer ends with exit(): its scratch folder goes with it.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  gm::AppFolders::SetPersistent(dir);
  Halvix::Assets::AssetsTypes::Register();
  std::filesystem::create_directories(std::filesystem::path(dir) / "Temp");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Halvix::Assets::Cache;
  static const std::filesystem::path root = Setup();
  std::ofstream(root / "Temp/f_1.meta", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto meta = Cache::LoadFileMeta("Temp/f_1.meta");
  if (meta && !Cache::IsKnownExtension(meta->fileExtension)) __builtin_trap();
  if (auto file = Cache::CachedFilePath("Temp/f_1"); file && file->find('/', 5) != std::string::npos)
    __builtin_trap();
  Cache::ContainsFile("Temp/f_1");
  Cache::IsCachedVersionUpToDate("Temp/f_1", 1);
  for (const std::string& listed : Cache::GetFilesInDirectory("Temp"))
    if (listed.rfind("Temp/f_1", 0) != 0 || listed.find("..") != std::string::npos) __builtin_trap();
  return 0;
}
