#pragma once
#include "platform/core/Asset.h"

namespace gm {

// Base of everything a material can sample: images and render targets.
class Texture : public Asset {
 public:
  virtual int width() const = 0;
  virtual int height() const = 0;
};

}  // namespace gm
