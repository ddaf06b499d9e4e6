/*
 * Turns a material path into a configured shader request and offers it to the resource registry.
 * Register ties each known path to a factory that calls Create; Create picks the values for the
 * path, and Lit writes them and passes the material through the shared preparer hook. The hook
 * acts when a material is made, so SetPreparer has to come before the first material that needs
 * it.
 */
#include "content/ContentMaterials.h"

#include <cstdlib>
#include <cstring>

#include "content/WheelDesign.h"
#include "platform/scene/Resources.h"

namespace gm::content {

namespace {
constexpr const char* kRimPrefix = "Wheels/rim_";
constexpr const char* kShader = "CustomMobile/Universal";

// Held inside a function so that it exists at first use, whatever the order in which static
// objects start; the returned reference lets SetPreparer replace it.
ContentMaterials::Preparer& Prepare() {
  static ContentMaterials::Preparer preparer;
  return preparer;
}

void Finish(const std::shared_ptr<Material>& m) {
  if (Prepare()) Prepare()(m);
}

// Accepts one to six digits after the prefix, which keeps atoi well inside int: "Wheels/rim_12"
// gives 12, while "Wheels/rim_dirty" fails at its first letter. On failure id is left untouched.
bool RimId(const std::string& path, int& id) {
  size_t n = std::strlen(kRimPrefix);
  if (path.rfind(kRimPrefix, 0) != 0 || path.size() == n || path.size() > n + 6) return false;
  for (size_t i = n; i < path.size(); ++i)
    if (path[i] < '0' || path[i] > '9') return false;
  id = std::atoi(path.c_str() + n);
  return true;
}
}  // namespace

std::string ContentMaterials::RimPath(int id) {
  return kRimPrefix + std::to_string(id);
}

void ContentMaterials::SetPreparer(Preparer preparer) {
  Prepare() = std::move(preparer);
}

std::shared_ptr<Material> ContentMaterials::Lit(const Color& color, float smoothness, float metallic) {
  auto m = std::make_shared<Material>(kShader);
  m->SetColor("_Color", color);
  m->SetFloat("_Glossiness", smoothness);
  m->SetFloat("_Metallic", metallic);
  m->SetFloat("_VertexColor", 0);
  // The request: flat colour (bit 1) and sky reflections (bit 8); highlights only where there is gloss.
  m->SetFloat("_FeatureMask", 1 | 8);
  m->SetFloat("_BlendMode", 0);
  // A smoothness of 0.12, as on the tyre, gives mode 2 without highlights; 0.25, as on the trim,
  // gives mode 3.
  m->SetFloat("_LightMode", smoothness < 0.15f ? 2.0f : 3.0f);
  m->SetFloat("_ColorMode", 0);
  m->SetFloat("_ReflMode", 1);
  m->SetFloat("_LodLimit", 400);
  Finish(m);
  return m;
}

void ContentMaterials::ShowVertexColors(const std::shared_ptr<Material>& material) {
  material->SetFloat("_VertexColor", 1);
  material->SetFloat("_ColorMode", 1);
  // Lit has already run the preparer once, so a preparer must cope with a second call on the same
  // material.
  Finish(material);
}

std::shared_ptr<Material> ContentMaterials::Glowing(const Color& color, const Color& emission) {
  auto m = Lit(color, 0.8f, 0);
  m->EnableKeyword("_EMISSION");
  m->SetColor("_EmissionColor", emission);
  return m;
}

std::shared_ptr<Material> ContentMaterials::Create(const std::string& path) {
  int id = 0;
  if (path == Paint) {
    // Only the paint shows the body's vertex colours (rust, polish, paint); the other parts of the same
    // mesh keep their own colour.
    auto paint = Lit(Color::White(), 0, 0.1f);
    // The body's own colours, with highlights once it is polished and painted.
    paint->SetFloat("_LightMode", 3);
    // Called last because it runs the preparer again, which then sees the light mode set above;
    // Lit alone chose 2 for zero smoothness.
    ShowVertexColors(paint);
    return paint;
  }
  if (path == Glass) return Lit(Color(0.07f, 0.09f, 0.12f), 0.92f, 0);
  if (path == Trim) return Lit(Color(0.05f, 0.05f, 0.055f), 0.25f, 0);
  if (path == Chrome) return Lit(Color(0.86f, 0.87f, 0.9f), 0.88f, 1);
  if (path == Headlight) return Glowing(Color(0.95f, 0.95f, 0.9f), Color(0.3f, 0.3f, 0.26f));
  if (path == Taillight) return Glowing(Color(0.7f, 0.04f, 0.03f), Color(0.22f, 0, 0));
  if (path == Tire) return Lit(Color(0.06f, 0.06f, 0.065f), 0.12f, 0);
  if (path == TireDirty) return Lit(Color(0.17f, 0.14f, 0.11f), 0.02f, 0);
  if (path == RimDirty) return Lit(Color(0.38f, 0.27f, 0.19f), 0.05f, 0.3f);
  if (path == Screw) return Lit(Color(0.76f, 0.76f, 0.79f), 0.7f, 1);
  if (path == BrakeDisc) return Lit(Color(0.42f, 0.42f, 0.44f), 0.45f, 0.8f);
  if (path == Caliper) return Lit(Color(0.72f, 0.08f, 0.05f), 0.6f, 0.2f);
  if (RimId(path, id)) {
    WheelDesign d = WheelDesign::For(id);
    return Lit(d.color, d.smoothness, d.metallic);
  }
  // Unknown paths show up in magenta rather than giving null.
  return Lit(Color(1, 0, 1));
}

void ContentMaterials::Register(int rimCount) {
  for (const char* path : {Paint, Glass, Trim, Chrome, Headlight, Taillight, Tire, TireDirty, RimDirty, Screw,
                           BrakeDisc, Caliper}) {
    std::string p = path;
    Resources::RegisterAsset(p, [p] { return Create(p); });
  }
  for (int id = 0; id < rimCount; ++id) {
    std::string p = RimPath(id);
    Resources::RegisterAsset(p, [p] { return Create(p); });
  }
}

std::shared_ptr<Material> ContentMaterials::Get(const std::string& path) {
  int id = 0;
  if (!Resources::Exists(path)) {
    // A rim is registered alone; any other path registers the fixed set without rims. If the path
    // still loads nothing, Create makes a new material on each call.
    if (RimId(path, id))
      Resources::RegisterAsset(path, [path] { return Create(path); });
    else
      Register(0);
  }
  auto m = Resources::Load<Material>(path);
  return m ? m : Create(path);
}

}  // namespace gm::content
