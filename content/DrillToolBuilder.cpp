/*
 * Builds the drill from two generated meshes in a fixed hierarchy of drill, housing and chuck, so
 * that callers can reach the parts by child index. Both meshes are laid out in the same space,
 * with the socket's tip at the origin and the rest at negative z, so neither part needs an offset
 * of its own.
 */
#include "content/DrillToolBuilder.h"

#include "content/ContentLayers.h"
#include "content/ContentMaterials.h"
#include "content/MeshBuilder.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gm::content {

namespace {

SceneObject* Part(const char* name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& material) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<MeshFilter>()->SetMesh(mesh);
  o->AddComponent<MeshRenderer>()->SetMaterial(material);
  o->GetComponent<MeshRenderer>()->SetShadowCasting(ShadowCasting::Off);
  return o;
}

// Profiles are turned about x; the drill works along z.
Quaternion AlongZ() {
  // A yaw of -90 degrees takes the profile's x to z, so a profile point at x = -0.29 ends up 0.29
  // behind the tip.
  return Rotation::Euler(0, -90, 0);
}

// Motor barrel behind the chuck, pistol grip below it and the battery under the grip (sub-mesh 0 the body,
// 1 the battery and the trigger).
std::shared_ptr<Mesh> HousingMesh() {
  MeshBuilder b(2);
  b.AddRevolution(0,
                  {{-0.07f, 0.0f},
                   {-0.07f, 0.028f, true},
                   {-0.1f, 0.04f},
                   {-0.26f, 0.042f},
                   {-0.29f, 0.034f, true},
                   {-0.29f, 0.0f}},
                  20, Vector3(0, 0, 0), AlongZ());
  b.AddTube(0, {Vector3(0, -0.03f, -0.22f), Vector3(0, -0.12f, -0.235f), Vector3(0, -0.2f, -0.25f)},
            Vector3(1, 0, 0), 0.022f, 0.03f, 12);
  b.AddBox(1, Vector3(0, -0.225f, -0.24f), Vector3(0.04f, 0.03f, 0.07f), Rotation::Identity());
  b.AddBox(1, Vector3(0, -0.05f, -0.19f), Vector3(0.008f, 0.018f, 0.008f), Rotation::Euler(-15, 0, 0));
  return b.Build();
}

// The chuck and the socket that takes a screw head, with flats so that the spin shows.
std::shared_ptr<Mesh> ChuckMesh() {
  MeshBuilder b(1);
  // Six segments make the turned profile a hexagon. It runs from the tip at 0 back to -0.07, where
  // the housing begins.
  b.AddRevolution(0,
                  {{-0.07f, 0.0f},
                   {-0.07f, 0.024f, true},
                   {-0.045f, 0.02f, true},
                   {-0.04f, 0.013f, true},
                   {0.0f, 0.013f, true},
                   {0.0f, 0.0f}},
                  6, Vector3(0, 0, 0), AlongZ());
  // A yellow mark on one side; its vertex colour shows only because Build turns vertex colours on
  // for the steel.
  b.AddBox(0, Vector3(0.0205f, 0, -0.058f), Vector3(0.004f, 0.006f, 0.01f), Rotation::Identity(),
           Color(0.9f, 0.75f, 0.2f));
  return b.Build();
}

}  // namespace

SceneObject* DrillToolBuilder::Build(Transform* parent) {
  ContentLayers::Define();
  SceneObject* drill = SceneObject::Create("Drill", parent);
  auto body = ContentMaterials::Lit(Color(0.85f, 0.42f, 0.08f), 0.35f, 0);
  auto dark = ContentMaterials::Lit(Color(0.12f, 0.12f, 0.13f), 0.3f, 0.1f);
  auto steel = ContentMaterials::Lit(Color(0.72f, 0.73f, 0.76f), 0.75f, 0.9f);
  ContentMaterials::ShowVertexColors(steel);
  body->SetFloat("_VertexColor", 0);
  dark->SetFloat("_VertexColor", 0);
  SceneObject* housing = Part("Housing", &drill->transform(), HousingMesh(), body);
  // The mesh has two sub-meshes, so the single material set by Part is replaced by a list in
  // sub-mesh order.
  housing->GetComponent<MeshRenderer>()->SetMaterials({body, dark});
  Part("Chuck", &housing->transform(), ChuckMesh(), steel);
  // Runs once the housing and chuck are attached, so that they get the layer too.
  drill->SetLayerRecursively(ContentLayers::Tool);
  drill->SetActive(false);
  return drill;
}

}  // namespace gm::content
