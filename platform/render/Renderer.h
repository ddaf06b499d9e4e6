#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/render/Color32.h"

namespace gm {

class Camera;
class RenderTexture;
class ScreenOverlay;
class ScreenPainter;
class Texture;
class Texture2D;

// Draws the scene with OpenGL. Every enabled camera draws in order of depth into its target texture or the
// screen: it clears as its flags say, then draws the mesh renderers, sprites and particles whose layer is in
// its culling mask (opaque by render queue, then transparent back to front), lit by the directional lights
// (each with its culling mask, the first shadowing one through a shadow map). Overlays (the interface) go on
// top of the screen.
//
// In the window the screen is drawn every frame. Headless, the screen is drawn only when a picture of it is
// needed (a capture, a screen read-back, a request), and so are the pictures of cameras with a target
// texture: a frame's picture is drawn when something reads that target (a read-back, a drawing of the
// screen or of a camera, a copy), from the scene as it stands then, or in the frame itself when that frame
// draws the screen. A picture nobody reads before the next frame clears it is never drawn.
// Meshes and images go to the GPU only when their version changed.
class Renderer : public EngineSystem {
 public:
  struct Stats {
    int64_t meshUploads = 0;     // vertex/index uploads
    int64_t textureUploads = 0;  // image uploads
    int64_t drawCalls = 0;
    int64_t cameraRenders = 0;
    int64_t screenRenders = 0;
    int64_t shadowPasses = 0;
    int64_t shaderVariants = 0;  // variants of the configurable shader compiled
  };

  Renderer();
  ~Renderer() override;

  // The current engine's renderer (created on first use).
  static Renderer& Get();

  // Whether a GL context can be had (an error line says why not).
  bool available();

  // Draws one camera now into its target texture (or the screen picture when it has none).
  bool RenderCamera(Camera& camera);
  // Draws what a camera sees into rows [firstRow, firstRow + rows) of its target texture, as coverage only:
  // the alpha channel there is what Render would leave, colours are not drawn. False without a GL context
  // or a target.
  bool RenderCoverage(Camera& camera, int firstRow, int rows);
  // Draws the screen now: every camera without a target, then the overlays, into the screen picture.
  bool RenderScreen();
  // Headless: draw the screen in this frame's render step.
  void RequestScreenRender() { screenRequested_ = true; }
  // The screen drawn now and read back (screen size), or null without a GL context.
  std::shared_ptr<Texture2D> CaptureScreen();
  // Writes the captured screen as an opaque PNG.
  bool SaveScreenshot(const std::string& path);

  // Reads a block of a render texture (null: the screen picture, drawn first if there is none yet). Rows
  // bottom-up, as Texture2D keeps them.
  bool ReadPixels(const RenderTexture* source, int x, int y, int width, int height, Color32* out);
  // Stretches an image over a render texture.
  bool Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest);
  bool ClearTexture(const std::shared_ptr<RenderTexture>& dest, float r, float g, float b, float a);

  void AddOverlay(ScreenOverlay* overlay);
  void RemoveOverlay(ScreenOverlay* overlay);
  // Drawn last over every drawing of the screen (the window's and the captured picture), in GL directly.
  void AddPainter(ScreenPainter* painter);
  void RemovePainter(ScreenPainter* painter);

  // The straightforward form kept for comparison: every mesh goes to the GPU again in every rendering.
  void SetUploadEveryFrame(bool on) { uploadEveryFrame_ = on; }
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = Stats{}; }

  // The enabled cameras, kept as they are enabled and disabled (Camera::allCameras orders them).
  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  // A camera's target is about to change: what it still owes its current one is drawn first.
  void TargetChanging(Camera* camera);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // The same in the order a depth-first walk of the scene meets them (kept until either changes).
  const std::vector<Camera*>& camerasInTreeOrder();

  // What the GPU holds for the scene's assets now: objects (meshes, images, targets) and their bytes.
  struct Resources {
    int64_t meshes = 0, textures = 0, targets = 0;
    int64_t bytes = 0;
  };
  Resources resources() const;

  void OnRender() override;
  void OnShutdown() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<ScreenOverlay*> overlays_;
  std::vector<ScreenPainter*> painters_;
  std::vector<Camera*> cameras_;
  uint64_t camerasVersion_ = 0;
  std::vector<Camera*> orderedCameras_;
  uint64_t orderedVersion_ = ~0ull, orderedTree_ = ~0ull;
  bool screenRequested_ = false;
  bool uploadEveryFrame_ = false;
  uint64_t pass_ = 0;  // one per rendering request
  Stats stats_;
};

}  // namespace gm
