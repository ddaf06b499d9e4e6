#pragma once
#include <string>
#include <vector>

#include "game/core/BaseObject.h"

namespace gm {
class RectTransform;
}

namespace Gearmend {

// Coins that fly from where the reward was taken to the coin counter.
class RewardAnimation : public BaseObject {
 public:
  gm::Ref<gm::RectTransform> target;
  std::string path;  // the coin icon's picture
  int size = 10;     // pool size

  // Starts up to count idle coins from the source's rectangle; busy ones are skipped.
  void Show(gm::RectTransform* source, int count);
  int Animating() const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Item {
    gm::Ref<gm::RectTransform> rect;
    float showTime = 0;
    bool animating = false;
  };
  std::vector<Item> _pool;
};

}  // namespace Gearmend
