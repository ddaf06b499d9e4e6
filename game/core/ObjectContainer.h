#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace Gearmend {

// One interface object with its transform and image, taken from the source object.
class ObjectContainer {
 public:
  explicit ObjectContainer(gm::SceneObject& source)
      : gameObject(&source), transform(&source.transform()), image(source.GetComponent<gm::Image>()) {}

  gm::Ref<gm::SceneObject> gameObject;
  gm::Ref<gm::Transform> transform;
  gm::Ref<gm::Image> image;
};

}  // namespace Gearmend
