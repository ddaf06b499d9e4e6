#pragma once
#include "platform/math/MathTypes.h"

namespace gm {

// Scene-wide lighting and quality values (reset with every engine).
class RenderSettings {
 public:
  // Ambient light from above and from below; surfaces blend by how much they face up.
  static Color ambientSky();
  static void SetAmbientSky(const Color& c);
  static Color ambientGround();
  static void SetAmbientGround(const Color& c);
  static float ambientIntensity();
  static void SetAmbientIntensity(float i);
  // Shadows are drawn for casters within this distance of the camera; 0 turns them off.
  static float shadowDistance();
  static void SetShadowDistance(float d);
  static int shadowResolution();
  static void SetShadowResolution(int pixels);
};

}  // namespace gm
