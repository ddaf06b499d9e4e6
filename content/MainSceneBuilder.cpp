/*
 * Assembles the camera rig as one hierarchy and sets the scene's ambient light. The preview camera
 * and the light hang under the main camera, and the two particle effects under the preview camera,
 * so moving the main camera carries them all along. The returned parts hold pointers to the pieces
 * for the caller to drive.
 */
#include "content/MainSceneBuilder.h"

#include "content/ContentLayers.h"
#include "platform/render/RenderSettings.h"

namespace gm::content {

namespace {
// The position is local to the parent. With a lifetime of 1.6 the steady particle count is rate
// times 1.6, so 96 for confetti at rate 60 and 64 for sparkles at rate 40, both below the cap of
// 200.
ParticleSystem* Effect(const char* name, Transform* parent, const Vector3& position, const Color& color,
                       float size, float speed, float gravity, float rate, uint32_t seed) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  auto* p = o->AddComponent<ParticleSystem>();
  p->SetPlayOnAwake(false);
  p->SetStartColor(color);
  p->SetStartSize(size);
  p->SetStartSpeed(speed);
  p->SetStartLifetime(1.6f);
  p->SetGravity(gravity);
  p->SetEmissionRate(rate);
  p->SetShapeRadius(0.4f);
  p->SetMaxParticles(200);
  p->SetSeed(seed);
  return p;
}
}  // namespace

CameraRigParts MainSceneBuilder::BuildCameraRig(Transform* parent) {
  ContentLayers::Define();
  CameraRigParts parts;
  parts.camera = SceneObject::Create("Main Camera", parent);
  parts.camera->SetTag("MainCamera");
  parts.main = parts.camera->AddComponent<Camera>();
  parts.main->SetFieldOfView(60);
  parts.main->SetNearClipPlane(0.3f);
  parts.main->SetFarClipPlane(200);
  parts.main->SetClearFlags(CameraClear::Color);
  parts.main->SetBackgroundColor(Color(0.12f, 0.13f, 0.15f, 1));
  // The mask is a complement, so a layer added later is drawn by this camera unless it is excluded
  // here too.
  parts.main->SetCullingMask(
      ~(ContentLayers::Bit(ContentLayers::Preview) | ContentLayers::Bit(ContentLayers::UI)));
  parts.main->SetDepth(0);

  // Created before the light so that it comes first among the children added here; code that looks
  // it up as child 0 depends on this order.
  SceneObject* preview = SceneObject::Create("Preview Camera", &parts.camera->transform());
  parts.preview = preview->AddComponent<Camera>();
  parts.preview->SetFieldOfView(60);
  parts.preview->SetNearClipPlane(0.3f);
  parts.preview->SetFarClipPlane(100);
  parts.preview->SetClearFlags(CameraClear::Color);
  parts.preview->SetBackgroundColor(Color(0, 0, 0, 0));
  parts.preview->SetCullingMask(ContentLayers::Bit(ContentLayers::Default));
  parts.preview->SetDepth(1);
  parts.preview->SetEnabled(false);
  parts.particles[0] = Effect("Confetti", &preview->transform(), Vector3(0, 1.2f, 3.5f),
                              Color(1, 0.8f, 0.25f, 1), 0.06f, 2.2f, 0.35f, 60, 0xC0FFEEu);
  parts.particles[1] = Effect("Sparkles", &preview->transform(), Vector3(0, 0, 3), Color(0.75f, 0.9f, 1, 1),
                              0.04f, 1.2f, 0, 40, 0x5EED5u);

  SceneObject* sun = SceneObject::Create("Light", &parts.camera->transform());
  sun->transform().SetLocalEulerAngles(Vector3(38, 22, 0));
  parts.light = sun->AddComponent<Light>();
  parts.light->SetColor(Color(1, 0.97f, 0.92f));
  parts.light->SetIntensity(1.05f);
  parts.light->SetShadows(LightShadows::Soft);
  return parts;
}

// Ambient light is scene-wide and BuildGarage sets it as well, so whichever of the two runs last
// decides the sky and ground colours.
void MainSceneBuilder::ApplyLighting() {
  RenderSettings::SetAmbientSky(Color(0.62f, 0.65f, 0.72f));
  RenderSettings::SetAmbientGround(Color(0.28f, 0.26f, 0.24f));
  RenderSettings::SetAmbientIntensity(1);
}

}  // namespace gm::content
