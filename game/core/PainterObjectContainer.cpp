/*
 * Wraps one tool's scene object so that the painter can pose, size, tint and animate either tool
 * through the same calls. The constructor used fixes the type and looks up the parts that tool
 * has; a part that is absent stays an empty reference, and calls that need it do nothing. Both
 * record the rest pose at construction, and SetSize derives the polisher's later rest poses from
 * it, which the painter then eases the tool towards.
 */
#include "game/core/PainterObjectContainer.h"

namespace Gearmend {

Painter::ObjectContainer::ObjectContainer(gm::SceneObject& tool)
    : _gameObject(&tool), _transform(&tool.transform()), _type(Type::Polisher) {
  if (tool.ChildCount() > 0) {
    gm::SceneObject* model = tool.Child(0);
    _model = &model->transform();
    _modelPosition = model->transform().localPosition();
    if (model->ChildCount() > 0) _rotor = &model->Child(0)->transform();
  }
  _particle = tool.GetComponentInChildren<gm::ParticleSystem>(true);
  // The authored radius is kept as the base that SetSize multiplies.
  if (gm::ParticleSystem* p = _particle.Get()) _particleRadius = p->shapeRadius();
  _initialPosition = tool.transform().localPosition();
  defaultPosition = _initialPosition;
  defaultRotation = tool.transform().localRotation();
}

Painter::ObjectContainer::ObjectContainer(gm::SceneObject& tool, const gm::Color& color)
    : _gameObject(&tool), _transform(&tool.transform()), _type(Type::Airbrush) {
  _particle = tool.GetComponentInChildren<gm::ParticleSystem>(true);
  _sprite = tool.GetComponentInChildren<gm::SpriteRenderer>(true);
  // Must follow the two lookups, because the colour is written through the references they fill.
  SetColor(color);
  _initialPosition = tool.transform().localPosition();
  defaultPosition = _initialPosition;
  defaultRotation = tool.transform().localRotation();
}

gm::Quaternion Painter::ObjectContainer::Rotation() const {
  gm::Transform* t = _transform.Get();
  return t ? t->rotation() : defaultRotation;
}
void Painter::ObjectContainer::SetRotation(const gm::Quaternion& q) {
  if (gm::Transform* t = _transform.Get()) t->SetRotation(q);
}
gm::Quaternion Painter::ObjectContainer::LocalRotation() const {
  gm::Transform* t = _transform.Get();
  return t ? t->localRotation() : defaultRotation;
}
void Painter::ObjectContainer::SetLocalRotation(const gm::Quaternion& q) {
  if (gm::Transform* t = _transform.Get()) t->SetLocalRotation(q);
}
gm::Vector3 Painter::ObjectContainer::Position() const {
  gm::Transform* t = _transform.Get();
  return t ? t->position() : defaultPosition;
}
void Painter::ObjectContainer::SetPosition(const gm::Vector3& p) {
  if (gm::Transform* t = _transform.Get()) t->SetPosition(p);
}
gm::Vector3 Painter::ObjectContainer::LocalPosition() const {
  gm::Transform* t = _transform.Get();
  return t ? t->localPosition() : defaultPosition;
}
void Painter::ObjectContainer::SetLocalPosition(const gm::Vector3& p) {
  if (gm::Transform* t = _transform.Get()) t->SetLocalPosition(p);
}

void Painter::ObjectContainer::SetSize(float size, bool setPosition) {
  // For the airbrush only the particle size changes; its rest pose stays as authored.
  if (_type == Type::Airbrush) {
    if (gm::ParticleSystem* p = _particle.Get()) p->SetSizeMultiplier(size);
    return;
  }
  // Zero at size 1. At size 1.5 it is about 0.0965, so the rest pose sinks by that much in y and
  // moves by 0.193 in z.
  float a = (size - 1) * SizeOffset;
  // Computed from the initial pose rather than the current one, so repeated upgrades do not add
  // up.
  defaultPosition = gm::Vector3(defaultPosition.x, _initialPosition.y - a, _initialPosition.z + 2 * a);
  if (setPosition) SetLocalPosition(defaultPosition);
  if (gm::ParticleSystem* p = _particle.Get()) p->SetShapeRadius(_particleRadius * size);
  if (gm::Transform* m = _model.Get()) {
    gm::Vector3 local = m->localPosition();
    // Only z is reset from its recorded value; x and y keep whatever the model has now.
    m->SetLocalPosition(gm::Vector3(local.x, local.y, _modelPosition.z - a));
  }
  if (gm::Transform* r = _rotor.Get()) r->SetLocalScale(gm::Vector3(size, size, size));
}

void Painter::ObjectContainer::SetActive(bool active) {
  gm::SceneObject* o = _gameObject.Get();
  // Skips the call when the state already matches, so repeated events do not toggle the object.
  if (o && o->activeSelf() != active) o->SetActive(active);
}

void Painter::ObjectContainer::SetColor(const gm::Color& color) {
  if (gm::ParticleSystem* p = _particle.Get()) p->SetStartColor(color);
  if (gm::SpriteRenderer* s = _sprite.Get()) s->SetColor(color);
}

void Painter::ObjectContainer::Rotate(float angle) {
  // Turns about the rotor's own y axis, so the spin stays right however the tool is tilted. The
  // airbrush has no rotor and ignores it.
  if (gm::Transform* r = _rotor.Get()) r->Rotate(gm::Vector3(0, 1, 0), angle, gm::Space::Self);
}

void Painter::ObjectContainer::Play(bool active) {
  gm::ParticleSystem* p = _particle.Get();
  if (!p) return;
  // The painter passes the wanted state frame after frame; the flag lets only a change through, so
  // a running effect is not started again.
  if (active && !_isPlaying) {
    p->Play();
    _isPlaying = true;
  } else if (!active && _isPlaying) {
    p->Stop();
    _isPlaying = false;
  }
}

}  // namespace Gearmend
