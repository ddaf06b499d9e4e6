/*
 * Checks boxes, rays and planes against values that can be worked out by hand. A box is built from
 * its centre and full size, and a ray normalises its direction, so hit distances are lengths in
 * space and not multiples of the direction given. The queries return whether there was a hit and
 * write the distance through a reference.
 */
#include "platform/math/Bounds.h"

#include <gtest/gtest.h>

#include "platform/math/MathTestUtil.h"
#include "platform/math/Plane.h"

namespace gm {
namespace {

using test::Near;

TEST(Bounds, EncapsulateGrowsToCoverPointsAndBoxes) {
  // A box of zero size still covers its centre: the lowest z of 1 below comes from this starting
  // point.
  Bounds box(Vector3(1, 1, 1), Vector3(0));
  box.Encapsulate(Vector3(-1, 2, 3));
  box.Encapsulate(Vector3(4, -5, 2));
  EXPECT_TRUE(Near(box.min(), Vector3(-1, -5, 1)));
  EXPECT_TRUE(Near(box.max(), Vector3(4, 2, 3)));
  EXPECT_TRUE(Near(box.center(), Vector3(1.5f, -1.5f, 2)));
  EXPECT_TRUE(Near(box.size(), Vector3(5, 7, 2)));

  box.Encapsulate(Vector3(0, 0, 2));  // already inside: unchanged
  EXPECT_TRUE(Near(box.size(), Vector3(5, 7, 2)));

  box.Encapsulate(Bounds::FromMinMax(Vector3(3, 0, -4), Vector3(10, 1, 0)));
  EXPECT_TRUE(Near(box.min(), Vector3(-1, -5, -4)));
  EXPECT_TRUE(Near(box.max(), Vector3(10, 2, 3)));
  // Extents are half the size: x now runs from -1 to 10, which gives 5.5.
  EXPECT_TRUE(Near(box.extents(), Vector3(5.5f, 3.5f, 3.5f)));
}

TEST(Bounds, ContainsAndIntersectsIncludeFaces) {
  // A size of 2 puts the faces at -1 and 1 on each axis.
  const Bounds box(Vector3(0), Vector3(2, 2, 2));
  EXPECT_TRUE(box.Contains(Vector3(1, 0, -1)));
  EXPECT_TRUE(box.Contains(Vector3(0)));
  EXPECT_FALSE(box.Contains(Vector3(1.01f, 0, 0)));
  EXPECT_FALSE(box.Contains(Vector3(0, 0, -1.5f)));

  // The boxes share only the plane x = 1, and that counts as intersecting.
  EXPECT_TRUE(box.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching
  EXPECT_TRUE(box.Intersects(Bounds(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.1f))));
  EXPECT_FALSE(box.Intersects(Bounds(Vector3(0, 2.5f, 0), Vector3(2, 0.9f, 2))));
  // Each axis is clamped on its own: 5 becomes 1, 0.5 stays and -7 becomes -1.
  EXPECT_TRUE(Near(box.ClosestPoint(Vector3(5, 0.5f, -7)), Vector3(1, 0.5f, -1)));
}

TEST(Bounds, IntersectRay) {
  const Bounds box(Vector3(0), Vector3(2, 2, 2));
  float distance = -1;
  // From x = -5 to the face at -1 is 4; without normalising the direction of length 3 the result
  // would be 4/3.
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3(-5, 0, 0), Vector3(3, 0, 0)), distance));
  EXPECT_NEAR(distance, 4.0f, 1e-5f);
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3(0, 0.5f, 5), Vector3(0, 0, -2)), distance));
  EXPECT_NEAR(distance, 4.0f, 1e-5f);
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3(0.5f, 0, 0), Vector3(0, 0, 1)), distance));
  EXPECT_EQ(distance, 0.0f);  // starts inside
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3(-3, -3, 0), Vector3(1, 1, 0)), distance));
  // The ray enters at the edge (-1, -1), 2 away on both axes, so the distance is the root of 4 +
  // 4.
  EXPECT_NEAR(distance, std::sqrt(8.0f), 1e-5f);
  EXPECT_FALSE(box.IntersectRay(Ray(Vector3(-5, 0, 0), Vector3(-1, 0, 0)), distance));  // points away
  EXPECT_FALSE(box.IntersectRay(Ray(Vector3(-5, 2, 0), Vector3(1, 0, 0)), distance));   // parallel, outside
  // When x reaches -1 the ray has already risen to y = 12.
  EXPECT_FALSE(box.IntersectRay(Ray(Vector3(-5, 0, 0), Vector3(1, 3, 0)), distance));   // passes over
}

TEST(PlaneAndRay, RaycastAndDistance) {
  const Ray ray(Vector3(1, 5, 0), Vector3(0, -4, 0));
  EXPECT_TRUE(Near(ray.direction, Vector3(0, -1, 0)));
  EXPECT_TRUE(Near(ray.GetPoint(2), Vector3(1, 3, 0)));

  // The normal is scaled to length 1, and the stored distance is minus its dot product with the
  // point, here -1. A point's signed distance is then y - 1: 3 for y = 4 and -2 for y = -1.
  const Plane ground(Vector3(0, 2, 0), Vector3(7, 1, -3));  // y = 1
  EXPECT_NEAR(ground.distance, -1.0f, 1e-6f);
  EXPECT_NEAR(ground.GetDistanceToPoint(Vector3(0, 4, 0)), 3.0f, 1e-6f);
  EXPECT_NEAR(ground.GetDistanceToPoint(Vector3(0, -1, 0)), -2.0f, 1e-6f);
  EXPECT_TRUE(Near(ground.ClosestPointOnPlane(Vector3(2, 9, 3)), Vector3(2, 1, 3)));

  float enter = 0;
  EXPECT_TRUE(ground.Raycast(ray, enter));
  EXPECT_NEAR(enter, 4.0f, 1e-5f);
  // The plane lies behind this ray, so the call returns false yet still writes the negative
  // distance, from y = 5 back to 1.
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(1, 5, 0), Vector3(0, 1, 0)), enter));
  EXPECT_NEAR(enter, -4.0f, 1e-5f);
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(1, 5, 0), Vector3(1, 0, 0)), enter));
}

}  // namespace
}  // namespace gm
