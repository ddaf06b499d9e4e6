#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"

namespace gm {
struct RaycastHit;
}  // namespace gm

namespace Gearmend {

class ColorContainer;
class RepairableObject;

// The tool of the two surface phases: in phase 0 a rotary polisher that pulls the dents back, restores the
// normals and wipes the rust towards a neutral base colour; in phase 1 an airbrush that blends the vertex
// colours towards the chosen paint. Every frame the screen is held it finds the point of the car under the
// tool through a small silhouette image of the car and a physics ray, moves the tool model there, works
// every vertex within its radius, gives haptic and particle feedback, blends the paint material's gloss
// and metal, and lets the car check whether the stage is done.
class Painter : public BaseObject {
 public:
  class ObjectContainer;

  // The colour polishing leaves: the bare body in primer grey, plainly neither rust nor paint.
  static constexpr gm::Color BaseColor{0.68f, 0.70f, 0.73f, 0.5f};
  static constexpr int SilhouetteSize = 128;

  // Set in the scene.
  gm::Ref<gm::SceneObject> polisher;
  gm::Ref<gm::SceneObject> airbrush;
  gm::Ref<gm::Camera> gameCamera;
  // Same viewpoint as the game camera; its image has alpha above 0 exactly where the workable car is seen.
  gm::Ref<gm::Camera> inputCamera;
  uint32_t layers = 1;
  float polishingRadius = 0.35f;
  float paintingRadius = 0.5f;

  Painter();
  ~Painter() override;

  // Puts the painter into the scene with its tools and cameras set before it starts.
  static Painter* Assemble(gm::SceneObject* polisher, gm::SceneObject* airbrush, gm::Camera* gameCamera,
                           gm::Camera* inputCamera, uint32_t layers);

  gm::Color Color() const;
  float Metallic() const;
  float Smoothness() const;
  float Radius() const;
  // The distinct colours painted on the current car.
  static const std::vector<gm::Color>& UsedColors();
  static void ClearUsedColors();

  // The silhouette image (rows bottom-up) and whether it is up to date.
  gm::Texture2D& Silhouette() { return *_texture; }
  bool SilhouetteUpToDate() const { return _textureInitialized; }
  // Silhouettes drawn so far. One is drawn only when what it shows changed since the last one (the input
  // camera's pose and lens, the image size, the car and how its renderers stand, the tool's radius), and
  // while the camera glides at most every third frame; the straightforward form draws one at every touch
  // after the camera moved.
  int64_t SilhouetteRenders() const { return _silhouetteRenders; }
  // The screen point the tool works at for a tool position: the position itself when the car is there in
  // the silhouette, otherwise the car texel found beside it, or the position when none is found.
  gm::Vector3 PickPoint(const gm::Vector3& screen) const;
  ObjectContainer* Tool() const { return _tool; }
  ObjectContainer* PolisherTool() const { return _polisher.get(); }
  ObjectContainer* AirbrushTool() const { return _airbrush.get(); }
  float RotorSpeed() const { return _rotorSpeed; }

  // One frame with the screen held and the tool at a screen point: silhouette (when out of date), picking,
  // the ray, tool placement, surface work, feedback, material and the car's stage check. Returns whether
  // the ray hit the car.
  bool WorkAt(const gm::Vector3& toolPosition, float deltaTime);
  // The part of the frame after the ray hit. Returns whether the frame was busy.
  bool Work(RepairableObject& car, const gm::RaycastHit& hit, float deltaTime);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // What a silhouette shows. Vertex edits in place (the tools' work) are not part of it: they move the
  // surface far less than a texel, and the physics shape the ray then hits keeps its triangles too.
  struct SilhouettePart {
    const void* renderer = nullptr;
    const void* mesh = nullptr;
    bool shown = false;
    int layer = 0;
    int vertices = 0;
    gm::Vector3 low{0, 0, 0}, high{0, 0, 0};
    uint64_t placed = 0;  // the renderer transform's change stamp
    bool operator==(const SilhouettePart&) const = default;
  };
  struct SilhouetteView {
    gm::Vector3 position{0, 0, 0};
    gm::Quaternion rotation{1, 0, 0, 0};
    float fov = 0, nearClip = 0, farClip = 0;
    uint32_t mask = 0;
    int height = 0;
    const RepairableObject* car = nullptr;
    std::vector<SilhouettePart> parts;
    float radius = 0;
    bool operator==(const SilhouetteView&) const = default;
  };
  void ViewNow(int height, SilhouetteView& view) const;
  void RenderSilhouette(int height, int offset);
  void PhaseChanged(int phase);
  void ObjectLoaded();
  void ColorChanged(const ColorContainer& color);
  void QualityControlled();
  void ParameterUpgraded(const std::string& key);

  std::unique_ptr<gm::Texture2D> _texture;
  std::unique_ptr<ObjectContainer> _polisher;
  std::unique_ptr<ObjectContainer> _airbrush;
  ObjectContainer* _tool = nullptr;
  float _rotorSpeed = 0;
  bool _textureInitialized = false;
  SilhouetteView _shown, _seen;  // what the last silhouette showed; what would be shown now
  int64_t _silhouetteRenders = 0;
  static std::vector<gm::Color> _usedColors;
  // Set from the start, so that the first colour painted on the car the game starts with is recorded.
  bool _colorChanged = true;
  bool _subscribed = false;
  std::vector<int> _selection;
};

}  // namespace Gearmend
