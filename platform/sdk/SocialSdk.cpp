/*
 * Records what the social SDK is told and answers initialisation in two hops: a worker thread
 * posts to the main-thread queue, and the posted callback sets the flag and runs done.
 */
#include "platform/sdk/SocialSdk.h"

#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"

namespace gm {

SocialSdk& SocialSdk::Get() {
  return Engine::Current()->System<SocialSdk>();
}

SocialSdk::~SocialSdk() {
  OnShutdown();
}

void SocialSdk::OnShutdown() {
  *alive_ = false;
  // A joined thread is no longer joinable, so the destructor can repeat this after an explicit
  // shutdown.
  if (worker_.joinable()) worker_.join();
}

void SocialSdk::OnEndOfFrame() {
  if (worker_.joinable()) worker_.join();
}

void SocialSdk::Init(const std::string& appId, std::function<void()> done) {
  if (initStarted_) return;
  initStarted_ = true;
  appId_ = appId;
  // The posted callback shares this flag, so it can still read it once this object is gone and
  // return before touching a member.
  std::shared_ptr<bool> alive = alive_;
  // The device answers from its own thread; the binding hands the answer to the main thread.
  worker_ = std::thread([this, alive, done = std::move(done)]() mutable {
    MainThreadQueue::Engine().Post([this, alive, done = std::move(done)] {
      if (!*alive) return;
      initialized_ = true;
      if (done) done();
    });
  });
}

void SocialSdk::SetDataProcessingOptions(std::vector<std::string> options) {
  dataProcessing_.push_back(std::move(options));
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
  tracking_.push_back(enabled);
}

}  // namespace gm
