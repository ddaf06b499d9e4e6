#pragma once
#include <string>
#include <vector>

namespace gm {

class SceneObject;

// A loaded scene: a handle into the engine's objects, with its build index and name.
class Scene {
 public:
  Scene() = default;
  Scene(int handle, int buildIndex, std::string name)
      : handle_(handle), buildIndex_(buildIndex), name_(std::move(name)) {}

  bool IsValid() const { return handle_ != kInvalid; }
  int handle() const { return handle_; }
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  bool isLoaded() const;
  std::vector<SceneObject*> GetRootObjects() const;
  friend bool operator==(const Scene& a, const Scene& b) { return a.handle_ == b.handle_; }

  static constexpr int kInvalid = -100;
  static constexpr int kKeptHandle = -1;  // objects that survive scene loads
  static constexpr int kDefaultHandle = 0;

 private:
  int handle_ = kInvalid;
  int buildIndex_ = -1;
  std::string name_;
};

}  // namespace gm
