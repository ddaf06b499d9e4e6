#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Bounds.h"
#include "platform/render/Material.h"

namespace gm {

enum class ShadowCasting { Off, On };

// Draws the object's mesh filter: sub-mesh i with material i (the last material repeats).
class MeshRenderer : public Component {
 public:
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  void SetMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
  std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetMaterial(std::shared_ptr<Material> m);

  ShadowCasting shadowCasting() const { return shadows_; }
  void SetShadowCasting(ShadowCasting s) { shadows_ = s; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool r) { receiveShadows_ = r; }

  // The mesh's bounds in world space (the box around the transformed local box).
  Bounds worldBounds() const;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  ShadowCasting shadows_ = ShadowCasting::On;
  bool receiveShadows_ = true;
};

}  // namespace gm
