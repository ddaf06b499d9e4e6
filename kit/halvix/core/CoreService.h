#pragma once
#include <functional>

#include "kit/halvix/core/IService.h"

namespace Halvix {

// A service that starts and stops synchronously. Initialize on a started service (or Deinitialize on a
// stopped one) only writes a warning.
class CoreService : public IService {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Initialize();
  void Deinitialize();

  void StartService(std::function<void(bool)> done) override;
  void StopService(std::function<void()> done) override;

 protected:
  // The service's own start; false reports a failed start.
  virtual bool OnInitialize() { return true; }
  virtual void OnDeinitialize() {}
  void SetInitialized(bool initialized) { initialized_ = initialized; }

 private:
  bool initialized_ = false;
};

}  // namespace Halvix
