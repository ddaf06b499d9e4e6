/*
 * Turns a camera's settings into view and projection matrices, and uses them to convert points
 * between screen pixels and the world. The size of the target texture, or else of the screen,
 * feeds both the aspect ratio and the pixel conversions, so the two stay in step. Enabling a
 * camera registers it with the renderer and disabling removes it. The static lookups gather
 * enabled cameras and sort them by depth.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace gm {

int Camera::pixelWidth() const {
  if (target_) return target_->width();
  Engine* e = Engine::Current();
  return e ? e->screenWidth() : 1;
}

int Camera::pixelHeight() const {
  if (target_) return target_->height();
  Engine* e = Engine::Current();
  return e ? e->screenHeight() : 1;
}

float Camera::aspect() const {
  // The cast makes this a float division, so 1920 x 1080 gives about 1.78, not 1; a height of 0
  // counts as 1.
  return static_cast<float>(pixelWidth()) / std::max(1, pixelHeight());
}

Matrix4 Camera::worldToCameraMatrix() const {
  // The view ignores scale: only the camera's position and rotation matter.
  Matrix4 world = glm::translate(Matrix4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::inverse(world);
}

Matrix4 Camera::projectionMatrix() const {
  // Left-handed with clip depth from -1 to 1, which is why ScreenPointToRay unprojects at -1 and
  // 1.
  return glm::perspectiveLH_NO(glm::radians(fov_), aspect(), near_, far_);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  Matrix4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  // Pixels to the range -1 to 1: at a width of 800, 0 gives -1, 400 gives 0 and 800 gives 1.
  float x = 2.0f * screen.x / pixelWidth() - 1.0f;
  float y = 2.0f * screen.y / pixelHeight() - 1.0f;
  Vector4 a = inv * Vector4(x, y, -1, 1);
  Vector4 b = inv * Vector4(x, y, 1, 1);
  Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
  // Starts on the near plane and points at the same pixel on the far plane.
  return Ray(pa, pb - pa);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
  Vector4 clip = projectionMatrix() * view;
  // clip.w equals the view depth here, so a point level with the camera would divide by zero.
  // Points behind it still get x and y, mirrored; callers tell them by a negative z.
  if (std::abs(clip.w) < 1e-12f) return {0, 0, view.z};
  Vector3 ndc = Vector3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f * pixelWidth(), (ndc.y + 1) * 0.5f * pixelHeight(), view.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  Ray r = ScreenPointToRay(screen);
  // screen.z is the distance along the view axis; walk the ray until that depth.
  Vector3 f = transform().forward();
  float along = glm::dot(r.direction, f);
  float startDepth = glm::dot(r.origin - transform().position(), f);
  // With the start at depth 0.3, screen.z = 10 and along = 2, t is 4.85. A ray that does not
  // advance along the view axis stays at its origin.
  float t = along > 1e-6f ? (screen.z - startDepth) / along : 0;
  return r.GetPoint(t);
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> t) {
  if (t == target_) return;
  // Told before the assignment, while targetTexture() still returns the old texture.
  if (Engine* e = Engine::Current())
    if (Renderer* r = e->FindSystem<Renderer>()) r->TargetChanging(this);
  target_ = std::move(t);
}

void Camera::OnEnable() {
  // A camera in the scene is what makes the engine render.
  if (Engine* e = Engine::Current()) e->System<Renderer>().AddCamera(this);
}

void Camera::OnDisable() {
  if (Engine* e = Engine::Current())
    if (Renderer* r = e->FindSystem<Renderer>()) r->RemoveCamera(this);
}

bool Camera::Render() {
  Engine* e = Engine::Current();
  return e && e->System<Renderer>().RenderCamera(*this);
}

Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->sceneObject().tag() == "MainCamera") return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  if (!e->options().straightforward) {
    Renderer* r = e->FindSystem<Renderer>();
    if (!r) return out;
    for (Camera* c : r->camerasInTreeOrder())
      if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep their tree order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return out;
  }
  for (SceneObject* root : e->RootObjects())
    for (Camera* c : root->GetComponentsInChildren<Camera>())
      if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return out;
}

}  // namespace gm
