#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace gm {

// The progress of a scene load or unload or an asset release; completes in a later frame. A routine may
// co_await it.
class AsyncOperation {
 public:
  struct State {
    bool done = false;
    float progress = 0;
    std::vector<std::function<void()>> callbacks;
  };

  AsyncOperation() : state_(std::make_shared<State>()) {}
  bool isDone() const { return state_->done; }
  float progress() const { return state_->progress; }
  bool IsCompleted() const { return state_->done; }
  void Result() const {}
  // Runs at once when already done.
  void OnCompleted(std::function<void()> callback) const {
    if (state_->done)
      callback();
    else
      state_->callbacks.push_back(std::move(callback));
  }
  void Complete() const {
    if (state_->done) return;
    state_->done = true;
    state_->progress = 1;
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& c : callbacks) c();
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace gm
