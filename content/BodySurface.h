#pragma once
#include "content/BodyProfile.h"
#include "platform/math/MathTypes.h"

namespace gm::content {

// The smooth shape of a car body as functions of position: a lower body whose cross-sections are
// superellipses rounded off towards nose and tail, and a cabin that rises out of its top between the
// windscreen and the rear glass. The generator samples it into a mesh; trim parts use it to sit on the skin.
class BodySurface {
 public:
  explicit BodySurface(const BodyProfile& profile);

  // The cross-section at z.
  struct Section {
    float z = 0;
    float end = 0;          // 1 in the middle, falling to 0 at nose and tail
    float halfWidth = 0;    // of the lower body
    float mid = 0;          // centre height of the lower body
    float halfHeight = 0;   // of the lower body
    float cabin = 0;        // 0 outside the cabin, rising to 1 under the roof
    float cabinHeight = 0;  // height the cabin adds at the centre line
    float cabinHalfWidth = 0;
  };
  Section At(float z) const;

  // The lower body's outline of the right half: phi from -pi/2 (bottom centre) to pi/2 (top centre).
  Vector2 Outline(const Section& s, float phi) const;
  // Angle of the outline point where the cabin meets the top of the lower body (x = cabin half width).
  float ShoulderAngle() const;
  // Height of the top surface (lower body plus cabin) at |x| <= the section's half width.
  float TopY(const Section& s, float x) const;
  // How far up the cabin side a point at |x| is: 0 at its foot, 1 on the centre line.
  float CabinRise(const Section& s, float x) const;
  // |x| at which the cabin side has risen by rise (0..1).
  float CabinX(const Section& s, float rise) const;

  // Whether (x, y, z) lies inside the lower body (the cabin and the wheel arches not counted).
  bool Inside(float x, float y, float z) const;
  // The skin of the lower body: the frontmost or rearmost z at (x, y), and the side at (y, z). Zero when
  // the point is outside the body's outline.
  float FrontZ(float x, float y) const;
  float RearZ(float x, float y) const;
  float SideX(float y, float z) const;

  // The belt line (hood, sills, deck) and the bottom of the body at z.
  float Belt(float z) const;
  float Bottom(float z) const;
  // The cabin factor at z, and the z where the windscreen (front) or rear glass ramp reaches value.
  float CabinFactor(float z) const;
  float RampZ(bool front, float value) const;

  // Centre and side of the wheel arches.
  float WheelX() const { return wheelX_; }
  float RecessX() const { return recessX_; }
  float ArchRadius() const { return profile_.wheelRadius + 0.1f; }
  // Pushes a skin point inwards where it lies within a wheel arch; returns the new |x|.
  float ArchRecess(float x, float y, float z) const;

  const BodyProfile& profile() const { return profile_; }

 private:
  BodyProfile profile_;
  float wheelX_ = 0, recessX_ = 0;
};

}  // namespace gm::content
