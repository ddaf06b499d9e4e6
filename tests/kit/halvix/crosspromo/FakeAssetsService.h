#pragma once
// An assets service whose downloads end when the test says; cached URLs and empty URLs answer at once, as
// the real one does.
#include <set>
#include <string>
#include <vector>

#include "kit/halvix/assets/IAssetsService.h"

namespace Halvix::CrossPromo::test {

class FakeAssetsService : public Assets::IAssetsService {
 public:
  struct Call {
    std::string url;
    FileCallback succeeded, failed;
  };

  std::vector<Call> calls;         // downloads started and not answered at once
  std::vector<std::string> asked;  // every URL asked for, in order
  std::set<std::string> cached;

  static std::shared_ptr<Assets::AssetFileDownloadRequest> Done(const std::string& url) {
    auto r = std::make_shared<Assets::AssetFileDownloadRequest>(url, "Temp/" + LocalName(url), 1, 0);
    r->FinishWithoutDownload(true, 0);
    return r;
  }
  static std::string LocalName(const std::string& url) { return url.substr(url.rfind('/') + 1); }

  void DownloadTemporaryResource(const std::string& url, uint32_t, Progress progress, FileCallback succeeded,
                                 FileCallback failed) override {
    asked.push_back(url);
    if (url.empty()) {
      if (progress) progress(1);
      if (failed) failed(nullptr);
      return;
    }
    if (cached.count(url)) {
      if (succeeded) succeeded(Done(url));
      return;
    }
    calls.push_back({url, std::move(succeeded), std::move(failed)});
  }
  // Ends the first running download of url.
  void Finish(const std::string& url, bool success) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].url != url) continue;
      Call c = std::move(calls[i]);
      calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
      if (success) {
        cached.insert(url);
        c.succeeded(Done(url));
      } else {
        c.failed(nullptr);
      }
      return;
    }
    ADD_FAILURE() << "no running download of " << url;
  }
  bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t) override {
    return cached.count(url) > 0;
  }
  std::optional<std::string> GetCachedTemporaryResourcePath(const std::string&) override {
    return std::nullopt;
  }
  void DeleteTemporaryResource(const std::string& url) override { cached.erase(url); }
};

}  // namespace Halvix::CrossPromo::test
