#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"

namespace gm {

enum class LightShadows { None, Hard, Soft };

// A directional light shining along its transform's +z onto the layers of its culling mask.
class Light : public Component {
 public:
  Color color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }
  uint32_t cullingMask() const { return mask_; }
  void SetCullingMask(uint32_t mask) { mask_ = mask; }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }

 private:
  Color color_ = Color::White();
  float intensity_ = 1;
  uint32_t mask_ = 0xFFFFFFFFu;
  LightShadows shadows_ = LightShadows::Soft;
};

}  // namespace gm
