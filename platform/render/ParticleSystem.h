#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"

namespace gm {

class Texture;

// A simple emitter: particles start in a sphere of the emitter radius around the object, fly outwards, shrink
// with the size multiplier over their life and fade out at the end. Simulated in world space with its own
// seeded generator, so runs reproduce. Drawn as camera-facing quads blended over the scene.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position, velocity;
    float age = 0, lifetime = 1, size = 0.1f;
    Color color;
  };

  void Play();
  // Stops emitting; living particles finish unless clear is set.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Spawns n particles at once.
  void Emit(int count);

  Color startColor() const { return startColor_; }
  void SetStartColor(const Color& c) { startColor_ = c; }
  float startSize() const { return startSize_; }
  void SetStartSize(float s) { startSize_ = s; }
  float startSpeed() const { return startSpeed_; }
  void SetStartSpeed(float s) { startSpeed_ = s; }
  float startLifetime() const { return startLifetime_; }
  void SetStartLifetime(float s) { startLifetime_ = s > 0.01f ? s : 0.01f; }
  float emissionRate() const { return rate_; }  // particles per second
  void SetEmissionRate(float r) { rate_ = r < 0 ? 0 : r; }
  float gravity() const { return gravity_; }  // multiplier of -9.81 on y
  void SetGravity(float g) { gravity_ = g; }
  int maxParticles() const { return maxParticles_; }
  void SetMaxParticles(int n) { maxParticles_ = n < 0 ? 0 : n; }
  // Emitter radius.
  float shapeRadius() const { return radius_; }
  void SetShapeRadius(float r) { radius_ = r < 0 ? 0 : r; }
  // Size-over-lifetime multiplier.
  float sizeMultiplier() const { return sizeMultiplier_; }
  void SetSizeMultiplier(float m) { sizeMultiplier_ = m; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool p) { playOnAwake_ = p; }
  void SetSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

  // Optional particle image (a soft dot otherwise).
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

  // Size of particle p now (start size x multiplier, shrinking towards the end of its life).
  float CurrentSize(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;

  // Advances the simulation (called every frame while active).
  void Simulate(float dt);

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float Next01();
  void Spawn();

  std::vector<Particle> particles_;
  bool playing_ = false, playOnAwake_ = false, awoken_ = false;
  float emitDebt_ = 0;
  Color startColor_ = Color::White();
  float startSize_ = 0.1f, startSpeed_ = 1, startLifetime_ = 1, rate_ = 30, gravity_ = 0;
  float radius_ = 0.25f, sizeMultiplier_ = 1;
  int maxParticles_ = 300;
  uint32_t rng_ = 0x9E3779B9u;
  std::shared_ptr<Texture> texture_;
};

}  // namespace gm
