#pragma once
#include <memory>

#include "platform/render/Texture.h"

namespace gm {

// An offscreen colour target (RGBA8) with an optional depth buffer (24 bits) that cameras draw into.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 24)
      : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), depthBits_(depthBits) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  int depthBits() const { return depthBits_; }

  // Bumped by every draw into it, so samplers and readers can tell new content.
  uint64_t contentVersion() const { return contentVersion_; }
  void MarkDrawn() { ++contentVersion_; }

  // The texture that Texture2D::ReadPixels reads from (null: the screen).
  static std::shared_ptr<RenderTexture> active;

  // Pooled targets for short renders; release hands one back for reuse.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 24);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

 private:
  int width_, height_, depthBits_;
  uint64_t contentVersion_ = 0;
};

}  // namespace gm
