/*
 * Assembles the polisher and the airbrush under the main camera from procedural meshes, plus a
 * second camera for the car's silhouette. The mesh functions model each tool with its working end
 * near the origin and its body reaching back along -z, so Build only has to place and tilt a
 * parent object. Part hangs a mesh and material on a new child, and Effect does the same for a
 * particle system. Layers are assigned once both tools are complete, and the returned
 * PainterToolParts points to objects that belong to the scene.
 */
#include "content/PainterToolBuilder.h"

#include "content/ContentLayers.h"
#include "content/ContentMaterials.h"
#include "content/MeshBuilder.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace gm::content {

namespace {

SceneObject* Part(const char* name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& material) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<MeshFilter>()->SetMesh(mesh);
  o->AddComponent<MeshRenderer>()->SetMaterial(material);
  // The tools float in front of the camera, so a shadow from them would fall on the scene without
  // any visible cause.
  o->GetComponent<MeshRenderer>()->SetShadowCasting(ShadowCasting::Off);
  return o;
}

ParticleSystem* Effect(const char* name, Transform* parent, const Vector3& position, const Color& color,
                       float size, float speed, float lifetime, float rate, float radius, uint32_t seed) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  auto* p = o->AddComponent<ParticleSystem>();
  // Left stopped, so neither dust nor spray appears until something plays it.
  p->SetPlayOnAwake(false);
  p->SetStartColor(color);
  p->SetStartSize(size);
  p->SetStartSpeed(speed);
  p->SetStartLifetime(lifetime);
  p->SetEmissionRate(rate);
  p->SetShapeRadius(radius);
  // Above what either tool needs: dust at 90 per second living 0.5 s keeps about 45 alive, and
  // spray at 120 for 0.45 s about 54. Raise it if rate times lifetime comes near 150.
  p->SetMaxParticles(150);
  p->SetSeed(seed);
  return p;
}

// Turns a profile about x into one about z (the tools' working axis).
Quaternion AlongZ() {
  return Rotation::Euler(0, -90, 0);
}

// The housing: a motor drum behind the pad and a side handle, reaching back from the pad (towards -z).
std::shared_ptr<Mesh> HousingMesh() {
  // Profile positions land on z unchanged, then shift by the origin: the rear end at -0.22 comes
  // to z = -0.25. Both ends lie on the axis, which closes the drum.
  MeshBuilder b(1);
  b.AddRevolution(0,
                  {{0.0f, 0.0f},
                   {0.0f, 0.12f, true},
                   {-0.04f, 0.13f},
                   {-0.16f, 0.1f},
                   {-0.22f, 0.07f, true},
                   {-0.22f, 0.0f}},
                  24, Vector3(0, 0, -0.03f), AlongZ());
  // The handle starts at x = 0.09, inside the drum, which is nearly 0.12 in radius there, so its
  // closed end is hidden.
  b.AddTube(0, {Vector3(0.09f, 0, -0.12f), Vector3(0.3f, 0.02f, -0.16f)}, Vector3(0, 1, 0), 0.035f, 0.03f,
            12);
  return b.Build();
}

// The pad: a thick foam disc about its local y, with darker spokes so that the spin shows.
std::shared_ptr<Mesh> PadMesh() {
  MeshBuilder b(1);
  b.AddRevolution(0,
                  {{-0.02f, 0.0f}, {-0.02f, 0.29f, true}, {0.0f, 0.3f}, {0.02f, 0.28f, true}, {0.02f, 0.0f}},
                  32, Vector3(0, 0, 0), Rotation::Euler(0, 0, 90), Color(1.0f, 0.62f, 0.2f));
  // Three bars through the centre, 60 degrees apart, show as six arms. Centred at y = -0.021 with
  // half height 0.004, they reach y = -0.025 and stand 0.005 proud of the face at -0.02.
  for (int i = 0; i < 3; ++i)
    b.AddBox(0, Vector3(0, -0.021f, 0), Vector3(0.27f, 0.004f, 0.02f), Rotation::Euler(0, 60.0f * i, 0),
             Color(0.55f, 0.3f, 0.1f));
  return b.Build();
}

// The nozzle tip is at the origin and the barrel widens back to z = -0.2. The grip leans down and
// back from it, and an upright cup stands on top.
std::shared_ptr<Mesh> GunMesh() {
  MeshBuilder b(1);
  b.AddRevolution(0, {{0.0f, 0.0f}, {0.0f, 0.012f}, {-0.05f, 0.03f}, {-0.2f, 0.035f, true}, {-0.2f, 0.0f}},
                  16, Vector3(0, 0, 0), AlongZ());
  b.AddTube(0, {Vector3(0, -0.02f, -0.15f), Vector3(0, -0.16f, -0.2f)}, Vector3(1, 0, 0), 0.022f, 0.03f, 10);
  // The quarter turn about z stands the profile up along y, so the cup runs from y = 0.03 to 0.12.
  b.AddRevolution(0, {{0.0f, 0.0f}, {0.0f, 0.05f, true}, {0.09f, 0.05f, true}, {0.09f, 0.0f}}, 16,
                  Vector3(0, 0.03f, -0.12f), Rotation::Euler(0, 0, 90));
  return b.Build();
}

}  // namespace

