#pragma once
#include <functional>
#include <typeindex>
#include <vector>

namespace Halvix {

// A kit service. Core finds every concrete class registered as implementing this interface, creates one
// instance of each, starts them in dependency order and keeps them for the run (see Core).
class IService {
 public:
  virtual ~IService() = default;

  virtual bool IsInitialized() const = 0;
  // Starts the service; done(success) is called once, at once or in a later frame.
  virtual void StartService(std::function<void(bool)> done) = 0;
  virtual void StopService(std::function<void()> done) = 0;

  // Service types (interfaces or classes) that must be implemented by exactly one service; this one starts
  // after them.
  virtual std::vector<std::type_index> RequiredServices() const { return {}; }
  // Service types this one starts after when they are present.
  virtual std::vector<std::type_index> StartAfter() const { return {}; }
};

}  // namespace Halvix
