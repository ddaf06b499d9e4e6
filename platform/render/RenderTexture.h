#pragma once
#include "platform/render/Texture.h"

namespace gm {

// An offscreen colour target (RGBA8) with an optional depth buffer that cameras can draw into.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 24)
      : width_(width), height_(height), depthBits_(depthBits) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  int depthBits() const { return depthBits_; }

 private:
  int width_, height_, depthBits_;
};

}  // namespace gm