PainterToolParts PainterToolBuilder::Build(SceneObject& mainCamera) {
  ContentLayers::Define();
  PainterToolParts parts;
  Transform* camera = &mainCamera.transform();
  auto housing = ContentMaterials::Lit(Color(0.16f, 0.17f, 0.19f), 0.45f, 0.2f);
  auto foam = ContentMaterials::Lit(Color::White(), 0.05f, 0);
  // Only the foam shows its vertex colours; the housing keeps its own.
  ContentMaterials::ShowVertexColors(foam);
  housing->SetFloat("_VertexColor", 0);

  parts.polisher = SceneObject::Create("Polisher", camera);
  parts.polisher->transform().SetLocalPosition(Vector3(0.45f, -0.7f, 1.6f));
  parts.polisher->transform().SetLocalRotation(Rotation::Euler(28, -18, 0));
  // Created before the dust because PainterToolParts promises the housing as child 0; the pad is
  // child 0 of the housing in the same way.
  SceneObject* model = Part("Housing", &parts.polisher->transform(), HousingMesh(), housing);
  model->transform().SetLocalPosition(Vector3(0, 0, -0.01f));
  SceneObject* pad = Part("Pad", &model->transform(), PadMesh(), foam);
  // Cancels the housing's -0.01, so the pad's centre sits at the polisher's origin.
  pad->transform().SetLocalPosition(Vector3(0, 0, 0.01f));
  // Turns the pad's local y onto the tool's z axis. The spokes on its -y side then face back
  // towards the housing and the viewer, and spinning about local y turns the pad in its own plane.
  pad->transform().SetLocalRotation(Rotation::Euler(90, 0, 0));
  Effect("Dust", &parts.polisher->transform(), Vector3(0, 0, 0.02f), Color(0.55f, 0.33f, 0.18f, 0.9f), 0.035f,
         0.9f, 0.5f, 90, 0.28f, 0xD057u);

  parts.airbrush = SceneObject::Create("Airbrush", camera);
  parts.airbrush->transform().SetLocalPosition(Vector3(0.42f, -0.6f, 1.4f));
  parts.airbrush->transform().SetLocalRotation(Rotation::Euler(22, -14, 0));
  Part("Gun", &parts.airbrush->transform(), GunMesh(),
       ContentMaterials::Lit(Color(0.7f, 0.72f, 0.75f), 0.7f, 0.8f));
  SceneObject* cup = SceneObject::Create("PaintCup", &parts.airbrush->transform());
  // Half way up the cup: 0.03 + 0.09 / 2 = 0.075, at the cup's own z. Move it together with the
  // cup in GunMesh.
  cup->transform().SetLocalPosition(Vector3(0, 0.075f, -0.12f));
  cup->transform().SetLocalScale(Vector3(9, 9, 1));
  auto* sprite = cup->AddComponent<SpriteRenderer>();
  sprite->SetSprite(std::make_shared<Sprite>());
  Effect("Spray", &parts.airbrush->transform(), Vector3(0, 0, 0.03f), Color::White(), 0.05f, 1.2f, 0.45f, 120,
         0.06f, 0x5B8A7u);

  // Has to follow the creation of the tools' children, since it reaches only those that exist by
  // now.
  parts.polisher->SetLayerRecursively(ContentLayers::Tool);
  parts.airbrush->SetLayerRecursively(ContentLayers::Tool);

  // No local position or rotation is set, so it keeps the main camera's viewpoint. The field of
  // view and clip planes are fixed here, not read from mainCamera, so a change there must be
  // repeated.
  SceneObject* input = SceneObject::Create("Input Camera", camera);
  parts.inputCamera = input->AddComponent<Camera>();
  parts.inputCamera->SetFieldOfView(60);
  parts.inputCamera->SetNearClipPlane(0.3f);
  parts.inputCamera->SetFarClipPlane(200);
  parts.inputCamera->SetClearFlags(CameraClear::Color);
  // Zero alpha marks the pixels that the car does not cover.
  parts.inputCamera->SetBackgroundColor(Color(0, 0, 0, 0));
  parts.inputCamera->SetCullingMask(ContentLayers::Bit(ContentLayers::Default));
  parts.inputCamera->SetDepth(-10);
  parts.inputCamera->SetEnabled(false);
  // The same layer as the culling mask above, so that what can be picked matches the silhouette;
  // change both together.
  parts.rayMask = ContentLayers::Bit(ContentLayers::Default);
  return parts;
}

}  // namespace gm::content
