#include "platform/render/QuadBatch.h"

namespace gm {

void QuadBatch::AddQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color& color,
                        const std::shared_ptr<Texture>& texture) {
  if (color.a <= 0) return;
  bool extend = !runs_.empty() && runs_.back().texture == texture && runs_.back().clip == clip_ &&
                (!clip_ || runs_.back().clipRect == clipRect_);
  if (!extend) runs_.push_back(Run{texture, clip_, clipRect_, vertices_.size(), 0});
  for (int i = 0; i < 4; ++i) vertices_.push_back(Vertex{corners[i], uvs[i], color});
  runs_.back().count += 4;
}

void QuadBatch::SetClip(bool clip, const Vector4& rect) {
  clip_ = clip;
  clipRect_ = rect;
}

void QuadBatch::Clear() {
  vertices_.clear();
  runs_.clear();
  clip_ = false;
}

}  // namespace gm
