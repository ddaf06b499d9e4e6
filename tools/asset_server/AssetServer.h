#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/loopback_server/LoopbackServer.h"

namespace gm::tools {

// A loopback stand-in for the asset server: plain GETs of files put in memory (or read from a folder). The
// path's first segments choose how a file is answered:
//   /files/<name>                 the file with its own Content-Type
//   /slow/<name>                  the same in 4 KiB pieces, 20 ms apart
//   /stall/<name>                 half the file, then nothing (the connection stays open) until Release/Stop
//   /status/<code>/<name>         that HTTP status (404, 503, ...) with a short text body
//   /mime/<type>/<subtype>/<name> the file under another Content-Type (wrong or unknown MIME)
class AssetServer : public LoopbackServer {
 public:
  AssetServer();
  ~AssetServer() override;

  void Put(std::string name, std::string body, std::string contentType);
  // Files of a folder are served by name, typed by extension (.png .jpg .gif .mp4 .html; else octet-stream).
  void ServeFolder(std::string folder);
  // Ends the stalls in progress and lets later ones through at once.
  void Release();

  std::string Url(std::string_view path) const;
  // Requests received for a path, and bytes of stalled bodies sent so far.
  int Hits(std::string_view path) const;
  size_t StalledBytesSent() const;

  static std::string TypeForName(std::string_view name);

 private:
  struct File {
    std::string body;
    std::string contentType;
  };
  bool Find(const std::string& name, File& out) const;
  void OnStop() override { Release(); }

  std::string folder_;
  mutable std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
  std::map<std::string, File, std::less<>> files_;
  std::map<std::string, int, std::less<>> hits_;
  size_t stalledBytes_ = 0;
};

}  // namespace gm::tools
