#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace gm {

// Shared liveness flag of an engine object; weak handles and event lists hold it to see a destroyed target.
struct LifeToken {
  std::atomic<bool> alive{true};
};

// Base of everything the engine destroys explicitly: scene objects, components and assets.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) {
    name_ = std::move(name);
    LookupChanged();
  }
  uint64_t InstanceId() const { return id_; }
  bool IsAlive() const { return life_->alive.load(std::memory_order_acquire); }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

  // Bumped whenever what a lookup by name can see changes: a name, an object's activity, the hierarchy,
  // a destruction, a transform's kind. Lookup caches compare it with the value they were filled at.
  static uint64_t LookupVersion() { return lookupVersion_.load(std::memory_order_relaxed); }
  static void LookupChanged() { lookupVersion_.fetch_add(1, std::memory_order_relaxed); }

 protected:
  // Marks the object dead for every handle; the memory is released by its owner.
  void MarkDead() { life_->alive.store(false, std::memory_order_release); }

 private:
  std::string name_;
  uint64_t id_;
  std::shared_ptr<LifeToken> life_;
  static inline std::atomic<uint64_t> lookupVersion_{0};
};

}  // namespace gm
