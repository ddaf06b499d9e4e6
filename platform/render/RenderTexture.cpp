#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "platform/core/StaticRegistry.h"

namespace gm {

std::shared_ptr<RenderTexture> RenderTexture::active;

namespace {
std::vector<std::shared_ptr<RenderTexture>>& Pool() {
  static std::vector<std::shared_ptr<RenderTexture>> pool;
  return pool;
}
const bool registered = StaticRegistry::Register([] {
  RenderTexture::active.reset();
  Pool().clear();
});
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  auto& pool = Pool();
  for (size_t i = 0; i < pool.size(); ++i) {
    auto& t = pool[i];
    if (t->width() == std::max(1, width) && t->height() == std::max(1, height) &&
        t->depthBits() == depthBits) {
      auto out = t;
      pool.erase(pool.begin() + static_cast<long>(i));
      return out;
    }
  }
  return std::make_shared<RenderTexture>(width, height, depthBits);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  auto& pool = Pool();
  if (std::find(pool.begin(), pool.end(), texture) != pool.end()) return;
  if (active == texture) active.reset();
  // A small pool: older targets go first.
  if (pool.size() >= 8) pool.erase(pool.begin());
  pool.push_back(texture);
}

}  // namespace gm
