/*
 * Builds the box cars that tests use in place of real models, and registers them as prefabs under
 * the paths the game loads cars from. A spec flows from the registration into the car builder,
 * which makes the mesh, the collider, the wheel markers and the component. The car stays inactive
 * until its fields are filled. Prefab builders keep their own copy of the spec, so each instance
 * is built anew from the same values.
 */
#include "CarTestKit.h"

#include <vector>

#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"

namespace Gearmend::test {

std::shared_ptr<gm::Mesh> BoxBody(const TestCar& car) {
  std::vector<gm::Vector3> v, n;
  std::vector<uint32_t> paint, trim;
  const gm::Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int k = car.cells;
  for (const gm::Vector3& a : axes) {
    // The first tangent must not be parallel to the normal, so the top and bottom faces take x and
    // the others y. With w as the cross product, u, w and a form a right-handed set on every face.
    gm::Vector3 u = a.y != 0 ? gm::Vector3(1, 0, 0) : gm::Vector3(0, 1, 0);
    gm::Vector3 w = glm::cross(a, u);
    auto base = static_cast<uint32_t>(v.size());
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) {
        // Maps grid steps to -1..1: with 8 cells, i = 0, 4 and 8 give -1, 0 and 1. At least one
        // cell is needed, since k divides.
        float s = -1 + 2.0f * float(i) / float(k), t = -1 + 2.0f * float(j) / float(k);
        v.push_back(car.center + (a + u * s + w * t) * car.half);
        n.push_back(a);
      }
    auto& list = a.y < 0 ? trim : paint;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        uint32_t p = base + uint32_t(i * (k + 1) + j), q = p + 1, r = p + uint32_t(k + 1), s = r + 1;
        // Both triangles run counter-clockwise seen from outside. With 8 cells, the first face's
        // cell i = 1, j = 2 has p = 11, q = 12, r = 20 and s = 21.
        list.insert(list.end(), {p, r, s, p, s, q});
      }
  }
  auto mesh = std::make_shared<gm::Mesh>();
  mesh->SetVertices(v);
  mesh->SetNormals(n);
  mesh->SetColors(std::vector<gm::Color>(v.size(), gm::Color::White()));
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles(paint, 0);
  mesh->SetTriangles(trim, 1);
  return mesh;
}

const std::shared_ptr<gm::Material>& TestPaint() {
  static const std::shared_ptr<gm::Material> paint = std::make_shared<gm::Material>();
  return paint;
}

RepairableObject* BuildTestCar(const TestCar& spec, gm::Transform* parent) {
  gm::SceneObject* root = gm::SceneObject::Create("car", parent);
  root->SetActive(false);
  gm::SceneObject* body = gm::SceneObject::Create("body", &root->transform());
  body->AddComponent<gm::MeshFilter>()->SetMesh(BoxBody(spec));
  auto* renderer = body->AddComponent<gm::MeshRenderer>();
  renderer->SetMaterials({TestPaint(), std::make_shared<gm::Material>()});
  // The collider gets a mesh of its own, so changes to the drawn one leave its shape alone.
  body->AddComponent<gm::MeshCollider>()->SetMesh(BoxBody(spec));
  const gm::Vector3 c = spec.center, h = spec.half;
  // The default car has its markers at x ±0.9, y 0.3 and z ±1.2, starting at negative x, positive
  // z and going round by way of the back.
  const gm::Vector3 arches[4] = {{c.x - h.x, 0.3f, c.z + h.z * 0.6f},
                                 {c.x - h.x, 0.3f, c.z - h.z * 0.6f},
                                 {c.x + h.x, 0.3f, c.z - h.z * 0.6f},
                                 {c.x + h.x, 0.3f, c.z + h.z * 0.6f}};
  for (int i = 0; i < 4; ++i) {
    gm::SceneObject* marker = gm::SceneObject::Create("wheel_" + std::to_string(i), &root->transform());
    marker->transform().SetLocalPosition(arches[i]);
  }
  auto* car = root->AddComponent<RepairableObject>();
  car->renderers.push_back(renderer);
  car->body = &body->transform();
  car->paintMaterial = TestPaint();
  car->roofY = spec.roofY;
  car->polishOnlyPaintableMesh = spec.polishOnlyPaintableMesh;
  car->wheelChangeAvailable = spec.wheelChangeAvailable;
  car->roofPaintingAvailable = spec.roofPaintingAvailable;
  car->overridedMinStagePrecision = spec.overridedMinStagePrecision;
  car->power = spec.power;
  car->drivetrain = spec.drivetrain;
  root->SetActive(true);
  return car;
}

void RegisterTestCar(const std::string& name, const TestCar& spec) {
  gm::Resources::RegisterPrefab("Cars/" + name + "/car", [spec](gm::Transform* parent) {
    return &BuildTestCar(spec, parent)->sceneObject();
  });
  gm::Resources::RegisterPrefab("Cars/" + name + "/views", [spec](gm::Transform* parent) {
    gm::SceneObject* root = gm::SceneObject::Create("views", parent);
    // Views 0, 1, 3 and 4 follow the order of the wheels, with the roof view in between as number
    // 2.
    const gm::Vector3 points[5] = {{-4, 2, 5}, {-4, 2, -5}, {0, 7, -0.5f}, {4, 2, -5}, {4, 2, 5}};
    for (int i = 0; i < 5; ++i) {
      gm::SceneObject* view = gm::SceneObject::Create("view_" + std::to_string(i), &root->transform());
      view->transform().SetLocalPosition(points[i]);
      view->transform().LookAt(spec.center);
    }
    return root;
  });
}

}  // namespace Gearmend::test
