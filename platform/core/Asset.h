#pragma once
#include "platform/core/Object.h"

namespace gm {

// A shared resource (mesh, material, texture, ...). Assets are held by std::shared_ptr; the resource cache
// releases those nobody else holds.
class Asset : public Object {
 public:
  ~Asset() override = default;
};

}  // namespace gm
