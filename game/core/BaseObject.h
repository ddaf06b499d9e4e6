#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace gm {
class RectTransform;
class Rigidbody;
class Image;
}  // namespace gm

namespace Gearmend {

// Base of the game's components: caches its own object and transform and a few sibling components, each
// looked up on first use (an absent one is remembered as absent).
class BaseObject : public gm::Component {
 public:
  gm::SceneObject* gameObject();
  gm::Transform* cachedTransform();
  gm::RectTransform* rectTransform();
  gm::Rigidbody* rigidbody();
  gm::Image* image();

 private:
  gm::Ref<gm::SceneObject> _gameObject;
  gm::Ref<gm::Transform> _transform;
  gm::Ref<gm::RectTransform> _rectTransform;
  gm::Ref<gm::Rigidbody> _rigidbody;
  gm::Ref<gm::Image> _image;
  bool _rectTransformInitialized = false;
  bool _rigidbodyInitialized = false;
  bool _imageInitialized = false;
};

}  // namespace Gearmend
