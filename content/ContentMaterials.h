#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Material.h"

namespace gm::content {

// The shared materials of cars and wheels, as packaged assets by path. Every car draws its paintable
// surface with the one paint material, which the game changes while the player works.
class ContentMaterials {
 public:
  static constexpr const char* Paint = "Cars/paint";
  static constexpr const char* Glass = "Cars/glass";
  static constexpr const char* Trim = "Cars/trim";
  static constexpr const char* Chrome = "Cars/chrome";
  static constexpr const char* Headlight = "Cars/headlight";
  static constexpr const char* Taillight = "Cars/taillight";
  static constexpr const char* Tire = "Wheels/tire";
  static constexpr const char* TireDirty = "Wheels/tire_dirty";
  static constexpr const char* RimDirty = "Wheels/rim_dirty";
  static constexpr const char* Screw = "Wheels/screw";
  static constexpr const char* BrakeDisc = "Wheels/brake_disc";
  static constexpr const char* Caliper = "Wheels/caliper";
  static std::string RimPath(int id);  // "Wheels/rim_<id>"

  // Registers the asset factories (car materials, wheel materials and the rims 0 .. rimCount - 1).
  static void Register(int rimCount);
  // The material at path from the resources (registering the fixed ones and rims on first use), or a fresh
  // one when the path is not a content material.
  static std::shared_ptr<Material> Get(const std::string& path);
  // A new material of that path, not shared.
  static std::shared_ptr<Material> Create(const std::string& path);

  // Every material content makes is a request to the configurable shader ("CustomMobile/Universal": flat
  // colour and sky reflections, lit per pixel; matte ones without highlights). The game sets what turns the
  // request into the shader's keywords; until then the renderer draws such materials plainly.
  using Preparer = std::function<void(const std::shared_ptr<Material>&)>;
  static void SetPreparer(Preparer preparer);
  // A plain lit material (floor, walls, props).
  static std::shared_ptr<Material> Lit(const Color& color, float smoothness = 0.2f, float metallic = 0);
  // Makes a material show the mesh's vertex colours (in place of its flat colour).
  static void ShowVertexColors(const std::shared_ptr<Material>& material);
  // A lit material that also glows.
  static std::shared_ptr<Material> Glowing(const Color& color, const Color& emission);
};

}  // namespace gm::content
