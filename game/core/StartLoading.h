#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gearmend {

// The start-up loading window: up until the player's privacy-policy answer is known.
class StartLoading : public gm::Component {
 public:
  static constexpr const char* WindowName = "StartLoadingWindow";
  // Builds the window and its component on a new root object.
  static StartLoading* Build();
  bool windowShown() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Hide();
  void OnConsentChanged(int type, int status);
  gm::Ref<gm::SceneObject> _window;
  uint64_t _subscription = 0;
};

}  // namespace Gearmend
