#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/render/ScreenOverlay.h"
#include "platform/ui/Rect.h"

namespace gm {

class Canvas;
class Graphic;
class SceneObject;

// Lays out and draws the canvases: each root canvas takes the screen size divided by its scale, its tree is
// placed from the anchors, and its graphics draw in hierarchy order (parents first, then children in
// sibling order), clipped by rect masks and faded by panel groups.
class CanvasSystem : public EngineSystem, public ScreenOverlay {
 public:
  CanvasSystem();
  ~CanvasSystem() override;

  void Layout();
  // Root canvases in drawing order (lowest sorting order first).
  std::vector<Canvas*> RootCanvases() const;
  // Visible graphics of a canvas in drawing order with their clip rectangles (screen pixels; width < 0:
  // none).
  void ForEachGraphic(Canvas& canvas, const std::function<void(Graphic&, const Rect* clip)>& f) const;

  // The enabled canvases, kept as they are enabled and disabled (RootCanvases picks the roots from them).
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

  void BuildOverlay(const Camera* after, int screenWidth, int screenHeight, QuadBatch& out) override;
  void OnInput() override { Layout(); }

 private:
  // The registered canvases that no enabled canvas above holds, in tree order (kept until either changes).
  const std::vector<Canvas*>& RootsInTreeOrder() const;

  std::vector<Canvas*> canvases_;
  uint64_t canvasesVersion_ = 0;
  mutable std::vector<Canvas*> roots_;
  mutable uint64_t rootsVersion_ = ~0ull, rootsTree_ = ~0ull;

  void Visit(SceneObject& o, const Rect* clip, const std::function<void(Graphic&, const Rect*)>& f) const;
};

}  // namespace gm
