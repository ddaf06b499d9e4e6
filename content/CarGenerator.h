#pragma once
#include <functional>
#include <memory>
#include <string>

#include "content/CarGeometry.h"
#include "content/CarParts.h"
#include "content/CarSpec.h"
#include "platform/core/SceneObject.h"

namespace gm::content {

// Cars made from a spec: a smooth body of the spec's style, its trim and glass, wheel markers at the
// arches and five viewpoints. The same spec always gives the same car.
//
// "Cars/<name>/car":   <name>
//                        body       mesh filter + renderer (sub-meshes in CarSubMesh order)
//                        wheel_0..3 markers at the wheel centres, last children, in wheel-number order;
//                                   local height = wheel radius, unit scale; they carry fixed wheels when
//                                   the spec has no wheel change
// "Cars/<name>/views": views with children view_0 .. view_4, the viewpoints by stage.
class CarGenerator {
 public:
  using Decorator = std::function<void(const CarParts&)>;
  static constexpr const char* kPrefix = "Cars/";
  static constexpr const char* kCarSuffix = "/car";
  static constexpr const char* kViewsSuffix = "/views";

  // Always computes anew (for determinism checks).
  static CarGeometry Generate(const CarSpec& spec);
  // Shared by spec while held; the data never changes once made. With an engine, its asset cache holds it
  // until the next release of unused assets ("CarGeometry/<style>/<variant>").
  static constexpr const char* kGeometryPrefix = "CarGeometry/";
  static std::shared_ptr<const CarGeometry> Geometry(const CarSpec& spec);

  // The car's hierarchy with a mesh of its own. The root stays inactive until decorate has run, so that
  // components added there are created with their settings in place.
  static SceneObject* BuildCar(const CarSpec& spec, Transform* parent = nullptr,
                               const Decorator& decorate = {});
  static SceneObject* BuildViews(const CarSpec& spec, Transform* parent = nullptr);

  // Registers "Cars/<name>/car" and "Cars/<name>/views".
  static void Register(const CarSpec& spec, Decorator decorate = {});
};

}  // namespace gm::content
