#pragma once
#include <memory>
#include <vector>

#include "platform/math/MathTypes.h"

namespace gm {

class Texture;

// Flat, textured, tinted quads in screen pixels (origin bottom left), drawn in the order they were added.
// The interface fills one per frame; the renderer draws it over the cameras' pictures.
class QuadBatch {
 public:
  struct Vertex {
    Vector2 position;
    Vector2 uv;
    Color color;
  };
  struct Run {
    std::shared_ptr<Texture> texture;  // null: plain colour
    bool clip = false;
    Vector4 clipRect{0, 0, 0, 0};  // x, y, width, height in pixels
    size_t first = 0, count = 0;   // vertices, 4 per quad
  };

  // Corners in order bottom-left, bottom-right, top-right, top-left.
  void AddQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color& color,
               const std::shared_ptr<Texture>& texture);
  void SetClip(bool clip, const Vector4& rect = {0, 0, 0, 0});
  void Clear();
  bool empty() const { return vertices_.empty(); }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  bool clip_ = false;
  Vector4 clipRect_{0, 0, 0, 0};
};

}  // namespace gm
