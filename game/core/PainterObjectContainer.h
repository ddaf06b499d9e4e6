#pragma once
#include "game/core/Painter.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathTypes.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace Gearmend {

// One tool object of the painter with its rest pose: the polisher (its model is child 0, the spinning pad
// that model's child 0, and a dust effect) or the airbrush (a spray effect and a sprite in the paint colour).
class Painter::ObjectContainer {
 public:
  enum class Type { Polisher = 0, Airbrush = 1 };
  // Moves the polisher's rest pose per unit of size above 1.
  static constexpr float SizeOffset = 0.1930549f;

  // The polisher.
  explicit ObjectContainer(gm::SceneObject& tool);
  // The airbrush, in a colour.
  ObjectContainer(gm::SceneObject& tool, const gm::Color& color);

  gm::Quaternion defaultRotation;
  gm::Vector3 defaultPosition;

  gm::Quaternion Rotation() const;
  void SetRotation(const gm::Quaternion& q);
  gm::Quaternion LocalRotation() const;
  void SetLocalRotation(const gm::Quaternion& q);
  gm::Vector3 Position() const;
  void SetPosition(const gm::Vector3& p);
  gm::Vector3 LocalPosition() const;
  void SetLocalPosition(const gm::Vector3& p);

  // The airbrush's particles grow with size; the polisher's pad and dust grow and its rest pose sinks.
  void SetSize(float size, bool setPosition);
  void SetActive(bool active);
  void SetColor(const gm::Color& color);
  void Rotate(float angle);
  void Play(bool active);

  Type type() const { return _type; }
  bool isPlaying() const { return _isPlaying; }
  gm::SceneObject* gameObject() const { return _gameObject.Get(); }
  gm::Transform* rotor() const { return _rotor.Get(); }
  gm::Transform* model() const { return _model.Get(); }
  gm::ParticleSystem* particle() const { return _particle.Get(); }
  gm::SpriteRenderer* sprite() const { return _sprite.Get(); }

 private:
  gm::Ref<gm::SceneObject> _gameObject;
  gm::Ref<gm::Transform> _transform;
  gm::Ref<gm::Transform> _model;
  gm::Ref<gm::Transform> _rotor;
  gm::Ref<gm::ParticleSystem> _particle;
  gm::Ref<gm::SpriteRenderer> _sprite;
  gm::Vector3 _initialPosition{0, 0, 0};
  gm::Vector3 _modelPosition{0, 0, 0};
  Type _type = Type::Polisher;
  float _particleRadius = 0;
  bool _isPlaying = false;
};

}  // namespace Gearmend
