/*
 * Looks up an object's own parts and hands back the cached reference. The object and transform are
 * fetched again whenever their reference is empty. The other three are tried a single time,
 * guarded by a flag, so if a component is absent at the first call and added later, the answer
 * stays null.
 */
#include "game/core/BaseObject.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

gm::SceneObject* BaseObject::gameObject() {
  if (!_gameObject) _gameObject = &sceneObject();
  return _gameObject.Get();
}

gm::Transform* BaseObject::cachedTransform() {
  if (!_transform) _transform = &transform();
  return _transform.Get();
}

gm::RectTransform* BaseObject::rectTransform() {
  if (!_rectTransformInitialized) {
    _rectTransformInitialized = true;
    _rectTransform = dynamic_cast<gm::RectTransform*>(&transform());
  }
  return _rectTransform.Get();
}

gm::Rigidbody* BaseObject::rigidbody() {
  if (!_rigidbodyInitialized) {
    _rigidbodyInitialized = true;
    _rigidbody = GetComponent<gm::Rigidbody>();
  }
  return _rigidbody.Get();
}

gm::Image* BaseObject::image() {
  if (!_imageInitialized) {
    _imageInitialized = true;
    _image = GetComponent<gm::Image>();
  }
  return _image.Get();
}

}  // namespace Gearmend
