#pragma once
#include <functional>

#include "kit/halvix/core/IService.h"
#include "platform/core/Event.h"

namespace Halvix {

// A service whose start and stop finish later. The concrete service begins its work in OnInitialize and
// reports with OnInitializationFinished(result); it stops in OnDeinitialize and reports with OnDeinitialized.
class AsyncCoreService : public IService {
 public:
  gm::Event<> WillInitialize;
  gm::Event<> InitializationSucceeded;
  gm::Event<> InitializationFailed;
  gm::Event<> WillDeinitialize;
  gm::Event<> Deinitialized;

  bool IsInitialized() const override { return initialized_; }
  bool IsInitializing() const { return initializing_; }
  bool IsDeinitializing() const { return deinitializing_; }

  void Initialize(std::function<void(bool)> callback = {});
  void Deinitialize(std::function<void()> callback = {});

  void StartService(std::function<void(bool)> done) override { Initialize(std::move(done)); }
  void StopService(std::function<void()> done) override { Deinitialize(std::move(done)); }

 protected:
  virtual void OnInitialize() { OnInitializationFinished(true); }
  virtual void OnDeinitialize() { OnDeinitialized(); }
  // Ignored unless a start is running, so a late second report changes nothing.
  void OnInitializationFinished(bool result);
  void OnDeinitialized();

 private:
  bool initialized_ = false;
  bool initializing_ = false;
  bool deinitializing_ = false;
  std::function<void(bool)> initCallback_;
  std::function<void()> deinitCallback_;
};

}  // namespace Halvix
