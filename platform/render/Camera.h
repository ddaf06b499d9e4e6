#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"
#include "platform/math/Ray.h"

namespace gm {

class RenderTexture;

enum class CameraClear { Color, DepthOnly, Nothing };

// A perspective camera looking along its +z. Cameras draw in order of depth (lower first) into the screen
// or their target texture. Screen points are in pixels with the origin at the bottom left.
class Camera : public Component {
 public:
  float fieldOfView() const { return fov_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fov_ = degrees; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float n) { near_ = n; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float f) { far_ = f; }
  uint32_t cullingMask() const { return mask_; }
  void SetCullingMask(uint32_t mask) { mask_ = mask; }
  CameraClear clearFlags() const { return clear_; }
  void SetClearFlags(CameraClear c) { clear_ = c; }
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t);

  // The size of what it draws into: the target texture, else the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  // x, y in pixels, z the distance along the view direction.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;

  // Draws this camera now into its target texture (or the screen picture), whatever its enabled state.
  // False without a GL context.
  bool Render();

  // The first enabled camera tagged "MainCamera".
  static Camera* main();
  // Enabled cameras of the current engine, in drawing order.
  static std::vector<Camera*> allCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float fov_ = 60, near_ = 0.3f, far_ = 1000, depth_ = 0;
  uint32_t mask_ = 0xFFFFFFFFu;
  CameraClear clear_ = CameraClear::Color;
  Color background_{0.19f, 0.3f, 0.47f, 0};
  std::shared_ptr<RenderTexture> target_;
};

}  // namespace gm
