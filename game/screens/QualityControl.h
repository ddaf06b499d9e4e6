#pragma once
#include <functional>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"

namespace gm {
class Image;
}

namespace Gearmend {

// The quality-control check: once the panel has appeared its bar fills in half a second, then the
// completion runs once.
class QualityControl : public AlphaAnim {
 public:
  static constexpr float FillSpeed = 2;  // bar lengths per second

  gm::Ref<gm::Image> progressBar;

  void Show(std::function<void()> onComplete);
  // The check is counting (the panel has appeared and the bar is not yet full).
  bool Checking() const { return _active; }

 protected:
  void OnUpdate() override;

 private:
  void SetFill(float value);

  std::function<void()> _onComplete;
  float _initialTime = 0;
  bool _active = false;
};

}  // namespace Gearmend
