#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace gm {

void ParticleSystem::Play() {
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitDebt_ = 0;
  if (clear) particles_.clear();
}

void ParticleSystem::OnEnable() {
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake_) Play();
  }
}

void ParticleSystem::OnUpdate() {
  Simulate(Time::deltaTime());
}

float ParticleSystem::Next01() {
  // xorshift32: cheap and the same on every machine.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Spawn() {
  if (static_cast<int>(particles_.size()) >= maxParticles_) return;
  // A uniform direction, and a point inside the emitter sphere along it.
  float z = Next01() * 2 - 1;
  float a = Next01() * 6.2831853f;
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  Vector3 dir(r * std::cos(a), r * std::sin(a), z);
  float dist = radius_ * std::cbrt(Next01());
  Particle p;
  p.position = transform().position() + transform().rotation() * (dir * dist);
  p.velocity = transform().rotation() * dir * startSpeed_;
  p.lifetime = startLifetime_;
  p.size = startSize_;
  p.color = startColor_;
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  Vector3 g(0, -9.81f * gravity_, 0);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing_) {
    emitDebt_ += rate_ * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.size * sizeMultiplier_ * (1.0f - 0.5f * t);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  Color c = p.color;
  // Fade out over the last third of the life.
  c.a *= std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f);
  return c;
}

}  // namespace gm
