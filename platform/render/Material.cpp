/*
 * Looks up a material's properties and tags by name and makes copies of it. Lookups go through
 * find, so asking for an unknown name returns the fallback, or null for a texture, and adds no
 * entry.
 */
#include "platform/render/Material.h"

#include "platform/render/Texture.h"

namespace gm {

float Material::GetFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

Color Material::GetColor(const std::string& name, const Color& fallback) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
  return floats_.count(name) || colors_.count(name) || textures_.count(name);
}

std::string Material::GetTag(const std::string& tag, const std::string& fallback) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? fallback : it->second;
}

// The maps are copied, but their textures are shared pointers, so both materials use the same
// texture objects. A new field has to be added here as well.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader_);
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->textures_ = textures_;
  m->keywords_ = keywords_;
  m->tags_ = tags_;
  m->renderQueue_ = renderQueue_;
  m->SetName(Name());
  return m;
}

}  // namespace gm
