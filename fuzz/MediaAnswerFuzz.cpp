// What the media download keeps of a server's answer, on arbitrary answers: the input is the URL, a line
// break, the Content-Type, a line break and the body. The file lands inside "Temp" whatever the URL, the
// lookup finds exactly the stored file, and the image and bundle readers take or refuse the body without a
// crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/halvix/assets/AssetFileDownloadRequest.h"
#include "kit/halvix/assets/AssetsTypes.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/assets/Cache.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/ContentBundle.h"

namespace {

std::filesystem::path Setup() {
  gm::Console::SetEcho(false);
  static gm::Engine engine;
  static std::string dir = (std::filesystem::temp_directory_path() / "gm-fuzz-media-XXXXXX").string();
  if (!::mkdtemp(dir.data())) __builtin_trap();
  // The fuzzer ends with exit(): its scratch folder goes with it.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  gm::AppFolders::SetPersistent(dir);
  Halvix::Assets::AssetsTypes::Register();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Halvix::Assets;
  namespace fs = std::filesystem;
  static const fs::path root = Setup();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t a = input.find('\n');
  size_t b = a == std::string::npos ? std::string::npos : input.find('\n', a + 1);
  if (b == std::string::npos) return 0;
  const std::string url = input.substr(0, a), mime = input.substr(a + 1, b - a - 1),
                    body = input.substr(b + 1);

  const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
  const std::string absolute = AssetsUtility::GetFilePathInCache(base);
  if (absolute.empty() || fs::path(absolute).parent_path() != (root / "Temp").lexically_normal())
    __builtin_trap();
  fs::create_directories(root / "Temp");
  std::ofstream(absolute, std::ios::binary | std::ios::trunc)
      .write(body.data(), static_cast<std::streamsize>(body.size()));
  auto stored = AssetFileDownloadRequest::StoreDownloadedFile(base, 1, mime);
  if (!stored) __builtin_trap();  // a writable cache always keeps the answer
  bool upToDate = false;
  if (Cache::GetCachedFilePathForUrl(url, 1, upToDate) != *stored || !upToDate) __builtin_trap();
  const std::string file = AssetsUtility::GetFilePathInCache(*stored);
  gm::Texture2D image(1, 1);
  image.LoadImage(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  if (auto bundle = gm::ContentBundle::LoadFromFile(file)) bundle->Unload();
  Cache::DeleteFile(base, false);
  return 0;
}
