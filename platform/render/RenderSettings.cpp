#include "platform/render/RenderSettings.h"

#include <algorithm>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {
struct Values {
  Color sky{0.62f, 0.66f, 0.74f, 1};
  Color ground{0.30f, 0.27f, 0.24f, 1};
  float intensity = 1;
  float shadowDistance = 40;
  int shadowResolution = 1024;
};
Values values;
const bool registered = StaticRegistry::Register([] { values = Values{}; });
}  // namespace

Color RenderSettings::ambientSky() {
  return values.sky;
}
void RenderSettings::SetAmbientSky(const Color& c) {
  values.sky = c;
}
Color RenderSettings::ambientGround() {
  return values.ground;
}
void RenderSettings::SetAmbientGround(const Color& c) {
  values.ground = c;
}
float RenderSettings::ambientIntensity() {
  return values.intensity;
}
void RenderSettings::SetAmbientIntensity(float i) {
  values.intensity = std::max(0.0f, i);
}
float RenderSettings::shadowDistance() {
  return values.shadowDistance;
}
void RenderSettings::SetShadowDistance(float d) {
  values.shadowDistance = std::max(0.0f, d);
}
int RenderSettings::shadowResolution() {
  return values.shadowResolution;
}
void RenderSettings::SetShadowResolution(int pixels) {
  values.shadowResolution = std::clamp(pixels, 64, 4096);
}

}  // namespace gm
