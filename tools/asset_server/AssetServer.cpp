/*
 * Serves named files from memory or a folder, whole, slowly, cut off halfway, or under a status or
 * content type chosen in the URL. Each route first counts the hit by its full path; those that
 * need a file then look it up through Find. One mutex guards the files, counters and release flag,
 * as handlers run on server threads.
 */
#include "tools/asset_server/AssetServer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gm::tools {

namespace {

bool SafeName(const std::string& name) {
  // An absolute name must not get through: joining it to the folder's path would replace the
  // folder.
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  return name.find('\\') == std::string::npos;
}

}  // namespace

// Stalled answers hold their threads; several stalls may be open at once.
AssetServer::AssetServer() : LoopbackServer(8) {
  http().Get(R"(/(files|slow|stall)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string mode = req.matches[1];
    const std::string name = req.matches[2];
    {
      // The lock ends with this block because Find takes the same mutex.
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
    }
    File file;
    if (!Find(name, file)) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    if (mode == "files") {
      res.set_content(file.body, file.contentType);
      return;
    }
    // The provider is called after this handler has returned, so the body is moved to shared
    // ownership that the lambda keeps alive.
    auto body = std::make_shared<std::string>(std::move(file.body));
    const bool stall = mode == "stall";
    res.set_content_provider(
        body->size(), file.contentType, [this, body, stall](size_t offset, size_t, httplib::DataSink& sink) {
          const size_t half = body->size() / 2;
          // For a 10000-byte body a stall sends 4096 and then 904 bytes, and at offset 5000 waits
          // for the release or 60 seconds. The slow mode sends 4096, 4096 and 1808 bytes, pausing
          // 20 ms before each.
          if (stall && offset >= half) {
            std::unique_lock lock(mutex_);
            released_changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
            return false;  // the connection drops without the rest
          }
          size_t n = std::min<size_t>(4096, body->size() - offset);
          if (stall) {
            n = std::min(n, half - offset);
            std::lock_guard lock(mutex_);
            stalledBytes_ += n;
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          return sink.write(body->data() + offset, n);
        });
  });
  http().Get(R"(/status/(\d{3})/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
    }
    // The route matches exactly three digits, so the conversion cannot fail.
    res.status = std::stoi(req.matches[1]);
    res.set_content("status " + std::string(req.matches[1]), "text/plain");
  });
  http().Get(R"(/mime/([^/]+)/([^/]+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
    }
    File file;
    if (!Find(req.matches[3], file)) {
      res.status = 404;
      return;
    }
    res.set_content(file.body, std::string(req.matches[1]) + "/" + std::string(req.matches[2]));
  });
}

AssetServer::~AssetServer() {
  Stop();
}

void AssetServer::Put(std::string name, std::string body, std::string contentType) {
  std::lock_guard lock(mutex_);
  files_[std::move(name)] = {std::move(body), std::move(contentType)};
}

void AssetServer::ServeFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

bool AssetServer::Find(const std::string& name, File& out) const {
  std::lock_guard lock(mutex_);
  // A file given through Put wins over one of the same name in the folder.
  if (auto it = files_.find(name); it != files_.end()) {
    out = it->second;
    return true;
  }
  if (folder_.empty() || !SafeName(name)) return false;
  std::ifstream in(std::filesystem::path(folder_) / name, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = {s.str(), TypeForName(name)};
  return true;
}

void AssetServer::Release() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set, so later stalls drop at the halfway point without waiting.
    released_ = true;
  }
  released_changed_.notify_all();
}

std::string AssetServer::Url(std::string_view path) const {
  return BaseUrl() + std::string(path);
}

int AssetServer::Hits(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

size_t AssetServer::StalledBytesSent() const {
  std::lock_guard lock(mutex_);
  return stalledBytes_;
}

std::string AssetServer::TypeForName(std::string_view name) {
  auto ends = [&](std::string_view e) {
    // The length is compared first, since a name shorter than the ending would make the
    // subtraction wrap and substr throw.
    return name.size() >= e.size() && name.substr(name.size() - e.size()) == e;
  };
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".gif")) return "image/gif";
  if (ends(".mp4")) return "video/mp4";
  if (ends(".html")) return "text/html";
  return "application/octet-stream";
}

}  // namespace gm::tools
